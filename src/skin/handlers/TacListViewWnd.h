// List views: the edit handling plus the list's own colours kept in step
// with the skin, a column header painted from the skin (hover, press, sort
// arrows, item images) through a hook of the "SysHeader32" child, and thumb
// tracking that scrolls whole rows and columns.
#pragma once

#include "ListViews.h"
#include "TacEditWnd.h"

class TacListViewWnd : public TacEditWnd {
public:
    ~TacListViewWnd() override;
    void AfterCreation() override;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    TViewStyle ViewStyle();
    bool HotTrack() const { return true; }
    // The rectangle of the header item at display position iItem.
    TRect GetHeaderColumnRect(int iItem);
    // One header item (cIndex -2: the empty area right of the last one)
    // into DC, or into the header's own DC when DC is 0.
    void ColumnSkinPaint(const TRect& ControlRect, int cIndex, HDC DC);
    // Every header item into DC, or through BeginPaint when DC is 0.
    void PaintHeader(HDC DC);
    void HeaderWndProc(TMessage& Message);

    HWND FhWndHeader = nullptr;
    void* FhHeaderProc = nullptr;        // the record the header's procedure finds us through
    WNDPROC FhDefHeaderProc = nullptr;   // the header's replaced procedure
    int FPressedColumn = -1;
    int HoverColIndex = -1;

private:
    void HookHeader(HWND Header);
    void UnhookHeader();
    // A hot or pressed header item forgotten and the header repainted.
    void ResetHeaderStates();
    LRESULT CallHeaderProc(TMessage& Message);
};

TacMainWnd* MakeListViewHandler();
