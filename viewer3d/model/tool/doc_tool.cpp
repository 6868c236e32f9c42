/*
 * Checks, rewrites, prints or generates model documents from a command line. The reading commands
 * load a file into a document first, then count its elements, turn it back into JSON or print its
 * tree, while gen fills an empty document instead. Files are written through replaceFile, and only
 * once the whole JSON text exists in memory. Results and messages are collected in the caller's
 * strings. Exit code 0 means done, 1 a failed read, conversion or write, and 2 a command line that
 * was turned down.
 */
#include "doc_tool.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/json.h"
#include "model_tool.h"

#include "plat/fs.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

const char kDocUsage[] = "Aufruf: raumschau-doc check DATEI\n"
                      "        raumschau-doc canon DATEI [AUSGABE] [--classid] [--compact]\n"
                      "        raumschau-doc tree DATEI\n"
                      "        raumschau-doc gen ANZAHL AUSGABE\n";
const char kDocUnreadable[] = "JSONParser: Datei kann nicht gelesen werden\n";

// Opens and reads the file as the viewer does; false when it cannot be read
// (the reader has then printed a syntax error's line already).
bool load(const std::string &path, QVEDraw3dDocument &document)
{
    // Binary mode keeps the bytes as they are stored, without line-end conversion.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    document.readFrom(in);
    // The outcome is read off the stream's state after readFrom; reaching the end of the file
    // alone does not count as failure.
    return !in.fail() && !in.bad();
}

// Gives the descriptor's type name, or "type/prim" when a prim name exists; a missing descriptor
// or an empty type name gives "?".
std::string elementClassName(const QVEDraw3dBaseObject *e)
{
    const QVEDraw3dClassDescriptor *d = e->m_classDescriptor;
    if (!d || !d->typeName[0])
        return "?";
    std::string name = d->typeName;
    if (d->primName[0])
        name += std::string("/") + d->primName;
    return name;
}

// Every object living in a list's tree: parts, cut lists and cases, each
// where it is stored (a reference's target counts where it stands).
void countTree(const QVEDraw3dObjectList &list, std::map<int32_t, std::pair<std::string, int>> &counts)
{
    for (const QVEDraw3dBaseObject *e : list) {
        if (!e)
            continue;
        // Counts are keyed by class id, so elements sharing an id share one line, named after the
        // element visited last.
        auto &entry = counts[e->classId()];
        entry.first = elementClassName(e);
        ++entry.second;
        // The three tests are independent rather than chained: an element that passes several has
        // each of its lists walked.
        if (e->isKindOf(ClassIdAssembly))
            countTree(static_cast<const QVEDraw3dAssembly *>(e)->m_parts, counts);
        if (e->isKindOf(ClassIdSelectionTree))
            countTree(static_cast<const QVEDraw3dSelectionTree *>(e)->m_cases, counts);
        if (e->isKindOf(ClassIdObject))
            countTree(static_cast<const QVEDraw3dObject *>(e)->m_cut, counts);
    }
}

void printCounts(std::string &out, const char *title, const QVEDraw3dObjectList &list)
{
    // The title line counts top-level slots, the lines below count the nested elements too. A list
    // holding one assembly with two boxes prints 1 here, then 2 boxes and 1 assembly, since the
    // map sorts by class id (3 before 7).
    out += std::string(title) + ": " + std::to_string(list.size()) + " Elemente\n";
    std::map<int32_t, std::pair<std::string, int>> counts;
    countTree(list, counts);
    for (const auto &[classId, entry] : counts)
        out += "  " + entry.first + " " + std::to_string(entry.second) + "\n";
}

// Writes text to path through a new file beside it that replaces path only
// when it is complete: a failure leaves path as it was.
bool replaceFile(const std::string &path, const std::string &text, std::string &err)
{
    std::string temp;
    int fd = -1;
    // Tries path.neu0 to path.neu99 and moves on only while the name is taken. Another error, such
    // as a missing folder, would recur for each name, so it ends the loop at once.
    for (int n = 0; n < 100 && fd < 0; ++n) {
        temp = path + ".neu" + std::to_string(n);
        fd = plat_fs_open(temp.c_str(), PLAT_FS_CREATE_NEW, 0666);
        if (fd < 0 && fd != -17 /* EEXIST */)
            break;
    }
    if (fd < 0) {
        err += "raumschau-doc: " + path + " kann nicht geschrieben werden\n";
        return false;
    }
    // A short write counts as failure. The sync comes before the rename so that path does not come
    // to name data that has not reached the disk.
    const bool written = plat_fs_write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                         plat_fs_sync(fd) == 0;
    const bool closed = plat_fs_close(fd) == 0;
    // The rename runs only after a complete write and a successful close, because close can still
    // report an error. Otherwise the temporary file is removed.
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        plat_fs_delete_file(temp.c_str());
        err += "raumschau-doc: " + path + " kann nicht geschrieben werden\n";
        return false;
    }
    return true;
}

bool sameFile(const std::string &a, const std::string &b)
{
    if (a == b)
        return true;
    // Differently spelled paths and links to one file are caught here. An output that does not
    // exist yet yields false, so it is accepted as a different file.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

int check(const std::string &file, std::string &out)
{
    QVEDraw3dDocument document;
    if (!load(file, document)) {
        out += kDocUnreadable;
        return 1;
    }
    printCounts(out, "tools", document.m_tools);
    printCounts(out, "objects", document.m_objects);
    printCounts(out, "presentations", document.m_presentations);
    printCounts(out, "selections", document.m_selections);
    return 0;
}

int canon(const std::vector<std::string> &args, std::string &out, std::string &err)
{
    std::vector<std::string> files;
    QVEDraw3dJsonWriteOptions options;
    // Starts at 1 because args[0] is the command word itself; options and file names may come in
    // any order.
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--classid")
            options.flags |= JsonWriteClassId;
        else if (args[i] == "--compact")
            options.pretty = false;
        else if (!args[i].empty() && args[i][0] == '-')
            files.clear(), files.resize(3); // unknown option: usage
        else
            files.push_back(args[i]);
    }
    if (files.empty() || files.size() > 2 || files[0].empty()) {
        err += kDocUsage;
        return 2;
    }
    if (files.size() == 2 && sameFile(files[0], files[1])) {
        err += "raumschau-doc: AUSGABE darf nicht die gelesene Datei sein\n";
        return 2;
    }
    QVEDraw3dDocument document;
    if (!load(files[0], document)) {
        out += kDocUnreadable;
        return 1;
    }
    std::string text;
    if (!document.toJson(text, options)) {
        err += "raumschau-doc: Dokument nicht als JSON darstellbar\n";
        return 1;
    }
    if (files.size() == 1) {
        out += text;
        return 0;
    }
    return replaceFile(files[1], text, err) ? 0 : 1;
}

int tree(const std::string &file, std::string &out)
{
    QVEDraw3dDocument document;
    if (!load(file, document)) {
        out += kDocUnreadable;
        return 1;
    }
    printDocumentTree(out, document);
    return 0;
}

int gen(const std::string &count, const std::string &file, std::string &err)
{
    int n = 0;
    // The whole text must be a number: "12x" stops before the end and "+5" does not parse, so both
    // give the usage text, as does a value too large for int. Zero is accepted.
    const auto [ptr, ec] = std::from_chars(count.data(), count.data() + count.size(), n);
    if (ec != std::errc() || ptr != count.data() + count.size() || n < 0 || n > 10000000 || file.empty()) {
        err += kDocUsage;
        return 2;
    }
    QVEDraw3dDocument document;
    generateDocument(document, n);
    std::string text;
    if (!document.toJson(text, QVEDraw3dJsonWriteOptions()))
        return 1;
    return replaceFile(file, text, err) ? 0 : 1;
}

} // namespace

int runDocTool(const std::vector<std::string> &args, std::string &out, std::string &err)
{
    if (args.size() == 2 && args[0] == "check")
        return check(args[1], out);
    // canon gets the full argument list because it parses its own options; the other commands have
    // a fixed number of arguments.
    if (args.size() >= 2 && args[0] == "canon")
        return canon(args, out, err);
    if (args.size() == 2 && args[0] == "tree")
        return tree(args[1], out);
    if (args.size() == 3 && args[0] == "gen")
        return gen(args[1], args[2], err);
    err += kDocUsage;
    return 2;
}
