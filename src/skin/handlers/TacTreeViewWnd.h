// Tree views: the edit handling plus the tree's own background and text
// colours kept in step with the skin, and a background erased from the
// skin only while the tree is being updated.
#pragma once

#include "TacEditWnd.h"
#include "TreeViews.h"

class TacTreeViewWnd : public TacEditWnd {
public:
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    bool SkipBG = false;   // the tree erases its own background
};

TacMainWnd* MakeTreeViewHandler();
