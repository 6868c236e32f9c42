/*
 * Releases the document's object lists, at destruction or before a new read.
 */
#include "draw3d/document.h"

QVEDraw3dDocument::~QVEDraw3dDocument()
{
    clear();
    releaseAll(m_selections);
    releaseAll(m_presentations);
    releaseAll(m_objects);
    releaseAll(m_tools);
}

// Leaves m_selections filled; a read releases that list itself.
void QVEDraw3dDocument::clear()
{
    releaseAll(m_tools);
    releaseAll(m_objects);
    releaseAll(m_presentations);
}
