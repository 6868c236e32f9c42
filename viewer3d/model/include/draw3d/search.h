// Walks over object lists that descend into assemblies, references and
// selection trees under the control of a callback, and the search by id.
#pragma once

#include "draw3d/object.h"

#include <cstdint>
#include <vector>

class QVEDraw3dDocument;

// Flags given to a walk, and the answers of its callback.
enum QVEDraw3dVisitFlags : int32_t {
    VisitParts = 2,      // descend into the parts of containers
    VisitTargets = 4,    // follow the target of references
    VisitChildOnly = 8,  // include child-only objects
    VisitCases = 16,     // descend into the cases of selection trees
    VisitStop = 0x1001,  // either bit ends the whole walk
};

using QVEDraw3dVisitCallback = int32_t (*)(QVEDraw3dBaseObject *object, void *userData);

struct QVEDraw3dSearchRequest
{
    int32_t id = 0;
    int32_t flags = 0;
    QVEDraw3dBaseObject *result = nullptr;
};

// Scratch stack of the containers a walk has entered.
struct QVEDraw3dObjectPath
{
    std::vector<QVEDraw3dBaseObject *> entries;
    int32_t depth = 0;

    void push(QVEDraw3dBaseObject *object);
};

// True when the whole list was walked; false when the callback stopped the
// walk or there is no callback.
bool visit(const QVEDraw3dObjectList &list, QVEDraw3dVisitCallback callback, void *userData, int32_t flags,
           QVEDraw3dObjectPath *path);

// False when found (then in request.result) or stopped; true when the list
// was searched without a match. The first match in walk order wins.
bool searchById(const QVEDraw3dObjectList &list, QVEDraw3dSearchRequest &request, QVEDraw3dObjectPath *path);

QVEDraw3dBaseObject *searchById(const QVEDraw3dObjectList &list, int32_t id, int32_t flags,
                                QVEDraw3dObjectPath *path = nullptr);
// The two fixed forms: through parts and references (flags 6), and flat (0).
QVEDraw3dBaseObject *searchDeep(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path = nullptr);
QVEDraw3dBaseObject *searchFlat(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path = nullptr);

QVEDraw3dBaseObject *findObject(const QVEDraw3dDocument *document, int32_t id, QVEDraw3dObjectPath *path = nullptr);
QVEDraw3dBaseObject *findTool(const QVEDraw3dDocument *document, int32_t id, QVEDraw3dObjectPath *path = nullptr);
QVEDraw3dBaseObject *findPresentation(const QVEDraw3dDocument *document, int32_t id,
                                      QVEDraw3dObjectPath *path = nullptr);
// Only an object appearance is answered; anything else with that id is none.
QVEDraw3dBaseObject *findAppearance(const QVEDraw3dObjectList &list, int32_t id, QVEDraw3dObjectPath *path = nullptr);
QVEDraw3dBaseObject *findCase(const QVEDraw3dSelectionTree *selectionTree, int32_t id,
                              QVEDraw3dObjectPath *path = nullptr);
