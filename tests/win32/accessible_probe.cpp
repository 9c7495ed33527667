// What a screen reader learns from the running window: for Edit1, Memo1 and
// the link, the name, description and role of the accessible object that
// AccessibleObjectFromWindow gives, each with the result of each call. Before
// that, what the annotation service answers this process on a window of its
// own. Fails unless the window's texts and roles are those of the form
// description.
//
// usage: accessible_probe.exe   (with the Tracklore window up)

#include "form1.h"

#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

std::string Utf8(std::wstring_view text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::wstring_view AsWide(std::u16string_view text)
{
    return {reinterpret_cast<const wchar_t *>(text.data()), text.size()};
}

void Report(const char *what, HRESULT result, const std::string &value = {})
{
    std::printf("%s: 0x%08lX%s%s\n", what, static_cast<unsigned long>(result),
                value.empty() ? "" : " ", value.c_str());
}

struct Controls {
    HWND edit1 = nullptr, memo1 = nullptr, link = nullptr;
};

bool IsClass(HWND window, const wchar_t *name)
{
    wchar_t className[32];
    return GetClassNameW(window, className, static_cast<int>(std::size(className))) > 0 &&
           lstrcmpiW(className, name) == 0;
}

BOOL CALLBACK NoteControl(HWND child, LPARAM found)
{
    auto &controls = *reinterpret_cast<Controls *>(found);
    if (IsClass(child, L"Edit"))
        (GetWindowLongPtrW(child, GWL_STYLE) & ES_MULTILINE ? controls.memo1 : controls.edit1) =
            child;
    else if (IsClass(child, L"Static") && IsClass(GetParent(child), L"TPanel"))
        controls.link = child;
    return TRUE;
}

// The annotation service on a window of this process: what the program
// meets when it annotates its controls.
void ReportAnnotationService()
{
    const HWND own = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                     GetModuleHandleW(nullptr), nullptr);
    IAccPropServices *service = nullptr;
    Report("annotation service CoCreateInstance",
           CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                            IID_IAccPropServices, reinterpret_cast<void **>(&service)));
    if (service) {
        Report("annotation service SetHwndPropStr(name)",
               service->SetHwndPropStr(own, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                       PROPID_ACC_NAME, L"name"));
        VARIANT role{};
        role.vt = VT_I4;
        role.lVal = ROLE_SYSTEM_LINK;
        Report("annotation service SetHwndProp(role)",
               service->SetHwndProp(own, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    PROPID_ACC_ROLE, role));
        service->Release();
    }
    DestroyWindow(own);
}

// Prints what the control's object says; true when it is what is described.
bool Probe(const char *name, HWND control, const tracklore::form::Accessible &texts, LONG role)
{
    std::printf("%s:\n", name);
    if (!control) {
        std::printf("  not found\n");
        return false;
    }
    IAccessible *object = nullptr;
    const HRESULT got =
        AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void **>(&object));
    Report("  AccessibleObjectFromWindow", got);
    if (FAILED(got) || !object)
        return false;

    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const auto text = [&](const char *what, auto call, std::wstring_view expected) {
        BSTR value = nullptr;
        const HRESULT result = (object->*call)(self, &value);
        const std::wstring shown = value ? std::wstring(value, SysStringLen(value)) : L"";
        SysFreeString(value);
        Report(what, result, Utf8(shown));
        return result == S_OK && shown == expected;
    };
    bool ok = text("  get_accName", &IAccessible::get_accName, AsWide(texts.name));
    ok =
        text("  get_accDescription", &IAccessible::get_accDescription, AsWide(texts.description)) &&
        ok;
    VARIANT shownRole{};
    const HRESULT result = object->get_accRole(self, &shownRole);
    Report("  get_accRole", result,
           shownRole.vt == VT_I4 ? std::to_string(shownRole.lVal) : std::string("(no number)"));
    ok = ok && result == S_OK && shownRole.vt == VT_I4 && shownRole.lVal == role;
    // Reported only: the state, and the value, which only a standard object
    // behind the texts gives.
    VARIANT state{};
    const HRESULT stateResult = object->get_accState(self, &state);
    Report("  get_accState", stateResult,
           state.vt == VT_I4 ? std::to_string(state.lVal) : std::string("(no number)"));
    text("  get_accValue", &IAccessible::get_accValue, L"");
    object->Release();
    std::printf("  %s\n", ok ? "as described" : "NOT as described");
    return ok;
}

} // namespace

int main()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 2;
    ReportAnnotationService();

    Controls controls;
    const HWND window = FindWindowW(L"TForm1", L"Tracklore");
    if (window)
        EnumChildWindows(window, NoteControl, reinterpret_cast<LPARAM>(&controls));
    else
        std::printf("no Tracklore window\n");

    namespace form = tracklore::form;
    bool ok = Probe("Edit1", controls.edit1, form::kEdit1Accessible, ROLE_SYSTEM_TEXT);
    ok = Probe("Memo1", controls.memo1, form::kMemo1Accessible, ROLE_SYSTEM_TEXT) && ok;
    ok = Probe("RzURLLabel1", controls.link, form::kRzURLLabel1Accessible, ROLE_SYSTEM_LINK) && ok;
    CoUninitialize();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
