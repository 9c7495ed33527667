// Reads the running Tracklore window from outside, the way any other program
// can, and changes nothing in it: no key, no click, no focus change. The
// window tests ask it instead of copying through the clipboard, which would
// take keys that decode the field again.
//
// Reads one request a line on standard input and answers each with one line
// of JSON on standard output, until the input ends:
//   state       once the window has handled all input sent before (see
//               Settle): the window's client area, dpi and styles; the focused
//               control (GetGUIThreadInfo) and whether the window is in the
//               foreground; for each control its place
//               within its parent, styles and text (WM_GETTEXT); Edit1's
//               selection and Memo1's line pitch
//   menu        whether a popup menu is up, and where
//   accessible  name, description, role and value of the accessible object
//               of Edit1, Memo1 and the link, with each call's result
// Texts are given as the UTF-16 code units the controls hold (every
// non-ASCII unit as \uXXXX), so that nothing is lost or replaced on the way.
//
// usage: window_probe.exe   (in the Wine prefix the window runs in)

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

namespace {

// A JSON string, pure ASCII.
std::string Quoted(std::wstring_view text)
{
    std::string out = "\"";
    for (const wchar_t unit : text) {
        if (unit == L'"' || unit == L'\\') {
            out += '\\';
            out += static_cast<char>(unit);
        } else if (unit >= 0x20 && unit < 0x7f) {
            out += static_cast<char>(unit);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(unit));
            out += escaped;
        }
    }
    return out + "\"";
}

std::string Number(long long value)
{
    return std::to_string(value);
}

std::string Rect(const RECT &rect)
{
    return "[" + Number(rect.left) + "," + Number(rect.top) + "," + Number(rect.right - rect.left) +
           "," + Number(rect.bottom - rect.top) + "]";
}

bool IsClass(HWND window, const wchar_t *name)
{
    wchar_t className[32];
    return window && GetClassNameW(window, className, static_cast<int>(std::size(className))) > 0 &&
           lstrcmpiW(className, name) == 0;
}

struct Controls {
    HWND form = nullptr, edit1 = nullptr, memo1 = nullptr, label = nullptr, statusBar = nullptr,
         link = nullptr;

    // The form description's name of a control, from its class and where it
    // sits; null for one that is none of them.
    const char *NameOf(HWND window) const
    {
        if (!window)
            return nullptr;
        return window == form        ? "Form1"
               : window == edit1     ? "Edit1"
               : window == memo1     ? "Memo1"
               : window == label     ? "RzLabel1"
               : window == statusBar ? "RzStatusBar1"
               : window == link      ? "RzURLLabel1"
                                     : "other";
    }
};

BOOL CALLBACK NoteControl(HWND child, LPARAM found)
{
    auto &controls = *reinterpret_cast<Controls *>(found);
    if (IsClass(child, L"Edit"))
        (GetWindowLongPtrW(child, GWL_STYLE) & ES_MULTILINE ? controls.memo1 : controls.edit1) =
            child;
    else if (IsClass(child, L"TPanel"))
        controls.statusBar = child;
    else if (IsClass(child, L"Static"))
        (IsClass(GetParent(child), L"TPanel") ? controls.link : controls.label) = child;
    return TRUE;
}

Controls Find()
{
    Controls controls;
    controls.form = FindWindowW(L"TForm1", L"Tracklore");
    if (controls.form)
        EnumChildWindows(controls.form, NoteControl, reinterpret_cast<LPARAM>(&controls));
    return controls;
}

constexpr UINT kTimeoutMs = 5000;

std::wstring TextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &length))
        return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                        SMTO_ABORTIFHUNG, kTimeoutMs, &copied);
    text.resize(copied);
    return text;
}

// The distance between the tops of a multi-line edit's first two lines: how
// tall the font it draws with is, which no other process can ask the font
// itself (GDI objects are the process's own). Null with fewer lines.
std::string LinePitchOf(HWND edit)
{
    DWORD_PTR second = 0, first = 0, secondAt = 0;
    if (!SendMessageTimeoutW(edit, EM_LINEINDEX, 1, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &second) ||
        static_cast<LRESULT>(second) <= 0 ||
        !SendMessageTimeoutW(edit, EM_POSFROMCHAR, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &first) ||
        !SendMessageTimeoutW(edit, EM_POSFROMCHAR, second, 0, SMTO_ABORTIFHUNG, kTimeoutMs,
                             &secondAt))
        return "null";
    return Number(static_cast<short>(HIWORD(secondAt)) - static_cast<short>(HIWORD(first)));
}

// Waits until the window's thread has handled every input that reached it
// before this call: a part of the form's own background is marked for
// repainting, and the thread gets WM_PAINT only once no key, click or
// posted message is left in its queue (the order GetMessage keeps). Nothing
// is erased, so nothing on screen changes. False if that took too long.
bool Settle(HWND form)
{
    RECT client;
    GetClientRect(form, &client);
    // A pixel of the form itself, beside its controls.
    POINT spot{-1, -1};
    for (LONG y = 0; y < client.bottom && spot.x < 0; ++y)
        for (LONG x = 0; x < 16 && x < client.right; ++x)
            if (ChildWindowFromPointEx(form, POINT{x, y}, CWP_ALL) == form) {
                spot = {x, y};
                break;
            }
    if (spot.x < 0)
        return false;
    const RECT pixel{spot.x, spot.y, spot.x + 1, spot.y + 1};
    RedrawWindow(form, &pixel, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (GetUpdateRect(form, nullptr, FALSE)) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(2);
    }
    return true;
}

std::string ControlState(HWND control)
{
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&place), 2);
    return "{\"place\":" + Rect(place) +
           ",\"style\":" + Number(static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE))) +
           ",\"exStyle\":" + Number(static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE))) +
           ",\"visible\":" + (IsWindowVisible(control) ? "true" : "false") +
           ",\"text\":" + Quoted(TextOf(control)) + "}";
}

std::string State()
{
    const Controls controls = Find();
    if (!controls.form)
        return "{\"found\":false}";

    RECT client;
    GetClientRect(controls.form, &client);
    POINT origin{0, 0};
    ClientToScreen(controls.form, &origin);
    using GetDpiForWindowCall = UINT WINAPI(HWND);
    const auto getDpi = reinterpret_cast<GetDpiForWindowCall *>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));

    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    const DWORD threadId = GetWindowThreadProcessId(controls.form, nullptr);
    const bool gotThread = GetGUIThreadInfo(threadId, &thread) != 0;
    const char *focus = gotThread ? controls.NameOf(thread.hwndFocus) : nullptr;
    const char *active = gotThread ? controls.NameOf(thread.hwndActive) : nullptr;

    const bool settled = Settle(controls.form);
    std::string out =
        "{\"found\":true,\"settled\":" + std::string(settled ? "true" : "false") +
        ",\"client\":" + Rect(client) + ",\"clientOnScreen\":[" + Number(origin.x) + "," +
        Number(origin.y) + "]" + ",\"dpi\":" + Number(getDpi ? getDpi(controls.form) : 0) +
        ",\"style\":" + Number(static_cast<DWORD>(GetWindowLongPtrW(controls.form, GWL_STYLE))) +
        ",\"exStyle\":" +
        Number(static_cast<DWORD>(GetWindowLongPtrW(controls.form, GWL_EXSTYLE))) +
        ",\"caption\":" + Quoted(TextOf(controls.form)) +
        ",\"focus\":" + (focus ? "\"" + std::string(focus) + "\"" : "null") +
        ",\"active\":" + (active ? "\"" + std::string(active) + "\"" : "null") +
        ",\"foreground\":" + (GetForegroundWindow() == controls.form ? "true" : "false");

    DWORD start = 0, end = 0;
    if (controls.edit1) {
        SendMessageTimeoutW(controls.edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end), SMTO_ABORTIFHUNG, kTimeoutMs, nullptr);
        out += ",\"edit1Selection\":[" + Number(start) + "," + Number(end) + "]";
    }
    if (controls.memo1)
        out += ",\"memo1LinePitch\":" + LinePitchOf(controls.memo1);
    out += ",\"controls\":{";
    bool first = true;
    for (const HWND control :
         {controls.label, controls.edit1, controls.memo1, controls.statusBar, controls.link}) {
        if (!control)
            continue;
        out += (first ? "\"" : ",\"") + std::string(controls.NameOf(control)) +
               "\":" + ControlState(control);
        first = false;
    }
    return out + "}}";
}

std::string Result(HRESULT result)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "\"0x%08lX\"", static_cast<unsigned long>(result));
    return hex;
}

// What a screen reader gets for one control: the object AccessibleObjectFromWindow
// gives, and its texts and role, each with the result of its call.
std::string AccessibleOf(HWND control)
{
    IAccessible *object = nullptr;
    const HRESULT got =
        AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void **>(&object));
    std::string out = "{\"object\":" + Result(got);
    if (FAILED(got) || !object)
        return out + "}";

    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto text = [&](const char *what, auto call) {
        BSTR value = nullptr;
        const HRESULT result = (object->*call)(self, &value);
        const std::wstring shown = value ? std::wstring(value, SysStringLen(value)) : L"";
        SysFreeString(value);
        out += std::string(",\"") + what + "\":{\"result\":" + Result(result) +
               ",\"text\":" + Quoted(shown) + "}";
    };
    text("name", &IAccessible::get_accName);
    text("description", &IAccessible::get_accDescription);
    text("value", &IAccessible::get_accValue);
    VARIANT role{};
    const HRESULT roleResult = object->get_accRole(self, &role);
    out += ",\"role\":{\"result\":" + Result(roleResult) +
           ",\"number\":" + (role.vt == VT_I4 ? Number(role.lVal) : std::string("null")) + "}";
    object->Release();
    return out + "}";
}

// The popup menu on screen (a context menu): its place on the screen. Its
// items cannot be read from outside the program that shows it.
std::string Menu()
{
    const HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menu || !IsWindowVisible(menu))
        return "{\"found\":false}";
    RECT place;
    GetWindowRect(menu, &place);
    return "{\"found\":true,\"place\":" + Rect(place) + "}";
}

std::string Accessible()
{
    const Controls controls = Find();
    if (!controls.form)
        return "{\"found\":false}";
    std::string out =
        "{\"found\":true,\"settled\":" + std::string(Settle(controls.form) ? "true" : "false");
    for (const HWND control : {controls.edit1, controls.memo1, controls.link})
        if (control)
            out += ",\"" + std::string(controls.NameOf(control)) + "\":" + AccessibleOf(control);
    return out + "}";
}

} // namespace

int main()
{
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    std::string request;
    while (std::getline(std::cin, request)) {
        if (!request.empty() && request.back() == '\r')
            request.pop_back();
        const std::string answer = request == "state"               ? State()
                                   : request == "accessible" && com ? Accessible()
                                   : request == "menu"              ? Menu()
                                                       : "{\"error\":\"unknown request\"}";
        std::fputs((answer + "\n").c_str(), stdout);
        std::fflush(stdout);
    }
    if (com)
        CoUninitialize();
    return 0;
}
