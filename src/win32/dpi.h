// The monitor's dots per inch for a window, and system metrics at that dpi. The program declares
// itself per-monitor aware in its manifest, so the system neither scales its pixels nor reports
// 96 dpi to it; the layout scales its own 96-dpi lengths instead. Systems older than the
// per-window calls answer with the screen's dpi and the plain metrics.
#pragma once

#include <windows.h>

namespace pelko::win32 {

int window_dpi(HWND hwnd);
int system_metric_for_dpi(int index, int dpi);

}  // namespace pelko::win32
