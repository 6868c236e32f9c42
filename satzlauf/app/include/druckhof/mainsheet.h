// The print manager's main sheet: toolbar, device column, print-list table
// and the current device's tabs.
#pragma once

struct KVL_DEVICE;

// Runs the sheet until "Ende mit Speichern" (returns) or "Abbruch ohne
// Speichern" (ends the program, status 0). `list_read_ok` 0: the device
// list was read with errors (the sheet says so and works with what was read).
void Main_Sheet(int list_read_ok);
// Fills the device column.
void Draw_Device_List(int area);
// Painter of a device's symbol (user item of the device column).
void Paint_Device_Symbol(int x1, int y1, int x2, int y2, void* device);
// Action 6: EXEC\Randnotiz with the object identification, waited for;
// the print lists are read again.
void Start_Notes_Program();
// Every device's language matched to the language list; 0 when any fell
// back to German (with the message when `messages`).
int Check_Device_Languages(int messages);

// The window of an interactive run: 735 pixels wide, 410 plus the height of
// the print-list table high (at least 620), not to be resized; graphics,
// sheets, the close function, the help file and the title. 0 when the
// window cannot be had.
int Main_Sheet_Height();
int Open_Print_Manager_Window();
// The frame's close function: the job file removed, sheets and graphics
// ended; 0x8000 ends the program without writing the device list.
int Close_Print_Manager();
// The toolbar's enabled flags (flags[code - 1] for the buttons 1..11) for
// the current device (null: none), the number of chosen lists, the current
// object's id and application number.
void Main_Sheet_Toolbar_Flags(const KVL_DEVICE* current, int lists_chosen, int object_id, int application,
                              int flags[11]);
// A device whose kind the user changed gets the new kind's symbol, fonts,
// page style and name. A standard device that is no longer of its kind
// stops being the standard.
void Apply_Device_Kind_Defaults(KVL_DEVICE* device);
// Writes DEVICES.KVL; when it cannot be written the user is told (the old
// file stays). 1 written.
int Save_Device_List();
