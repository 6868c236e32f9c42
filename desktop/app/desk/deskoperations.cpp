// The table of the operations other parts of the desktop bring and the
// notice of an empty entry.
#include "deskoperations.h"

#include "deskmsg.h"

#include "plat/text.h"

#include <string>

// Dispatches desktop operations through function pointers that start out null and are filled from
// elsewhere. An id indexes the table directly, so the rows must stand in the order of
// DESK_OPERATION_ID. Two callers share the table: one answers an empty entry with a notice on the
// desk, the other passes over it silently. A row left out would shift the later ones and leave a
// null name at the end, from which Empty_Desk_Operations would build a string.
DESK_OPERATION Desk_Operations[OP_COUNT] = {
    {"Restore_Batch_State", "Auftragsliste", nullptr},
    {"Recover_External_Work_Copies", "Externe Bauteile", nullptr},
    {"Install_Communication_Layer", "QVE-Kommunikationsebene", nullptr},
    {"Poll_Processes", "Programmüberwachung", nullptr},
    {"Define_Storage_Panel_Areas", "Ablage", nullptr},
    {"Free_Storage_Panel_Areas", "Ablage", nullptr},
    {"Draw_Storage_Panel_Edge", "Ablage", nullptr},
    {"Reshape_Storage_Panel", "Ablage", nullptr},
    {"Remind_Storage_Not_Empty", "Ablage", nullptr},
    {"Close_Storage_Panel", "Ablage", nullptr},
    {"Handle_Storage_Panel_Press", "Ablage", nullptr},
    {"Handle_Storage_Panel_Event", "Ablage", nullptr},
    {"Start_Multiple_Choice", "Mehrfachauswahl", nullptr},
    {"Finish_Multiple_Choice", "Ende Mehrfachauswahl", nullptr},
    {"Handle_Choice_Mode_Mouse", "Mehrfachauswahl", nullptr},
    {"Redraw_Chosen_Objects", "Mehrfachauswahl", nullptr},
    {"Save_Chosen_Objects", "Datenkategorien sichern", nullptr},
    {"MC_REMOVE", "Objekte löschen", nullptr},
    {"MC_REMCAT", "Datenkategorien löschen", nullptr},
    {"MC_DEACTV", "Objekte abwählen", nullptr},
    {"MC_ACTIVATE", "alle Objekte auswählen", nullptr},
    {"Select_Backups", "Sicherungen laden", nullptr},
    {"Edit_Data_Condition", "Datenzustand", nullptr},
    {"Export_Folder_Zip", "Projektordner exportieren", nullptr},
    {"Open_External_Component", "externes Bauteil öffnen", nullptr},
    {"Convert_To_External_Component", "in externes Bauteil umwandeln", nullptr},
    {"Edit_Link_Object", "Bezeichnung ändern", nullptr},
    {"Import_External_Component", "lokale Kopie erzeugen", nullptr},
    {"Print_With_Print_Program", "Drucken", nullptr},
    {"Send_Input_Data_Mail", "Eingabedaten versenden", nullptr},
    {"Load_Package_Sheet", "Paket laden", nullptr},
    {"Disk_Statistics_Sheet", "Speicherstatistik", nullptr},
    {"Memory_Setting_Sheet", "Speicherverwaltung", nullptr},
    {"Open_Batch_List", "Auftragsliste eröffnen", nullptr},
    {"Close_Batch_List", "Auftragsliste schließen", nullptr},
    {"List_Batch_List", "Auftragsliste auflisten", nullptr},
    {"Start_Batch_List", "Auftragsliste starten", nullptr},
    {"Remove_Batch_List", "Auftragsliste löschen", nullptr},
};
// The entries' run takes no arguments, so an event code has to be stored here before the operation
// is called.
int Desk_Operation_Code = 0;

// Returns 0 both for an id out of range, which shows nothing, and for an empty entry, which shows
// the notice. A 1 says only that the entry was called, not that its work succeeded.
int Run_Desk_Operation(int id) {
    if (id < 0 || id >= OP_COUNT) return 0;
    if (Desk_Operations[id].run) {
        Desk_Operations[id].run();
        return 1;
    }
    Show_Operation_Notice(Desk_Operations[id].title);
    return 0;
}

// Tests the range before indexing; OP_COUNT itself is already outside, one past the last row.
int Call_Desk_Operation(int id) {
    if (id < 0 || id >= OP_COUNT || !Desk_Operations[id].run) return 0;
    Desk_Operations[id].run();
    return 1;
}

// Looks at the pointers at the time of the call, so the result shrinks as entries are filled.
std::vector<std::string> Empty_Desk_Operations() {
    std::vector<std::string> names;
    for (const DESK_OPERATION& o : Desk_Operations)
        if (!o.run) names.push_back(o.name);
    return names;
}

// A null title counts as empty text, so the notice then begins with the colon.
void Show_Operation_Notice(const char* title) {
    const std::string line = plat_utf8_to_cp850((std::string(title ? title : "") +
                                                 ": in dieser Version noch nicht verfügbar").c_str());
    // Points into line's buffer, so line has to live until Desk_Message returns.
    const char* const lines[] = {line.c_str()};
    Desk_Message(lines, 1);
}
