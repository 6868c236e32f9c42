// The in-memory document: four ordered lists of counted drawing objects.
#pragma once

#include "draw3d/object.h"

class QVEDraw3dDocument
{
public:
    QVEDraw3dDocument() = default;
    QVEDraw3dDocument(const QVEDraw3dDocument &) = delete;
    QVEDraw3dDocument &operator=(const QVEDraw3dDocument &) = delete;
    ~QVEDraw3dDocument();

    // Releases and empties tools, objects and presentations; the selections
    // keep their elements.
    void clear();

    QVEDraw3dObjectList m_tools;         // shared appearances
    QVEDraw3dObjectList m_objects;
    QVEDraw3dObjectList m_presentations;
    QVEDraw3dObjectList m_selections;
};
