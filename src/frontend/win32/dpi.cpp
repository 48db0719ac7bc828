// SPDX-License-Identifier: GPL-3.0-or-later
#include "frontend/win32/dpi.h"

namespace velkorn::win32 {

namespace {

// A function of user32 that older systems lack, or null.
template <typename TFunction>
TFunction User32(const char* name) {
  // GetModuleHandleW only finds a module already loaded and takes no reference to it. TFunction
  // has to match the real signature and calling convention, as the cast checks neither.
  return reinterpret_cast<TFunction>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32"), name)));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : BaseDpi;
}

}  // namespace

UINT WindowDpi(HWND hwnd) {
  // Looked up once, at the first call; a null result is kept as well.
  static const auto get_dpi = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  // GetDpiForWindow returns 0 for an invalid window, which leads to the system's DPI just as a
  // missing function does.
  const UINT dpi = get_dpi && hwnd ? get_dpi(hwnd) : 0;
  return dpi > 0 ? dpi : SystemDpi();
}

// MulDiv rounds to the nearest integer: 5 at 144 DPI is 7.5 and becomes 8, and FromDevice turns 8
// (5.33) back into 5.
int ToDevice(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), BaseDpi); }

int FromDevice(int length, UINT dpi) { return MulDiv(length, BaseDpi, static_cast<int>(dpi)); }

HFONT CreateMessageFont(UINT dpi) {
  static const auto metrics_for_dpi =
      User32<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (metrics_for_dpi) {
    if (!metrics_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) return nullptr;
  } else {
    // The system's metrics are for the system's DPI.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
    // The sign survives the scaling: -12 on a 96 DPI system becomes -24 at 192.
    metrics.lfMessageFont.lfHeight =
        MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
  }
  // The caller owns the font and frees it with DeleteObject.
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

void AdjustFrame(RECT& box, DWORD style, UINT dpi) {
  static const auto adjust_for_dpi =
      User32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  // Both calls assume no menu and no extended style; the fallback ignores `dpi`.
  if (!adjust_for_dpi || !adjust_for_dpi(&box, style, FALSE, 0, dpi))
    AdjustWindowRectEx(&box, style, FALSE, 0);
}

int SystemMetric(int index, UINT dpi) {
  static const auto metric_for_dpi = User32<int(WINAPI*)(int, UINT)>("GetSystemMetricsForDpi");
  return metric_for_dpi ? metric_for_dpi(index, dpi) : GetSystemMetrics(index);
}

}  // namespace velkorn::win32
