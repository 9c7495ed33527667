#pragma once

// What every window of this program shares on Windows: a top-level form built
// from its description, its controls, fonts and colours.

#include "form1.h"

#include <windows.h>

#include <string>
#include <string_view>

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

// The font at its character height, in the first of its families that is
// installed. Asked for a face it lacks, Windows picks one of its own, which
// need not draw Chinese.
HFONT CreateFormFont(const form::Font &font);

// The window class of a plain panel in the colour of the window it sits in,
// with no border. It passes its children's notifications and colour requests
// on to that window, so the form handles them as for its own controls.
const wchar_t *PanelClass();

// A top-level window with a fixed single border, a system menu and a minimise
// button, at the desktop's default place, with the keyboard handling of a
// dialog: Tab and Shift+Tab move between the controls that have a tab stop,
// in the order they were created, and entering a single-line edit by keyboard
// selects its text. It does this itself rather than through IsDialogMessage,
// which would keep Enter and Escape from the edit controls.
class TForm {
  public:
    TForm(const TForm &) = delete;
    TForm &operator=(const TForm &) = delete;
    virtual ~TForm();

    HWND Handle() const { return handle_; }
    void Show(int showCommand) const;

    // For the message loop, before it translates a message: true when the
    // form used it to move the focus, so that it must go no further.
    bool IsDialogKey(const MSG &message);

  protected:
    // Creates the window, hidden and still without controls.
    explicit TForm(const form::Window &description);

    // A child control of `parent` at its place in the description, with its
    // caption, its own font and its tab stop. Controls are created in tab
    // order.
    HWND CreateControl(const form::Control &description, const wchar_t *className, DWORD style,
                       DWORD exStyle, HWND parent) const;

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    static LRESULT CALLBACK Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND NextTabStop(HWND from, bool forward) const;
    void RestoreFocus() const;

    HWND handle_ = nullptr;
    // The control that had the focus when the form was last deactivated.
    HWND activeControl_ = nullptr;
};

} // namespace tracklore
