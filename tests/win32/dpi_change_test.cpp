// The main window moved to a monitor of another dpi, in the program's own
// process: TForm1 gets WM_DPICHANGED as Windows sends it, with a suggested
// rectangle, and at each step must take that rectangle, give every control
// the place and font height the layout function gives at the new dpi, and
// delete every font its controls had. Wine never sends the message, and sent
// from another process its rectangle would not cross over.
//
// usage: dpi_change_test.exe   (exit code 0 when every check holds; each
// failure is printed)

#include "Dpi.h"
#include "Unit1.h"
#include "form1.h"
#include "form_layout.h"

#include <windows.h>

#include <commctrl.h>

#include <array>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace {

using tracklore::form::Control;
using tracklore::form::Layout;
using tracklore::form::Rect;

bool failed = false;

void Check(bool holds, const std::string &what)
{
    if (!holds) {
        failed = true;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::string Name(const Control &control)
{
    std::string name;
    for (const char16_t c : control.name) // the names are ASCII
        name += static_cast<char>(c);
    return name;
}

std::string Shown(const Rect &place)
{
    return std::to_string(place.left) + "," + std::to_string(place.top) + " " +
           std::to_string(place.width) + "x" + std::to_string(place.height);
}

bool IsClass(HWND window, const wchar_t *name)
{
    wchar_t className[32];
    return GetClassNameW(window, className, static_cast<int>(std::size(className))) > 0 &&
           lstrcmpiW(className, name) == 0;
}

// Each control of the form by what it is, as a user of the window sees it.
const Control *DescriptionOf(HWND control)
{
    namespace form = tracklore::form;
    if (IsClass(control, WC_EDITW))
        return GetWindowLongPtrW(control, GWL_STYLE) & ES_MULTILINE ? &form::Memo1 : &form::Edit1;
    if (IsClass(control, L"TPanel"))
        return &form::RzStatusBar1;
    if (IsClass(control, WC_STATICW))
        return IsClass(GetParent(control), L"TPanel") ? &form::RzURLLabel1 : &form::RzLabel1;
    return nullptr;
}

BOOL CALLBACK NoteControl(HWND control, LPARAM found)
{
    if (const Control *description = DescriptionOf(control))
        (*reinterpret_cast<std::map<const Control *, HWND> *>(found))[description] = control;
    return TRUE;
}

std::map<const Control *, HWND> ControlsOf(HWND form)
{
    std::map<const Control *, HWND> found;
    EnumChildWindows(form, NoteControl, reinterpret_cast<LPARAM>(&found));
    return found;
}

HFONT FontOf(HWND control)
{
    return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

// Where the control sits within its parent's client area.
Rect PlaceOf(HWND control)
{
    RECT area;
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT *>(&area), 2);
    return {area.left, area.top, area.right - area.left, area.bottom - area.top};
}

void CheckLayout(HWND form, UINT dpi, const std::string &step)
{
    const auto controls = ControlsOf(form);
    Check(controls.size() == tracklore::form::kForm1Controls.size(),
          step + ": the form has its " + std::to_string(tracklore::form::kForm1Controls.size()) +
              " controls, found " + std::to_string(controls.size()));
    const Layout layout = tracklore::form::LayOut(
        tracklore::form::Form1, tracklore::form::kForm1Controls, static_cast<int>(dpi));

    RECT client;
    GetClientRect(form, &client);
    Check(client.right == layout.clientWidth && client.bottom == layout.clientHeight,
          step + ": a client area of " + std::to_string(layout.clientWidth) + "x" +
              std::to_string(layout.clientHeight) + ", got " + std::to_string(client.right) + "x" +
              std::to_string(client.bottom));

    for (const auto &[description, control] : controls) {
        const auto &placed = layout.Of(*description);
        const Rect place = PlaceOf(control);
        Check(place.left == placed.place.left && place.top == placed.place.top &&
                  place.width == placed.place.width && place.height == placed.place.height,
              step + ": " + Name(*description) + " at " + Shown(placed.place) + ", got " +
                  Shown(place));

        const HFONT font = FontOf(control);
        if (description == &tracklore::form::RzStatusBar1) {
            // A plain panel keeps no font: it has nothing to draw with one.
            Check(font == nullptr, step + ": RzStatusBar1 holds no font");
            continue;
        }
        LOGFONTW logFont{};
        const bool read = font && GetObjectW(font, sizeof logFont, &logFont) == sizeof logFont;
        Check(read && logFont.lfHeight == -placed.fontHeight,
              step + ": " + Name(*description) + "'s font " + std::to_string(placed.fontHeight) +
                  " pixels high, got " +
                  (read ? std::to_string(-logFont.lfHeight) : std::string("no font")));
    }
}

// The font each control has, by the control's name.
std::map<std::string, HFONT> FontsOf(HWND form)
{
    std::map<std::string, HFONT> fonts;
    for (const auto &[description, control] : ControlsOf(form))
        if (const HFONT font = FontOf(control))
            fonts[Name(*description)] = font;
    return fonts;
}

void CheckDeleted(const std::map<std::string, HFONT> &fonts, const std::string &step)
{
    for (const auto &[name, font] : fonts)
        Check(GetObjectType(font) == 0, step + ": the font " + name + " had before is deleted");
}

// Each step: the dpi of the monitor the window moves to, and where Windows
// suggests putting it. The suggestion is the new client area in the frame
// the window has, `short` pixels narrower and lower: Windows rounds its
// suggestion for the new dpi on its own, which can miss by a pixel.
struct Step {
    const char *name;
    UINT dpi;
    POINT at;
    int shortBy;
};

constexpr std::array kSteps{
    Step{"moved to a 144-dpi monitor", 144, {40, 30}, 0},
    Step{"moved to a 192-dpi monitor", 192, {60, 20}, 0},
    Step{"moved back to a 96-dpi monitor", 96, {10, 10}, 0},
    Step{"moved to a 120-dpi monitor, the suggestion a pixel short", 120, {30, 40}, 1},
};

void Run()
{
    tracklore::TForm1 form1;
    const HWND form = form1.Handle();
    form1.Show(SW_SHOWNORMAL);
    CheckLayout(form, tracklore::dpi::OfWindow(form), "as created");

    for (const Step &step : kSteps) {
        RECT outer, client;
        GetWindowRect(form, &outer);
        GetClientRect(form, &client);
        const Layout layout = tracklore::form::LayOut(
            tracklore::form::Form1, tracklore::form::kForm1Controls, static_cast<int>(step.dpi));
        const int width = layout.clientWidth + (outer.right - outer.left - client.right);
        const int height = layout.clientHeight + (outer.bottom - outer.top - client.bottom);
        const RECT suggested{step.at.x, step.at.y, step.at.x + width - step.shortBy,
                             step.at.y + height - step.shortBy};

        const auto before = FontsOf(form);
        SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi),
                     reinterpret_cast<LPARAM>(&suggested));

        // Where the suggestion misses, the client area wins over its size.
        RECT took;
        GetWindowRect(form, &took);
        Check(took.left == suggested.left && took.top == suggested.top &&
                  took.right == step.at.x + width && took.bottom == step.at.y + height,
              std::string(step.name) + ": the window at " + std::to_string(step.at.x) + "," +
                  std::to_string(step.at.y) + " " + std::to_string(width) + "x" +
                  std::to_string(height) + ", got " + std::to_string(took.left) + "," +
                  std::to_string(took.top) + " " + std::to_string(took.right - took.left) + "x" +
                  std::to_string(took.bottom - took.top));
        CheckLayout(form, step.dpi, step.name);
        CheckDeleted(before, step.name);
        std::printf("%s\n", step.name);
    }

    const auto last = FontsOf(form);
    DestroyWindow(form);
    CheckDeleted(last, "the window destroyed");
}

} // namespace

int main()
{
    tracklore::dpi::UsePerMonitorAwareness();
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    try {
        Run();
    } catch (const std::exception &error) {
        std::printf("FAIL: %s\n", error.what());
        return 1;
    }
    if (failed)
        return 1;
    std::printf("the window took every rectangle, laid itself out at every dpi and deleted "
                "its old fonts\n");
    return 0;
}
