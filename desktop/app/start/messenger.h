// The messenger between desks: the receiver thread that watches the own
// desk's CHAT folder and opens a dialog window (the outside program
// Messenger) for every desk that left a message; the list of the other desks
// with their states; the sheet "Nachrichten / Verbindungsaufbau" and the
// sheet that leaves a written message for a desk nobody sits at.
#pragma once
#include "chatfiles.h"
#include "deskstate.h"

#include <cstdint>
#include <string>

// Receiver states.
enum {
    CHAT_RECEIVER_STOPPED = 0,
    CHAT_RECEIVER_RUNNING = 1,
    CHAT_RECEIVER_STOP_REQUESTED = -1,
};

// Messenger programs one pass of the receiver starts at most; further
// senders wait for the next pass (a fifth of a second later).
enum { CHAT_STARTS_PER_PASS = 4 };

// Starts the receiver thread when it is not running (state 0 -> 1): a
// positive handle of the thread. When it was running already its state (1,
// or -1 while a stop is under way); 0 when no thread could be started.
intptr_t Start_Chat_Receiver();
// Asks a running receiver to stop and waits (in steps of 50 ms) until it
// has; the thread is joined.
void Stop_Chat_Receiver();
// The receiver's state word.
int Chat_Receiver_State();

// One pass of the receiver over <home>\CHAT for the desk `own_name`: for each
// *.MESSAGE whose sender is a proper desk name and whose <sender>.WINDOW is
// missing, the marker is made and Messenger started with the arguments
// sender and own name. Returns the number of programs started (at most
// CHAT_STARTS_PER_PASS).
int Chat_Receiver_Pass(const char* home, const char* own_name);

// Opens a dialog window with `peer` on the own desk (home, own name): 1
// started, 0 the window is open already (its .WINDOW marker exists), -1
// the marker could not be made, -2 Messenger could not be started (the
// marker stays, so that the peer is not offered again until it is removed).
int Open_Messenger_Window(const char* home, const char* own_name, const char* peer);

// One other desk of the installation.
struct DESK_PEER {
    char name[DESK_NAME_LENGTH + 1]; // trimmed
    char home[DESK_PATH_MAX + 1];    // upper-cased
    int state;                       // DESK_PEER_* of chatfiles.h
    DESK_PEER* next;
    DESK_PEER* previous;
};

// The desk list of the messenger, rebuilt by Build_Desk_List.
extern DESK_PEER* Desk_Peers;
// Rebuilds Desk_Peers from the desk lists of DESK (the global register's
// desks first, then those only the local one knows), without the own desk
// (NAME), sorted by name without regard to case; each with its state.
// Returns the head.
DESK_PEER* Build_Desk_List();
void Free_Desk_Peers();

// A desk's home directory for a column of `width` pixels in the raster font:
// as it is when it fits, else its start as far as it fits, " ... " and its
// last part from the last separator.
std::string Shorten_Desk_Path(const char* path, int width, int font);

// The sheet "Nachrichten / Verbindungsaufbau". Returns the code that closed
// it (2 OK, 3 cancel).
int Messenger_Sheet();
// The sheet "Nachricht an <desk>": 1 when a message was sent, 0 when
// cancelled or not written (reported).
int Send_Chat_Message(const DESK_PEER* desk);
