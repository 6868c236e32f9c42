// The in-memory document: four ordered lists of counted drawing objects, and
// its file form (one JSON text: a root array of the groups "tools",
// "objects", "presentations" and "selections").
#pragma once

#include "draw3d/object.h"

#include <cstdint>
#include <iosfwd>
#include <string>

struct QVEDraw3dJsonWriteOptions;

class QVEDraw3dDocument
{
public:
    // Nesting of drawing objects (parts, cut lists, cases) a file may have;
    // deeper input is an ordinary read failure.
    static constexpr int MaxNesting = 256;

    QVEDraw3dDocument() = default;
    QVEDraw3dDocument(const QVEDraw3dDocument &) = delete;
    QVEDraw3dDocument &operator=(const QVEDraw3dDocument &) = delete;
    ~QVEDraw3dDocument();

    // Releases and empties tools, objects and presentations; the selections
    // keep their elements.
    void clear();

    // Reads the whole stream as a document into this one (emptied first).
    // A syntax error prints the parser's line; any failure adds the bad bit.
    std::istream &readFrom(std::istream &in);
    // The same on a text; true when the whole text was read.
    bool fromJson(const char *text);
    bool fromJson(const char *text, size_t length, uint32_t flags = 0);
    // The one-pass read readFrom tries first, in place: text (text[length]
    // NUL, none before) is changed whatever the outcome. True when the whole
    // text was read, with the same result as fromJson on the original text.
    // False when the text needs the reader of the whole (groups not laid out
    // as toJson writes them, any error); the document then holds no useful
    // content. Prints nothing. Long texts are parsed on a second thread
    // where the process has two processors (threads: by the text's length;
    // One or Two: so).
    enum class StreamThreads { ByLength, One, Two };
    bool streamJson(char *text, size_t length, StreamThreads threads = StreamThreads::ByLength);
    // The canonical form. A value JSON cannot carry (NaN, infinity) leaves
    // out empty and returns false: never a half-written text.
    bool toJson(std::string &out, const QVEDraw3dJsonWriteOptions &options) const;
    // toJson into the stream; on failure nothing is written and the fail
    // bit is set.
    std::ostream &writeTo(std::ostream &out, const QVEDraw3dJsonWriteOptions &options) const;

    QVEDraw3dObjectList m_tools;         // shared appearances
    QVEDraw3dObjectList m_objects;
    QVEDraw3dObjectList m_presentations;
    QVEDraw3dObjectList m_selections;
};
