// Combo boxes painted from the skin: the border and drop-down button (drawn
// over the control's own painting), the text or owner-drawn current item,
// and a handler for the drop-down list attached the first time the list is
// shown. The list's handler paints a one-pixel frame, its background and
// its skinned scroll bars, and routes the mouse the way a drop-down needs.
#pragma once

#include "GdiHandles.h"
#include "TacEditWnd.h"

class TacComboListWnd;

class TacComboBoxWnd : public TacEditWnd {
public:
    ~TacComboBoxWnd() override;
    void BeforeDestruction() override;
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;

    // The drop-down button in window coordinates.
    virtual TRect ButtonRect();
    Integer ButtonHeight();
    void CNDrawItem(TMessage& Message);
    void DrawItem(Integer Index, const TRect& Rect, HDC DC, UINT State);
    // The owner is a class-library combo box.
    bool EasyComboBox() const;
    void Invalidate();
    void PaintButton(HDC DC);
    void PaintText();
    void PrepareSimple();
    void RepaintButton();

    HWND FListHandle = nullptr;
    bool LBoxOpening = false;
    TacComboListWnd* ListSW = nullptr;   // owned
    TsCommonData* LBSkinData = nullptr; // owned

protected:
    // The combo's own handling, for kinds that route some messages elsewhere.
    void ComboWndProc(TMessage& Message) { TacComboBoxWnd::acWndProc(Message); }
    // Frees the list's handler after giving the list its plain border back.
    void ReleaseList();

private:
    // The one brush the list's colour answer hands out; made again when the
    // colour changes.
    TBrushHandle ListBrush;
    TColor ListBrushColor = clNone;
    void PrepareCache();
    void SetPrintState(TMessage& Message);
};

class TacComboListWnd : public TacEditWnd {
public:
    // Builds the list's params (the section given, all scroll sizes -1,
    // skin colours on, no control) and runs the virtual constructor.
    static TacComboListWnd* CreateEx(HWND AHandle, bool ASimplyBox, bool Repaint, const String& SkinSection,
                                     TsSkinManager* ASkinManager, TsCommonData* ASkinData);
    ~TacComboListWnd() override;
    void BeforeDestruction() override;
    void AfterCreation() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;
    void PrepareListCache();

    bool Showed = false;
    bool DBScroll = false;
    bool SimplyBox = false;
};

TacMainWnd* MakeComboBoxHandler();
