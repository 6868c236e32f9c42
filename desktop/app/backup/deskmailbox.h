// The desk mailbox in the shared block (globalstore.h names its fields):
// other programs of the user ask the running desktop to take a component
// over as an external job (command 1), to reload an object's symbol (2) or
// to create an object (3). The poller runs as the window library's
// call-always function.
#pragma once

// Mailbox commands and results.
enum {
    MAILBOX_TAKE_OVER = 1,
    MAILBOX_REFRESH_SYMBOL = 2,
    MAILBOX_CREATE = 3,
};
enum {
    MAILBOX_ACCEPTED = 1,
    MAILBOX_DONE = 2,
    MAILBOX_NO_NAME = 3,
    MAILBOX_REFUSED = 4, // desk busy, or a request the desktop does not carry out
};

// Registers Poll_Desk_Mailbox as the call-always function and switches it
// on (start-up step "installiere QVE-Kommunikationebene"). Nothing without
// the desktop's block.
void Install_Communication_Layer();
// Sets the main table's entry OP_INSTALL_COMMUNICATION_LAYER.
void Install_Mailbox_Operations();

// The poller: a request word seen non-zero runs its command once; a
// request word dropped to 0 clears the mailbox.
void Poll_Desk_Mailbox();

// The three commands (called by the poller with a standing request).
void Mailbox_Take_Over_Component();
void Mailbox_Refresh_Symbol();
void Mailbox_Create_Object();

// Names the free-name search of commands 1 and 3 counts as taken besides
// the folder's descriptions: it sets their flags in `used` (numbered as in
// deskdesc.h). Null: none. A test desk takes every name here.
extern void (*Mailbox_Names_In_Use)(const char* folder, unsigned char* used);

// Forgets the last request seen (tests, a new block).
void Reset_Desk_Mailbox();
