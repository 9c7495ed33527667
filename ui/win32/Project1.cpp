// The program's start: the common controls, the main window, the message
// loop. One thread; nothing else runs.

#include "Dpi.h"
#include "Unit1.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>

namespace {

// COM for the accessibility services, on the one thread, for the program's
// life. Without it the window still works, unannounced.
class ComApartment {
  public:
    ComApartment()
        : initialised_(
              SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ComApartment(const ComApartment &) = delete;
    ComApartment &operator=(const ComApartment &) = delete;
    ~ComApartment()
    {
        if (initialised_)
            CoUninitialize();
    }

  private:
    bool initialised_;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand)
{
    tracklore::dpi::UsePerMonitorAwareness();
    const ComApartment com;

    // Version 6, as the manifest asks, for the system's visual styles.
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    try {
        tracklore::TForm1 form1;
        form1.Show(showCommand);

        MSG message;
        BOOL got;
        while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
            if (got == -1)
                return 1;
            // Tab and Shift+Tab, and whatever else a dialog does with keys.
            if (IsDialogMessageW(form1.Handle(), &message))
                continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return static_cast<int>(message.wParam);
    } catch (const std::exception &) {
        return 1; // the window could not be made
    }
}
