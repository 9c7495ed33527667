#include "Forms.h"

#include "Dpi.h"
#include "form_layout.h"

#include <algorithm>
#include <stdexcept>

namespace tracklore {
namespace {

// No sizing border and no maximize box: the size is LayOut's, not the user's.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Posted to the form to set its fixed size again once the message that
// changed it has been handled.
constexpr UINT kRestoreFixedSize = WM_APP + 1;

// The timer that sets the fixed size once more a little after it was set
// again, and how long after.
constexpr UINT_PTR kRestoreAgainTimer = 1;
constexpr UINT kRestoreAgainMs = 250;

// Called only if a face matches the query, so the flag stays false for a family that is not
// installed.
int CALLBACK NoteFamilyFound(const LOGFONTW *, const TEXTMETRICW *, DWORD, LPARAM found)
{
    *reinterpret_cast<bool *>(found) = true;
    return 0; // one face is enough
}

void SetFaceName(LOGFONTW &logFont, std::u16string_view family)
{
    // lfFaceName holds 32 units with the terminator, so a family name of 40 is cut to 31.
    const std::size_t length = std::min(family.size(), std::size(logFont.lfFaceName) - 1);
    std::copy_n(family.begin(), length, logFont.lfFaceName);
    logFont.lfFaceName[length] = L'\0';
}

// Picks the first family in the list that is installed, or the first of all if none is, leaving
// GDI to substitute for it. The list must not be empty.
std::u16string_view InstalledFamily(std::span<const std::u16string_view> families)
{
    const HDC screen = GetDC(nullptr);
    std::u16string_view chosen = families.front();
    for (const std::u16string_view family : families) {
        LOGFONTW query{};
        // With DEFAULT_CHARSET the family is found whatever character sets it covers.
        query.lfCharSet = DEFAULT_CHARSET;
        SetFaceName(query, family);
        bool found = false;
        EnumFontFamiliesExW(screen, &query, NoteFamilyFound, reinterpret_cast<LPARAM>(&found), 0);
        if (found) {
            chosen = family;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return chosen;
}

// The panel's controls too: EnumChildWindows walks every level.
BOOL CALLBACK DeleteControlFont(HWND control, LPARAM)
{
    // The panel keeps no font and answers null, on which DeleteObject merely fails.
    DeleteObject(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    return TRUE;
}

// Whether the window placed there would reach past its monitor's edges.
bool FrameLeavesMonitor(const WINDOWPOS &place)
{
    RECT frame{place.x, place.y, place.x + place.cx, place.y + place.cy};
    if (place.flags & SWP_NOSIZE) {
        RECT now;
        GetWindowRect(place.hwnd, &now);
        frame.right = place.x + (now.right - now.left);
        frame.bottom = place.y + (now.bottom - now.top);
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor))
        return false;
    const RECT &edges = monitor.rcMonitor;
    return frame.left < edges.left || frame.top < edges.top || frame.right > edges.right ||
           frame.bottom > edges.bottom;
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Controls inside the panel notify the panel, as their parent. Passing the messages up lets
    // the form treat them like its own children's, and the result must go back too: for the colour
    // messages it is the brush to paint with.
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
        return SendMessageW(GetParent(window), message, wParam, lParam);
    case WM_ERASEBKGND: {
        RECT area;
        GetClientRect(window, &area);
        // The form's own background brush, so the panel blends into it. The brush belongs to the
        // class and is not deleted here.
        const auto brush =
            reinterpret_cast<HBRUSH>(GetClassLongPtrW(GetParent(window), GCLP_HBRBACKGROUND));
        FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
        return 1;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

std::wstring WideString(std::u16string_view text)
{
    // wchar_t is 16 bits wide on Windows, so units copy one to one, surrogate pairs included.
    return std::wstring(text.begin(), text.end());
}

int SystemColorIndex(form::SystemColor color)
{
    switch (color) {
    case form::SystemColor::ButtonFace:
        return COLOR_BTNFACE;
    case form::SystemColor::Link:
        return COLOR_HOTLIGHT; // the hot-tracking colour, Windows' for links
    case form::SystemColor::WindowText:
        break;
    }
    return COLOR_WINDOWTEXT;
}

// The caller owns the font and has to delete it.
HFONT CreateFormFont(const form::Font &font, int pixelHeight)
{
    LOGFONTW logFont{};
    logFont.lfHeight = -pixelHeight; // negative: the character height, not the cell's
    logFont.lfWeight = FW_NORMAL;
    logFont.lfUnderline = font.underline ? TRUE : FALSE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_DEFAULT_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = DEFAULT_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    SetFaceName(logFont, InstalledFamily(font.families));
    return CreateFontIndirectW(&logFont);
}

const wchar_t *PanelClass()
{
    // The static's initializer runs on the first call alone, so the class is registered once.
    static const wchar_t *const name = [] {
        WNDCLASSEXW panel{};
        panel.cbSize = sizeof panel;
        panel.lpfnWndProc = PanelProc;
        panel.hInstance = GetModuleHandleW(nullptr);
        panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        panel.lpszClassName = L"TPanel";
        RegisterClassExW(&panel);
        return panel.lpszClassName;
    }();
    return name;
}

TForm::TForm(const form::Window &description) : description_(description)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring className = L"T" + WideString(description.name);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Dispatch;
    windowClass.hInstance = instance;
    windowClass.hIcon =
        static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                        GetSystemMetrics(SM_CXSMICON),
                                                        GetSystemMetrics(SM_CYSMICON), 0));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = GetSysColorBrush(SystemColorIndex(description.background));
    windowClass.lpszClassName = className.c_str();
    RegisterClassExW(&windowClass);

    // At the system's dpi, where it most likely opens; only once it exists is
    // its monitor known, and LayOut sizes it again for that one's dpi.
    const UINT systemDpi = dpi::OfSystem();
    const SIZE frame =
        dpi::WindowSizeFor(form::ScaleToDpi(description.clientWidth, static_cast<int>(systemDpi)),
                           form::ScaleToDpi(description.clientHeight, static_cast<int>(systemDpi)),
                           kFormStyle, 0, systemDpi);
    fixedSize_ = frame;
    const std::wstring caption = WideString(description.caption);
    if (!CreateWindowExW(0, className.c_str(), caption.c_str(), kFormStyle, CW_USEDEFAULT,
                         CW_USEDEFAULT, frame.cx, frame.cy, nullptr, nullptr, instance, this))
        throw std::runtime_error("the main window could not be created");
}

TForm::~TForm()
{
    // Null once the window has gone by itself, for example because the user closed it.
    if (handle_)
        DestroyWindow(handle_);
}

void TForm::Show(int showCommand) const
{
    ShowWindow(handle_, showCommand);
    UpdateWindow(handle_);
}

HWND TForm::CreateControl(const form::Control &description, const wchar_t *className, DWORD style,
                          DWORD exStyle, HWND parent)
{
    const std::wstring caption = WideString(description.caption);
    const form::Rect &place = description.place;
    // Created at the description's own, unscaled place; LayOut moves it to the scaled one and sets
    // its font.
    const HWND control = CreateWindowExW(
        exStyle, className, caption.c_str(),
        WS_CHILD | WS_VISIBLE | (description.tabStop ? WS_TABSTOP : 0u) | style, place.left,
        place.top, place.width, place.height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!control)
        throw std::runtime_error("a control could not be created");
    // Keep the order of creation as the order Tab walks the controls in.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The description is kept by address, so it must live as long as the form uses its controls.
    controls_.push_back({&description, control});
    return control;
}

void TForm::LayOut(UINT dpi)
{
    std::vector<const form::Control *> descriptions;
    descriptions.reserve(controls_.size());
    for (const Created &created : controls_)
        descriptions.push_back(created.description);
    const form::Layout layout = form::LayOut(description_, descriptions, static_cast<int>(dpi));

    // The client area exactly, even where a suggested rectangle was a pixel
    // off: the docked controls sit on its edges. The frame is the one the
    // window has now, measured rather than computed.
    RECT client, outer;
    GetClientRect(handle_, &client);
    GetWindowRect(handle_, &outer);
    fixedSize_ = {layout.clientWidth + (outer.right - outer.left - client.right),
                  layout.clientHeight + (outer.bottom - outer.top - client.bottom)};
    if (client.right != layout.clientWidth || client.bottom != layout.clientHeight)
        SetFixedSize();

    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const HWND control = controls_[i].handle;
        const form::PlacedControl &placed = layout.controls[i];
        const form::Rect &place = placed.place;
        SetWindowPos(control, nullptr, place.left, place.top, place.width, place.height,
                     SWP_NOZORDER | SWP_NOACTIVATE);

        // Each control owns its own font, which goes with the form or with
        // the next dpi. A class that keeps no font (the panel) hands it
        // straight back.
        const auto old = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        const HFONT font = CreateFormFont(placed.control->font, placed.fontHeight);
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        if (reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) != font)
            DeleteObject(font);
        if (old && old != font)
            DeleteObject(old);
    }
}

bool TForm::LeavesFixedPlace(const WINDOWPOS &place) const
{
    // A full screen that keeps the size (openbox) only moves the window, its
    // frame past the screen's edge; setting the size again then leaves the
    // state, as for any other full screen.
    return (!(place.flags & SWP_NOSIZE) &&
            (place.cx != fixedSize_.cx || place.cy != fixedSize_.cy)) ||
           (!(place.flags & SWP_NOMOVE) && FrameLeavesMonitor(place));
}

void TForm::SetFixedSize() const
{
    SetWindowPos(handle_, nullptr, 0, 0, fixedSize_.cx, fixedSize_.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::RestoreFixedSizeLater()
{
    if (!restorePosted_)
        restorePosted_ = PostMessageW(handle_, kRestoreFixedSize, 0, 0) != FALSE;
}

void TForm::RestoreFocus() const
{
    // The remembered control may have been destroyed since; then, or when none was remembered, the
    // first tab stop takes the focus.
    const HWND control = activeControl_ && IsWindow(activeControl_)
                             ? activeControl_
                             : GetNextDlgTabItem(handle_, nullptr, FALSE);
    if (control)
        SetFocus(control);
}

LRESULT CALLBACK TForm::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // handle_ has to be set before the first WndProc call, which passes it to DefWindowProcW.
    // Messages that arrive even earlier find no form and get the default handling.
    if (message == WM_NCCREATE) {
        auto *form =
            static_cast<TForm *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
        form->handle_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto *form = reinterpret_cast<TForm *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = form->WndProc(message, wParam, lParam);
    // The last message a window gets. The link is cut only after WndProc, which still needs
    // handle_ for it.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->handle_ = nullptr;
    }
    return result;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE:
        // Instead of the default, which gives the focus to the form itself.
        // Only a dialog's own window procedure keeps the focus across
        // deactivation; IsDialogMessage does not.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (focus && IsChild(handle_, focus))
                activeControl_ = focus;
        } else if (HIWORD(wParam) == 0) {
            RestoreFocus();
        }
        return 0;
    case WM_SETFOCUS:
        RestoreFocus();
        return 0;
    case WM_DPICHANGED: {
        // Moved to a monitor of another dpi: the place Windows suggests, then
        // everything laid out for the new dpi.
        const RECT &suggested = *reinterpret_cast<const RECT *>(lParam);
        // The suggestion is the size at the new dpi, until LayOut measures it.
        fixedSize_ = {suggested.right - suggested.left, suggested.bottom - suggested.top};
        SetWindowPos(handle_, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        LayOut(HIWORD(wParam));
        return 0;
    }
    case WM_WINDOWPOSCHANGING: {
        // Any other size is refused, whoever asks: a window manager's full
        // screen or resize reaches a program under Wine only as this.
        auto &place = *reinterpret_cast<WINDOWPOS *>(lParam);
        if (!IsIconic(handle_) && LeavesFixedPlace(place)) {
            if (!(place.flags & SWP_NOSIZE)) {
                place.cx = fixedSize_.cx;
                place.cy = fixedSize_.cy;
            }
            RestoreFixedSizeLater();
        }
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        // Wine 10 applies a window manager's full screen or maximise with
        // SWP_NOSENDCHANGING, so the refusal above never sees it: the other
        // size or place is only known here, once it has been taken.
        if (!IsIconic(handle_) && LeavesFixedPlace(*reinterpret_cast<const WINDOWPOS *>(lParam)))
            RestoreFixedSizeLater();
        return DefWindowProcW(handle_, message, wParam, lParam); // WM_SIZE and WM_MOVE
    case WM_SYSCOMMAND:
        // A maximise at the fixed size would still be a maximised window,
        // which the window manager is then asked to keep.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            RestoreFixedSizeLater();
            return 0;
        }
        return DefWindowProcW(handle_, message, wParam, lParam);
    case kRestoreFixedSize:
        restorePosted_ = false;
        // Outside the message that brought the other size, so that the
        // window system hears of this one. Under Wine that is the X window
        // resized again and, as its rectangle no longer covers the screen,
        // the window manager asked to leave full screen.
        SetFixedSize();
        // Wine 10 tells a program nothing of a _NET_WM_STATE that changes
        // neither its style nor its rect, and compares the state with the
        // rect only at a SetWindowPos: a full screen whose state arrives
        // after the size above would stay. Once more, later, catches it.
        SetTimer(handle_, kRestoreAgainTimer, kRestoreAgainMs, nullptr);
        return 0;
    case WM_TIMER:
        if (wParam != kRestoreAgainTimer)
            return DefWindowProcW(handle_, message, wParam, lParam);
        KillTimer(handle_, kRestoreAgainTimer);
        SetFixedSize();
        return 0;
    case WM_GETMINMAXINFO: {
        // The one size, as Windows does for a fixed window: whoever asks for
        // another (a maximise, a full screen, a resize) gets this one.
        auto &bounds = *reinterpret_cast<MINMAXINFO *>(lParam);
        bounds.ptMinTrackSize = bounds.ptMaxTrackSize = bounds.ptMaxSize = {fixedSize_.cx,
                                                                            fixedSize_.cy};
        return 0;
    }
    case WM_DESTROY:
        accessibleTexts_.Withdraw(); // while the controls still exist
        EnumChildWindows(handle_, DeleteControlFont, 0);
        return 0;
    default:
        return DefWindowProcW(handle_, message, wParam, lParam);
    }
}

} // namespace tracklore
