// The system's popup-menu windows ("#32768"): the skinned menus draw the
// items; this handler paints the window's three-pixel frame and its client
// background from the skin section ("MAINMENU"), keeps the window unseen
// until its frame is painted, and gives it the manager's menu alpha. The
// dialog hook makes one per popup window and keeps it in MenuWndHandlers.
#pragma once

#include "acSBUtils.h"

class TacMnuWnd : public TacScrollWnd {
public:
    void AfterCreation() override;
    void acWndProc(TMessage& Message) override;
    // The section over the whole window into the cache, when it changed.
    void PrepareCache();

    bool Shown = false;    // the frame was painted at least once
    bool bFlag = false;    // making the window transparent: its move is ours
    Integer RgnChanged = 0;

private:
    // Opaque, or layered with the manager's menu alpha.
    void ApplyTransparency();
    void HandleDestroy(TMessage& Message);
};
