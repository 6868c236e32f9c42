// The desk's shared block (Global_Data_Storage_Name(), 2620 bytes): the
// calculator link words, the number store and the command mailbox. The
// desktop creates it at start, loads the numbers from %DRAM%\NUMSTORE and
// writes them back at its end.
#pragma once

// Creates and clears the block and loads NUMSTORE; on failure the console
// line "Can't create Global-Data-MapFile" and no block.
void Create_Global_Data_Storage();
// Writes the numbers of the block to %DRAM%\NUMSTORE; nothing without a
// block.
void Save_Number_Store();
// The block the desktop created (null: none).
unsigned char* Desk_Global_Storage();
// Gives the block up (tests; the desktop keeps it to its end).
void Release_Global_Data_Storage();

// Byte offsets of the block's fields.
enum {
    GDS_CALCULATOR_WINDOW = 0,
    GDS_LINK_ACTIVE = 4,
    GDS_MESSAGE_CODE = 8,
    GDS_OWNER_FRAME = 12,
    GDS_NUMBER_COUNT = 16,
    GDS_VALUE = 20,
    GDS_RESERVED = 28,
    GDS_NUMBERS = 68,
    GDS_MAILBOX_REQUEST = 1168,
    GDS_MAILBOX_COMMAND = 1172,
    GDS_MAILBOX_ANSWER = 1176,
    GDS_MAILBOX_VALUE = 1180,
    GDS_MAILBOX_TEXT1 = 1184,
    GDS_MAILBOX_PATH1 = 1340,
    GDS_MAILBOX_PATH_SIZE = 256,
    // The mailbox as its commands use it: data area 1 (its first word is
    // the parameter word GDS_MAILBOX_VALUE, then GDS_MAILBOX_TEXT1), data
    // area 2 (the word at 1260 and the text after it), paths 1 to 5.
    GDS_MAILBOX_AREA1 = 1180,
    GDS_MAILBOX_AREA2 = 1260,
    GDS_MAILBOX_AREA_SIZE = 80,
    GDS_MAILBOX_PATH2 = 1596,
    GDS_MAILBOX_PATH3 = 1852,
    GDS_MAILBOX_PATH4 = 2108,
    GDS_MAILBOX_PATH5 = 2364,
    GDS_SIZE = 2620,
};
