// The skinned system menu of a provider's form: for now the rules by which
// it shows and enables the standard commands, which the caption layout and
// the hit test follow. Its items, the user submenu and the skin selection
// come with the system menu itself.
#pragma once

#include "sSkinProvider.h"

class TsSystemMenu : public TsCustomSysMenu {
public:
    explicit TsSystemMenu(TsSkinProvider* AOwner);

    bool VisibleClose() override;
    bool VisibleMax() override;
    bool VisibleMin() override;
    bool EnabledMax() override;
    bool EnabledMin() override;
    bool EnabledRestore() override;
    bool VisibleRestore();
    bool VisibleSize();
    bool EnabledMove();
    bool EnabledSize();
    bool EnabledClose();
    // The items follow the rules above (nothing to update yet).
    void UpdateItems(bool Full = false);
    void UpdateGlyphs() {}

    TsSkinProvider* FOwner = nullptr;
    TCustomForm* FForm = nullptr;

private:
    bool Has(TBorderIcon Icon) const;
    bool Minimized() const;
    HMENU WindowMenu() const;
};
