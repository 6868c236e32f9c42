// The ball animation's movement, apart from its drawing, for the tests.
#pragma once
#include "qveballs.h"

struct BALL_MOTION {
    BALL_POINT at[2]; // top-left corners
    BALL_POINT v[2];  // velocities in pixels a frame
};

// One frame: velocities turned at the screen's edges and at contact (the
// part along the line between the balls reversed when they are 64 pixels
// or less apart), then both balls moved.
void Balls_Move(BALL_MOTION* m, int width, int height);
