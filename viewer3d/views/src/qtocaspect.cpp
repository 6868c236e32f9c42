/*
 * Lets an OpenCASCADE view draw into a Qt widget by answering the view's questions about size,
 * visibility and native handles from that widget. The widget's edges are stored at construction
 * and renewed by DoResize, which compares them with the current ones to tell which border moved;
 * the other size queries read the widget directly. Once detachWidget has been called, the queries
 * return neutral values instead of touching the widget.
 */
#include "qtocaspect.h"

#include <QWidget>

IMPLEMENT_STANDARD_RTTIEXT(QtOcAspect, Aspect_Window)

QtOcAspect::QtOcAspect(QWidget* widget, Quantity_NameOfColor backgroundColor) : m_widget(widget) {
    SetBackground(Quantity_Color(backgroundColor));
    if (m_widget) {
        QRect r = m_widget->rect();
        m_left = r.left();
        m_top = r.top();
        m_right = r.right();
        m_bottom = r.bottom();
    }
}

void QtOcAspect::Map() const {
    if (!m_widget) return;
    m_widget->show();
    m_widget->update();
}

void QtOcAspect::Unmap() const {
    if (!m_widget) return;
    m_widget->hide();
    m_widget->update();
}

// Edges that moved by more than 2 pixels are collected as bits, and the sum picks the result.
// Growing from 800 x 600 to 900 x 700 moves right from 799 to 899 and bottom from 599 to 699, so
// the mask is 2 + 8 = 10, the right and bottom border. Pairs of opposite edges and sets of three
// or more have no matching value and stay unknown. A minimized widget returns early and keeps the
// stored edges.
Aspect_TypeOfResize QtOcAspect::DoResize() {
    if (!m_widget || m_widget->isMinimized()) return Aspect_TOR_UNKNOWN;
    QRect r = m_widget->rect();
    enum { Left = 1, Right = 2, Top = 4, Bottom = 8 };
    int mask = 0;
    if (std::abs(r.left() - m_left) > 2) mask |= Left;
    if (std::abs(r.right() - m_right) > 2) mask |= Right;
    if (std::abs(r.top() - m_top) > 2) mask |= Top;
    if (std::abs(r.bottom() - m_bottom) > 2) mask |= Bottom;
    Aspect_TypeOfResize mode = Aspect_TOR_UNKNOWN;
    switch (mask) {
    case 0:
        mode = Aspect_TOR_NO_BORDER;
        break;
    case Left:
        mode = Aspect_TOR_LEFT_BORDER;
        break;
    case Right:
        mode = Aspect_TOR_RIGHT_BORDER;
        break;
    case Top:
        mode = Aspect_TOR_TOP_BORDER;
        break;
    case Left | Top:
        mode = Aspect_TOR_LEFT_AND_TOP_BORDER;
        break;
    case Top | Right:
        mode = Aspect_TOR_TOP_AND_RIGHT_BORDER;
        break;
    case Bottom:
        mode = Aspect_TOR_BOTTOM_BORDER;
        break;
    case Bottom | Left:
        mode = Aspect_TOR_BOTTOM_AND_LEFT_BORDER;
        break;
    case Right | Bottom:
        mode = Aspect_TOR_RIGHT_AND_BOTTOM_BORDER;
        break;
    default:
        break;
    }
    m_left = r.left();
    m_top = r.top();
    m_right = r.right();
    m_bottom = r.bottom();
    return mode;
}

Standard_Boolean QtOcAspect::DoMapping() const {
    return Standard_True;
}

// isHidden is true only for a widget that is itself hidden, so a shown child of a hidden parent
// still counts as mapped here.
Standard_Boolean QtOcAspect::IsMapped() const {
    return m_widget && !(m_widget->isMinimized() || m_widget->isHidden());
}

Standard_Real QtOcAspect::Ratio() const {
    if (!m_widget) return 1.0;
    QRect r = m_widget->rect();
    return double(r.right() - r.left()) / double(r.bottom() - r.top());
}

// QRect edges are inclusive: a widget 800 wide gives x2 = 799. Without a widget the empty
// rectangle gives 0, 0, -1, -1, while Size reports 0 by 0.
void QtOcAspect::Position(Standard_Integer& x1, Standard_Integer& y1, Standard_Integer& x2,
                          Standard_Integer& y2) const {
    QRect r = m_widget ? m_widget->rect() : QRect();
    x1 = r.left();
    y1 = r.top();
    x2 = r.right();
    y2 = r.bottom();
}

void QtOcAspect::Size(Standard_Integer& width, Standard_Integer& height) const {
    QRect r = m_widget ? m_widget->rect() : QRect();
    width = r.width();
    height = r.height();
}

// winId creates the native window if the widget has none yet.
Aspect_Drawable QtOcAspect::NativeHandle() const {
    return m_widget ? Aspect_Drawable(m_widget->winId()) : 0;
}

Aspect_Drawable QtOcAspect::NativeParentHandle() const {
    QWidget* parent = m_widget ? m_widget->parentWidget() : nullptr;
    return parent ? Aspect_Drawable(parent->winId()) : 0;
}

Aspect_FBConfig QtOcAspect::NativeFBConfig() const {
    return nullptr;
}

void QtOcAspect::SetTitle(const TCollection_AsciiString&) {}

void QtOcAspect::InvalidateContent(const Handle(Aspect_DisplayConnection) &) {}

// The view holds this object by a counted handle, so it can outlive the widget; the members above
// test the pointer for that reason.
void QtOcAspect::detachWidget() {
    m_widget = nullptr;
}
