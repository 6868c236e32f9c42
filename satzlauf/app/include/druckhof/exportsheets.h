// The output devices "RTF-Datei" and "Vorlix": the sheet of an RTF device's
// export settings, and the two export sheets that ask for the file, run the
// print run into it and then open it or say that it was made.
#pragma once

struct KVL_DEVICE_EXTENSION;
struct KVL_RTF_SETTINGS;

// The edit operation of an RTF device's settings: the sheet "Einstellungen
// des RTF-Exports". 1 when the user confirmed (the settings stored; page
// breaks off give a device with header and footer the page style "leer",
// after a message), 0 when cancelled or when there are no settings (said).
int Edit_RTF_Settings(KVL_DEVICE_EXTENSION* extension);
// Builds the controls of the settings page into the scrollable view area,
// bound to `values`; their enable states follow the values as they stand
// (see RTF_Settings_Enable_Rules). `reset` receives 1 when the button
// "Werte auf Standard setzen" is pressed.
void Draw_RTF_Settings_Page(int area, KVL_RTF_SETTINGS* values, int* reset);
// What the page's rules make of a change: absolute positioning forces page
// breaks on. Values outside their choices count as the first choice.
void RTF_Settings_Enable_Rules(KVL_RTF_SETTINGS* values);
// The enable states the rules give (1 enabled): page breaks, "mehrspaltig",
// the table forms, the two percentages.
struct RTF_SETTINGS_ENABLED {
    int page_breaks, multi_column, table_form, percentages;
};
RTF_SETTINGS_ENABLED RTF_Settings_Enabled(const KVL_RTF_SETTINGS* values);

// The current device's open-after-export setting (1 without settings), and
// storing it when the device has settings.
int Get_RTF_Open_After_Export();
void Set_RTF_Open_After_Export(int value);
// The settings an RTF document takes when it opens: the current device's,
// or the defaults when it has none.
const KVL_RTF_SETTINGS* Current_RTF_Settings();

// The export sheets, after the matching driver was selected. 1 when the
// file was written, 0 when the sheet was cancelled or the export failed
// (told to the user). Without anybody to answer (an unattended run) only a
// name the user chose before is written to, and nothing is opened.
int RTF_Export_Sheet();
int VXQ_Export_Sheet();

// The export without the sheet: the chosen lists through the current
// driver into `path` (made a full path, kept as the target's user string),
// then opened with the standard application or announced. mode 2 RTF,
// 3 Vorlix. 1 when the file was written.
int Write_Export_File(int mode, const char* path, int open_after);

// Forgets the file names and places the sheets keep for the run (tests).
void Forget_Export_Sheets();
