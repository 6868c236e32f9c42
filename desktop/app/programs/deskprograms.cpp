// The program starts, the process table, the batch list and the text
// viewer brought into the desktop's operations and dispatch.
#include "deskprograms.h"

#include "batchlist.h"
#include "compstart.h"
#include "desk/deskdraw.h"
#include "deskhist.h"
#include "deskobj.h"
#include "desk/deskoperations.h"
#include "proctable.h"
#include "textview.h"

#include "qvemouse.h"

void Start_Batch_List_Busy() {
    const int cursor = currentMouseCursor();
    setMouseCursor(6);
    Start_Batch_List();
    setMouseCursor(cursor == 6 ? 0 : cursor);
}

void Install_Program_Operations() {
    Install_Process_Table();
    Install_Component_Starts();
    Desk_Operations[OP_RESTORE_BATCH_STATE].run = Restore_Batch_State;
    Desk_Operations[OP_OPEN_BATCH].run = Open_Batch_List;
    Desk_Operations[OP_CLOSE_BATCH].run = Close_Batch_List;
    Desk_Operations[OP_LIST_BATCH].run = Show_Batch_List;
    Desk_Operations[OP_START_BATCH].run = Start_Batch_List_Busy;
    Desk_Operations[OP_REMOVE_BATCH].run = Remove_Batch_List;
    Desk_History_Hooks.view_text_document = View_Text_Document;
    Desk_History_Hooks.redraw_object = [](DESKTOP_OBJECT* o) { Draw_Desk_Object(o); };
}
