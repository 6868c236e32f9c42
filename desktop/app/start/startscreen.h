// The start screen of the desktop: while the desktop loads, the frame is an
// 850 x 638 picture that cross-fades through Startup1..3.bmp in 40 steps,
// with a row of progress boxes, the status text and the "Software:" and
// "OS:" lines; at its end a cloud (littlecloud.bmp) drifts over the last
// picture and the frame gets back its normal place and size.
#pragma once

#include <cstdint>

#define START_SCREEN_WIDTH 850
#define START_SCREEN_HEIGHT 638
#define START_CLOUD_WIDTH 151
#define START_CLOUD_HEIGHT 63
#define START_PICTURE_BYTES (START_SCREEN_WIDTH * START_SCREEN_HEIGHT * 3)
#define START_CLOUD_BYTES (START_CLOUD_WIDTH * START_CLOUD_HEIGHT * 3)
// The last step that draws; later steps only count.
#define START_SCREEN_STEPS 40
#define START_CLOUD_FRAMES 61

// Everything the start screen keeps between its calls.
struct START_SCREEN_STATE {
    int open;           // between Open_Start_Screen and Close_Start_Screen
    int animation_flag; // Start_Animation_Flag
    int step;           // the next step's number, from 1
    int progress;
    char status[100];
    char software[224];
    char os[224];
    // Pictures as red, green, blue, rows from the top; null when not loaded.
    unsigned char* pictures[3];
    unsigned char* cloud;
    // The frame before the start screen.
    int saved_x, saved_y, saved_w, saved_h;
    int maximised;
    int saved_npixel_x, saved_npixel_y;
};
extern START_SCREEN_STATE Start_Screen;

// How the start screen waits between its steps and frames (QVESleep; the
// benchmark and the tests put their own in).
extern void (*Start_Screen_Pause)(int ms);

// Hides the frame, makes it 850 x 638 (centred in the work area), draws
// Startup1.bmp, reads the animation flag and loads the pictures.
void Open_Start_Screen();
void Set_Start_Progress(int n);
// The texts are copied (status at most 99 characters, the two information
// lines at most 223); null counts as empty.
void Set_Start_Status_Text(const char* text);
void Set_Start_Software_Text(const char* text);
void Set_Start_OS_Text(const char* text);
// One step: steps 1..40 blend the pictures (1 into 2 up to step 20, then 2
// into 3), draw the progress boxes, the status text and the information
// lines; from step 41 on nothing is drawn. Outside an open start screen it
// only counts.
void Step_Start_Screen();
// The remaining steps, the cloud, the frame's own place and size back, the
// pictures freed.
void Close_Start_Screen();
// The pictures of DATA: 1 when all four were loaded. The loading stops at
// the first picture that is missing, of another size or depth, or cut short
// (it and the later ones stay null).
int Load_Start_Pictures();
// The animation flag: 1, or the number the user string
// QVEStartAnimationFlag holds.
int Read_Start_Animation_Flag();

// One cross-fade step t (1..40) of the loaded pictures into the back
// buffer, and one cloud frame f (0..60); nothing without their pictures.
// For the benchmark and the tests.
void Draw_Start_Fade(int t);
void Draw_Start_Cloud_Frame(int f);
