// Helpers of the shape builders' tests: small documents from JSON text,
// measures of shapes and the Qt messages a call writes.
#pragma once
#include "draw3d/document.h"
#include "draw3d/object.h"

#include <TopoDS_Shape.hxx>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

// One document read from the objects given as JSON text (the entries of the
// "objects" group, without brackets).
class ShapeDoc {
  public:
    explicit ShapeDoc(const std::string& objects);
    bool ok() const { return m_ok; }
    // The object with that id anywhere in the objects, their parts and cut
    // lists; none when there is none.
    const QVEDraw3dObject* find(int id) const;

    QVEDraw3dDocument doc;

  private:
    bool m_ok = false;
};

// The object with that id anywhere in the document's objects.
const QVEDraw3dObject* findObject(const QVEDraw3dDocument& doc, int id);

struct ShapeMeasure {
    bool null = true;
    double volume = 0.0;
    double xmin = 0, ymin = 0, zmin = 0, xmax = 0, ymax = 0, zmax = 0;
    int solids = 0;
    int faces = 0;
    bool valid = false;
};

ShapeMeasure measure(const TopoDS_Shape& shape);

// Everything written to Qt's message channels while it lives.
class MessageCapture {
  public:
    MessageCapture();
    ~MessageCapture();
    const QStringList& lines() const;
    bool contains(const QString& text) const;
};

// Compares a measure against expected volume and box (to 1e-6 relative).
void expectBox(const ShapeMeasure& m, double xmin, double ymin, double zmin, double xmax,
               double ymax, double zmax);
