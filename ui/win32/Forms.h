#pragma once

// What every window of this program shares on Windows: a top-level form built
// from its description, its controls, fonts and colours.

#include "Accessible.h"
#include "form1.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace tracklore {

// Windows' wchar_t holds UTF-16 code units, the same as the core's char16_t.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t *AsWide(const char16_t *text)
{
    return reinterpret_cast<const wchar_t *>(text);
}

inline wchar_t *AsWide(char16_t *text)
{
    return reinterpret_cast<wchar_t *>(text);
}

// A null-terminated copy for the API: the description's texts are views.
std::wstring WideString(std::u16string_view text);

// The GetSysColor index of a theme colour.
int SystemColorIndex(form::SystemColor color);

// The font at the character height given, in the first of its families that
// is installed. Asked for a face it lacks, Windows picks one of its own, which
// need not draw Chinese.
HFONT CreateFormFont(const form::Font &font, int pixelHeight);

// The window class of a plain panel in the colour of the window it sits in,
// with no border. It passes its children's notifications and colour requests
// on to that window, so the form handles them as for its own controls.
const wchar_t *PanelClass();

// A top-level window with a fixed single border, a system menu and a minimise
// button, at the desktop's default place. Its message loop hands its messages
// to IsDialogMessage, so Tab and Shift+Tab move between the controls that
// have a tab stop, in the order they were created, and entering a
// single-line edit by keyboard selects its text; a control that wants Enter
// or Escape for itself says so in its answer to WM_GETDLGCODE. It draws at the
// dpi of the monitor it is on: the description scaled, laid out anew when it
// moves to a monitor of another dpi.
class TForm {
  public:
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;
    virtual ~TForm();

    HWND Handle() const { return handle_; }
    void Show(int showCommand) const;

  protected:
    // Creates the window, hidden and still without controls.
    explicit TForm(const form::Window &description);

    // A child control of `parent` with its caption and its tab stop; its
    // place and font come with LayOut. Controls are created in tab order.
    HWND CreateControl(const form::Control &description, const wchar_t *className, DWORD style,
                       DWORD exStyle, HWND parent);

    // Sizes the window for `dpi` and gives every control made so far its
    // place and a font of its own at that dpi, deleting the fonts they had.
    void LayOut(UINT dpi);

    // Gives a control of this form the texts and the role a screen reader
    // announces for it, until the form is destroyed.
    void Announce(HWND control, const form::Accessible &texts, LONG role)
    {
        accessibleTexts_.Announce(control, texts, role);
    }

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    static LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void RestoreFocus() const;
    // Sets the fixed size again once the current message is handled: a
    // size refused while the window system was telling of it stays unknown
    // to it otherwise.
    void RestoreFixedSizeLater();
    // Whether a change of place takes the window off its fixed size, or its
    // frame past its monitor's edges.
    bool LeavesFixedPlace(const WINDOWPOS &place) const;
    void SetFixedSize() const;

    struct Created {
        const form::Control *description;
        HWND handle;
    };

    const form::Window &description_;
    std::vector<Created> controls_;
    AccessibleTexts accessibleTexts_;
    HWND handle_ = nullptr;
    // The control that had the focus when the form was last deactivated.
    HWND activeControl_ = nullptr;
    // The outer size the window keeps at its dpi: its smallest and largest in
    // WM_GETMINMAXINFO, and the only size WM_WINDOWPOSCHANGING lets through,
    // so that a full screen, a maximise or a resize ends at it.
    SIZE fixedSize_{};
    bool restorePosted_ = false;
};

} // namespace tracklore
