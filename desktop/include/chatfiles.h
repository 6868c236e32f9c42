// The files through which the desks of a network installation talk: the
// CHAT folder of a desk's home directory with written messages
// (<sender>.MESSAGE), markers of open dialog windows (<peer>.WINDOW) and
// the do-not-disturb marker (#QUIET). The outside program Messenger reads
// and removes them too, so names and contents are fixed:
//  - a desk name in file-name form: trimmed, the German letters of code
//    page 850 as their Windows code page 1252 values, each of \ / : * ? " < >
//    | as '_';
//  - a message: "TXB<length>\n", then the text in pieces of at most 100
//    characters between 0xAE and 0xAF, each followed by a line end, a line
//    end inside the text as the byte 0x01.
// Paths are system paths (code page 850).
#pragma once
#include <cstdio>
#include <string>

enum {
    CHAT_TEXT_MAX = 5000,   // characters of a written message
    CHAT_NAME_MAX = 14,     // characters of a desk name
};

// Desk states as the messenger shows them.
enum {
    DESK_PEER_NO_ACCESS = 0, // home directory missing or not readable and writable
    DESK_PEER_FREE = -1,     // nobody sits at the desk (no LOCKFILE)
    DESK_PEER_READY = 1,     // in use
    DESK_PEER_QUIET = 2,     // in use, its user does not want to be disturbed (CHAT\#QUIET)
};

// The file-name form of a desk name, in a static buffer that the next call
// overwrites (main thread).
char* Make_Chat_File_Name(const char* name);
// The same into the caller's buffer (any thread); the length, -1 when the
// buffer is too small.
int Chat_File_Name_Into(const char* name, char* out, int size);

// The sender of a file found in a CHAT folder: the file name up to its first
// '.', turned back into code page 850. 1 and the name in `out` only when it
// is a desk name this system writes: 1 to 14 characters, no control
// character, none of the characters the file-name form replaces, no blank
// at either end, no leading '-', and in the file-name form exactly as
// found. 0 otherwise (the file is left alone). Any thread.
int Chat_Sender_Name(const char* file_name, char* out, int size);

// <home>\CHAT (system path).
std::string Chat_Folder(const char* home);
// <home>\CHAT\<file name>.
std::string Chat_File(const char* home, const char* file_name);
// Creates <home>\CHAT when missing; 1 when it then exists with read and write
// access, else 0.
int Make_Chat_Folder(const char* home);

// Writes the message format to a stream: 1 on success, 0 on a write error.
int Write_Chat_Text(FILE* stream, const char* text);
// Reads a message file: 1 and the text (empty for "TXB0"), 0 when the file
// cannot be opened or holds no text block.
int Read_Chat_Message(const char* path, std::string& text);
// Leaves a message from the desk `own_name` in the folder of the desk
// `desk_home`: <desk_home>\CHAT created when missing, <own name in file-name
// form>.MESSAGE written whole and then put in place of an unread one, so
// that a reader never sees half a message. 1 when written, 0 when the
// folder or the file could not be made.
int Write_Chat_Message(const char* desk_home, const char* own_name, const char* text);

// A marker file ("xxx\n": .WINDOW, #QUIET) created only when missing: 1
// created, 0 it existed already, -1 it could not be made.
int Create_Chat_Marker(const char* path);

// The state of a desk by its home directory (the table of states above, in
// that order of checks).
int Desk_Peer_State(const char* home);
