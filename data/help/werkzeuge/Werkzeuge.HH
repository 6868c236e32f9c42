// Help keys of the tools' help set (Werkzeuge.hlp) and their pages.
// number 0: page = target + ".htm#" + key; 0x40000: the target is the page.
#define Editor 0x40000 editor.htm#Editor
#define EDITOR_OVERVIEW 0x40000 editor.htm#EDITOR_OVERVIEW
#define _ACTUAL_LINES 0x40000 editor.htm#_ACTUAL_LINES
#define _ADD_LINE 0x40000 editor.htm#_ADD_LINE
#define _SPLIT_JOIN 0x40000 editor.htm#_SPLIT_JOIN
#define _DELETE_LINE 0x40000 editor.htm#_DELETE_LINE
#define _MARKED_AREAS 0x40000 editor.htm#_MARKED_AREAS
#define _ACTION1_MARKS 0x40000 editor.htm#_ACTION1_MARKS
#define _ACTION2_MARKS 0x40000 editor.htm#_ACTION2_MARKS
#define _SEARCHING 0x40000 editor.htm#_SEARCHING
#define _CHANGE_FONT 0x40000 editor.htm#_CHANGE_FONT
#define _EXIT_EDITOR 0x40000 editor.htm#_EXIT_EDITOR
#define _ONLINE_PRINTING_SHEET 0x40000 editor.htm#_ONLINE_PRINTING_SHEET
#define Bildraum 0x40000 bildraum.htm#Bildraum
#define Bildraum_Navigation 0x40000 bildraum.htm#Bildraum_Navigation
#define Bildraum_Einstellungen 0x40000 bildraum.htm#Bildraum_Einstellungen
#define Bildraum_Ausgabe 0x40000 bildraum.htm#Bildraum_Ausgabe
#define Bildraum_Ende 0x40000 bildraum.htm#Bildraum_Ende
#define EuroNads 0x40000 annexpult.htm#EuroNads
#define NAD_SELECTION_SHEET 0x40000 annexpult.htm#NAD_SELECTION_SHEET
#define ShortCut_SendMail 0x40000 annexpult.htm#ShortCut_SendMail
#define _LOAD_DATA_PAKET 0x40000 annexpult.htm#_LOAD_DATA_PAKET
