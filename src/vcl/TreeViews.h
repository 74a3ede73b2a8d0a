// The platform's tree view ("SysTreeView32") with what the skin reads: its
// colours follow the control's Color and Font.Color, items are added by
// text, and OnCustomDraw is the event a program draws its own items
// (and background) with.
#pragma once

#include "StdCtrls.h"

class TTreeView;
using TTVCustomDrawEvent = std::function<void(TTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* AOwner);
    // A top-level item (or a child of Parent); its handle.
    HTREEITEM AddItem(const String& Text, HTREEITEM Parent = TVI_ROOT);

    TTVCustomDrawEvent OnCustomDraw;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    void ApplyColors();
};
