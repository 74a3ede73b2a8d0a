/*
 * Keeps the list of skinned forms and uses it to send messages, to find the skin providers and to
 * carry forms through a change of skin. Providers are not stored: a walk asks each form's window
 * for its provider by message and compares that provider's manager. A skin change goes through
 * three calls in order: prepare takes snapshots of the old look, lock shows them and freezes
 * painting, unlock thaws and reveals. The steps share state bits on the provider, so unlock finds
 * the frozen forms by their bit. Window shadows and the executable's icons are made on first use
 * and cached.
 */
#include "sFormRegistry.h"
#include "acEngineServices.h"
#include "Forms.h"
#include "MDIForms.h"
#include "acShadow.h"
#include "acntUtils.h"
#include "sFormAnimations.h"
#include "sVclUtils.h"
#include "sWindowHelpers.h"
#include "OwnMessages.h"

std::vector<TComponent*> SkinnedForms;

namespace {

// A form being destroyed or still streaming in its properties is passed over by the walks that use
// this test.
bool Going(const TComponent* Component)
{
    const TComponentState state = Component->ComponentState();
    return state.Contains(csDestroying) || state.Contains(csLoading);
}

void SendToForm(TForm* Form, TMessage& Message)
{
    // Reading the handle of a form that has none would create its window, so such a form gets no
    // message.
    if (!Form->HandleAllocated())
        return;
    Message.Result = SendOwnMessage(Form->GetHandle(), Message.Msg, Message.WParam, Message.LParam);
    BroadcastToChildren(Form, Message);
    // The MDI client is a window of the system's, no control of the form.
    if (Form->GetFormStyle() == fsMDIForm)
        if (HWND client = MDIClientHandle(Form))
            SendOwnMessage(client, Message.Msg, Message.WParam, Message.LParam);
}

String ExecutableName()
{
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return String(path, length);
}

// Asked tells "not looked up yet" from "looked up, none found", so a failed lookup is not repeated
// at each call.
struct TAppIcon {
    TIcon* Icon = nullptr;
    bool Asked = false;
};
TAppIcon smallIcon, largeIcon;

TIcon* AppIcon(TAppIcon& Icon, UINT Size)
{
    if (!Icon.Asked) {
        Icon.Asked = true;
        LoadShellFileInfo();
        Icon.Icon = LoadFileIcon(ExecutableName(), Size);
    }
    return Icon.Icon;
}

void FreeIcon(TAppIcon& Icon)
{
    // The icons are ours: freeing them destroys their handles too.
    if (Icon.Icon)
        Icon.Icon->Free();
    // Resetting the whole record clears Asked too: a second free does nothing, and a later request
    // looks the icon up again.
    Icon = {};
}

} // namespace

void RegisterSkinnedForm(TComponent* Form)
{
    SkinnedForms.push_back(Form);
}

// Removes every entry equal to Form without keeping the order of the rest. With A, B, A and Form
// A, slot 0 takes the last A and the list is A, B; slot 0 still matches, takes B, and the list is
// B.
void UnregisterSkinnedForm(TComponent* Form)
{
    std::size_t i = 0;
    while (i < SkinnedForms.size()) {
        if (SkinnedForms[i] != Form) {
            ++i;
            continue;
        }
        // The last entry moves here and its slot, now empty, goes.
        SkinnedForms[i] = SkinnedForms.back();
        SkinnedForms.pop_back();
        // Slot i now holds the former last entry: look at it again.
    }
}

void ForEachSkinProvider(TsSkinManager* Manager, const TSkinProviderProc& Proc, void* Data)
{
    // Handlers make and free forms: the length is read again at every step.
    // A form frozen with WM_SETREDRAW loses WS_VISIBLE though it stays on
    // screen; its Visible property keeps it in the walk that thaws it.
    for (std::size_t i = 0; i < SkinnedForms.size(); ++i) {
        auto* form = dynamic_cast<TCustomForm*>(SkinnedForms[i]);
        if (!form || Going(form) || form->GetWindowState() == wsMinimized || form->GetFormStyle() == fsMDIChild ||
            form->GetParent() || !form->HandleAllocated() ||
            !(form->GetVisible() || IsWindowVisible(form->GetHandle())))
            continue;
        // The window answers with the provider's address as a number; 0 means that no provider
        // replied.
        auto* provider = reinterpret_cast<TsSkinProvider*>(SendControlCommand(form, SKC_QUERY_PROVIDER, 0));
        if (provider && provider->FCommonData && provider->FCommonData->GetSkinManager() == Manager)
            Proc(provider, Data);
    }
}

void BroadcastToSkinnedForms(TMessage& Message)
{
    // Walked by index, since a handler may register a form and make the vector reallocate. Unlike
    // the provider walk, this one also reaches forms that are still loading. Message.Result is
    // overwritten along the way, so the caller can't read it as a combined answer.
    for (std::size_t i = 0; i < SkinnedForms.size(); ++i) {
        auto* form = dynamic_cast<TForm*>(SkinnedForms[i]);
        if (form && !form->ComponentState().Contains(csDestroying))
            SendToForm(form, Message);
    }
    for (std::size_t i = 0; i < DialogProviders.size(); ++i) {
        TacProvider* provider = DialogProviders[i];
        if (provider && provider->ListSW && IsWindow(provider->ListSW->CtrlHandle) &&
            IsWindowVisible(provider->ListSW->CtrlHandle))
            Message.Result = SendOwnMessage(provider->ListSW->CtrlHandle, Message.Msg, Message.WParam, Message.LParam);
    }
}

void BroadcastToApplicationForms(TMessage& Message)
{
    if (Application) {
        for (int i = Application->ComponentCount() - 1; i >= 0; --i) {
            // A handler may free several components at once. If the count drops from 6 to 3 while
            // i is 5, then 4 and 3 are passed over and the walk goes on at 2.
            if (i >= Application->ComponentCount())
                continue;
            auto* form = dynamic_cast<TForm*>(Application->Components(i));
            // Forms with a skin handler are left out here, so that a registered one is not sent
            // the message twice: the call at the end reaches it.
            if (!form || form->GetFormStyle() == fsMDIChild || Going(form) ||
                (form->HandleAllocated() && HasSkinHandler(form->GetHandle())))
                continue;
            SendToForm(form, Message);
        }
    }
    BroadcastToSkinnedForms(Message);
}

// High may lie past the array, and Low above High gives false. With Indexes 3, 7, 9, Count 3, Low
// 1 and High 5, only 7 and 9 are compared, so Value 3 is not found.
bool IndexInSections(const int* Indexes, int Count, int Value, Byte Low, Byte High)
{
    for (int i = Low; i <= High && i < Count; ++i)
        if (Indexes[i] == Value)
            return true;
    return false;
}

// ---------------------------------------------------------------------------
namespace {

// Builds the shadow once and keeps it in the caller's slot, which owns it. Changed colours or
// sizes take effect only after Reset. With radius 20 and size 5 the fourth argument is 30.
TBitmap* WindowShadow(TOwned<TBitmap>& Shadow, TColor Color, const TsSkinData& Data)
{
    if (!Shadow)
        Shadow.reset(MakeShadowBitmap(Color, Data.WndShadowRadius, Data.WndShadowOffset,
                                      (Data.WndShadowRadius - Data.WndShadowSize) * 2, 0, 0, false));
    return Shadow.get();
}

} // namespace

TBitmap* TsSkinData::GetActiveShadow()
{
    return WindowShadow(rsta, WndShadowColorA, *this);
}

TBitmap* TsSkinData::GetPassiveShadow()
{
    return WindowShadow(rsti, WndShadowColorN, *this);
}

TsSkinData::~TsSkinData()
{
    Reset();
}

// Shadows handed out earlier are freed here, so callers must fetch them again.
void TsSkinData::Reset()
{
    Active = false;
    rsta.reset();
    rsti.reset();
}

TIcon* AppSmallIcon()
{
    return AppIcon(smallIcon, SHGFI_SMALLICON);
}

TIcon* AppLargeIcon()
{
    return AppIcon(largeIcon, SHGFI_LARGEICON);
}

void sFormRegistry_Initialize()
{
    LoadShellFileInfo();
}

void sFormRegistry_Finalize()
{
    FreeIcon(smallIcon);
    FreeIcon(largeIcon);
    SkinnedForms.clear();
    SkinnedForms.shrink_to_fit();
}

// ---------------------------------------------------------------------------
// The skin change: covered (with a border form), frozen, then revealed.

namespace {

// Set by prepare on forms that have a border window, and cleared by unlock.
constexpr Cardinal CoveredState = 0x1000;
// Set by lock just before painting is frozen; unlock finds its forms by this bit, so it must stay
// set until a form is finished.
constexpr Cardinal LockedState = 0x10000;

bool ApplicationMinimized()
{
    return Application && IsIconic(Application->GetHandle());
}

Byte FormOpacity(const TCustomForm* Form)
{
    // The blend value counts only while blending is on; otherwise the form is opaque.
    return Form->GetAlphaBlend() ? Form->GetAlphaBlendValue() : 255;
}

void NoteSkinChangeAnimating(TsSkinManager* Manager)
{
    if (Manager->IsDefault() && ReadAnimSetting(Manager, akSkinChanging).Active)
        SkinChangeAnimating = true;
}

void ClearFormState(TsSkinProvider* Provider, Cardinal Bits)
{
    Provider->SetFormState(Provider->GetFormState() & ~Bits);
}

// A maximized form whose skin has another title height is maximized again.
void RemaximizeForNewTitle(TsSkinProvider* Provider)
{
    TCustomForm* form = Provider->Form;
    if (form->GetWindowState() != wsMaximized || !Provider->BorderForm)
        return;
    const int title = Provider->SkinTitleHeight(true);
    if (title == MaximizedTitleHeight)
        return;
    MaximizedTitleHeight = title;
    HWND wnd = form->GetHandle();
    // Showing a window maximized also activates it, so the window active before is remembered and
    // put back afterwards.
    HWND active = GetActiveWindow();
    // The style bit is changed directly, so the window counts as hidden for ShowWindow without a
    // real hide taking it off the screen.
    SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) & ~WS_VISIBLE);
    ShowWindow(wnd, SW_SHOWMAXIMIZED);
    SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | WS_VISIBLE);
    if (active && active != GetActiveWindow())
        SetActiveWindow(active);
}

// Plays the change while the form still counts as covered and in animation, and only then clears
// both and repaints. The form must already be thawed, or the redraw would show nothing.
void RevealNewSkin(TsSkinProvider* Provider, const TacAnimSetting& Changing)
{
    TCustomForm* form = Provider->Form;
    HWND wnd = form->GetHandle();
    constexpr UINT redraw = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;
    if (Changing.Active) {
        // Only a form whose frame the provider draws gets the timed animation at its own opacity;
        // the other case passes duration 0 and full opacity.
        if (Provider->FDrawNonClientArea)
            AnimateSkinChange(form, Changing.Time, FormOpacity(form), Changing.Mode == atAero);
        else
            AnimateSkinChange(form, 0, 255, false);
    }
    ClearFormState(Provider, CoveredState);
    RemaximizeForNewTitle(Provider);
    Provider->FInAnimation = false;
    if (!Provider->FDrawNonClientArea) {
        RedrawWindow(wnd, nullptr, nullptr, redraw);
        return;
    }
    if (!IsAeroEnabled())
        SetWindowRgn(wnd, nullptr, FALSE);
    Provider->FindTransparentCorners();
    Provider->ApplyFormRegion(false, true);
    RedrawWindow(wnd, nullptr, nullptr, redraw);
    if (TacBorderForm* border = Provider->BorderForm) {
        // The system owns a region once it is set on a window, so MakeRgn's result is not freed
        // here.
        if (border->AForm)
            SetWindowRgn(border->AForm->GetHandle(), border->MakeRgn(), TRUE);
        border->UpdateExBordersPos(true, 255);
    }
}

} // namespace

// Must run while the old skin is still in force, since the snapshot is what covers the form during
// the change. Does nothing for a manager that is loading or in the designer.
void PrepareFormsForSkinChange(TsSkinManager* Manager)
{
    if (!Manager || ApplicationMinimized())
        return;
    const TComponentState state = Manager->ComponentState();
    if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDesigning))
        return;
    NoteSkinChangeAnimating(Manager);
    ForEachSkinProvider(
        Manager,
        [](TsSkinProvider* Provider, void*) {
            if (Provider->BorderForm && Provider->BorderForm->AForm) {
                Provider->SetFormState(Provider->GetFormState() | CoveredState);
                TBitmap* snapshot = Provider->CreateFormBitmap(false);
                // A snapshot left from an earlier change is freed before the new one takes its
                // place.
                FreeAndNil(Provider->CoverBmp);
                Provider->CoverBmp = snapshot;
            }
            Provider->FInAnimation = true;
        },
        nullptr);
}

void LockFormsForSkinUpdate(TsSkinManager* Manager)
{
    if (!Manager || ApplicationMinimized())
        return;
    NoteSkinChangeAnimating(Manager);
    ForEachSkinProvider(
        Manager,
        [](TsSkinProvider* Provider, void*) {
            // Set again for forms that prepare did not reach, such as one shown in between.
            Provider->FInAnimation = true;
            Provider->SetFormState(Provider->GetFormState() | LockedState);
            TacBorderForm* border = Provider->BorderForm;
            if (border && border->AForm) {
                HWND cover = border->AForm->GetHandle();
                // Without a snapshot the border window keeps its present image and only its region
                // is renewed.
                if (Provider->CoverBmp)
                    PaintLayeredWindow(cover, Provider->CoverBmp, FormOpacity(Provider->Form), nullptr);
                SetWindowRgn(cover, border->MakeRgn(), TRUE);
            }
            // Comes last, after the cover is in place: from here the form's own painting no longer
            // reaches the screen.
            SendMessageW(Provider->Form->GetHandle(), WM_SETREDRAW, FALSE, 0);
        },
        nullptr);
}

namespace {

// The providers of Manager that a lock froze, whatever their forms did
// since: a form shown behind the class library's back is frozen with the
// visible ones, loses WS_VISIBLE to the freeze while its Visible property
// stays false, and would drop out of a walk of the visible forms; a form
// hidden or minimised since would as well.
std::vector<TsSkinProvider*> LockedProviders(TsSkinManager* Manager)
{
    std::vector<TsSkinProvider*> locked;
    for (TComponent* entry : SkinnedForms) {
        auto* form = dynamic_cast<TCustomForm*>(entry);
        if (!form || Going(form) || !form->HandleAllocated())
            continue;
        auto* provider = reinterpret_cast<TsSkinProvider*>(SendControlCommand(form, SKC_QUERY_PROVIDER, 0));
        if (provider && provider->FCommonData && provider->FCommonData->GetSkinManager() == Manager &&
            (provider->GetFormState() & LockedState))
            locked.push_back(provider);
    }
    return locked;
}

} // namespace

// Works in two passes: all locked forms are thawed first, then each is revealed. The locked bit
// survives the first pass, so the second can collect the list afresh, without forms freed
// meanwhile.
void UnlockFormsAfterSkinUpdate(TsSkinManager* Manager, int Mode)
{
    if (!Manager || ApplicationMinimized())
        return;
    if (Manager->IsDefault())
        SkinChangeAnimating = false;
    for (TsSkinProvider* provider : LockedProviders(Manager)) {
        // Redraw on sets WS_VISIBLE, which the freeze took: a form hidden
        // meanwhile (its hide changed nothing then) is hidden now.
        const HWND wnd = provider->Form->GetHandle();
        const bool hidden = !provider->Form->GetVisible();
        SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
        if (hidden && IsWindowVisible(wnd))
            ShowWindow(wnd, SW_HIDE);
    }
    const TacAnimSetting changing = ReadAnimSetting(Manager, akSkinChanging);
    for (TsSkinProvider* provider : LockedProviders(Manager)) {
        TCustomForm* form = provider->Form;
        if (form->GetWindowState() == wsMinimized || IsIconic(form->GetHandle()) ||
            !(form->GetVisible() || IsWindowVisible(form->GetHandle()))) {
            // Nobody sees it: nothing to reveal; it takes the new skin's
            // look when it shows again.
            ClearFormState(provider, CoveredState | LockedState);
            provider->FInAnimation = false;
            // Marks the cached background as out of date, so the form does not come back with the
            // old skin's image.
            provider->FCommonData->BGChanged = true;
            continue;
        }
        // Mode 1 plays the reveal; any other value just lifts the cover state and leaves redraw
        // on, with no animation or forced repaint.
        if (Mode == 1) {
            RevealNewSkin(provider, changing);
        } else {
            ClearFormState(provider, CoveredState);
            SendMessageW(form->GetHandle(), WM_SETREDRAW, TRUE, 0);
        }
        ClearFormState(provider, LockedState);
    }
}
