// The visibility and enabled rules of the skinned system menu.
#include "sSystemMenu.h"
#include "acProviderServices.h"

namespace {

bool IsMDIChild(const TCustomForm* Form)
{
    return Form->GetFormStyle() == fsMDIChild;
}

bool WithoutButtons(TBorderStyle Style)
{
    return Style == bsNone || Style == bsDialog || Style == bsToolWindow || Style == bsSizeToolWin;
}

} // namespace

// The provider frees it itself (SystemMenu), so it is nobody's component.
TsSystemMenu::TsSystemMenu(TsSkinProvider* AOwner) : TsCustomSysMenu(nullptr), FOwner(AOwner)
{
    FForm = AOwner ? AOwner->Form : nullptr;
}

bool TsSystemMenu::Has(TBorderIcon Icon) const
{
    return FForm && FForm->GetBorderIcons().Contains(Icon);
}

bool TsSystemMenu::Minimized() const
{
    return FForm && FForm->HandleAllocated() && IsIconic(FForm->GetHandle());
}

HMENU TsSystemMenu::WindowMenu() const
{
    return FForm && FForm->HandleAllocated() ? GetSystemMenu(FForm->GetHandle(), FALSE) : nullptr;
}

bool TsSystemMenu::VisibleClose()
{
    if (!Has(biSystemMenu))
        return false;
    if (HMENU menu = WindowMenu())
        return GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) != static_cast<UINT>(-1);
    return true;
}

bool TsSystemMenu::EnabledClose()
{
    if (HMENU menu = WindowMenu()) {
        const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
        return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
    }
    return Has(biSystemMenu);
}

bool TsSystemMenu::VisibleMax()
{
    if (!Has(biSystemMenu))
        return false;
    // The main form minimised shows on the task bar, not as a caption strip.
    if (Minimized())
        return !Application || Application->GetMainForm() != FForm;
    if (IsMDIChild(FForm))
        return true;
    return !WithoutButtons(FForm->GetBorderStyle()) && Has(biMaximize);
}

bool TsSystemMenu::VisibleMin()
{
    if (!Has(biSystemMenu))
        return false;
    if (Minimized() || IsMDIChild(FForm))
        return true;
    return !WithoutButtons(FForm->GetBorderStyle()) && Has(biMinimize);
}

bool TsSystemMenu::VisibleRestore()
{
    if (!Has(biSystemMenu))
        return false;
    return IsMDIChild(FForm) || !WithoutButtons(FForm->GetBorderStyle());
}

bool TsSystemMenu::VisibleSize()
{
    if (IsMDIChild(FForm))
        return true;
    const TBorderStyle style = FForm->GetBorderStyle();
    return style != bsNone && style != bsDialog && style != bsToolWindow;
}

bool TsSystemMenu::EnabledMax()
{
    const TBorderStyle style = FForm ? FForm->GetBorderStyle() : bsNone;
    return FForm && (IsMDIChild(FForm) || style == bsSingle || style == bsSizeable) && Has(biMaximize);
}

bool TsSystemMenu::EnabledMin()
{
    return Has(biMinimize);
}

bool TsSystemMenu::EnabledRestore()
{
    if (!FForm)
        return false;
    const TWindowState state = FForm->GetWindowState();
    return (Has(biMaximize) && state != wsNormal) || state == wsMinimized;
}

bool TsSystemMenu::EnabledMove()
{
    return FForm && FForm->GetWindowState() != wsMaximized;
}

bool TsSystemMenu::EnabledSize()
{
    return FForm && FForm->GetBorderStyle() != bsSingle && !Minimized();
}

void TsSystemMenu::UpdateItems(bool) {}
