// The print run: a device prepared for output, its lists interpreted page
// by page into the current driver, and the device put back afterwards.
#pragma once

// Prepares the current device for a run: mode 0 printer or driver output,
// 1 viewer files, 2 RTF file, 3 VXQ file. 0 when the device has no usable
// paper size. Saves the device record and the header texts once.
int Init_Device_Output(int mode);
// Puts the saved device record and header texts back; 0 when nothing was
// saved.
int End_Device_Output();
// The page of a run on the current device (print run and viewer files
// alike): line widths, bit fonts, page size (a row wider than 4000 bytes
// counts as 32000 pixels), the device's header and footer with its user
// layout and company logos, and the page body between them.
void Prepare_Run_Page(int width, int height);
// Prints the chosen lists on the current driver: mode 0 printer or PDF
// writer (the printer driver is current), 2 RTF, 3 VXQ. 1 when the document
// was made and ended; 0 when the device or the driver cannot be prepared
// or the document fails (the reason in Print_Run_Error()).
int Print_Lists(int mode);
const char* Print_Run_Error();
// Pages the last run printed.
int Print_Run_Pages();
// Runs without anybody to answer: a PDF writer refuses to ask for its file.
extern int KVL_UNATTENDED_RUN;
// The job's program identity into the interpreter's (before lists run).
void Take_Job_Identity();
// Installs the printer driver's access to the current device.
void Install_Printer_Port();
