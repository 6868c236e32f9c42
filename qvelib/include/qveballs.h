// Screen care: two balls bounce over a black screen, off its edges and off
// each other, until a key, a mouse move or a button press; the screen, the
// palette and the drawing state then come back. Between frames the job
// queues get 100 steps (qvejob.h), so queued output goes on while the
// screen rests. Colours and pictures come from DATA: "#BALL.COL" (lines of
// colour number, red, green, blue) and "#BALL1.MSK", "#BALL2.MSK" (layers:
// a colour number and 256 hexadecimal words, a 64 x 64 one-bit mask of 8
// bytes a row, each word low byte first).
#pragma once

// A ball's place: the top-left corner of its 64 x 64 square.
struct BALL_POINT {
    float x, y;
};

// Runs the animation: 0 without DATA, 1 when the sprite rows cannot be
// allocated, else what showing the mouse cursor again gives.
int Play_Balls();
// Saves the server state, blackens the screen, sets the colours, draws
// both pictures and keeps their rows: 0, or 1 (nothing changed) when the
// rows cannot be allocated.
int Init_Balls(const BALL_POINT* ball1, const BALL_POINT* ball2);
// Both balls from their kept rows, each held inside the screen.
int Draw_Balls(const BALL_POINT* ball1, const BALL_POINT* ball2);
// Releases the rows, restores the server state, shows the mouse cursor.
int Exit_Balls();
