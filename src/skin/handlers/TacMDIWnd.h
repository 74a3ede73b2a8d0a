// The MDI client window of an MDI main form: the form's skinned background
// (from its provider's picture) under the children, the client's border and
// skinned bars, thumb tracking that scrolls only at release, and the
// provider kept informed of tiling, cascading and menu changes.
#pragma once

#include "TacEditWnd.h"

class TacMDIWnd : public TacBaseWnd {
public:
    ~TacMDIWnd() override;
    void acWndProc(TMessage& Message) override;
    // Asks the form for the background of graphic controls under a maximised
    // child; none of this library's controls need it.
    void UpdateGraphControls() {}

    // The client window's rectangle moved to (0, 0).
    TRect GetMDIClientRect();
    // The client's rectangle in the form window's picture.
    TRect GetMDIClientRectInForm();
    void PaintMDIBackground(HDC DC, bool Printing);
    void PaintMDIBorder(HDC DC);

    TForm* FForm = nullptr;
    TObject* SkinProvider = nullptr;
    TsCommonData* MDISkinData = nullptr;   // the provider's; null: no MDI painting

private:
    TsSkinProvider* Provider() const;
    bool ChildMaximized();
    void ScrollAtRelease(TMessage& Message);
};
