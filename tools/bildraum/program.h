// The program Bildraum around the scene: start-up, the main sheet with the
// picture rectangle and the button panel, the settings sheet, help and
// info, the output menu, and the two ways to end.
#pragma once

int Bildraum_Main(int argc, char** argv);

void Set_Palette();
int Run_Main_Sheet();
int Resize_Picture_View(int width, int height);
int Close_Picture_View();
[[noreturn]] void Exit_Picture_View();
int Edit_Display_Settings();
void Draw_Background();
void Prepare_Background_Picture();
int Choose_Background_Picture();
// The chooser storing into the given number (the settings sheet's copy);
// 1 when a picture was clicked.
int Choose_Background_Picture_Into(int* number);
#include <vector>
int Fill_Picture_Chooser(int area, int* selection, std::vector<int>& numbers);
void Draw_Color_Ramp(int x0, int y0, int x1, int y1, const int dark[3], const int light[3]);
void Show_Help_Menu();
void Show_Info();
void Show_Output_Menu();
[[noreturn]] void Memory_Exhausted();
