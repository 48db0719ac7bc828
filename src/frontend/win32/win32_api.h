// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows headers for the desktop program, always in their wide-character
// form. They define macros named like functions of Velkorn's own interfaces
// (CreateWindow, FindResource, LoadBitmap); those are removed here so the
// toolkit interface keeps its names. Include this before any Velkorn header.

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif

#include <windows.h>
// windows.h first: these need its types.
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#undef CreateWindow
#undef FindResource
#undef LoadBitmap
