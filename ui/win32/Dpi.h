#pragma once

// The display's dots per inch, through the calls of Windows 10 where the
// system has them and through the older ones where it does not: the program
// still starts on Windows 7, at the system dpi.

#include <windows.h>

namespace tracklore::dpi {

// Per-monitor awareness (v2) for the windows this thread makes, where the
// system knows it. The manifest asks for it for the whole process already.
void UsePerMonitorAwareness();

// The system's dpi: the primary monitor's, where new windows usually open.
UINT OfSystem();

// The dpi `window` draws at: its monitor's where each monitor has its own,
// else the system's.
UINT OfWindow(HWND window);

// The outer size of a window of `style` whose client area is width x height
// at `dpi`, the frame drawn at that dpi too.
SIZE WindowSizeFor(int width, int height, DWORD style, DWORD exStyle, UINT dpi);

} // namespace tracklore::dpi
