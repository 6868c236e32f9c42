// The user's comment in a print list: a text broken into lines of a pixel
// width, and the two forms in which a program writes the comment (beside
// the comment symbol, or as a plain paragraph).
#include "satzutil/comment.h"

#include "kvl/writers.h"
#include "kvlwrite.h"
#include "put.h"

#include "qvefont.h"

#include <cstring>
#include <string>

namespace {

int wrap_width = 600;

bool nothing_to_write(const char* text) {
    return !text || !*text || !std::strcmp(text, " ") || !std::strcmp(text, "\n");
}

// The paragraph of the comment in the default raster font, the text at the
// wrap width.
int paragraph(FILE* file, const char* text, int width) {
    Set_Wrap_Width(width);
    Pop_RFont(0x1000);
    KVL_Begin_Paragraph();
    int r = Write_Wrapped_Text(file, text);
    KVL_Mark_Space_After();
    if (KVL_End_Text(file)) r = -1;
    Push_RFont();
    return r;
}

} // namespace

int Set_Wrap_Width(int pixels) {
    int previous = wrap_width;
    wrap_width = pixels;
    return previous;
}

int Write_Wrapped_Text(FILE* file, const char* text) {
    if (!file) return -1;
    if (!text) return 0;
    for (const std::string& line : Wrap_Text_Lines(text, wrap_width + 1, PRINT_LIST_WRAP)) {
        // A line of its own: an empty one is a blank, so that it keeps its
        // height in the paragraph.
        if (KVL_Print_Text(file, "%s\n", line.empty() ? " " : line.c_str())) return -1;
    }
    return 0;
}

namespace {

// The comment's frame in the list: the flags that open it, what lies
// between (the block's symbol and margins, or the paragraph alone), the flag
// that closes it; every step is written even after a failed one.
template <class Body> int comment_frame(FILE* file, const char* text, Body body) {
    if (nothing_to_write(text)) return 0;
    if (!file) return -1;
    int r = 0;
    auto step = [&r](int result) {
        if (result) r = -1;
    };
    step(KVL_setFlags(file, 0x1000000));
    step(KVL_setFlags(file, 0x8000000));
    step(KVL_setFlags(file, 512));
    body(step);
    step(KVL_setFlags(file, 0x2000000));
    return r;
}

} // namespace

int Write_User_Comment_Block(FILE* file, const char* text) {
    return comment_frame(file, text, [file, text](auto step) {
        step(KVL_storeYPosition(file, 1));
        // The comment symbol, a 1.2 cm square at the left margin.
        step(Kvl_Put(file, "#SHOWGRAFIC\n0 0 0\n0 0 0\n-1\n0.0 1.2 1.2 0.0\n"
                           "27 0.0 0.0 %%FONT%%\\UserCommentLogo.ocm\n-1\n"));
        step(KVL_pushMargins(file));
        step(KVL_setMarginsCM(file, 1, 1.4f, 0.0f));
        step(KVL_restoreYPosition(file, 1));
        step(paragraph(file, text, 600));
        step(KVL_popMargins(file, 0x100000));
        step(KVL_setYPositionCM(file, 4, 0.0f));
    });
}

int Write_User_Comment_Text(FILE* file, const char* text) {
    return comment_frame(file, text, [file, text](auto step) { step(paragraph(file, text, 675)); });
}
