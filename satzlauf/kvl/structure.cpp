// Keywords that structure a list rather than draw on it: blocks kept
// together on one page with the rewind at the page end, the action and
// chapter titles, the viewer's bookmarks, the form footer's free texts and
// the program name that selects resolution folders and translations. Also
// the writer of the viewer control file the titles and bookmarks go to.
#include "kvl/furniture.h"
#include "kvl/graphic.h"

#include "kvloutput/bitfonts.h"
#include "kvloutput/geometry.h"
#include "kvlraster/state.h"

#include <cstring>
#include <string>

// Carries out the list keywords for blocks, titles, bookmarks and the program name. OPENBLOCK
// pushes a snapshot of the reading position and the layout; when a page ends inside open blocks,
// Rewind_Open_Block takes their content off the page and sets the list back to the outermost
// snapshot, so that it is read again. Titles go to shared title fields and, during a viewer run,
// as captions to the control file. Reset_Structure_State installs the two hooks through which the
// rewind and the closing of an include's blocks are reached.
KVL_OPEN_BLOCK KVL_OPEN_BLOCKS[KVL_OPEN_BLOCK_MAX];
int KVL_OPEN_BLOCK_COUNT = 0;
int KVL_TITLE_STATE = 15;

namespace {

FILE* viewer_ctrl = nullptr;
FILE* viewer_data = nullptr;

FILE* in() { return KVL_CURRENT_FILE; }

// Titles hold 79 characters.
void copy_title(char* field, const char* text) {
    size_t n = text ? strnlen(text, 79) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

// The stack is grown and shortened only through here, so that the viewer state of each dropped
// entry is released and the depth stays equal to the count. For a larger n the loop has nothing to
// do.
void set_open_count(int n) {
    for (int i = n; i < KVL_OPEN_BLOCK_COUNT; ++i)
        KVL_OPEN_BLOCKS[i].viewer_state = Free_Viewer_Ctrl_State(KVL_OPEN_BLOCKS[i].viewer_state);
    KVL_OPEN_BLOCK_COUNT = n;
    KVL_OPEN_BLOCK_DEPTH = n;
}

// Every placed block made inside blocks deeper than `level` now counts as
// made at that level.
void lower_levels(int level) {
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next)
        if (b->placed.raster && b->placed.raster->block_depth > level) b->placed.raster->block_depth = level;
}

// Blocks opened in an included list end with it; their content counts as
// closed, as after CLOSEBLOCK, so a later page end does not take it away.
void close_blocks_above(int depth) {
    // Include depths do not fall towards the top of the stack, so looking from the top is enough:
    // depths 0, 1, 1 closed above 0 leave one block.
    int n = KVL_OPEN_BLOCK_COUNT;
    while (n > 0 && KVL_OPEN_BLOCKS[n - 1].include_depth > depth) --n;
    if (n == KVL_OPEN_BLOCK_COUNT) return;
    set_open_count(n);
    lower_levels(n);
}

void viewer_close_level() { Viewer_Ctrl_Text(21, ""); }

// The value is 0 when no number can be read, which OPENBLOCK and CLOSEBLOCK rely on as they ignore
// the result. The %i format also takes hexadecimal and octal numbers.
int read_int(int* value) {
    *value = 0;
    return in() && std::fscanf(in(), "%i", value) == 1;
}

} // namespace

// ---- Viewer files --------------------------------------------------------------------

int Open_Viewer_Ctrl_File(const char* path, const char* data_path) {
    // Closing an earlier pair first also frees the static buffer below for the new data stream.
    Close_Viewer_Ctrl_File();
    viewer_ctrl = path ? std::fopen(path, "w+") : nullptr;
    if (!viewer_ctrl) return 0;
    if (data_path) {
        viewer_data = std::fopen(data_path, "wb");
        if (!viewer_data) {
            // Without the data file the control file is given up too, so a failed call leaves no
            // viewer run half open.
            std::fclose(viewer_ctrl);
            viewer_ctrl = nullptr;
            return 0;
        }
        // The stream uses this buffer until it is closed, so it must outlive the call; a local
        // array would be gone on return.
        static char buffer[30000];
        std::setvbuf(viewer_data, buffer, _IOFBF, sizeof buffer);
    }
    Open_Viewer_Files(viewer_ctrl, viewer_data);
    // The run flag and the hooks are set last, when the files are open and handed over.
    KVL_VIEWER_RUN = 1;
    KVL_VIEWER_CTRL_TEXT = Viewer_Ctrl_Text;
    KVL_VIEWER_CLOSE_LEVEL = viewer_close_level;
    return 1;
}

void Close_Viewer_Ctrl_File() {
    if (!viewer_ctrl) return;
    // Pending output has to be written while the streams are still open and registered; only then
    // are they closed and the hooks taken back.
    Write_Viewer_Ctrl_Pending();
    Close_Viewer_Files();
    std::fclose(viewer_ctrl);
    if (viewer_data) std::fclose(viewer_data);
    viewer_ctrl = viewer_data = nullptr;
    KVL_VIEWER_RUN = 0;
    KVL_VIEWER_CTRL_TEXT = nullptr;
    KVL_VIEWER_CLOSE_LEVEL = nullptr;
}

// ---- Titles -------------------------------------------------------------------------

int Read_Text_Line(char* out) {
    char line[300];
    // An operand that cannot be read leaves an empty title and a result of 0. The caller's field
    // must hold 80 bytes.
    out[0] = 0;
    if (!Read_Text_Operand_Line(line, sizeof line)) return 0;
    copy_title(out, line);
    return int(std::strlen(out));
}

// Writes the title in capitals behind a leading blank and drops text escapes. Umlauts are mapped
// by their CP850 codes, such as 0x84 to 0x8E, and sharp s becomes SS, so the result can be longer
// than the title.
void Make_Heading_Text(const char* title, char* out, int size) {
    std::string h = " ";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(title ? title : "");
    while (*p) {
        unsigned char c = *p;
        if (c == 0xCE) {
            p = Skip_Text_Escape(p);
            continue;
        }
        ++p;
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        else if (c == 0x84) c = 0x8E;
        else if (c == 0x94) c = 0x99;
        else if (c == 0x81) c = 0x9A;
        else if (c == 0xE1) {
            h += "SS";
            continue;
        }
        h += char(c);
    }
    std::snprintf(out, size_t(size), "%s", h.c_str());
}

// A null text means that the title is read from the list. Without heading the text becomes the
// page header title at once; with it, a raster of the capitals is left pending until a block
// places it.
void Set_Header_Title(const char* text, int heading) {
    char line[80];
    if (text) copy_title(line, text);
    else Read_Text_Line(line);
    copy_title(KVL_TITLE_TEXT, line);
    if (!heading) {
        copy_title(KVL_HEADER_TITLE, line);
        return;
    }
    char upper[200];
    // The worst case fits: 79 sharp s become 158 letters, and the leading blank makes 159.
    Make_Heading_Text(line, upper, sizeof upper);
    KVL_RASTER* raster = Driver_Convert_Text(upper);
    // A heading still waiting is replaced by the new one; its protection is lifted before it is
    // freed.
    if (KVL_PENDING_HEADING) {
        KVL_PENDING_HEADING->protection = KVL_UNPROTECTED;
        Raster_Free(KVL_PENDING_HEADING);
    }
    KVL_PENDING_HEADING = raster;
    std::snprintf(KVL_PENDING_HEADING_TEXT, sizeof KVL_PENDING_HEADING_TEXT, "%s", KVL_TITLE_TEXT);
}

// Sets both titles at once. Rewind_Open_Block also uses it, to bring back the title saved with a
// block.
void Set_Action_String(const char* text) {
    char line[80];
    if (text) copy_title(line, text);
    else Read_Text_Line(line);
    copy_title(KVL_TITLE_TEXT, line);
    copy_title(KVL_HEADER_TITLE, line);
}

void Send_Viewer_Title(int kind, const char* text, int numbered) {
    if (!KVL_VIEWER_RUN || !KVL_VIEWER_CTRL_TEXT) return;
    char clean[99];
    Clean_Viewer_Caption(text, clean);
    const char* t = clean;
    while (*t == ' ') ++t;
    if (!*t) return;
    // Exactly one digit and a dot are asked for: "3. Name" is sent, while "12. Name" is not,
    // because its second character is a digit.
    if (numbered && !(t[0] >= '0' && t[0] <= '9' && t[1] == '.')) return;
    KVL_VIEWER_CTRL_TEXT(Viewer_Caption_Code(kind), t);
}

void ACTIONSTRING_Handler() { Set_Action_String(nullptr); }

void CONTENTS_Handler() {
    Set_Header_Title(nullptr, 1);
    if (!KVL_VIEWER_RUN) return;
    char clean[99];
    Clean_Viewer_Caption(KVL_TITLE_TEXT, clean);
    const char* t = clean;
    while (*t == ' ') ++t;
    if (*t && KVL_VIEWER_CTRL_TEXT) KVL_VIEWER_CTRL_TEXT(1, t);
}

void BOOKMARK_Handler() {
    int code;
    if (!read_int(&code)) return;
    // The title stands on the line after the code, so the rest of the code's line has to be passed
    // first.
    Skip_Line(in());
    char text[80];
    switch (code) {
    case 14: KVL_TITLE_STATE = 0; return;
    case 15: KVL_TITLE_STATE = 15; return;
    case 16:
        // The level is counted without a viewer run as well, so that it balances with code 17.
        ++KVL_VIEWER_BOOKMARK_LEVEL;
        Read_Text_Line(text);
        if (KVL_VIEWER_RUN) Send_Viewer_Title(16, text, 0);
        return;
    case 17:
        if (KVL_VIEWER_RUN) Viewer_Ctrl_Text(21, "");
        --KVL_VIEWER_BOOKMARK_LEVEL;
        return;
    case 19: Viewer_Ctrl_Int(25, 0); return;
    case 20: Viewer_Ctrl_Int(26, 0); return;
    case 24:
        if (KVL_VIEWER_RUN) Viewer_Ctrl_Text(30, "");
        return;
    case 18:
    case 21:
    case 22:
    case 23: {
        int n;
        if (!read_int(&n)) return;
        // Codes 21, 22 and 23 become viewer codes 27, 28 and 29. For code 18 the number is only
        // read past.
        if (code != 18) Viewer_Ctrl_Int(27 + (code - 21), n);
        return;
    }
    default: break;
    }
    Read_Text_Line(text);
    // Titles reach the viewer only for pages in the print range, except those of code 3. Code 9999
    // sends nothing and just changes the state.
    if (text[0] && KVL_VIEWER_RUN && code != 9999 && (code == 3 || Page_In_Print_Range()))
        Send_Viewer_Title(code, text, 0);
    KVL_TITLE_STATE = code;
}

void ZTVK_Handler() {
    // Page output is switched on while the footer texts are filled in, and put back afterwards.
    int saved = Get_Page_Output();
    Set_Page_Output(1);
    char first[80], second[80];
    Read_Text_Line(first);
    Read_Text_Line(second);
    Fill_Footer_Form_Texts(first[0] ? first : nullptr, second[0] ? second : nullptr);
    Set_Page_Output(saved);
}

// The name becomes a folder below EXEC: only a plain name is taken, so a
// list cannot point the fonts and pictures anywhere else.
void SETPROGNAME_Handler() {
    char name[101] = "";
    const char* program = nullptr;
    char expanded[KVL_PATH_MAX + 1] = "";
    if (in() && std::fscanf(in(), " %100s", name) == 1 &&
        Expand_KVL_Path(name, expanded, sizeof expanded, 0, nullptr) && expanded[0]) {
        if (std::strpbrk(expanded, "\\/:") || std::strstr(expanded, "..")) {
            std::fprintf(KVL_CONSOLE, "#SETPROGNAME: %s ist kein Programmname\n", expanded);
            std::fflush(KVL_CONSOLE);
        } else {
            program = expanded;
        }
    }
    if (program && !KVL_PRINT_LANGUAGE.empty()) Start_Translation(program);
    // Runs without a valid name too; program is then null, and the folders depend on the
    // resolution alone.
    Set_Resolution_Folders(KVL_DEVICE_RES_X, program);
    Update_Font_Folder_Step();
}

// ---- Blocks -------------------------------------------------------------------------

void OPENBLOCK_Handler() {
    int flags;
    read_int(&flags);
    if (KVL_OPEN_BLOCK_COUNT >= KVL_OPEN_BLOCK_MAX) return;
    KVL_OPEN_BLOCK& b = KVL_OPEN_BLOCKS[KVL_OPEN_BLOCK_COUNT];
    b = KVL_OPEN_BLOCK{};
    b.flags = flags;
    b.file = in();
    b.position_invalid = 1;
    b.viewer_state = nullptr;
    if (b.file) {
        // The position lies behind the flags just read, so a rewind to this block starts with its
        // content and does not meet this OPENBLOCK again.
        b.position_invalid = std::fgetpos(b.file, &b.position) != 0;
        b.include_depth = KVL_INCLUDE_DEPTH;
        b.layout_word = KVL_LAYOUT_WORD;
        b.text_flags = Pack_Text_Flags();
        // The saved viewer state belongs to the stack entry and is released by set_open_count.
        b.viewer_state = Save_Viewer_Ctrl_State();
        copy_title(b.title, KVL_TITLE_TEXT);
    }
    set_open_count(KVL_OPEN_BLOCK_COUNT + 1);
}

void CLOSEBLOCK_Handler() {
    int number;
    read_int(&number);
    if (KVL_OPEN_BLOCK_COUNT == 0) return;
    // Closes the top block and then those directly below it that have flag bit 0 set: flags 0, 1,
    // 1, 0 from the bottom up leave one block open.
    int n = KVL_OPEN_BLOCK_COUNT - 1;
    while (n > 0 && (KVL_OPEN_BLOCKS[n - 1].flags & 0x1)) --n;
    set_open_count(n);
    lower_levels(n);
}

// Returns 1 if the list was set back and reading goes on from the block's start, else 0. The stack
// is empty afterwards in both cases.
int Rewind_Open_Block() {
    bool inside = false, outside = false;
    for (KVL_PAGE_BLOCK* b = KVL_PLACED_BLOCKS; b; b = b->next) {
        if (!b->placed.raster) continue;
        if (b->placed.raster->block_depth > 0) inside = true;
        else outside = true;
    }
    int result = 0;
    // A rewind needs content on both sides. If the whole page lies inside blocks, reading them
    // again would only fill the same page again; if nothing does, there is nothing to take back.
    if (inside && outside) {
        Remove_Placed_Blocks_Above(0);
        if (KVL_OPEN_BLOCK_COUNT > 0) {
            // The outermost block is the target, as the content of all levels above 0 has just
            // been taken away.
            const KVL_OPEN_BLOCK& b = KVL_OPEN_BLOCKS[0];
            while (KVL_INCLUDE_DEPTH > b.include_depth && KVL_INCLUDE_DEPTH >= 0) Close_KVL_File();
            // The position holds only for the stream it was taken from, so the includes opened
            // since are closed first and the current file is compared.
            if (!b.position_invalid && b.file && b.file == KVL_CURRENT_FILE &&
                std::fsetpos(b.file, &b.position) == 0) {
                KVL_LAYOUT_WORD = b.layout_word;
                Apply_Layout_Mono_Option(b.layout_word);
                KVL_GRAPHICS_SWITCH = (b.layout_word & 0x1000) ? 1 : KVL_GRAPHICS_DEFAULT;
                Unpack_Text_Flags(b.text_flags);
                Set_Action_String(b.title);
                // Must come before the stack is emptied below, which releases this state.
                Restore_Viewer_Ctrl_State(b.viewer_state);
                result = 1;
            }
        }
    }
    set_open_count(0);
    return result;
}

void Empty_Open_Block_Stack() { set_open_count(0); }

void Reset_Structure_State() {
    KVL_TITLE_TEXT[0] = 0;
    KVL_HEADER_TITLE[0] = 0;
    KVL_TITLE_STATE = 15;
    set_open_count(0);
    KVL_KEEP_TOGETHER = Rewind_Open_Block;
    KVL_CLOSE_BLOCKS_ABOVE = close_blocks_above;
}
