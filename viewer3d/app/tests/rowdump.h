// A model's tree as text, row by row, for comparing two trees: each row's
// text, roles, check state, flags and place, and whether it knows its
// model, finds itself through its index and has the right parent.
#pragma once
#include "qtocmodels.h"

#include <QStandardItemModel>

#include <string>

// Walks the tree in preorder and appends to out, so a caller starts with invisibleRootItem() and
// depth 0. Only column 0 is followed; further columns show just in the count. The capitalised OHNE
// and FALSCHER words appear only where a row's links disagree.
inline void dumpRows(const QStandardItemModel& model, const QStandardItem* parent, int depth,
                     std::string& out) {
    out += "[" + std::to_string(parent->rowCount()) + "x" + std::to_string(parent->columnCount()) +
           "]\n";
    const QModelIndex parentIndex =
        parent == model.invisibleRootItem() ? QModelIndex() : parent->index();
    for (int r = 0; r < parent->rowCount(); ++r) {
        const QStandardItem* item = parent->child(r);
        out += std::string(size_t(depth) * 2, ' ');
        // QStandardItem allows rows without an item; the recursion below would dereference the
        // null pointer.
        if (!item) {
            out += "(leer)\n";
            continue;
        }
        const QModelIndex index = item->index();
        // item->parent() is null for a top-level row, not the invisible root, hence the special
        // case in the parent check.
        out += item->text().toStdString() + " id=" +
               std::to_string(item->data(QTOCROLE::Id).toInt()) +
               " status=" + std::to_string(item->data(QTOCROLE::Status).toInt()) + " " +
               item->data(QTOCROLE::TypeName).toString().toStdString() + "/" +
               item->data(QTOCROLE::PrimitiveName).toString().toStdString() + " '" +
               item->data(QTOCROLE::Description).toString().toStdString() + "' check=" +
               std::to_string(int(item->checkState())) + " flags=" +
               std::to_string(int(item->flags())) + " row=" + std::to_string(item->row()) +
               (item->model() == &model ? "" : " OHNE-MODELL") +
               (index.isValid() && model.itemFromIndex(index) == item ? "" : " OHNE-INDEX") +
               (item->parent() == (parent == model.invisibleRootItem() ? nullptr : parent)
                    ? ""
                    : " FALSCHER-ELTERNTEIL") +
               (index.parent() == parentIndex ? "" : " FALSCHER-INDEX-ELTERNTEIL") +
               (model.index(r, 0, parentIndex) == index ? "" : " FALSCHER-PLATZ") + " ";
        // The row's text has no line end yet: the child dump opens with its count, so a leaf's
        // line closes with "[0x0]".
        dumpRows(model, item, depth + 1, out);
    }
}
