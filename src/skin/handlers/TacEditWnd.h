// The handler kinds of edit-like windows: single-line edits, memos, list
// boxes, rich edits and foreign controls listed as edits. They paint the
// border and background from the skin section ("EDIT" unless told
// otherwise), keep the control's colours in step with the skin and its
// normal/hot/focused state, and keep the skinned scroll bars current after
// every change of content or position. TacEditWnd is also the base of the
// list-view, grid, tree, combo and combo-list handlers.
#pragma once

#include "Grids.h"
#include "acSBUtils.h"

// The skinned bars, the hover state and the background cache of every
// edit-like kind.
class TacBaseWnd : public TacScrollWnd {
public:
    void acWndProc(TMessage& Message) override;
};

enum TacCtrlStateItem { csPaintNeeded, csNCPaintNeeded };
using TacCtrlState = Set<TacCtrlStateItem, 2>;

class TacEditWnd : public TacBaseWnd {
public:
    void Create(HWND AHandle, bool Repaint, const TacSkinParams& Params, TsSkinManager* ASkinManager,
                TsCommonData* ASkinData) override;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    // The client rectangle in window coordinates, computed on first use.
    TRect ClientRect();
    // The library's commands of edits; true when the command is done.
    bool HandleAlphaCmd(TMessage& Message);
    // The control draws something of its own in the non-client area that
    // must be let through.
    bool NCContent();

    TRect FClientRect{0, -1, 0, 0};
    TColor FrameColor = 0;
    TacCtrlState CtrlState;
    bool StdNCPaint = false;
    bool SingleLineEdit = false;
    bool CtrlListChanged = false;
    TColor Color = clNone;
    TColor FocusColor = clNone;
    TColor FixedGradientFrom = clNone;
    TColor FixedGradientTo = clNone;
    TGridDrawingStyle DrawingStyle = gdsClassic;

protected:
    // The edit's own handling of the messages a kind above lets through.
    void EditWndProc(TMessage& Message) { TacEditWnd::acWndProc(Message); }
    bool OwnerIsGrid() const;
};

// Validates the update region without painting.
void ValidateWindow(HWND Handle);

TacMainWnd* MakeEditHandler();
