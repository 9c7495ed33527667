#pragma once

// What a screen reader announces for the controls: the names and
// descriptions of the form description, and their roles.

#include "form1.h"

#include <windows.h>

#include <oleacc.h>

#include <vector>

namespace tracklore {

// Gives the texts through Windows' annotation service (dynamic annotation).
// Where the service refuses them (Wine has it, but answers E_NOTIMPL), the
// control itself answers WM_GETOBJECT with an accessible object that carries
// them, and leaves everything else to the standard one. Needs COM on this
// thread.
class AccessibleTexts {
  public:
    AccessibleTexts();
    AccessibleTexts(const AccessibleTexts &) = delete;
    AccessibleTexts &operator=(const AccessibleTexts &) = delete;
    ~AccessibleTexts();

    // `texts` must outlive the control; `role` is one of the ROLE_SYSTEM_
    // values.
    void Announce(HWND control, const form::Accessible &texts, LONG role);

    // Takes the annotations off again, while the controls still exist.
    void Withdraw();

  private:
    IAccPropServices *service_ = nullptr;
    std::vector<HWND> annotated_;
};

} // namespace tracklore
