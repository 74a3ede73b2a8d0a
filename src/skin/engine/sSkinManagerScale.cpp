// Scaling to the four fixed scales and the application font.
//
// A rescale hides the control, turns aligning off and loosens anchors while
// the class library scales it; all of that is put back on every exit, also
// when the control raises in its own scaling.
#include "sSkinManager.h"
#include "ScopeExit.h"
#include "acLibraryGlobals.h"
#include "sFormRegistry.h"
#include "sMessages.h"
#include "sSkinProvider.h"
#include "sSkinProviderFrame.h"
#include "sVclUtils.h"

// The result is an index into ScalePercents, 0 to 3, and not a percentage. Design time counts as
// index 0, whatever the mode.
Integer TsSkinManager::GetScale() const
{
    if (ComponentState().Contains(csDesigning))
        return 0;
    switch (Options.GetScaleMode()) {
    case smOldMode: return 0;
    // The clamp keeps the index inside the table: a SysFontScale of 5 gives 3.
    case smAuto: return std::clamp<Integer>(SysFontScale, 0, 3);
    // The fixed modes are returned as their enum values, so those values must equal the table
    // indexes.
    default: return static_cast<Integer>(Options.GetScaleMode());
    }
}

Integer TsSkinManager::ScaleInt(Integer Value, Integer SysScale) const
{
    if (Options.GetScaleMode() == smOldMode)
        return Value;
    const Integer current = GetScale();
    if (SysScale > 0)
        return SysScale < current ? Value * ScalePercents[std::min<Integer>(SysScale, 3)] / 100 : Value;
    // Integer division drops the fraction: 7 becomes 7 + 1 = 8 at index 1, 7 + 3 = 10 at index 2
    // and 14 at index 3.
    switch (current) {
    case 1: return Value + Value / 4;
    case 2: return Value + Value / 2;
    case 3: return Value * 2;
    default: return Value;
    }
}

Integer TsSkinManager::GetScrollBarWidth() const
{
    const Integer scrollSize = FScrollsOptions->GetScrollSize();
    // Zero is a real width here; only a negative setting falls through to the system's.
    if (scrollSize >= 0)
        return scrollSize;
    const int system = GetSystemMetrics(SM_CXVSCROLL);
    const TacScaleMode mode = Options.GetScaleMode();
    if (mode == smAuto || mode == smOldMode)
        return system;
    // Divides the system's own scale out of its width and applies the chosen one. When both
    // indexes are equal the factors cancel and the system width comes back.
    return MulDiv(system, ScalePercents[GetScale()], ScalePercents[std::clamp<Integer>(SysFontScale, 0, 3)]);
}

Integer TsSkinManager::GetMaxScrollBarWidth() const
{
    return std::max<Integer>(GetSystemMetrics(SM_CXVSCROLL), GetScrollBarWidth());
}

namespace {

void CollectAnchors(TWinControl* Parent, std::vector<std::pair<TControl*, TAnchors>>& Saved)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        TControl* child = Parent->Controls(i);
        // Saved before loosening, and the recursion puts children at all depths into the one list,
        // which UpdateScale later walks to restore them.
        Saved.emplace_back(child, child->GetAnchors());
        TAnchors loose = child->GetAnchors();
        // A control anchored to both sides would stretch with its parent on top of being scaled.
        // Left and right becomes left alone; a control held just on the right stays as it is.
        if (loose.Contains(akLeft) && loose.Contains(akRight))
            loose.Exclude(akRight);
        if (loose.Contains(akTop) && loose.Contains(akBottom))
            loose.Exclude(akBottom);
        child->SetAnchors(loose);
        if (auto* win = dynamic_cast<TWinControl*>(child))
            CollectAnchors(win, Saved);
    }
}

TRect ScreenBounds(TControl* Control)
{
    TRect r = Control->GetBoundsRect();
    TWinControl* parent = Control->GetParent();
    // Bounds are relative to the parent's client area, so both corner points are mapped to the
    // screen. Without a parent they are screen coordinates already.
    if (parent && parent->HandleAllocated())
        MapWindowPoints(parent->GetHandle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace

void TsSkinManager::UpdateScale(TWinControl* Ctrl, Integer iCurrentScale)
{
    StoreDefFont();
    // The control answers with the percentage it stands at. Zero means it gave none, and
    // iCurrentScale is used in its place.
    LRESULT answer = Ctrl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_SCALE), 0);
    // Any negative answer means the control does not scale.
    if (answer < 0)
        return;
    const Integer current = answer == 0 ? iCurrentScale : static_cast<Integer>(answer);
    const Integer target = ScalePercents[GetScale()];
    // The second test also protects the divisions below from a zero or negative divisor.
    if (target == current || current <= 0)
        return;
    // Taken before anything moves, for the repaint at the end.
    const TRect oldBounds = ScreenBounds(Ctrl);
    TRect bounds = Ctrl->GetBoundsRect();
    // A minimised or maximised window is sized by its restore rectangle: its
    // present size is the minimised strip or the screen.
    HWND wnd = Ctrl->HandleAllocated() ? Ctrl->GetHandle() : nullptr;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (wnd && (IsIconic(wnd) || IsZoomed(wnd)) && GetWindowPlacement(wnd, &placement))
        bounds = placement.rcNormalPosition;
    const int left = bounds.left, top = bounds.top;
    // With current 100 and target 150, a width of 400 becomes 600. Left and top are kept, so the
    // window grows from its corner.
    const int newWidth = MulDiv(bounds.Width(), target, current);
    const int newHeight = MulDiv(bounds.Height(), target, current);

    TacSkinEffects* effects = FEffects.get();
    const bool allowAnimation = effects->AllowAnimation;
    effects->AllowAnimation = false;
    // The guards run in reverse order: anchors and aligning first, then the window is shown, and
    // animation is allowed last, so that showing it does not animate.
    TScopeExit restoreAnimation([&] { effects->AllowAnimation = allowAnimation; });

    // Only a window that was visible is hidden and shown again; one that was invisible must stay
    // so.
    const bool hidden = wnd && IsWindowVisible(wnd);
    constexpr UINT keep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (hidden)
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, keep | SWP_HIDEWINDOW);
    TScopeExit show([&] {
        if (hidden)
            SetWindowPos(wnd, nullptr, 0, 0, 0, 0, keep | SWP_SHOWWINDOW);
    });

    // Declared before the guard that refers to it, so it still exists when the guard runs.
    std::vector<std::pair<TControl*, TAnchors>> anchors;
    Ctrl->DisableAlign();
    TScopeExit restoreAlign([&] {
        // The anchors go back before EnableAlign, so that the next aligning already works with the
        // real ones.
        for (auto& [control, saved] : anchors)
            control->SetAnchors(saved);
        Ctrl->EnableAlign();
    });
    // Called once the guard is in place: if it raises halfway, the anchors collected so far are
    // restored.
    CollectAnchors(Ctrl, anchors);

    // Public as a TControl; the form narrows it.
    static_cast<TControl*>(Ctrl)->ChangeScale(target, current);
    // Replaces whatever position and size ChangeScale left with those worked out from the starting
    // bounds.
    Ctrl->SetBounds(left, top, newWidth, newHeight);
    Ctrl->Perform(SkinCommandMessage, SkinCommandWParam(SKC_SET_SCALE), target);

    // A smaller control uncovers part of its old area. The null window makes the call reach the
    // windows that lie beneath it, whoever owns them.
    if (target < current)
        InvalidateRect(nullptr, &oldBounds, TRUE);
}

void (*ImageListsScaleProc)(Integer ScaleIndex) = nullptr;

void TsSkinManager::UpdateAllScale()
{
    // The image lists change first, so that forms rescaled below find images of the new size.
    if (ImageListsScaleProc)
        ImageListsScaleProc(GetScale());
    // The size is read again each round because the list can change while a form is being scaled.
    for (std::size_t i = 0; i < SkinnedForms.size(); ++i)
        if (auto* form = dynamic_cast<TForm*>(SkinnedForms[i]))
            UpdateScale(form, 100);
}

void TsSkinManager::RescaleLibraryMetrics(Integer OldPercent, Integer NewPercent)
{
    // The metrics are shared by the whole library, so one manager alone may change them.
    if (!IsDefault())
        return;
    TLibraryMetrics& m = LibraryMetrics;
    // These four start from their values at 100 percent, so no rounding builds up. At 150, 7 gives
    // 11 (10.5 rounded), its half is (11 + 1) / 2 = 6, and the margins are 6 and 8.
    m.ArrowSize = MulDiv(7, NewPercent, 100);
    m.ArrowHalf = (m.ArrowSize + 1) / 2;
    m.SmallMargin = MulDiv(4, NewPercent, 100);
    m.SmallMargin2 = MulDiv(5, NewPercent, 100);
    // These are converted from their present values, so OldPercent must be the scale they stand at
    // now: 16 at 100 becomes 24 at 150.
    for (int& size : m.Sizes)
        size = MulDiv(size, NewPercent, OldPercent);
    m.MessageFontSize = MulDiv(m.MessageFontSize, NewPercent, OldPercent);
}

namespace {

// A provider of a form still registered: a form freed during the change
// takes its provider with it.
bool IsLiveProvider(TsSkinProvider* P)
{
    // P may already be freed, so it is compared and never dereferenced; each live form is asked
    // for its provider instead.
    for (TComponent* form : SkinnedForms)
        if (auto* f = dynamic_cast<TCustomForm*>(form); f && f->HandleAllocated() &&
            reinterpret_cast<TsSkinProvider*>(
                SendWndMessage(f->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_QUERY_PROVIDER), 0)) == P)
            return true;
    return false;
}

void BeginProviderScaleChange(TsSkinProvider* P)
{
    // These bits and 0x10000 below add up to the 0x11180 that EndProviderScaleChange clears; the
    // masks must stay in step.
    P->FFormState |= 0x1180;
    if (P->BorderForm) {
        P->BorderForm->UpdateExBordersPos(true, 255);
        P->BorderForm->ExBorderShowing = true;
    }
    P->FInAnimation = true;
    P->FFormState |= 0x10000;
    // Stops the form painting until EndProviderScaleChange sends the same message with 1.
    if (P->Form && P->Form->HandleAllocated())
        SendWndMessage(P->Form->GetHandle(), WM_SETREDRAW, 0, 0);
}

void EndProviderScaleChange(TsSkinProvider* P)
{
    P->FFormState &= ~0x11180u;
    P->FInAnimation = false;
    // Marked as changed before the cache is built, which happens while painting is still off, so
    // the first paint finds the new background.
    if (P->FCommonData)
        P->FCommonData->BGChanged = true;
    if (P->BorderForm)
        P->BorderForm->ExBorderShowing = false;
    if (P->Form && P->Form->HandleAllocated()) {
        SendWndCommand(P->Form->GetHandle(), SKC_BUILD_CACHE, 0);
        SendWndMessage(P->Form->GetHandle(), WM_SETREDRAW, 1, 0);
        // A maximised form's new restore rectangle moved it, and the skin's
        // title has a new height: it takes the place of one maximised now.
        FitMaximised(P->Form->GetHandle(), P->Form);
    }
}

} // namespace

void TacOptions::SetScaleMode(TacScaleMode Value)
{
    if (Value == FScaleMode)
        return;
    TsSkinManager* m = FManager;
    m->ManagerState.Include(msScaleChanging);
    // Clears the state on every way out, the early return and an exception included.
    TScopeExit done([m] { m->ManagerState.Exclude(msScaleChanging); });
    // Read before FScaleMode changes, because GetScale depends on it.
    const Integer oldPercent = ScalePercents[m->GetScale()];
    // The same mapping as GetScale, done by hand since the new mode is not stored yet.
    const Integer newIndex = Value == smAuto ? std::clamp<Integer>(m->SysFontScale, 0, 3)
                             : Value == smOldMode ? 0 : static_cast<Integer>(Value);
    const Integer newPercent = ScalePercents[newIndex];
    const bool designing = m->ComponentState().Contains(csDesigning);
    // The event comes while the old mode is still in force, with both modes and both percentages.
    if (!designing && m->OnScaleModeChange) {
        TScaleChangeData data{FScaleMode, Value, oldPercent, newPercent};
        m->OnScaleModeChange(m, data);
    }
    // No form is rescaled in these two cases; the mode and the library metrics are all that
    // changes.
    if (designing || m->ComponentState().Contains(csLoading)) {
        FScaleMode = Value;
        m->RescaleLibraryMetrics(oldPercent, newPercent);
        return;
    }
    m->BeginUpdate();
    // Stays false if something raises, and then the guard just lifts NoAutoUpdate without the
    // closing update.
    bool ended = false;
    // Collected in advance, as forms may be freed during the change; each entry is checked with
    // IsLiveProvider before it is used again.
    std::vector<TsSkinProvider*> providers;
    ForEachSkinProvider(m, [&](TsSkinProvider* P, void*) { providers.push_back(P); }, nullptr);
    TScopeExit endUpdate([&] {
        if (!ended)
            m->NoAutoUpdate = false;
    });
    // Each form stays still and unpainted while everything is rescaled, and
    // paints once at the new scale.
    for (TsSkinProvider* p : providers)
        BeginProviderScaleChange(p);
    // Serves the path where something raises. The normal path dismisses it and runs the same loop
    // itself, so that the forms are released before OnScaleChanged and not twice.
    TScopeExit endSteps([&] {
        for (TsSkinProvider* p : providers)
            if (IsLiveProvider(p))
                EndProviderScaleChange(p);
    });
    // The mode must be stored before UpdateAllScale, which reads the target through GetScale.
    FScaleMode = Value;
    m->RescaleLibraryMetrics(oldPercent, newPercent);
    m->UpdateAllScale();
    // Setting the same skin name again loads the skin anew for the new scale.
    if (m->GetActive())
        m->ChangeSkinName(m->GetSkinName());
    endSteps.Dismiss();
    for (TsSkinProvider* p : providers)
        if (IsLiveProvider(p))
            EndProviderScaleChange(p);
    // The program hears of it with its forms let go: what it changes shows.
    if (m->OnScaleChanged)
        m->OnScaleChanged(this);
    ended = true;
    m->EndUpdate(true, false);
}

// ---------------------------------------------------------------------------
// The application font.

void TsSkinManager::StoreDefFont()
{
    // The first call fixes the name for good; later font changes must not overwrite the font to
    // return to.
    if (!DefStoredFontName.empty())
        return;
    TCustomForm* mainForm = Application ? Application->GetMainForm() : nullptr;
    if (mainForm)
        DefStoredFontName = mainForm->GetFont()->GetName();
    else {
        // Without a main form, the name a newly made font starts with stands in.
        TOwned<TFont> font(New<TFont>());
        DefStoredFontName = font->GetName();
    }
    DefOldFontName = DefStoredFontName;
}

void TsSkinManager::ChangeAppFont(const String& FontName, bool DoLockForms)
{
    if (ComponentState().Contains(csDesigning) || FontName == DefOldFontName)
        return;
    ManagerState.Include(msFontChanging);
    // Starts as true when no lock was asked for, so the guard never unlocks what was not locked.
    bool unlocked = !DoLockForms;
    TScopeExit done([&] {
        if (!unlocked)
            UnlockFormsAfterSkinUpdate(this, 0);
        ManagerState.Exclude(msFontChanging);
    });
    if (DoLockForms)
        LockFormsForSkinUpdate(this);
    // Stored before the broadcast because UpdateFontName takes the name to set from here.
    DefNewFontName = FontName;
    FMenuSupport->SetCustomFont(FMenuSupport->CustomFontName);
    StoreDefFont();
    TMessage m{};
    m.Msg = SkinCommandMessage;
    m.WParam = SkinCommandWParam(SKC_FONTS_CHANGED);
    m.LParam = reinterpret_cast<LPARAM>(this);
    BroadcastToApplicationForms(m);
    if (OnFontChanged)
        OnFontChanged(this, DefOldFontName, FontName);
    // Moved on only after the broadcast: UpdateFontName recognises the controls to change by the
    // old name.
    DefOldFontName = FontName;
    if (DoLockForms) {
        // Set before the call, so the guard does not unlock a second time if the call raises.
        unlocked = true;
        UnlockFormsAfterSkinUpdate(this, NoAutoUpdate ? 0 : 1);
    }
}

bool TsSkinManager::UpdateFontName(TControl* Ctrl)
{
    const String& name = CommonSkinData.Active ? DefNewFontName : DefStoredFontName;
    // Such a control takes its font from its parent and changes along with it.
    if (Ctrl->GetParent() && Ctrl->GetParentFont())
        return false;
    const String& own = Ctrl->GetFont()->GetName();
    // A font that is neither the previous application font nor the original was chosen for this
    // control and is left alone. With Tahoma as both, a control in Courier New keeps it.
    if (own != DefOldFontName && own != DefStoredFontName)
        return false;
    auto* win = dynamic_cast<TWinControl*>(Ctrl);
    // A windowed control needs its handle and a graphic one a parent; otherwise nothing is changed
    // and the result is false.
    if ((win && win->HandleAllocated()) || (!win && Ctrl->GetParent())) {
        Ctrl->GetFont()->SetName(name);
        return true;
    }
    return false;
}

void TacFonts::SetMainFont(const String& Value)
{
    if (Value == FMainFont)
        return;
    FMainFont = Value;
    // In the other modes the name is just kept, and SetMainMode applies it when fmCustom is
    // chosen.
    if (!Manager->ComponentState().Contains(csLoading) && FMainMode == fmCustom)
        Manager->ChangeAppFont(FMainFont, true);
}

void TacFonts::SetMainMode(TacFontMode Value)
{
    if (Value == FMainMode)
        return;
    FMainMode = Value;
    if (Manager->ComponentState().Contains(csLoading))
        return;
    switch (Value) {
    case fmDefault:
        // An empty name means no default was recorded yet, so there is nothing to go back to.
        if (!Manager->DefStoredFontName.empty())
            Manager->ChangeAppFont(Manager->DefStoredFontName, true);
        break;
    case fmFromSkin:
        // A skin that names no main font falls back to the recorded default.
        Manager->ChangeAppFont(Manager->CommonSkinData.MainFont.empty() ? Manager->DefStoredFontName
                                                                         : Manager->CommonSkinData.MainFont,
                               true);
        break;
    case fmCustom: Manager->ChangeAppFont(FMainFont, true); break;
    }
}
