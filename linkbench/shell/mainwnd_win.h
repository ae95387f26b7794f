// The main window procedure of linkbench (dialog 101).
#pragma once
#include "linkbench/shell/app_win.h"

INT_PTR CALLBACK MainWindowProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Applies the layout for the current client size (also on every WM_SIZE).
void MeasureLayoutScale(HWND wnd);
void LayoutWindow(HWND wnd);
