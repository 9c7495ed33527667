/*
 * Finds the dpi and sizes windows through newer user32 functions looked up at run time, each once
 * and then kept in a static. Where a function is missing or fails, the dpi comes from the screen's
 * device context and the frame from AdjustWindowRectEx; the awareness call is simply skipped.
 */
#include "Dpi.h"

namespace tracklore::dpi {
namespace {

// Looked up by name, so that importing them does not keep the program from
// loading where user32 lacks them.
template <typename Function> Function *User32Function(const char *name)
{
    // Takes no reference on the module, so there is nothing to free.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function *>(
                        reinterpret_cast<void *>(GetProcAddress(user32, name)))
                  : nullptr;
}

using SetThreadDpiAwarenessContextCall = DPI_AWARENESS_CONTEXT WINAPI(DPI_AWARENESS_CONTEXT);
using GetDpiForWindowCall = UINT WINAPI(HWND);
using AdjustWindowRectExForDpiCall = BOOL WINAPI(RECT *, DWORD, BOOL, DWORD, UINT);

} // namespace

UINT OfSystem()
{
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    // Without a usable answer, 96 dpi is assumed.
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

void UsePerMonitorAwareness()
{
    static const auto setContext =
        User32Function<SetThreadDpiAwarenessContextCall>("SetThreadDpiAwarenessContext");
    if (setContext)
        setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

UINT OfWindow(HWND window)
{
    static const auto getDpi = User32Function<GetDpiForWindowCall>("GetDpiForWindow");
    const UINT dpi = getDpi ? getDpi(window) : 0;
    return dpi > 0 ? dpi : OfSystem();
}

SIZE WindowSizeFor(int width, int height, DWORD style, DWORD exStyle, UINT dpi)
{
    static const auto adjustForDpi =
        User32Function<AdjustWindowRectExForDpiCall>("AdjustWindowRectExForDpi");
    // The frame grows outwards from the client area, so left and top turn negative: {-8, -31, 308,
    // 208} around 300 x 200 gives 316 x 239.
    RECT frame{0, 0, width, height};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, exStyle, dpi))
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

} // namespace tracklore::dpi
