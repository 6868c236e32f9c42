// Aspect_Window over a QWidget's native window: size, position, ratio and
// visibility are read from the widget. Included by the view sources only.
#pragma once
#include <Aspect_Window.hxx>
#include <Quantity_NameOfColor.hxx>

class QWidget;

class QtOcAspect : public Aspect_Window {
  public:
    QtOcAspect(QWidget* widget, Quantity_NameOfColor backgroundColor);

    void Map() const override;
    void Unmap() const override;
    // Layouts jiggle by a pixel or two while they settle; each reported
    // resize would make the view rebuild its buffers for nothing.
    Aspect_TypeOfResize DoResize() override;
    Standard_Boolean DoMapping() const override;
    Standard_Boolean IsMapped() const override;
    Standard_Real Ratio() const override;
    void Position(Standard_Integer& x1, Standard_Integer& y1, Standard_Integer& x2,
                  Standard_Integer& y2) const override;
    void Size(Standard_Integer& width, Standard_Integer& height) const override;
    Aspect_Drawable NativeHandle() const override;
    Aspect_Drawable NativeParentHandle() const override;
    Aspect_FBConfig NativeFBConfig() const override;
    void SetTitle(const TCollection_AsciiString& title) override;
    void InvalidateContent(const Handle(Aspect_DisplayConnection) & disp) override;

    void detachWidget();

    DEFINE_STANDARD_RTTIEXT(QtOcAspect, Aspect_Window)

  private:
    QWidget* m_widget;
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
};

DEFINE_STANDARD_HANDLE(QtOcAspect, Aspect_Window)
