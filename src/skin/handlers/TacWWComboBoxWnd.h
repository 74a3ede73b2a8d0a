// Combo boxes whose drop-down list is a list-box child control of the
// combo: the ordinary combo handling, its own button rectangle, and an
// edit-kind handler for that list box, made when the list box is created.
#pragma once

#include "TacComboBoxWnd.h"

class TacWWComboBoxWnd : public TacComboBoxWnd {
public:
    ~TacWWComboBoxWnd() override;
    void BeforeDestruction() override;
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    TRect ButtonRect() override;
    // A TComboBox shows a button only in its drop-down styles; others always.
    static bool GetShowButton(TControl* Owner);

    bool FShowButton = false;
    TCustomListBox* ListBox = nullptr;
    TacMainWnd* ListBoxSW = nullptr;           // owned
    TsScrollWndData* ListBoxSkinData = nullptr; // owned

private:
    void AttachListBox(TCustomListBox* Child);
    void ReleaseListBox();
};

TacMainWnd* MakeWWComboBoxHandler();
