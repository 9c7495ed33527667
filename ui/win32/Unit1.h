#pragma once

#include "Forms.h"

#include <windows.h>

namespace tracklore {

// The main window: a prompt, the model field, the result area and a status
// bar with a link to the maker's website, built from form::Form1 and its
// controls.
class TForm1 final : public TForm {
  public:
    explicit TForm1();

  protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  private:
    // Raised for every character message that reaches Edit1, before the edit
    // applies it.
    void Edit1KeyPress(HWND Sender, wchar_t &Key);
    void RzURLLabel1Click(HWND Sender);

    static LRESULT CALLBACK Edit1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR form);
    static LRESULT CALLBACK Memo1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR form);
    static LRESULT CALLBACK RzURLLabel1Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR form);

    HWND Memo1 = nullptr;
    HWND Edit1 = nullptr;
    HWND RzStatusBar1 = nullptr;
    HWND RzURLLabel1 = nullptr;
    HWND RzLabel1 = nullptr;
};

} // namespace tracklore
