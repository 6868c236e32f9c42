// The state file of a document tab: what the user did to each object
// (shown, expanded, selected, transparency, display mode) and the camera of
// the default view, written before a reload and at the end of a run, read
// back when the models come again.
#include "qtocdefaultviewwidget.h"
#include "qtocdocumentwidget.h"
#include "qtoclogger.h"
#include "qtocmodels.h"
#include "qtocobjecttree.h"
#include "viewerhelpers.h"

#include <Graphic3d_Camera.hxx>

#include <QHash>
#include <QItemSelectionModel>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Keeps a tab's tree rows and camera in a QSettings store and puts them back. saveViewState and
// restoreViewState both go through transferItemStates, where direction 0 writes and 1 reads, and
// transferRows walks the rows. Both directions use only the ids that stateIds allows. A shape's
// values are stored under its nearest named row, so reading applies them to that row's whole
// subtree. The camera is checked as a whole before any of it reaches the view. These keys are
// matched by position with the value arrays, so their order must stay.
const char* const kCameraKeys[10] = {"Eye_X",    "Eye_Y",    "Eye_Z", "Center_X", "Center_Y",
                                     "Center_Z", "Up_X",     "Up_Y",  "Up_Z",     "Scale"};

// Must stay the same test as isNamedText, which findNamedAncestor uses: together they decide which
// rows own stored state. The case counts, so "ID 12" is no name but "Id 12" is one.
bool isNamedRow(const QStandardItem* item) {
    const QString text = item->data(Qt::DisplayRole).toString();
    return !text.isEmpty() && !text.startsWith(QLatin1String("ID"));
}

// A damaged file gives 0, false or nothing, never a surprise: a text that
// is no number reads as 0, one that is no truth value as false.
double stateDouble(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Qt also reads "nan" and "inf" as numbers, so a successful conversion alone is not enough.
    return ok && std::isfinite(d) ? d : 0.0;
}

int stateInt(const QVariant& v) {
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : 0;
}

bool stateBool(const QVariant& v) {
    if (v.type() == QVariant::Bool) return v.toBool();
    // QVariant would take nearly any non-empty text as true. Here " TRUE " and "1" give true,
    // while "yes" gives false.
    const QString text = v.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

struct StoredCamera {
    gp_Pnt eye, center;
    gp_Vec up;
    double scale = 0;
};

// The camera group as stored, or false when the view could not take it.
bool readStoredCamera(QSettings* state, StoredCamera& camera) {
    if (!state || !state->childGroups().contains(QStringLiteral("Camera"))) return false;
    double v[10];
    for (int i = 0; i < 10; ++i) {
        const QVariant raw = state->value(QStringLiteral("Camera/") + kCameraKeys[i]);
        bool ok = true;
        // A missing key counts as 0, but a text that is no number refuses the whole camera. A
        // missing Scale is therefore refused at the end, a missing Eye_X is not.
        v[i] = raw.isValid() ? raw.toDouble(&ok) : 0.0;
        if (!ok || !std::isfinite(v[i])) return false;
    }
    camera.eye = gp_Pnt(v[0], v[1], v[2]);
    camera.center = gp_Pnt(v[3], v[4], v[5]);
    camera.up = gp_Vec(v[6], v[7], v[8]);
    camera.scale = v[9];
    const gp_Vec sight(camera.eye, camera.center);
    const double precision = gp::Resolution();
    // An eye on its centre gives no line of sight, and gp_Dir throws on a vector without length,
    // so restoreCamera relies on this test.
    if (sight.Magnitude() <= precision || camera.up.Magnitude() <= precision) return false;
    // The cross product's length is both lengths times the sine of the angle, so this refuses an
    // up vector parallel to the sight. Sight (0,0,-10) with up (0,0,1) gives 0.
    if (sight.Crossed(camera.up).Magnitude() <= 1e-12 * sight.Magnitude() * camera.up.Magnitude())
        return false;
    return camera.scale > 0;
}

} // namespace

// Judges the stored values only. restoreCamera can still fail after a true here, when there is no
// view yet.
bool QtOcDocumentWidget::hasUsableCamera() const {
    StoredCamera camera;
    return readStoredCamera(m_state, camera);
}

QSet<int> QtOcDocumentWidget::stateIds() const {
    QSet<int> ids;
    if (!m_objModel) return ids;
    // Rows without an id of the document get negative ones in load order,
    // and an id may be given twice: keyed by either, a stored state would
    // land on another object once the document changes.
    QHash<int, int> count;
    QVector<QStandardItem*> pending{m_objModel->invisibleRootItem()};
    while (!pending.isEmpty()) {
        QStandardItem* parent = pending.takeLast();
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* item = parent->child(row, 0);
            if (!item) continue;
            bool ok = false;
            const int id = item->data(Qt::UserRole + 2).toInt(&ok);
            // Ids 5, 5, 7 and -1 leave counts of 2 for 5 and 1 for 7, so only 7 is returned.
            if (ok && id > 0) ++count[id];
            if (item->hasChildren()) pending.append(item);
        }
    }
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() == 1) ids.insert(it.key());
    return ids;
}

QtOcStateClock QtOcDocumentWidget::stateClock = &QDateTime::currentDateTime;

bool QtOcDocumentWidget::saveViewState() {
    const QDateTime now = stateClock();
    // A second save within 100 ms is dropped, and false tells the caller that nothing was written.
    // The absolute value lets a clock that was set back by more than that save again.
    if (m_lastStateSave.isValid() && std::llabs(m_lastStateSave.msecsTo(now)) <= 100) return false;
    if (!m_state) return false;
    if (m_objModel) transferItemStates(m_objModel->invisibleRootItem()->index(), 0);

    const Handle(V3d_View)& view = m_defaultView->view();
    // Without a view the camera group already in the file stays as it is.
    if (!view.IsNull()) {
        const Handle(Graphic3d_Camera)& camera = view->Camera();
        const gp_Pnt eye = camera->Eye();
        const gp_Pnt center = camera->Center();
        const gp_Dir up = camera->Up();
        const double values[10] = {eye.X(), eye.Y(), eye.Z(), center.X(), center.Y(),
                                   center.Z(), up.X(), up.Y(), up.Z(), camera->Scale()};
        m_state->beginGroup(QStringLiteral("Camera"));
        for (int i = 0; i < 10; ++i)
            m_state->setValue(kCameraKeys[i], values[i]);
        m_state->endGroup();
    }
    m_state->sync();
    // The time is read again after the sync, so a slow write does not use up the 100 ms.
    m_lastStateSave = stateClock();
    return true;
}

bool QtOcDocumentWidget::restoreViewState() {
    if (!m_state || m_state->allKeys().isEmpty()) return false;
    if (m_objModel) transferItemStates(m_objModel->invisibleRootItem()->index(), 1);

    // The items are collected first because applyTreeSelection clears the selection model. It then
    // brings the view and the tab's own list in line with the rows just restored.
    QVector<QStandardItem*> selected;
    if (m_selectionModel && m_objModel)
        for (const QModelIndex& index : m_selectionModel->selectedIndexes())
            if (QStandardItem* item = m_objModel->itemFromIndex(index)) selected.append(item);
    applyTreeSelection(selected, QVector<QStandardItem*>());

    // A camera that cannot be restored only gives a warning; the result stays true because the
    // rows were handled.
    if (m_state->childGroups().contains(QStringLiteral("Camera")) && !restoreCamera())
        qtocLog(tr("Die Kamera in der Zustands-Datei von Dokument %1 ist unbrauchbar: die Ansicht "
                   "wird eingepasst")
                    .arg(m_index),
                QtOcLogger::Warnung, QtWarningMsg);
    return true;
}

bool QtOcDocumentWidget::restoreCamera() {
    StoredCamera stored;
    const Handle(V3d_View)& view = m_defaultView->view();
    if (view.IsNull() || !readStoredCamera(m_state, stored)) return false;
    const Handle(Graphic3d_Camera)& camera = view->Camera();
    camera->SetUp(gp_Dir(stored.up));
    camera->SetEyeAndCenter(stored.eye, stored.center);
    camera->SetScale(stored.scale);
    // Comes last because it needs the new eye and centre. The stored up vector only has to be not
    // parallel to the sight; this makes it perpendicular.
    camera->OrthogonalizeUp();
    return true;
}

void QtOcDocumentWidget::transferItemStates(const QModelIndex& parent, int direction) {
    if (!m_objModel || !m_state) return;
    QStandardItem* parentItem =
        parent.isValid() ? m_objModel->itemFromIndex(parent) : m_objModel->invisibleRootItem();
    if (!parentItem) return;
    // Found once here and passed down, since stateIds itself walks the whole tree.
    const QSet<int> ids = stateIds();
    if (direction == 0) {
        transferRows(parentItem, 0, ids);
        return;
    }
    // The check states change rows by the thousand: the views are drawn
    // once at the end, and nothing listens to each row's change meanwhile
    // (the document may be holding the model's signals back anyway).
    const bool batch = m_batch;
    m_batch = true;
    disconnectObjectModel();
    transferRows(parentItem, 1, ids);
    connectObjectModel();
    m_batch = batch;
    // Within an outer batch the flag stays set and the drawing is left to whoever began it.
    if (!batch) redraw();
}

void QtOcDocumentWidget::transferRows(QStandardItem* parentItem, int direction,
                                      const QSet<int>& ids) {
    for (int row = 0; row < parentItem->rowCount(); ++row) {
        QStandardItem* item = parentItem->child(row, 0);
        if (!item) continue;
        const QModelIndex index = item->index();
        const int id = item->data(Qt::UserRole + 2).toInt();
        const QString group = QString::number(id) + QLatin1Char('/');
        if (direction == 0) {
            if (isNamedRow(item) && ids.contains(id)) {
                m_state->setValue(group + "checkstate", int(item->checkState()));
                m_state->setValue(group + "expanded", m_objectTree->isExpanded(index));
                m_state->setValue(group + "selected",
                                  m_selectionModel && m_selectionModel->isSelected(index));
            }
            if (hasGeometry(item)) {
                const Handle(AIS_Shape) shape = shapeOf(item);
                QStandardItem* named = findNamedAncestor(item);
                const int namedId = named ? named->data(Qt::UserRole + 2).toInt() : 0;
                // All shapes below one named row write the same keys, so the last one visited
                // decides.
                if (named && ids.contains(namedId)) {
                    const QString owner = QString::number(namedId) + QLatin1Char('/');
                    const Handle(AIS_InteractiveContext)& context = m_defaultView->context();
                    m_state->setValue(owner + "transparency", shape->Transparency());
                    // A shape without a mode of its own is drawn in the
                    // context's.
                    const int mode = shape->HasDisplayMode() || context.IsNull()
                                         ? shape->DisplayMode()
                                         : context->DisplayMode();
                    // The file uses the numbers of setItemDisplayMode, 0 shaded and 1 wireframe,
                    // while OCCT's own modes are the other way round.
                    m_state->setValue(owner + "display_mode", toStateDisplayMode(mode));
                    m_state->setValue(owner + "displayed",
                                      !context.IsNull() && context->IsDisplayed(shape));
                }
            }
        } else if (!item->data(Qt::DisplayRole).toString().isEmpty() && ids.contains(id)) {
            if (m_state->contains(group + "expanded"))
                m_objectTree->setExpanded(index, stateBool(m_state->value(group + "expanded")));
            if (m_state->contains(group + "checkstate")) {
                const int state = stateInt(m_state->value(group + "checkstate"));
                // Only 0, 1 and 2 are check states; a stored 7 leaves the row unchanged.
                if (state >= Qt::Unchecked && state <= Qt::Checked) {
                    item->setCheckState(Qt::CheckState(state));
                    // Called by hand because the model's signals are disconnected during the walk.
                    // It spreads a checked or unchecked state over the subtree, and the children's
                    // own stored values then correct it.
                    applyCheckState(item);
                }
            }
            if (m_state->contains(group + "selected") && m_selectionModel &&
                stateBool(m_state->value(group + "selected")))
                m_selectionModel->select(index, QItemSelectionModel::Select);
            if (m_state->contains(group + "transparency")) {
                const double t = stateDouble(m_state->value(group + "transparency"));
                setItemTransparency(item, std::clamp(t, 0.0, 1.0));
            }
            if (m_state->contains(group + "display_mode"))
                setItemDisplayMode(item, stateInt(m_state->value(group + "display_mode")));
            // Read after the check state, so for the shapes of this subtree it has the last word
            // on visibility.
            if (m_state->contains(group + "displayed"))
                setItemDisplayed(item, stateBool(m_state->value(group + "displayed")));
        }
        // Parents come before children, so a child's own entry overrides what its parent spread.
        if (item->hasChildren()) transferRows(item, direction, ids);
    }
}
