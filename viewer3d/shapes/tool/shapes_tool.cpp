/*
 * Reads a document, walks its objects as the rows of a tree and prints one measured line per row,
 * with the collected Qt messages after them. On request the shapes met on the way are also written
 * as one compound to a BREP or STEP file. The walk passes a parser context down, so that a row is
 * built under the placements and attributes of its parents; each push is matched by a pop once the
 * rows below are done. Messages go through a list shared by the whole process, so runs must not
 * overlap.
 */
#include "shapes_tool.h"

#include "itemshape.h"
#include "qtocparsercontext.h"
#include "shapeattributes.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#ifdef RAUMSCHAU_HAVE_STEP
#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Writer.hxx>
#endif

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>

namespace {

QStringList g_messages;

// Qt's handler is a plain function without user data, hence the global list. The message type is
// dropped, so debug output and warnings look alike in the report.
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) {
    g_messages << msg;
}

// The rows of the object tree: the objects that are no part of another,
// references with their target and assemblies with their parts below them.
class TreeWalk {
  public:
    // The compound must be made before anything is added to it; it is also what gets written if no
    // row yields a shape.
    TreeWalk(std::ostream& out) : m_out(out) { m_builder.MakeCompound(m_all); }

    void run(const QVEDraw3dDocument& doc) {
        for (const QVEDraw3dBaseObject* entry : doc.m_objects) {
            if (!entry) continue;
            // State bit 2 keeps an object from being a top row; it can still appear below a
            // reference or an assembly. The class is checked first because only objects carry a
            // state.
            if (entry->isKindOf(ClassIdObject) &&
                (static_cast<const QVEDraw3dObject*>(entry)->m_state & 2))
                continue;
            row(entry, 0);
        }
        // Given once after the rows, however many branches were cut off.
        if (m_tooDeep)
            shapeWarning(
                QString::fromUtf8("Ein oder mehr Objekte konnten nicht übersetzt werden..."));
    }

    const TopoDS_Compound& all() const { return m_all; }

  private:
    // Prints the entry, then descends into a reference's target or an assembly's parts.
    void row(const QVEDraw3dBaseObject* entry, int depth) {
        const QVEDraw3dObject* obj =
            entry->isKindOf(ClassIdObject) ? static_cast<const QVEDraw3dObject*>(entry) : nullptr;
        // State bit 1 drops the row together with everything below it.
        if (obj && (obj->m_state & 1)) return;
        // A document cannot hold cycles, but chains of references may be
        // deeper than the stack; they end where a document's nesting does.
        if (depth >= QVEDraw3dDocument::MaxNesting) {
            m_tooDeep = true;
            return;
        }
        // Entries without a positive id get -2, -3 and so on, because the counter starts at -1 and
        // is lowered before use.
        const int id = entry->m_id >= 1 ? entry->m_id : --m_fallbackId;
        const QVEDraw3dClassDescriptor* d = entry->m_classDescriptor;
        // Built before the entry itself is pushed, so the context holds only its parents at this
        // point.
        const TopoDS_Shape shape = makeItemShape(entry, &m_context);
        m_out << depth << ' ' << id << " \"" << entry->m_name << "\" " << (d ? d->typeName : "?")
              << '/' << (d && d->primName ? d->primName : "") << ' ' << describe(shape) << '\n';
        if (!shape.IsNull()) m_builder.Add(m_all, shape);
        if (!obj) return;
        if (obj->classId() == ClassIdObjectReference) {
            const auto* ref = static_cast<const QVEDraw3dObjectReference*>(obj);
            // Leaving here is in order only because nothing has been pushed yet; after the push, a
            // return would unbalance the context for the rows that follow.
            if (!ref->m_target) return;
            m_context.push(ref);
            row(ref->m_target, depth + 1);
            m_context.pop(ref);
        } else if (obj->classId() == ClassIdAssembly) {
            m_context.push(obj);
            for (const QVEDraw3dBaseObject* part :
                 static_cast<const QVEDraw3dAssembly*>(obj)->m_parts)
                if (part) row(part, depth + 1);
            m_context.pop(obj);
        }
    }

    static std::string describe(const TopoDS_Shape& shape) {
        if (shape.IsNull()) return "-";
        int solids = 0;
        for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next())
            ++solids;
        GProp_GProps props;
        // With the default density of 1, the mass of these properties is the volume.
        BRepGProp::VolumeProperties(shape, props);
        Bnd_Box box;
        // The two false flags leave out triangulation and tolerances, so the box follows the exact
        // geometry and does not depend on an existing mesh.
        BRepBndLib::AddOptimal(shape, box, Standard_False, Standard_False);
        std::ostringstream s;
        s << "solids=" << solids << " volume=" << std::setprecision(6) << clean(props.Mass());
        // Asking a void box for its corners throws, so a shape without extent gets no box text.
        if (!box.IsVoid()) {
            double b[6];
            box.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
            s << std::fixed << std::setprecision(4) << " box=(" << clean(b[0]) << ' ' << clean(b[1])
              << ' ' << clean(b[2]) << ")-(" << clean(b[3]) << ' ' << clean(b[4]) << ' '
              << clean(b[5]) << ')';
        }
        return s.str();
    }

    // No "-0.0000" for values that round to zero.
    static double clean(double v) { return std::abs(v) < 5e-7 ? 0.0 : v; }

    std::ostream& m_out;
    QtOcParserContext m_context;
    TopoDS_Builder m_builder;
    TopoDS_Compound m_all;
    int m_fallbackId = -1;
    bool m_tooDeep = false;
};

// Returns the exit code so that a caller can print and leave in one statement.
int usage(std::ostream& err) {
    err << "Aufruf: raumschau-shapes <Dokument.json> [--brep Datei] [--step Datei]\n";
    return 2;
}

} // namespace

int runShapesTool(int argc, char** argv, std::ostream& out, std::ostream& err) {
    const char* document = nullptr;
    const char* brep = nullptr;
    const char* step = nullptr;
    // The document and the options may come in any order, each at most once. A repeated option, or
    // one without a value after it, reaches the last branch, since its dash keeps it from being
    // taken as the document.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--brep") == 0 && i + 1 < argc && !brep)
            brep = argv[++i];
        else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc && !step)
            step = argv[++i];
        else if (argv[i][0] != '-' && !document)
            document = argv[i];
        else
            return usage(err);
    }
    if (!document) return usage(err);

    QVEDraw3dDocument doc;
    std::ifstream in(document, std::ios::binary);
    // A document that parses but holds no objects is treated like an unreadable one.
    if (!in || !doc.readFrom(in) || doc.m_objects.empty()) {
        err << "JSONParser: Datei kann nicht gelesen werden\n";
        return 1;
    }

    // The list outlives a call, so without this a second run in the same process would repeat the
    // first one's messages.
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    TreeWalk walk(out);
    walk.run(doc);
    // The handler is put back before the lines are printed, so later Qt messages go to the
    // caller's handler again.
    qInstallMessageHandler(previous);
    for (const QString& line : g_messages)
        out << line.toLocal8Bit().constData() << '\n';

    int rc = 0;
    // The report is already out by now. A failed write changes only the exit code, and the STEP
    // export is still tried.
    if (brep && !BRepTools::Write(walk.all(), brep)) {
        err << "raumschau-shapes: " << brep << " kann nicht geschrieben werden\n";
        rc = 1;
    }
    if (step) {
#ifdef RAUMSCHAU_HAVE_STEP
        STEPControl_Writer writer;
        // If the transfer fails, the short circuit skips the writing, and both failures give the
        // same message.
        if (writer.Transfer(walk.all(), STEPControl_AsIs) != IFSelect_RetDone ||
            writer.Write(step) != IFSelect_RetDone) {
            err << "raumschau-shapes: " << step << " kann nicht geschrieben werden\n";
            rc = 1;
        }
#else
        err << "raumschau-shapes: STEP fehlt in dieser Installation\n";
        rc = 1;
#endif
    }
    return rc;
}
