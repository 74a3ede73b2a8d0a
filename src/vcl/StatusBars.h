// The platform's status bar ("msctls_statusbar32") with panels: each
// panel's width, text, alignment and style, a simple one-panel mode with
// its own text, the size grip, and owner-drawn panels through OnDrawPanel.
// Panels are kept while there is no window and handed to each new one.
#pragma once

#include "StdCtrls.h"

enum TStatusPanelStyle { psText, psOwnerDraw };

class TStatusPanel : public TObject {
public:
    String Text;
    int Width = 50;
    TAlignment Alignment = taLeftJustify;
    TStatusPanelStyle Style = psText;
    int Index = 0;
};

class TStatusBar;
using TDrawPanelEvent = std::function<void(TStatusBar* StatusBar, TStatusPanel* Panel, const TRect& Rect)>;

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* AOwner);
    ~TStatusBar() override;

    // The panels, in order; the bar owns them.
    TStatusPanel* AddPanel(const String& Text, int Width, TStatusPanelStyle Style = psText,
                           TAlignment Alignment = taLeftJustify);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    TStatusPanel* Panel(int Index) const;
    // Puts changed panels into the window.
    void UpdatePanels();

    bool GetSimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool Value);
    String GetSimpleText() const { return simpleText_; }
    void SetSimpleText(const String& Value);
    bool GetSizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool Value);
    // Drawing on the bar from OnDrawPanel.
    TCanvas* GetCanvas() const { return canvas_.get(); }

    TDrawPanelEvent OnDrawPanel;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage& Message) override;

private:
    std::vector<TOwned<TStatusPanel>> panels_;
    TOwned<TControlCanvas> canvas_;
    bool simplePanel_ = false;
    String simpleText_;
    bool sizeGrip_ = true;
};
