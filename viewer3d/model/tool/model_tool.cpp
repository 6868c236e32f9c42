/*
 * Builds a small fixed sample document and prints it as an indented tree, looks up ids in it, or
 * lists the model's classes. runModelTool picks the command, and sample and find each build a
 * fresh document, so no state survives between calls. Printing goes from printDocumentTree through
 * printList to printTree, which writes one line per element with printLine and then descends into
 * children. Formatted text passes through appendf into the caller's string. The tree printer also
 * works for documents that were not built here.
 */
#include "model_tool.h"

#include "draw3d/classes.h"
#include "draw3d/document.h"
#include "draw3d/search.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace {

const char *const kUsage = "Aufruf: raumschau-model classes | sample | find <id>\n";

// Pairs a class id with the name className prints. Each row needs a matching case in newInstance,
// because printClasses uses the returned object without a null test. Id 27 has neither row nor
// case.
struct ClassEntry
{
    int32_t classId;
    const char *name;
};

// Every class of the model in class-id order, the abstract ones included.
const ClassEntry kClasses[] = {
    {1, "QVEDraw3dObjectReference"},        {2, "QVEDraw3dFileInclude"},
    {3, "QVEDraw3dBox"},                    {4, "QVEDraw3dCylinder"},
    {5, "QVEDraw3dExtrusion"},              {6, "QVEDraw3dMounting"},
    {7, "QVEDraw3dAssembly"},               {8, "QVEDraw3dPresentation"},
    {9, "QVEDraw3dUnion"},                  {10, "QVEDraw3dNULL"},
    {11, "QVEDraw3dHaunchedBeam"},          {12, "QVEDraw3dHalfspace"},
    {13, "QVEDraw3dBolt"},                  {14, "QVEDraw3dWeld"},
    {15, "QVEDraw3dReinforcingMat"},        {16, "QVEDraw3dReinforcingMatPolygon"},
    {17, "QVEDraw3dPlate"},                 {18, "QVEDraw3dCompound"},
    {19, "QVEDraw3dObjectAppearance"},      {20, "QVEDraw3dBaseObject"},
    {21, "QVEDraw3dObject"},                {22, "QVEDraw3dPart"},
    {23, "QVEDraw3dDimension"},             {24, "QVEDraw3dSelection"},
    {25, "QVEDraw3dSelectionTree"},         {26, "QVEDraw3dPointLoad"},
    {28, "QVEDraw3dArrowAppearance"},       {29, "QVEDraw3dSphere"},
};

// Returns a new object that the caller owns, or null for an id without a case, such as 27.
QVEDraw3dBaseObject *newInstance(int32_t classId)
{
    switch (classId) {
    case 1: return new QVEDraw3dObjectReference();
    case 2: return new QVEDraw3dFileInclude();
    case 3: return new QVEDraw3dBox();
    case 4: return new QVEDraw3dCylinder();
    case 5: return new QVEDraw3dExtrusion();
    case 6: return new QVEDraw3dMounting();
    case 7: return new QVEDraw3dAssembly();
    case 8: return new QVEDraw3dPresentation();
    case 9: return new QVEDraw3dUnion();
    case 10: return new QVEDraw3dNULL();
    case 11: return new QVEDraw3dHaunchedBeam();
    case 12: return new QVEDraw3dHalfspace();
    case 13: return new QVEDraw3dBolt();
    case 14: return new QVEDraw3dWeld();
    case 15: return new QVEDraw3dReinforcingMat();
    case 16: return new QVEDraw3dReinforcingMatPolygon();
    case 17: return new QVEDraw3dPlate();
    case 18: return new QVEDraw3dCompound();
    case 19: return new QVEDraw3dObjectAppearance();
    case 20: return new QVEDraw3dBaseObject();
    case 21: return new QVEDraw3dObject();
    case 22: return new QVEDraw3dPart();
    case 23: return new QVEDraw3dDimension();
    case 24: return new QVEDraw3dSelection();
    case 25: return new QVEDraw3dSelectionTree();
    case 26: return new QVEDraw3dPointLoad();
    case 28: return new QVEDraw3dArrowAppearance();
    case 29: return new QVEDraw3dSphere();
    default: return nullptr;
    }
}

// Ids outside the table give "?", so an unknown element still gets a readable line.
const char *className(int32_t classId)
{
    for (const ClassEntry &c : kClasses)
        if (c.classId == classId)
            return c.name;
    return "?";
}

// The attribute lets the compiler check the arguments against the format string. It stands on a
// declaration of its own because GCC does not accept it in this position on a definition.
void appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));

void appendf(std::string &out, const char *format, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    // vsnprintf returns the length the full text would have, not what fitted. A piece of 600
    // characters therefore adds the 511 stored in buf, and a negative result, an encoding error,
    // adds nothing. Text of unbounded length belongs in a direct append to out.
    if (n > 0)
        out.append(buf, static_cast<size_t>(std::min<int>(n, sizeof buf - 1)));
}

// Three decimals; tiny rounding residues print as 0.000, never -0.000.
std::string num(double v)
{
    // Without this step -0.0004 would print as "-0.000", and output compared as text would differ
    // by a mere rounding sign.
    if (std::fabs(v) < 0.0005)
        v = 0.0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return buf;
}

std::string triple(double a, double b, double c)
{
    return "(" + num(a) + ", " + num(b) + ", " + num(c) + ")";
}

std::string triple(const QVEDraw3dVector &v)
{
    return triple(v.x, v.y, v.z);
}

// Gives the id of the owning element, or "-" when there is no owner.
std::string ownerId(const QVEDraw3dObject *o)
{
    return o->m_owner ? std::to_string(o->m_owner->m_id) : std::string("-");
}

void printTree(std::string &out, QVEDraw3dBaseObject *e, int indent);

void printObjectFields(std::string &out, QVEDraw3dObject *o)
{
    double r, g, b;
    o->color(r, g, b);
    // Only parts have their m_origin read; other objects keep the default-constructed vector, so
    // their line shows where the transform takes that point.
    QVEDraw3dVector origin;
    if (o->isKindOf(ClassIdPart))
        origin = static_cast<QVEDraw3dPart *>(o)->m_origin;
    // The ursprung printed is the point after composeTransform, not the raw field, so a
    // translation added to an object shows up here. The c_str() pointers stay valid because their
    // temporary strings live until the whole call statement ends.
    appendf(out, " besitzer=%s referenzen=%d flags=%d material=%d farbe=%s ursprung=%s", ownerId(o).c_str(),
            o->m_refCount, o->effectiveFlags(0x1f), o->materialIndex(), triple(r, g, b).c_str(),
            triple(o->composeTransform().apply(origin)).c_str());
    if (o->isKindOf(ClassIdBolt)) {
        const auto *bolt = static_cast<QVEDraw3dBolt *>(o);
        out += " iparam=[";
        for (size_t i = 0; i < bolt->m_iparam.size(); ++i)
            appendf(out, "%s%d", i ? ", " : "", bolt->m_iparam[i]);
        out += "]";
    }
    if (o->isKindOf(ClassIdWeld)) {
        QVEDraw3dWeldParams p;
        // The value is printed only when parameters() reports success, since p is not known to be
        // filled otherwise. Index 3 is the fourth real, hence the label real4.
        if (static_cast<QVEDraw3dWeld *>(o)->parameters(p))
            appendf(out, " real4=%s", num(p.reals[3]).c_str());
    }
}

void printLine(std::string &out, QVEDraw3dBaseObject *e, int indent)
{
    // The "%*s" with an empty string pads the line with indent spaces, which is how nesting
    // becomes visible.
    appendf(out, "%*s%s id=%d name=\"%s\"", indent, "", className(e->classId()), e->m_id, e->m_name.c_str());
    // The first matching branch decides which fields are printed, and each static_cast relies on
    // the isKindOf test just before it. A new kind of element needs its own test ahead of the
    // final else, which prints only the reference count.
    if (e->isKindOf(ClassIdObject)) {
        printObjectFields(out, static_cast<QVEDraw3dObject *>(e));
    } else if (e->isKindOf(ClassIdObjectAppearance)) {
        const auto *a = static_cast<QVEDraw3dObjectAppearance *>(e);
        appendf(out, " referenzen=%d flags=%d material=%d farbe=%s state=%d", a->m_refCount, a->m_flags,
                a->m_material, triple(a->m_color[0], a->m_color[1], a->m_color[2]).c_str(), a->m_state);
    } else if (e->isKindOf(ClassIdArrowAppearance)) {
        const auto *a = static_cast<QVEDraw3dArrowAppearance *>(e);
        appendf(out, " referenzen=%d farbe=%s state=%d", a->m_refCount,
                triple(a->m_color[0], a->m_color[1], a->m_color[2]).c_str(), a->m_state);
    } else if (e->isKindOf(ClassIdPresentation)) {
        const auto *p = static_cast<QVEDraw3dPresentation *>(e);
        appendf(out, " referenzen=%d ziel=%s", p->m_refCount,
                p->m_target ? std::to_string(p->m_target->m_id).c_str() : "-");
        // Tested inside the presentation branch, so a point load gets the common fields first and
        // its arrow fields appended to the same line.
        if (e->isKindOf(ClassIdPointLoad)) {
            const auto *load = static_cast<QVEDraw3dPointLoad *>(e);
            if (const QVEDraw3dArrowAppearance *a = load->m_arrowAppearance)
                appendf(out, " pfeil=%s rparam=%s", triple(a->m_color[0], a->m_color[1], a->m_color[2]).c_str(),
                        triple(a->m_rparam[0], a->m_rparam[1], a->m_rparam[2]).c_str());
        }
    } else {
        appendf(out, " referenzen=%d", e->m_refCount);
    }
    out += "\n";
}

// Prints the element, then its children two columns further in. Assemblies and selection trees are
// followed to their full depth, and null entries are skipped.
void printTree(std::string &out, QVEDraw3dBaseObject *e, int indent)
{
    printLine(out, e, indent);
    if (e->isKindOf(ClassIdAssembly)) {
        for (QVEDraw3dBaseObject *part : static_cast<QVEDraw3dAssembly *>(e)->m_parts)
            if (part)
                printTree(out, part, indent + 2);
    } else if (e->isKindOf(ClassIdObjectReference)) {
        // A reference's target gets a single line and is not descended into. Its own parts do not
        // appear at this place, and a reference to an assembly that contains it cannot cause
        // endless recursion.
        if (QVEDraw3dObject *t = static_cast<QVEDraw3dObjectReference *>(e)->m_target)
            printLine(out, t, indent + 2);
    } else if (e->isKindOf(ClassIdSelectionTree)) {
        for (QVEDraw3dBaseObject *c : static_cast<QVEDraw3dSelectionTree *>(e)->m_cases)
            if (c)
                printTree(out, c, indent + 2);
    }
}

void printList(std::string &out, const char *title, const QVEDraw3dObjectList &list)
{
    appendf(out, "[%s]\n", title);
    // The marker depends on the list's size, so a list holding only null entries prints just its
    // title.
    if (list.empty())
        out += "  (leer)\n";
    for (QVEDraw3dBaseObject *e : list)
        if (e)
            printTree(out, e, 2);
}

void printClasses(std::string &out)
{
    out += "Klassenbeschreibungen: Platz, Klassen-Id, Typ, Prim\n";
    // Walks the slots of the descriptor table, which are numbered independently of class ids; an
    // empty slot keeps its line with a dash so that the numbering stays complete.
    for (int slot = 0; slot < QVEDraw3dClassDescriptor::SlotCount; ++slot) {
        const QVEDraw3dClassDescriptor *d = QVEDraw3dClassDescriptor::slot(slot);
        if (d)
            appendf(out, "%4d %4d  \"%s\" \"%s\"\n", slot, d->classId, d->typeName, d->primName);
        else
            appendf(out, "%4d    -\n", slot);
    }
    out += "isKindOf je Klasse: Klassen-Id, Klasse, wahr für\n";
    for (const ClassEntry &c : kClasses) {
        // isKindOf is asked of a real object, so a temporary instance is made for each class and
        // freed at the end of the loop pass.
        std::unique_ptr<QVEDraw3dBaseObject> obj(newInstance(c.classId));
        appendf(out, "%4d %-32s", c.classId, c.name);
        // Only ids 0 to 63 are probed; a class id of 64 or more would need a higher bound to show
        // up in the table.
        for (int32_t id = 0; id < 64; ++id)
            if (obj->isKindOf(id))
                appendf(out, " %d", id);
        out += "\n";
    }
}

void printFound(std::string &out, const char *what, const QVEDraw3dBaseObject *found)
{
    if (found)
        appendf(out, "%s: %s id=%d name=\"%s\"\n", what, className(found->classId()), found->m_id,
                found->m_name.c_str());
    else
        appendf(out, "%s: nichts\n", what);
}

// Accepts a decimal number, with an optional minus sign, that fills the whole text and fits 32
// bits. For "2x" the result is false although id already holds 2, so callers may use id only after
// true.
bool parseId(const std::string &text, int32_t &id)
{
    const char *first = text.data();
    const char *last = first + text.size();
    const auto [ptr, ec] = std::from_chars(first, last, id);
    return ec == std::errc() && ptr == last && !text.empty();
}

} // namespace

void buildSampleDocument(QVEDraw3dDocument &document)
{
    // Made first because the box and the bolt below share this one appearance.
    auto *steel = new QVEDraw3dObjectAppearance(100, "Stahl", 1, -1, 0.5, 0.5, 0.55);
    steel->addToTools(document.m_tools);

    auto *assembly = new QVEDraw3dAssembly(1, "Baugruppe");
    assembly->addTranslation(10.0, 0.0, 0.0);
    // The assembly enters the objects list itself; box and cylinder are reached only through it,
    // so the tree prints them one level deeper.
    appendCounted(document.m_objects, assembly);

    auto *box = new QVEDraw3dBox(2, "Kasten");
    box->m_geometry = {2.0, 1.0, 1.0};
    box->addTranslation(1.0, 2.0, 3.0);
    box->setAppearance(steel);
    assembly->addPart(box);

    auto *cylinder = new QVEDraw3dCylinder(3, "Zylinder");
    cylinder->m_origin = {1.0, 0.5, 1.0};
    cylinder->m_geometry = {0.2, 1.0};
    cylinder->addRotation(1.0, 0.0, 0.0, 90.0);
    cylinder->setColor(1.0, 0.0, 0.0);
    cylinder->setTransparency(0.5);
    assembly->addPart(cylinder);

    auto *tmpl = new QVEDraw3dBox(10, "Vorlage");
    tmpl->m_geometry = {1.0, 1.0, 1.0};
    tmpl->applyDefaultAppearance(3);
    // The template has to exist before the two references below, which both point to this one box
    // and differ in the position passed to appendReference.
    tmpl->addAsChildOnly(document.m_objects);

    QVEDraw3dObjectReference *refA = appendReference(document.m_objects, tmpl, QVEDraw3dVector::zero);
    // The id and name are set afterwards because appendReference takes neither; find needs the id
    // to tell the two references apart.
    refA->m_id = 20;
    refA->m_name = "Verweis A";
    QVEDraw3dObjectReference *refB = appendReference(document.m_objects, tmpl, {5.0, 0.0, 0.0});
    refB->m_id = 21;
    refB->m_name = "Verweis B";

    auto *bolt = new QVEDraw3dBolt(30, "Schraube");
    bolt->m_origin = {1.0, 0.5, 1.0};
    bolt->m_dir = QVEDraw3dVector::zAxis;
    bolt->setAppearance(steel);
    appendCounted(document.m_objects, bolt);

    auto *weld = new QVEDraw3dWeld(31, "Naht");
    QVEDraw3dWeldParams params;
    // Fetches the weld's current parameters first, so that placeBetweenFaces receives a filled set
    // rather than a blank one.
    weld->parameters(params);
    weld->placeBetweenFaces(params, {2.0, 0.0, 0.0}, QVEDraw3dVector::xAxis, QVEDraw3dVector::yAxis);
    appendCounted(document.m_objects, weld);

    // The load is given the box as a constructor argument, so the box must be built earlier; the
    // load itself goes into the presentations list.
    auto *load = new QVEDraw3dPointLoad(40, "Last", box);
    load->m_pnt = {1.0, 0.5, 1.0};
    load->m_dir = {0.0, 0.0, -1.0};
    load->m_load = 10.0;
    QVEDraw3dArrowAppearance *arrow = load->ensureArrowAppearance();
    arrow->setColor(1.0, 0.0, 0.0);
    arrow->setParameter(2, 0.3);
    appendCounted(document.m_presentations, load);
}

// Also serves the tree command of the document tool, so a change of layout here alters the output
// of both programs.
void printDocumentTree(std::string &out, const QVEDraw3dDocument &document)
{
    printList(out, "tools", document.m_tools);
    printList(out, "objects", document.m_objects);
    printList(out, "presentations", document.m_presentations);
    printList(out, "selections", document.m_selections);
}

int runModelTool(const std::vector<std::string> &args, std::string &out, std::string &err)
{
    if (args.size() == 1 && args[0] == "classes") {
        printClasses(out);
        return 0;
    }
    if (args.size() == 1 && args[0] == "sample") {
        QVEDraw3dDocument document;
        buildSampleDocument(document);
        printDocumentTree(out, document);
        return 0;
    }
    int32_t id = 0;
    // parseId is part of the condition, so an id that is no number falls through to the usage text
    // and exit code 2.
    if (args.size() == 2 && args[0] == "find" && parseId(args[1], id)) {
        QVEDraw3dDocument document;
        buildSampleDocument(document);
        // The same id is looked up by all three functions and each prints its own line. An id that
        // is found nowhere gives "nichts" three times, and the exit code is still 0.
        printFound(out, "findObject", findObject(&document, id));
        printFound(out, "findTool", findTool(&document, id));
        printFound(out, "findPresentation", findPresentation(&document, id));
        return 0;
    }
    err += kUsage;
    return 2;
}
