// The desk's configuration: the hardware sheet's print job for the print
// manager, the component-mark switches and the colour sheet's palette and
// preview choices.
#pragma once

// Writes the settings job (mode 3, no print lists) the print manager reads
// to open its main sheet: eight lines. 1, or 0 when it cannot be created.
int Write_Hardware_Print_Job(const char* path);
// The printer symbol: %TEMP%\#PRINT.JOB written, %EXEC%\Druckhof started
// and waited for; a job file that cannot be made is reported and the print
// manager not started. 1 when the print manager ran.
int Hardware_Printer_Action();
// The plotter symbol: %EXEC%\PLANSCHAU started and waited for.
void Hardware_Plotter_Action();

// The mark switches sheet's end: each switch that changed stored in the
// desktop and in the environment ("%05d"), then DESKCONF.BAT written.
// `values` in the order save, lock, result, mem.
void Store_Mark_Switches(const int values[4]);

// A click into the palette area (relative to the colour sheet): the palette
// index, or -1 for the gap between blocks or outside.
int Colour_Palette_Index_At(int x, int y, int sheet_width);
// A click into the preview (relative to the sheet): the colour 1..5 it
// chooses, 0 for none.
int Colour_Preview_Choice_At(int x, int y);
// The colour sheet's OK: the colours stored and written (WINCOLS.DEF).
int Store_Desk_Colours(const int palette_or_colour[5]);

// The sheets: "Hardware Konfiguration" (printer: the print manager's main
// sheet; plotter: PLANSCHAU), "Schreibtisch Konfiguration" with its three
// symbols, "Bauteilsymbol Zusatzanzeige" and "Schreibtisch-Farben".
void Hardware_Configuration_Sheet();
void Desk_Configuration_Sheet();
void Mark_Switches_Sheet();
void Desk_Colours_Sheet();

struct DESK_CONFIG_HOOKS {
    // The settings sheet "Einstellungen" (null: not offered).
    void (*settings_sheet)();
};
extern DESK_CONFIG_HOOKS Desk_Config_Hooks;
