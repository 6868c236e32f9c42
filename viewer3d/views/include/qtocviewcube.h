// The view cube of a 3D view: OpenCASCADE's cube with coloured axes; when
// the camera animation started by a click ends, the view is refitted.
#pragma once
#include <AIS_ViewCube.hxx>

class QtOcViewCube : public AIS_ViewCube {
  public:
    DEFINE_STANDARD_RTTIEXT(QtOcViewCube, AIS_ViewCube)

  protected:
    void onAnimationFinished() override;
};

DEFINE_STANDARD_HANDLE(QtOcViewCube, AIS_ViewCube)
