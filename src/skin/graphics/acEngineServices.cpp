/*
 * Answers whether a window or control is skinned, and sets up the per-control state behind that
 * answer. A TsCommonData publishes itself on its owner's window; GetWndSkinData reads it back, and
 * IsControlSkinned can then have its Skinned judge it against the manager's sections. Where no
 * state is found, the window or control is asked by message.
 */
#include "acEngineServices.h"
#include "acOwnProps.h"
#include "PlatformProbe.h"
#include "sMessages.h"
#include "sGraphUtils.h"
#include "sVclUtils.h"

TsSkinManager* DefaultManager = nullptr;

bool IsAeroEnabled()
{
    const TPlatformProbe& probe = PlatformProbe();
    return probe.IsVistaOrLater() && probe.CompositionEnabled;
}

bool TacOptions::GetBoolProp(int Index) const
{
    const bool values[] = {CheckEmptyAlpha,    NoMouseHover,       NativeBordersMaximized,
                           StdGlyphsOrder,     ChangeSysColors,    StdImgTransparency,
                           DrawNonClientArea};
    // The range tests come first, so -1 or 7 never reaches the array.
    return Index >= 0 && Index < static_cast<int>(std::size(values)) && values[Index];
}

bool TsSkinManager::IsDefault() const
{
    return this == DefaultManager;
}

// ---------------------------------------------------------------------------
TsCommonData::TsCommonData(TObject* AOwner, bool CreateCacheBmp) : FOwnerObject(AOwner)
{
    FOwnerControl = dynamic_cast<TControl*>(AOwner);
    if (auto* winControl = dynamic_cast<TWinControl*>(AOwner))
        WndProc = winControl->WindowProc;
    FOuterEffects = New<TacOuterEffects>(this);
    if (CreateCacheBmp) {
        FCacheBmp = MakeBitmap32(0, 0);
        FCacheBmp->GetCanvas()->OnChange = nullptr;
    }
    // Once the window carries the property, its messages go straight to WndProc, so that has to be
    // filled by now.
    InitCommonProp();
}

bool TsCommonData::Skinned(bool CheckSkinActive) const
{
    const TsSkinManager* manager = GetSkinManager();
    // SkinIndex starts at -1, so a state whose section was never resolved stops here.
    if (!manager || manager->ComponentState().Contains(csDestroying) || !manager->IsValidSkinIndex(SkinIndex))
        return false;
    auto* ownerComponent = dynamic_cast<TComponent*>(FOwnerObject);
    if (ownerComponent && ownerComponent->ComponentState().Contains(csDestroying))
        return false;
    return !CheckSkinActive || manager->CommonSkinData.Active;
}

// The state is found in the process's own record of what it set: another
// program may set the property to anything.
TsCommonData* GetWndSkinData(HWND Wnd)
{
    return static_cast<TsCommonData*>(FindOwnProp(Wnd, L"ACSDATA"));
}

bool HasSkinHandler(HWND Wnd)
{
    return FindOwnProp(Wnd, L"ACSDATA") || FindOwnProp(Wnd, L"ACSBSC") ||
           QueryWndCommand(Wnd, SKC_QUERY_HANDLED);
}

bool IsControlSkinned(TControl* Control, bool CheckSkinned)
{
    if (!Control)
        return false;
    auto* winControl = dynamic_cast<TWinControl*>(Control);
    if (!winControl || !winControl->HandleAllocated())
        return Control->Perform(SkinCommandMessage, SkinCommandWParam(SKC_QUERY_HANDLED), 0) == 1;
    HWND wnd = winControl->GetHandle();
    // A found state settles the question: with CheckSkinned an unskinned one gives false, and
    // neither the handler nor the command is tried.
    if (TsCommonData* data = GetWndSkinData(wnd))
        return !CheckSkinned || data->Skinned(false);
    if (FindOwnProp(wnd, L"ACSBSC")) {
        if (!CheckSkinned)
            return true;
        // The handler's type belongs to the window handlers; its skin data
        // is reached through the command every handler answers.
        auto* data = reinterpret_cast<TsCommonData*>(SendWndCommand(wnd, SKC_QUERY_SKIN_DATA, 0));
        // An answer of 0 becomes null and counts as not skinned.
        return data && data->Skinned(false);
    }
    return QueryWndCommand(wnd, SKC_QUERY_HANDLED);
}
