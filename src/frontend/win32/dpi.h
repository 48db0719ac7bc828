// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Per-monitor DPI: the toolkit interface speaks pixels at 96 DPI (the
// patcher's 800 x 480 window, its 5-pixel margins); a window on a monitor
// scaled to 200 % gets twice as many device pixels, and again when it moves
// to a monitor of another scale. The calls for that came with Windows 10;
// on older systems the whole desktop has one DPI, the system's.

#include "frontend/win32/win32_api.h"

namespace velkorn::win32 {

constexpr UINT BaseDpi = 96;

// The DPI of the monitor the window is on.
UINT WindowDpi(HWND hwnd);
// A length in pixels at 96 DPI as device pixels at `dpi`, and back.
int ToDevice(int length, UINT dpi);
int FromDevice(int length, UINT dpi);
// The system's message font at the DPI; null when there is none.
HFONT CreateMessageFont(UINT dpi);
// The outer box of a window of that style around the client box, at the DPI.
void AdjustFrame(RECT& box, DWORD style, UINT dpi);
// GetSystemMetrics at the DPI.
int SystemMetric(int index, UINT dpi);

}  // namespace velkorn::win32
