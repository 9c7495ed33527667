/*
 * Gives each announced control its name, description and role by one of two routes. Announce first
 * sets all three on the control's window through the annotation service; if that fails or there is
 * no service, it clears what was set and subclasses the control. The subclass then answers
 * WM_GETOBJECT for the client object with a new AnnotatedObject, which supplies the texts and the
 * role itself and passes other requests to the system's standard object. Withdraw must run while
 * the annotated windows exist; subclassed controls need no withdrawal, since their subclass
 * removes itself at WM_NCDESTROY.
 */
#include "Accessible.h"

#include "Forms.h"

#include <commctrl.h>

#include <array>
#include <atomic>
#include <new>
#include <string>

namespace tracklore {
namespace {

// OBJID_CLIENT is a negative LONG, 0xFFFFFFFC as a DWORD. The unsigned form suits both the
// service's parameter and the comparison with the message's lParam.
constexpr auto kClient = static_cast<DWORD>(OBJID_CLIENT);

// A VARIANT of type VT_I4 holding 0 means the object itself; another number means one of its
// children. The type is tested first because lVal has no meaning under another vt.
bool IsSelf(const VARIANT &child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The new BSTR belongs to the caller, who frees it. The length is passed along, so the view needs
// no terminator, and an empty text gives an empty BSTR with S_OK rather than a null one.
HRESULT AllocText(std::u16string_view text, BSTR *out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(AsWide(text.data()), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A COM object ends in its own Release, never through a pointer to its
// interface, which has no virtual destructor for that reason.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

// The control's standard accessible object with the texts of the form
// description in front of it. Where the system has no standard object to
// give, it answers the control's place and state itself, which is what a
// screen reader needs beside the texts to follow the focus.
class AnnotatedObject final : public IAccessible {
  public:
    // The texts are held by reference, so they must outlive every reference a client keeps on this
    // object.
    AnnotatedObject(HWND control, const form::Accessible &texts, LONG role)
        : control_(control), texts_(texts), role_(role)
    {
        void *standard = nullptr;
        // Builds the system's object directly. Asking through AccessibleObjectFromWindow would
        // send WM_GETOBJECT to the control and come back to the subclass. On failure standard_
        // stays null, and the methods below use their fallbacks.
        if (SUCCEEDED(
                CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible), &standard)))
            standard_ = static_cast<IAccessible *>(standard);
    }
    // The object owns one reference on standard_; a copy would release it a second time.
    AnnotatedObject(const AnnotatedObject &) = delete;
    AnnotatedObject &operator=(const AnnotatedObject &) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **object) override
    {
        if (!object)
            return E_POINTER;
        // The three interfaces form one inheritance chain, so a single pointer serves them all,
        // and IUnknown has the same address on each request, as COM identity demands.
        if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) ||
            iid == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible *>(this);
            // The pointer handed out carries its own reference, which the caller gives back with
            // Release.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local: after the delete the member no longer exists, and another
        // thread could change it between the decrement and the test.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // IDispatch: only through the standard object.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *count) override
    {
        // Without a standard object the answer is zero type descriptions, which is a valid reply,
        // so this method succeeds where the other three of IDispatch report an error.
        if (standard_)
            return standard_->GetTypeInfoCount(count);
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo **info) override
    {
        return Forward([&](IAccessible &a) { return a.GetTypeInfo(index, locale, info); });
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR *names, UINT count, LCID locale,
                                            DISPID *ids) override
    {
        return Forward(
            [&](IAccessible &a) { return a.GetIDsOfNames(iid, names, count, locale, ids); });
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS *params, VARIANT *result, EXCEPINFO *exception,
                                     UINT *badArgument) override
    {
        return Forward([&](IAccessible &a) {
            return a.Invoke(id, iid, locale, flags, params, result, exception, badArgument);
        });
    }

    // IAccessible: the texts and the role of the control itself are ours.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR *name) override
    {
        // Only the control itself takes the form's text. A child id goes to the standard object,
        // which knows the parts.
        if (IsSelf(child))
            return AllocText(texts_.name, name);
        return Forward([&](IAccessible &a) { return a.get_accName(child, name); });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR *description) override
    {
        if (IsSelf(child))
            return AllocText(texts_.description, description);
        return Forward([&](IAccessible &a) { return a.get_accDescription(child, description); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT *role) override
    {
        if (IsSelf(child)) {
            if (!role)
                return E_POINTER;
            role->vt = VT_I4;
            role->lVal = role_;
            return S_OK;
        }
        return Forward([&](IAccessible &a) { return a.get_accRole(child, role); });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT *state) override
    {
        // The standard object's state is preferred, as it knows more than the three flags worked
        // out below.
        if (standard_)
            return standard_->get_accState(child, state);
        // With no standard object there are no children to describe, so any id but the control's
        // own is invalid.
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (!state)
            return E_POINTER;
        const LONG_PTR style = GetWindowLongPtrW(control_, GWL_STYLE);
        state->vt = VT_I4;
        // A visible tab stop with the focus gives FOCUSABLE | FOCUSED, 0x100000 + 0x4 = 0x100004.
        // WS_VISIBLE is the control's own bit, so a hidden parent does not set INVISIBLE here.
        state->lVal = ((style & WS_TABSTOP) ? STATE_SYSTEM_FOCUSABLE : 0) |
                      (GetFocus() == control_ ? STATE_SYSTEM_FOCUSED : 0) |
                      ((style & WS_VISIBLE) ? 0 : STATE_SYSTEM_INVISIBLE);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accLocation(LONG *left, LONG *top, LONG *width, LONG *height,
                                          VARIANT child) override
    {
        if (standard_)
            return standard_->accLocation(left, top, width, height, child);
        if (!IsSelf(child))
            return E_INVALIDARG;
        if (!left || !top || !width || !height)
            return E_POINTER;
        // accLocation reports screen coordinates with a width and height, not a right and bottom
        // edge: a window from (100, 200) to (180, 220) gives 100, 200, 80, 20.
        RECT place;
        if (!GetWindowRect(control_, &place))
            return E_FAIL;
        *left = place.left;
        *top = place.top;
        *width = place.right - place.left;
        *height = place.bottom - place.top;
        return S_OK;
    }

    // The rest is the standard object's.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch **parent) override
    {
        return Forward([&](IAccessible &a) { return a.get_accParent(parent); });
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG *count) override
    {
        return Forward([&](IAccessible &a) { return a.get_accChildCount(count); });
    }
    // A child object comes back exactly as the standard object made it, without the form's texts.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch **object) override
    {
        return Forward([&](IAccessible &a) { return a.get_accChild(child, object); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR *value) override
    {
        return Forward([&](IAccessible &a) { return a.get_accValue(child, value); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR *help) override
    {
        return Forward([&](IAccessible &a) { return a.get_accHelp(child, help); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR *file, VARIANT child, LONG *topic) override
    {
        return Forward([&](IAccessible &a) { return a.get_accHelpTopic(file, child, topic); });
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR *shortcut) override
    {
        return Forward([&](IAccessible &a) { return a.get_accKeyboardShortcut(child, shortcut); });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT *focus) override
    {
        return Forward([&](IAccessible &a) { return a.get_accFocus(focus); });
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT *selection) override
    {
        return Forward([&](IAccessible &a) { return a.get_accSelection(selection); });
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR *action) override
    {
        return Forward([&](IAccessible &a) { return a.get_accDefaultAction(child, action); });
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override
    {
        return Forward([&](IAccessible &a) { return a.accSelect(flags, child); });
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT *end) override
    {
        return Forward([&](IAccessible &a) { return a.accNavigate(direction, start, end); });
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT *child) override
    {
        return Forward([&](IAccessible &a) { return a.accHitTest(x, y, child); });
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return Forward([&](IAccessible &a) { return a.accDoDefaultAction(child); });
    }
    // A name set here goes to the standard object alone; get_accName for the control itself still
    // answers from texts_.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return Forward([&](IAccessible &a) { return a.put_accName(child, name); });
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return Forward([&](IAccessible &a) { return a.put_accValue(child, value); });
    }

  private:
    // Private, so that the object can be neither put on the stack nor deleted from outside:
    // Release is the one way to end it.
    ~AnnotatedObject()
    {
        if (standard_)
            standard_->Release();
    }

    // Runs the call on the standard object, or reports the member as unsupported where there is
    // none. The call is finished before Forward returns, which is why the lambdas may capture
    // their arguments by reference.
    template <typename Call> HRESULT Forward(Call call) const
    {
        return standard_ ? call(*standard_) : DISP_E_MEMBERNOTFOUND;
    }

    // Starts at 1 for the creator's reference, which AnswerGetObject gives up once the object has
    // been handed over.
    std::atomic<ULONG> references_{1};
    HWND control_;
    const form::Accessible &texts_;
    LONG role_;
    // Owned: the reference from CreateStdAccessibleObject, released in the destructor. Null where
    // the system gave none.
    IAccessible *standard_ = nullptr;
};

#pragma GCC diagnostic pop

// Asked for the control's client object, gives an annotated one. The
// subclass carries the role as its id and the texts as its data.
LRESULT CALLBACK AnswerGetObject(HWND control, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR role, DWORD_PTR texts)
{
    // The object id is in the low 32 bits of lParam. The cast drops the upper half, so a
    // sign-extended value on 64-bit Windows compares equal too.
    if (message == WM_GETOBJECT && static_cast<DWORD>(lParam) == kClient) {
        // No exception may leave a window procedure through the system's code, hence nothrow. When
        // memory runs out the message falls through to the default answer, without the texts.
        auto *object = new (std::nothrow) AnnotatedObject(
            control, *reinterpret_cast<const form::Accessible *>(texts), static_cast<LONG>(role));
        if (object) {
            // LresultFromObject takes the references it needs, so the creator's is released
            // whatever the result. If the call failed, that Release destroys the object and the
            // error code goes back to the asker.
            const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
            object->Release();
            return result;
        }
    } else if (message == WM_NCDESTROY) {
        // The subclass must be off before the window is gone. It is identified by procedure and id
        // together, so the role has to be the one it was installed with.
        RemoveWindowSubclass(control, AnswerGetObject, role);
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

// The properties Announce sets. Both ClearHwndProps calls use this list, so a property added there
// has to be added here, or it would stay on the window.
const std::array<MSAAPROPID, 3> kAnnotated{PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION,
                                           PROPID_ACC_ROLE};

} // namespace

AccessibleTexts::AccessibleTexts()
{
    void *service = nullptr;
    // A failure leaves service_ null, and Announce then subclasses every control instead.
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, &service)))
        service_ = static_cast<IAccPropServices *>(service);
}

AccessibleTexts::~AccessibleTexts()
{
    // Comes before the release, since clearing goes through the service. After an earlier Withdraw
    // the list is empty and this does nothing.
    Withdraw();
    if (service_)
        service_->Release();
}

void AccessibleTexts::Announce(HWND control, const form::Accessible &texts, LONG role)
{
    bool annotated = false;
    if (service_) {
        // The service reads up to a terminating null, which a string view does not promise; the
        // copies have one.
        const std::wstring name = WideString(texts.name);
        const std::wstring description = WideString(texts.description);
        annotated =
            SUCCEEDED(service_->SetHwndPropStr(control, kClient, CHILDID_SELF, PROPID_ACC_NAME,
                                               name.c_str())) &&
            SUCCEEDED(service_->SetHwndPropStr(control, kClient, CHILDID_SELF,
                                               PROPID_ACC_DESCRIPTION, description.c_str()));
        VARIANT value{};
        value.vt = VT_I4;
        value.lVal = role;
        // The chain stops at the first refusal, so annotated is true only when name, description
        // and role were all accepted.
        annotated = annotated && SUCCEEDED(service_->SetHwndProp(control, kClient, CHILDID_SELF,
                                                                 PROPID_ACC_ROLE, value));
    }
    if (annotated) {
        // Only controls the service took completely are listed. A non-empty list therefore implies
        // a non-null service_, which Withdraw relies on.
        annotated_.push_back(control);
        return;
    }
    // The service is missing or refused: then the control answers itself,
    // without the part of the texts the service may have taken.
    if (service_)
        service_->ClearHwndProps(control, kClient, CHILDID_SELF, kAnnotated.data(),
                                 static_cast<int>(kAnnotated.size()));
    // The address of the texts is stored, not a copy. Announcing again with the same role replaces
    // that address; a different role is a different id and would add a second subclass.
    SetWindowSubclass(control, AnswerGetObject, static_cast<UINT_PTR>(role),
                      reinterpret_cast<DWORD_PTR>(&texts));
}

void AccessibleTexts::Withdraw()
{
    for (const HWND control : annotated_)
        service_->ClearHwndProps(control, kClient, CHILDID_SELF, kAnnotated.data(),
                                 static_cast<int>(kAnnotated.size()));
    // Emptying the list makes a second call harmless: the form withdraws at WM_DESTROY, and the
    // destructor does so again.
    annotated_.clear();
}

} // namespace tracklore
