#include "Unit1.h"

#include "Dpi.h"
#include "decode.h"
#include "form1.h"
#include "result_lines.h"
#include "text_contrast.h"
#include "website.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace tracklore {
namespace {

// The lines of the result area, kept in the edit control's own text.
class MemoLines final : public ResultLines {
  public:
    explicit MemoLines(HWND memo) : memo_(memo) {}

    void Clear() override { SetWindowTextW(memo_, L""); }

    void Append(std::u16string line) override
    {
        const int end = GetWindowTextLengthW(memo_);
        if (end > 0)
            line.insert(0, u"\r\n");
        SendMessageW(memo_, EM_SETSEL, static_cast<WPARAM>(end), end);
        SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWide(line.c_str())));
        UpdateWindow(memo_); // each line shows as it comes, not after the run
    }

  private:
    HWND memo_;
};

// The key of a key-down that the dialog manager asks a control about, else 0.
WPARAM KeyDownAsked(LPARAM lParam)
{
    const auto *asked = reinterpret_cast<const MSG *>(lParam);
    return asked && asked->message == WM_KEYDOWN ? asked->wParam : 0;
}

contrast::Rgb ToRgb(COLORREF colour)
{
    return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

// A control's text colour from the system's colours as they stand.
COLORREF TextColour(const form::Font &font)
{
    const COLORREF colour = GetSysColor(SystemColorIndex(font.color));
    if (font.color != form::SystemColor::Link)
        return colour;
    const contrast::Rgb readable = contrast::ReadableOn(
        ToRgb(colour), ToRgb(GetSysColor(SystemColorIndex(form::Form1.background))),
        ToRgb(GetSysColor(SystemColorIndex(form::SystemColor::WindowText))));
    return RGB(readable.red, readable.green, readable.blue);
}

} // namespace

TForm1::TForm1() : TForm(form::Form1)
{
    struct Part {
        const form::Control *description;
        HWND TForm1::*field;
        const wchar_t *className;
        DWORD style;
        DWORD exStyle;
    };
    std::array parts{
        // ES_WANTRETURN: under the dialog manager Enter breaks the line only
        // with it.
        Part{&form::Memo1, &TForm1::Memo1, WC_EDITW, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
             WS_EX_CLIENTEDGE},
        Part{&form::Edit1, &TForm1::Edit1, WC_EDITW, ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
        Part{&form::RzStatusBar1, &TForm1::RzStatusBar1, PanelClass(), 0, 0},
        Part{&form::RzLabel1, &TForm1::RzLabel1, WC_STATICW, SS_LEFT | SS_NOPREFIX, 0},
    };
    // In tab order, which Tab then follows; those without a place in it last.
    std::ranges::stable_sort(parts, {}, [](const Part &part) {
        return part.description->tabOrder < 0 ? INT_MAX : part.description->tabOrder;
    });
    for (const Part &part : parts)
        this->*part.field =
            CreateControl(*part.description, part.className, part.style, part.exStyle, Handle());

    // SS_NOTIFY makes the label take the mouse rather than let it through.
    RzURLLabel1 = CreateControl(form::RzURLLabel1, WC_STATICW, SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0,
                                RzStatusBar1);

    // Windows' documented default, stated because Wine's is 30,000.
    SendMessageW(Edit1, EM_SETLIMITTEXT, 32767, 0);

    const auto self = reinterpret_cast<DWORD_PTR>(this);
    SetWindowSubclass(Edit1, Edit1Proc, 0, self);
    SetWindowSubclass(Memo1, Memo1Proc, 0, self);
    SetWindowSubclass(RzURLLabel1, RzURLLabel1Proc, 0, self);

    Announce(Edit1, form::kEdit1Accessible, ROLE_SYSTEM_TEXT);
    Announce(Memo1, form::kMemo1Accessible, ROLE_SYSTEM_TEXT);
    Announce(RzURLLabel1, form::kRzURLLabel1Accessible, ROLE_SYSTEM_LINK);

    LayOut(dpi::OfWindow(Handle()));
}

void TForm1::Edit1KeyPress(HWND, wchar_t &)
{
    // The edit has not applied the key yet: this is the text before it.
    try {
        std::u16string model(static_cast<std::size_t>(GetWindowTextLengthW(Edit1)), u'\0');
        const int copied =
            GetWindowTextW(Edit1, AsWide(model.data()), static_cast<int>(model.size()) + 1);
        model.resize(static_cast<std::size_t>(std::max(copied, 0)));
        MemoLines lines(Memo1);
        DecodeRun(model, lines);
    } catch (...) {
        // Only memory can run out here; the key still goes to the field.
    }
}

void TForm1::RzURLLabel1Click(HWND)
{
    // Whether a browser opens is the shell's business.
    ShellExecuteW(Handle(), L"open", AsWide(kWebsiteUrl), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT TForm1::WndProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC) {
        const auto control = reinterpret_cast<HWND>(lParam);
        const form::Control *description = control == RzURLLabel1 ? &form::RzURLLabel1
                                           : control == RzLabel1  ? &form::RzLabel1
                                                                  : nullptr;
        if (description) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, TextColour(description->font));
            SetBkColor(dc, GetSysColor(SystemColorIndex(form::Form1.background)));
            return reinterpret_cast<LRESULT>(
                GetSysColorBrush(SystemColorIndex(form::Form1.background)));
        }
    } else if (message == WM_DESTROY) {
        TForm::WndProc(message, wParam, lParam);
        PostQuitMessage(0); // the main form: closing it ends the program
        return 0;
    }
    return TForm::WndProc(message, wParam, lParam);
}

LRESULT CALLBACK TForm1::Edit1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR form)
{
    switch (message) {
    case WM_GETDLGCODE: {
        // Enter and Escape are characters of the field, which decode like
        // any other, not the dialog manager's OK and Cancel.
        const LRESULT code = DefSubclassProc(window, message, wParam, lParam);
        const WPARAM key = KeyDownAsked(lParam);
        return key == VK_RETURN || key == VK_ESCAPE ? code | DLGC_WANTMESSAGE : code;
    }
    case WM_CHAR: {
        auto key = static_cast<wchar_t>(wParam);
        reinterpret_cast<TForm1 *>(form)->Edit1KeyPress(window, key);
        break;
    }
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, Edit1Proc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT CALLBACK TForm1::Memo1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR)
{
    if (message == WM_GETDLGCODE) {
        // A multi-line edit wants every key. Tab goes to the dialog manager
        // all the same, to move the focus, and so does Escape, which a
        // multi-line edit in a dialog would answer by closing the window; the
        // dialog manager's Cancel finds no button here and does nothing.
        // Entered by keyboard, the area keeps its caret where it was: only
        // the field selects its text.
        LRESULT code = DefSubclassProc(window, message, wParam, lParam) & ~DLGC_HASSETSEL;
        const WPARAM key = KeyDownAsked(lParam);
        if (key == VK_TAB || key == VK_ESCAPE)
            code &= ~DLGC_WANTMESSAGE;
        return code;
    }
    if (message == WM_NCDESTROY)
        RemoveWindowSubclass(window, Memo1Proc, 0);
    return DefSubclassProc(window, message, wParam, lParam);
}

// A click is a press and a release on the label, as for a button.
LRESULT CALLBACK TForm1::RzURLLabel1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR, DWORD_PTR form)
{
    switch (message) {
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
    case WM_LBUTTONDOWN:
        SetCapture(window);
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == window) {
            ReleaseCapture();
            const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            RECT area;
            GetClientRect(window, &area);
            if (PtInRect(&area, at))
                reinterpret_cast<TForm1 *>(form)->RzURLLabel1Click(window);
        }
        return 0;
    case WM_NCDESTROY:
        RemoveWindowSubclass(window, RzURLLabel1Proc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

} // namespace tracklore
