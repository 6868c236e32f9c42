// The device test page: the page a device prints with its name, resolution,
// paper, margins and adjustments, a picture grid over the body and marks in
// the corners of the page header and footer.
#pragma once

// What the page shows of the device's geometry (millimetres).
struct KVL_TEST_PAGE_GEOMETRY {
    double paper_width, paper_height;
    double margin_left, margin_right, margin_top, margin_bottom; // as set
    double least_left, least_right, least_top, least_bottom; // the printer's unprintable borders
    double origin_x, origin_y;                               // adjustments
};

// Prepares the current device's output, draws the page and ends the
// document. A null geometry (or null texts) takes the values from the
// driver's page and resolution records. 1 printed, 0 when the device
// output cannot be prepared.
int Draw_Device_Test_Page(const char* device_name, const char* paper_text,
                          const char* resolution_text, const KVL_TEST_PAGE_GEOMETRY* geometry);
// The test page of the current device on its printer: 0 without a device
// or when the printer cannot be used.
int Print_Device_Test_Page();
