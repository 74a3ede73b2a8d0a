// The data grid's construction: every owned object created, defaulted and
// wired, copying a configured grid, the window's creation, loading from a
// form, size and scroll-bar upkeep, and the grid unit's start-up.
#include "AdvGrid.h"
#include "AdvGridEditorTones.h"
#include "AdvUtil.h"
#include "OwnMessages.h"
#include "Forms.h"
#include "PlatformProbe.h"
#include <algorithm>
#include <vector>

namespace {

// Position is what links these names to the menu: GetFilterImages adds the icons in this order,
// and CreateFilterMenu gives entry i the image index i. A name inserted or swapped here has to be
// matched in the type names that FFilterEdit returns.
const wchar_t* const FilterIconNames[] = {
    L"PACKGRDSTARTSWITH", L"PACKGRDENDSWITH", L"PACKGRDCONTAINS", L"PACKGRDNOTCONTAINS", L"PACKGRDEQUAL",
    L"PACKGRDNOTEQUAL",   L"PACKGRDLARGER",   L"PACKGRDSMALLER",  L"PACKGRDCLEAR"};

constexpr UINT_PTR GridTimerID = 111;
constexpr UINT GridTimerPeriod = 500;

// The unit's state, set up by AdvGrid_Initialize.
int unitStartCount = 0;
bool oleStarted = false;
// The registered ids stay 0 until the first AdvGrid_Initialize, and RegisterWindowMessageW also
// returns 0 when it fails. The accessors further down hand out these values as they are, so 0
// means there is no such message.
UINT gridEditDoneMsg = 0;
UINT gridEditShowMsg = 0;
UINT gridEditPropMsg = 0;
UINT dtpShiftFocusMsg = 0;
UINT cellsClipboardFormat = 0;

// Runs for messages sent to windows of this thread, before the target window handles them. While a
// grid is held in FocusedGrid, a position change of any of those windows, not just the grid's own,
// makes that grid call MoveFocusWindow, since moving a parent form moves the grid on screen too.
LRESULT CALLBACK CallWndHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && FocusedGrid) {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (msg->message == WM_WINDOWPOSCHANGING || msg->message == WM_WINDOWPOSCHANGED)
            FocusedGrid->MoveFocusWindow();
    }
    // The message goes on to the next hook in every case. Windows ignores the first argument here,
    // so the hook's own handle need not be known.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Windows XP (5.1) or later, whatever visual style is active.
bool WindowsXPOrLater()
{
    // Version 5.0 gives false and 5.1 gives true. Any major version above 5 passes without a look
    // at the minor one, so 6.0 is not turned down for its zero.
    const TPlatformProbe& probe = PlatformProbe();
    return probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor > 0);
}

} // namespace

bool EditorIsWinXP() { return WindowsXPOrLater(); }

bool EditorIsVista() { return IsWindowsVistaOrLater() && PlatformProbe().ComCtlMajor >= 6; }

TCursor GridLinkCursor = crDefault;
TFocusedGrid FocusedGrid;

// Ties the hook's life to there being a focused grid. The first grid assigned installs it, going
// from one grid to another keeps it, and assigning null releases it. If installing fails, hook_
// stays empty and the next grid assigned tries again. The hook covers the calling thread only, so
// the assignment belongs on the thread that runs the grid's windows.
TFocusedGrid& TFocusedGrid::operator=(TAdvStringGrid* Grid)
{
    grid_ = Grid;
    if (grid_ && !hook_) {
        hook_ = InstallWindowsHook(WH_CALLWNDPROC, CallWndHook, nullptr, GetCurrentThreadId());
    } else if (!grid_ && hook_) {
        hook_.Reset();
    }
    return *this;
}

// --- unit start-up ------------------------------------------------------------------

void AdvGrid_Initialize()
{
    // Calls are counted, and only the one that finds 0 sets anything up. Two calls therefore need
    // two calls of AdvGrid_Finalize before anything is taken down.
    if (unitStartCount++ != 0)
        return;
    // A thread already in another COM apartment keeps it; only a start that
    // took is undone at the end.
    oleStarted = InitializeOleLibrary();
    FocusedGrid = nullptr;
    // Windows gives the same number to every program that registers this name, so cells can be
    // recognised across processes. Changing the text would cut that link.
    cellsClipboardFormat = RegisterClipboardFormatW(L"TAdvStringGrid Cells");
    gridEditDoneMsg = RegisterWindowMessageW(L"GridEditDone");
    gridEditShowMsg = RegisterWindowMessageW(L"GridEditShow");
    gridEditPropMsg = RegisterWindowMessageW(L"GridEditProp");
    dtpShiftFocusMsg = RegisterWindowMessageW(L"DTPShiftFocus");
    // Posted by the grid and its editors to themselves, and the notifier's.
    for (const UINT own : {gridEditDoneMsg, gridEditShowMsg, gridEditPropMsg, dtpShiftFocusMsg, WM_OFFICE_THEME_CHANGED})
        if (own != 0)
            DeclareOwnMessage(own);
}

// Undoes the start on the last matching call only: after two starts the first call just lowers the
// count from 2 to 1. A call without a start returns at once, which keeps the count from going
// below zero.
void AdvGrid_Finalize()
{
    if (unitStartCount == 0 || --unitStartCount != 0)
        return;
    if (oleStarted)
        OleUninitialize();
    oleStarted = false;
    // Goes through the assignment operator, so a hook still installed is released here as well.
    FocusedGrid = nullptr;
}

// These readers fetch FormatSettings on each call, so a change made to it while the program runs
// is seen the next time a grid asks.
wchar_t LocaleTimeSeparator() { return FormatSettings.TimeSeparator; }
wchar_t LocaleDateSeparator() { return FormatSettings.DateSeparator; }
wchar_t LocaleThousandSeparator() { return FormatSettings.ThousandSeparator; }
wchar_t LocaleDecimalSeparator() { return FormatSettings.DecimalSeparator; }
String LocaleShortDateFormat() { return FormatSettings.ShortDateFormat; }
String LocaleShortTimeFormat() { return FormatSettings.ShortTimeFormat; }
String LocaleLongTimeFormat() { return FormatSettings.LongTimeFormat; }

void SetWindowTransparentStyle(HWND Wnd)
{
    // The present extended style is read first and the bit added to it; writing WS_EX_TRANSPARENT
    // alone would drop the window's other extended styles.
    SetWindowLongPtrW(Wnd, GWL_EXSTYLE, GetWindowLongPtrW(Wnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

// Returns the upper half of the file version, with the major number in the high word and the minor
// in the low one: version 5.82 comes back as 5 * 65536 + 82 = 327762. A missing file, a file
// without version data or a malformed block gives -1.
int GetFileVersionMS(const String& FileName)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(FileName.c_str(), &handle);
    if (size == 0)
        return -1;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(FileName.c_str(), 0, size, block.data()))
        return -1;
    // VerQueryValueW sets this to a place inside block and allocates nothing, so it may be read
    // only while block lives and must not be freed.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO) || info->dwSignature != 0xFEEF04BD)
        return -1;
    return static_cast<int>(info->dwFileVersionMS);
}

bool AdvGrid_ComCtl470()
{
    // Read from the probe each time, so that a test setting the probe sees
    // the older library's branch; the probe itself reads the library once.
    const TPlatformProbe& probe = PlatformProbe();
    // 4.70 and 4.72 pass, 4.0 does not, and 5.0 passes on its major number although its minor one
    // is below 70.
    return probe.ComCtlMajor > 4 || (probe.ComCtlMajor == 4 && probe.ComCtlMinor >= 70);
}
UINT AdvGrid_CellsClipboardFormat() { return cellsClipboardFormat; }
UINT AdvGrid_GridEditPropMessage() { return gridEditPropMsg; }
UINT AdvGrid_DTPShiftFocusMessage() { return dtpShiftFocusMsg; }
UINT TAdvStringGrid::GridEditShowMessage() { return gridEditShowMsg; }
UINT TAdvStringGrid::GridEditDoneMessage() { return gridEditDoneMsg; }

// --- construction -------------------------------------------------------------------

void TAdvStringGrid::CreateOwnedObjects()
{
    TComponent* owner = GetOwner();
    // True only for a grid newly placed on a form in the designer. While the owner is being read
    // or loaded the form's stored values are on their way, so the sample texts that depend on this
    // flag are not set.
    const bool initDesign = DesignTime() && !(owner && (owner->ComponentState().Contains(csReading) ||
                                                        owner->ComponentState().Contains(csLoading)));
    SetDrawingStyle(gdsClassic);

    // The two panels are made with the grid as owner but get no parent here; CreateWnd sets it
    // once the grid has a window. Until then their height of 0 keeps them from claiming room at
    // the bottom.
    FFooterPanel = New<TFooterPanel>(this);
    FFooterPanel->SetGrid(this);
    FSearchPanel = New<TSearchPanel>(this);
    FSearchPanel->SetGrid(this);
    for (TCustomPanel* panel : {static_cast<TCustomPanel*>(FFooterPanel), static_cast<TCustomPanel*>(FSearchPanel)}) {
        panel->SetAlign(alBottom);
        panel->SetHeight(0);
        panel->SetBorderWidth(0);
    }

    FAutoColor.reset(New<TAutoColor>());
    cf.reset(New<TFont>());
    FFocusHelper.reset(New<TFocusHelper>(this));
    FSearchFooter.reset(New<TSearchFooter>(this, initDesign));
    FFloatingFooter.reset(New<TFloatingFooter>());
    FFloatingFooter->SetGrid(this);
    FPrintSettings.reset(New<TPrintSettings>(this));
    FHTMLSettings.reset(New<THTMLSettings>());
    FSortSettings.reset(New<TSortSettings>(this));
    FDragDropSettings.reset(New<TDragDropSettings>(this));
    InitOleDragDrop();
    FDragScrollOptions.reset(New<TDragScrollOptions>());
    FControlLook.reset(New<TControlLook>(this));
    FNavigation.reset(New<TNavigation>());
    FColumnSize.reset(New<TColumnSize>(this));
    FCellNode.reset(New<TCellNode>(this));
    FBands.reset(New<TBands>());
    FSizeWhileTyping.reset(New<TSizeWhileTyping>());
    FMouseActions.reset(New<TMouseActions>(this));
    FGrouping.reset(New<TGrouping>());
    FColumnHeaders.reset(New<TStringList>());
    FImageCache.reset(New<THTMLPictureCache>());

    FOrigColSizes.reset(New<TIntList>(-1, -1));
    FActiveCellFont.reset(New<TFont>());
    if (DesignTime())
        FActiveCellFont->SetName(L"Tahoma");
    FActiveCellFont->SetStyle(TFontStyles{fsBold});
    FRowHeaders.reset(New<TStringList>());
    Sortlist.reset(New<TStringList>());
    FLookupItems.reset(New<TStringList>());
    FColSelect.reset(New<TList>());
    FSortIndexes.reset(New<TSortIndexList>(0, 0));
    for (auto* list : {&FSortRowXRef, &FUnSortRowXRef, &FMergedColumns, &FSelectedCells, &FSelectedRows})
        list->reset(New<TIntList>(0, 0));
    FRowIndicator.reset(New<TBitmap>());
    FBackGround.reset(New<TBackGround>(this));

    FControlList.reset(New<TControlList>());
    FProgressAppearance.reset(New<TGridProgressAppearance>());
    FSyncGrid.reset(New<TSyncGrid>(this));
    FOfficeHint.reset(New<TAdvHintInfo>());
    SetRowCount(10);
    SetBounds(GetLeft(), GetTop(), 400, 250);

    FFilter.reset(New<TFilter>(this));
    FBalloonSettings.reset(New<TBalloonSettings>());
    FShowModified.reset(New<TShowModified>());
    // SetDefaults calls the grid's own setters, so it runs after the objects created above and
    // before the handlers are wired.
    SetDefaults();

    FFilterDropDown.reset(New<TFilterDropDown>());
    if (initDesign) {
        FFilterDropDown->SetTextChecked(L"Checked");
        FFilterDropDown->SetTextUnChecked(L"Unchecked");
    }
    FDropList = New<TDropList>(this);
    FDropCheckList = New<TDropCheckList>(this);
    // Both lists are made children of the grid while hidden and without size, so nothing shows
    // until a filter drop-down is opened.
    for (TWinControl* list : {static_cast<TWinControl*>(FDropList), static_cast<TWinControl*>(FDropCheckList)}) {
        list->SetBounds(0, 0, 0, 0);
        list->SetVisible(false);
        list->SetParent(this);
    }
    FFilterList.reset(New<TStringList>());
    // A string list looks for duplicates only while it is sorted, so this setting and the next one
    // work as a pair: adding a value twice leaves one entry, and the entries stay in order.
    FFilterList->Duplicates = dupIgnore;
    FFilterList->SetSorted(true);
    FOldLeftCol = GetLeftCol();
    FOldTopRow = GetTopRowEx();
    // Has to exist before CreateFilterMenu, which takes the captions of its entries from this
    // object's type names.
    FFilterEdit.reset(New<TFilterEdit>(this));
    CreateFilterMenu();
    FHoverButtons.reset(New<THoverButtons>(this));

    if (!DesignTime())
        CreateRunTimeControls();
    GridLinkCursor = crHandPoint;
    // Wiring comes last so that setting up the objects above, such as making the active cell font
    // bold, does not call back into a grid that is still half built. The handlers also reach
    // objects created late, such as the drop lists.
    WireOwnedObjects();
}

void TAdvStringGrid::SetDefaults()
{
    // Only what differs from the members' own starting values, and what
    // depends on the platform at construction.
    SetScrollBars(ssBoth);
    SetAutoSize(false);
    ControlStyle.Include(csAcceptsControls);
    SetSaveFixedCells(true);
    SetDefaultRowHeight(22);
    // Read back from the grid rather than written as a second 22, so the fixed row starts out
    // equal to whatever default height was accepted.
    FFixedRowHeight = GetDefaultRowHeight();

    const TPlatformProbe& probe = PlatformProbe();
    // Holds the version test alone at this point. CreateWnd later combines it with whether a theme
    // is active, so the field's meaning narrows once there is a window.
    FIsWinXP = WindowsXPOrLater();
    // Version 6.0 gives false and 6.1 true; a major version above 6 is enough by itself.
    FIsWin7 = probe.WindowsMajor > 6 || (probe.WindowsMajor == 6 && probe.WindowsMinor > 0);
    FIsThemed = probe.ComCtlMajor > 5;
    FIsWinVista = IsWindowsVistaOrLater();
    FBorderColor = FIsWinXP ? TColor(0xB99D7F) : TColor(0x808080);
    if (!DesignTime())
        FStyle = tsWindowsXP;
    FScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    // ColorToRGB turns the system colour into fixed red, green and blue values now, so the
    // gradient's end does not follow a later change of the system colours.
    FPackGradTo = static_cast<TColor>(ColorToRGB(clBtnFace));
    ClearColorTones(FTones);
}

void TAdvStringGrid::CreateFilterMenu()
{
    // The image list is attached to the menu while still empty. Entries already carry their image
    // numbers, and the pictures appear once GetFilterImages has filled the list.
    FFltrList = New<TImageList>(this);
    FFltrPopup = New<TPopupMenu>(this);
    FFltrPopup->SetImages(FFltrList);
    // At most nine entries are made, one for each name in FilterIconNames; fewer type names give a
    // shorter menu. The tag holds the entry's index, so the one shared click handler can tell from
    // Sender which type was chosen.
    TStringList* names = FFilterEdit->GetTypeNames();
    for (int i = 0; i < std::min(9, names->Count()); ++i) {
        auto* item = New<TMenuItem>(FFltrPopup);
        item->SetCaption(names->Get(i));
        item->SetImageIndex(i);
        item->SetTag(i);
        item->OnClick = [this](TObject* Sender) { FilterTypeMenuClick(Sender); };
        FFltrPopup->GetItems()->Add(item);
    }
}

TImageList* TAdvStringGrid::GetFilterImages() const
{
    // Fills the list on the first request only. The flag is set before the loop, so icons that
    // cannot be found are not looked up again on each call.
    if (!FFltrIconsLoaded && FFltrList) {
        FFltrIconsLoaded = true;
        for (const wchar_t* name : FilterIconNames) {
            // A program built without the filter icons still gets its menu.
            if (HICON icon = static_cast<HICON>(LoadImageW(HInstance(), name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE))) {
                TOwned<TIcon> picture(New<TIcon>());
                picture->SetHandle(icon);
                FFltrList->AddIcon(picture.get());
            }
        }
    }
    return FFltrList;
}

void TAdvStringGrid::CreateRunTimeControls()
{
    // The in-place editors and hover-button form come with the editing
    // code, on first use.
    FFocusWindow = New<TGridFocusWindow>(this);
    // The two arrays run in parallel: the window stored in ArwU gets arrUp, and so on down the
    // line. Reordering one without the other would give the windows the wrong directions.
    const TArrowDirection directions[] = {arrUp, arrDown, arrLeft, arrRight};
    TArrowWindow** arrows[] = {&ArwU, &ArwD, &ArwL, &ArwR};
    for (int i = 0; i < 4; ++i) {
        *arrows[i] = New<TArrowWindow>(this);
        (*arrows[i])->Init(this, directions[i]);
    }
    MoveButton = New<THeaderDragButton>(this);
    MoveButton->SetGrid(this);
    MoveButton->SetParent(this);
    MoveButton->SetEnabled(false);
    MoveButton->SetVisible(false);
    // Neither bar has a parent yet. CreateWnd supplies it and keeps both hidden and out of the tab
    // order.
    FScrollBar = New<TScrollBar>(this);
    FPaintScrollBar = New<TScrollBar>(this);
}

void TAdvStringGrid::WireOwnedObjects()
{
    // The handlers below capture the bare grid pointer, so none of these objects may go on firing
    // events after the grid is gone.
    FSearchPanel->OnEditChange = [this](TObject* s) { SearchEditChange(s); };
    FSearchPanel->OnBackwardClick = [this](TObject* s) { SearchBackwardClick(s); };
    FSearchPanel->OnForwardClick = [this](TObject* s) { SearchForwardClick(s); };
    FSearchPanel->OnExitClick = [this](TObject* s) { SearchExitClick(s); };
    FSearchPanel->OnHighLightClick = [this](TObject* s) { SearchHighLightClick(s); };
    FSearchPanel->OnMatchCaseClick = [this](TObject* s) { SearchMatchCaseClick(s); };
    FSearchFooter->OnChange = [this](TObject*) { UpdateSearchPanel(); };
    FNavigation->OnChange = [this](TObject*) { ReservedHookB(); };
    FBands->OnChange = [this](TObject*) { Invalidate(); };
    FMouseActions->OnChange = [this](TObject*) { ReservedHookA(); };
    FMouseActions->OnIsDesigning = [this](TObject*, bool& designing) { ReportDesigning(designing); };
    FMouseActions->OnInvalidate = [this](TObject*) { RepaintAll(); };
    FColumnHeaders->OnChange = [this](TObject*) {
        BeforeShowColumnHeaders();
        ShowColumnHeaders();
    };
    FRowHeaders->OnChange = [this](TObject*) { ShowRowHeaders(); };
    FActiveCellFont->OnChange = [this](TObject*) { Invalidate(); };
    // A change to the list, whatever it was, splits all merged cells and merges the listed columns
    // afresh. That way a column taken off the list does not stay merged.
    FMergedColumns->OnChange = [this](TObject*, int, int) {
        SplitAllColumnCells();
        MergeListedColumns();
    };
    FProgressAppearance->OnChange = [this](TObject*) { Invalidate(); };
    // While the form is loading the handler does nothing; Loaded and CreateWnd look at the setting
    // themselves once the grid is ready for it.
    FBalloonSettings->OnEnableChange = [this](TObject*) {
        if (LoadingNow())
            return;
        if (FBalloonSettings->GetEnable())
            BalloonInit();
        else
            BalloonDone();
    };
    FShowModified->OnChange = [this](TObject*) { RepaintCol(0); };
    FFilterDropDown->OnChange = [this](TObject*) { Invalidate(); };
    FDropList->OnSelect = [this](TObject*, int ItemIndex) { FilterListSelect(ItemIndex); };
    FDropCheckList->OnSelect = [this](TObject*, int ItemIndex) { FilterCheckListClick(ItemIndex); };
    FFloatingFooter->OnChange = [this](TObject*) { UpdateFooterPanelVisibility(); };
    FColumnSize->OnStretch = [this](int StretchCol, int Width) {
        StretchOnNotice(StretchCol, Width);
    };
}

// --- copying --------------------------------------------------------------------------

void TAdvStringGrid::Assign(TPersistent* Source)
{
    // A source of another class is silently ignored and the grid left as it was. Otherwise the
    // settings are copied first and the cells last, when the grid already has the source's size.
    auto* s = dynamic_cast<TAdvStringGrid*>(Source);
    if (!s)
        return;
    GetFont()->Assign(s->GetFont());
    FActiveCellColor = s->FActiveCellColor;
    FActiveCellColorTo = s->FActiveCellColorTo;
    FActiveCellFont->Assign(s->FActiveCellFont.get());
    FActiveCellShow = s->FActiveCellShow;
    FAutoColor->Assign(s->FAutoColor.get());
    SetActiveRowShow(s->GetActiveRowShow());
    SetAlign(s->GetAlign());
    FFilterDropDown->Assign(s->FFilterDropDown.get());
    FAnchorHint = s->FAnchorHint;
    SetAutoSize(s->GetAutoSize());
    FMouseActions->Assign(s->FMouseActions.get());
    FNavigation->Assign(s->FNavigation.get());
    FGrouping->Assign(s->FGrouping.get());
    FSearchFooter->Assign(s->FSearchFooter.get());
    FPrintSettings->Assign(s->FPrintSettings.get());
    FFilter->Assign(s->FFilter.get());
    FHTMLSettings->Assign(s->FHTMLSettings.get());
    FBands->Assign(s->FBands.get());
    FBackGround->Assign(s->FBackGround.get());
    FCellNode->Assign(s->FCellNode.get());
    FSortSettings->Assign(s->FSortSettings.get());
    FDragScrollOptions->Assign(s->FDragScrollOptions.get());
    FDragDropSettings->Assign(s->FDragDropSettings.get());
    FProgressAppearance->Assign(s->FProgressAppearance.get());
    FColumnSize->Assign(s->FColumnSize.get());
    FSyncGrid->Assign(s->FSyncGrid.get());
    FFocusHelper->Assign(s->FFocusHelper.get());
    FFilterEdit->Assign(s->FFilterEdit.get());
    FHoverButtons->Assign(s->FHoverButtons.get());
    FShowModified->Assign(s->FShowModified.get());
    FControlLook->Assign(s->FControlLook.get());
    FBalloonSettings->Assign(s->FBalloonSettings.get());
    FOfficeHint->Assign(s->FOfficeHint.get());
    FFixedRowAlways = s->FFixedRowAlways;
    // The counts come before the fixed rows and columns, which must fit inside them, and before
    // the loops below that write a width or height for each column and row.
    SetColCount(s->GetColCount());
    SetRowCount(s->GetRowCount());
    SetFixedRows(s->TStringGrid::GetFixedRows());
    SetFixedCols(s->TStringGrid::GetFixedCols());
    // Setting a default width or height resets the individual ones, so the loops that copy single
    // widths and heights have to stay after these two calls.
    SetDefaultColWidth(s->GetDefaultColWidth());
    SetDefaultRowHeight(s->GetDefaultRowHeight());
    SetFixedRowHeight(s->FFixedRowHeight);
    SetFixedColWidth(s->GetFixedColWidth());
    FInvalidEntryTitle = s->FInvalidEntryTitle;
    FInvalidEntryIcon = s->FInvalidEntryIcon;
    FInvalidEntryText = s->FInvalidEntryText;
    SetOptions(s->GetOptions());
    for (int c = 0; c < GetColCount(); ++c)
        SetColWidths(c, s->GetColWidths(c));
    // Assigning the headers fires their OnChange, which writes the texts into row 0. The column
    // count must therefore be set by now, as ShowColumnHeaders stops at the last column.
    FColumnHeaders->Assign(s->FColumnHeaders.get());
    for (int r = 0; r < GetRowCount(); ++r)
        SetRowHeights(r, s->GetRowHeights(r));
    FScrollProportional = s->FScrollProportional;
    FScrollSynch = s->FScrollSynch;
    FScrollHints = s->FScrollHints;
    FScrollBarAlways = s->FScrollBarAlways;
    SetScrollBars(s->GetScrollBars());
    FScrollColor = s->FScrollColor;
    FScrollType = s->FScrollType;
    SetScrollWidth(s->FScrollWidth);
    SetLook(s->FLook);
    SetBorderColor(s->FBorderColor);
    FSelectionColor = s->FSelectionColor;
    FSelectionColorTo = s->FSelectionColorTo;
    FSelectionMirrorColor = s->FSelectionMirrorColor;
    FSelectionMirrorColorTo = s->FSelectionMirrorColorTo;
    FSelectionTextColor = s->FSelectionTextColor;
    FSelectionRTFKeep = s->FSelectionRTFKeep;
    FSelectionResizer = s->FSelectionResizer;
    FAutoFilterUpdate = s->FAutoFilterUpdate;
    FAutoHideSelection = s->FAutoHideSelection;
    FAutoNumAlign = s->FAutoNumAlign;
    FAutoThemeAdapt = s->FAutoThemeAdapt;
    FDefaultEditor = s->FDefaultEditor;
    FDisabledFontColor = s->FDisabledFontColor;
    FEditWithTags = s->FEditWithTags;
    FEnableHTML = s->FEnableHTML;
    FEnableBlink = s->FEnableBlink;
    FEnhRowColMove = s->FEnhRowColMove;
    FEnhTextSize = s->FEnhTextSize;
    FExcelStyleDecimalSeparator = s->FExcelStyleDecimalSeparator;
    FFilterDropDownAuto = s->FFilterDropDownAuto;
    FFilterDropDownCheck = s->FFilterDropDownCheck;
    FFilterDropDownCheckUnCheckAll = s->FFilterDropDownCheckUnCheckAll;
    FFilterDropDownClear = s->FFilterDropDownClear;
    FFilterDropDownColumns = s->FFilterDropDownColumns;
    FFilterDropDownMultiCol = s->FFilterDropDownMultiCol;
    FFilterDropDownRow = s->FFilterDropDownRow;
    FFixedAsButtons = s->FFixedAsButtons;
    SetFixedFooters(s->GetFixedFooters());
    SetFixedRightCols(s->GetFixedRightCols());
    SetGridLineColor(s->GetGridLineColor());
    SetGridLineWidth(s->GetGridLineWidth());
    FHighlightColor = s->FHighlightColor;
    FHighlightTextColor = s->FHighlightTextColor;
    FHintColor = s->FHintColor;
    FHintShowCells = s->FHintShowCells;
    FHintShowLargeText = s->FHintShowLargeText;
    FHintShowLargeTextPos = s->FHintShowLargeTextPos;
    FHovering = s->FHovering;
    SetHoverRow(s->GetHoverRow());
    SetHoverRowColor(s->GetHoverRowColor());
    SetHoverRowColorTo(s->GetHoverRowColorTo());
    FIntelliZoom = s->FIntelliZoom;
    FIntelliPan = s->FIntelliPan;
    SetIntegralHeight(s->FIntegralHeight);
    FHTMLHint = s->FHTMLHint;
    SetHTMLKeepLineBreak(s->FHTMLKeepLineBreak);
    FLookupHistory = s->FLookupHistory;
    FLookup = s->FLookup;
    FLookupItems->Assign(s->FLookupItems.get());
    FLookupCaseSensitive = s->FLookupCaseSensitive;
    FMaxComboLength = s->FMaxComboLength;
    FMaxEditLength = s->FMaxEditLength;
    FMultilineCells = s->FMultilineCells;
    // The cell contents replace whatever the header lists put into the fixed cells above, so this
    // call stays at the end.
    AssignCells(Source);
}

void TAdvStringGrid::AssignCells(TPersistent* Source)
{
    auto* s = dynamic_cast<TAdvStringGrid*>(Source);
    if (!s || s == this)
        return;
    // The contents travel through the grid's own binary format in memory, so what SaveToBinStream
    // does not write is not copied. Copying a grid onto itself was ruled out above, as it would
    // only load back what it had just saved.
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    s->SaveToBinStream(stream.get());
    // Writing leaves the position at the end of the stream; without going back to 0 the load would
    // find nothing to read.
    stream->SetPosition(0);
    LoadFromBinStream(stream.get());
}

// --- window and loading -------------------------------------------------------------

void TAdvStringGrid::CreateWnd()
{
    if (Destroying())
        return;
    // Slim scrollers set before the window existed: the window is made
    // without system bars rather than remade at once.
    const bool metro = FScrollType == ssMetro && !DesignTime() && GetParent();
    if (metro)
        SetScrollBars(ssNone);
    TBaseGrid::CreateWnd();
    // Drop targets are registered for one window handle, so this is done for each window the grid
    // gets. Loaded makes the same call for a grid whose setting was read from a form.
    if (FDragDropSettings->GetOleDropTarget() && !DesignTime())
        RegisterOleDropTarget(true);
    // The rest parents child windows, starts the timer and applies looks, which is left for a grid
    // that sits on a parent.
    if (!GetParent())
        return;
    if (!DesignTime()) {
        if (!LoadingNow())
            FUseVCLStyles = false;
        for (TScrollBar* bar : {FScrollBar, FPaintScrollBar}) {
            bar->SetVisible(false);
            bar->SetParent(this);
            bar->SetTabStop(false);
            bar->SetKind(sbVertical);
        }
        if (FBalloonSettings->GetEnable())
            BalloonInit();
        if (metro)
            MetroControls(true);
    }
    FFooterPanel->SetParent(this);
    FSearchPanel->SetParent(this);
    UpdateFooterPanelVisibility();
    // The panel's height goes to 0 along with its visibility, so a hidden search bar takes no
    // space below the cells; a shown one gets 32.
    FSearchPanel->SetVisible(FSearchFooter->GetVisible());
    FSearchPanel->SetHeight(FSearchFooter->GetVisible() ? 32 : 0);
    // The search bar's window and controls come with the grid's, shown or not.
    FSearchPanel->HandleNeeded();
    // The timer belongs to the window handle just created, so it has to be made again whenever the
    // window is.
    FGridTimerID = TWindowTimer(GetHandle(), GridTimerID, GridTimerPeriod);
    if (DesignTime() && !FLoaded && !LoadingNow())
        GetFont()->SetName(L"Tahoma");
    FIsWinXP = FIsWinXP && PlatformProbe().ThemeActive;
    InitMouseWheel(true);
    // During loading this step is passed over.
    if ((FScrollType == ssFlat || FScrollType == ssEncarta) && !LoadingNow()) {
        FlatInit();
        FlatApplyAll();
    }
    // A window made before loading has finished finds FLoaded still false; Loaded then starts the
    // watch itself.
    if (FLoaded && FAutoThemeAdapt && !DesignTime())
        WatchOfficeTheme(true);
    if (FColumnSize->GetSave())
        LoadColSizes();
}

void TAdvStringGrid::UpdateFooterPanelVisibility()
{
    // A footer height of 25 gives the panel 24, and a height of 0 stays at 0 instead of going
    // negative. A hidden footer keeps the panel's last height. ApplyFloatingFooter runs in both
    // cases, after the panel has its new state.
    FFooterPanel->SetVisible(FFloatingFooter->GetVisible());
    // The footer's Height counts the panel plus the line above it.
    if (FFloatingFooter->GetVisible())
        FFooterPanel->SetHeight(std::max(FFloatingFooter->GetHeight() - 1, 0));
    ApplyFloatingFooter();
}

int TAdvStringGrid::InitMouseWheel(bool Query)
{
    wheelpan = false;
    // Three lines per notch is used when the system setting cannot be read. WHEEL_PAGESCROLL is
    // the largest unsigned value and would turn into -1 as an int, so it is compared before the
    // cast. The page size depends on the visible rows, which is why Resize calls this again.
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 3;
    // Page scrolling moves a screenful of rows.
    wheelscrl = lines == WHEEL_PAGESCROLL ? GetVisibleRowCount() : static_cast<int>(lines);
    wheelmsg = WM_MOUSEWHEEL;
    return wheelscrl;
}

void TAdvStringGrid::Loaded()
{
    TBaseGrid::Loaded();
    FRestoreCursor = GetCursor();
    ShowColumnHeaders();
    ShowRowHeaders();
    if (FLook == glPack) {
        // The field already holds the look: go round it so that the look's
        // colours are applied over the streamed ones.
        FLook = glCustom;
        SetLook(glPack);
    }
    if (GetAutoSize())
        AutoSizeColumns(false, 4);
    // The limits are taken only now, when the streamed counts are in place. The two maximum counts
    // below are raised to the present size where needed but never lowered.
    FMinFixedRows = TStringGrid::GetFixedRows();
    FMinFixedCols = TStringGrid::GetFixedCols();
    FMinRowHeightLoaded = GetDefaultRowHeight();
    FMinColWidthLoaded = 10;
    FMaxRowCount = std::max(FMaxRowCount, GetRowCount());
    FMaxColCount = std::max(FMaxColCount, GetColCount());
    FLoaded = true;
    if (FDragDropSettings->GetOleDropTarget() && !DesignTime())
        RegisterOleDropTarget(true);
    // The base grid's option is traded for the navigation setting: AlwaysEdit is switched on and
    // the option removed, so that after loading just one of the two governs the editor.
    if (GetOptions().Contains(goAlwaysShowEditor)) {
        FNavigation->SetAlwaysEdit(true);
        SetOptions(GetOptions() - goAlwaysShowEditor);
    }
    // By the system's version: FIsWinXP also says whether a style was
    // active when the window was made, which may have come first.
    if (!WindowsXPOrLater() && FControlLook->GetControlStyle() == csTheme && !DesignTime())
        FControlLook->SetControlStyle(csClassic);
    FSearchFooter->SetAutoThemeAdapt(FAutoThemeAdapt);
    UpdateSearchPanel();
    UpdateScrollBarsAlways(false);
    if (FAutoThemeAdapt && !DesignTime()) {
        AdaptStyleToOfficeTheme();
        WatchOfficeTheme(true);
    }
    FDisSelection = {-1, -1, -1, -1};
    // The original sizes, and through SetColumnOrder the widths kept for suppressed columns, are
    // recorded before LoadColSizes runs. After it they would hold the user's saved widths instead.
    // An order list that already has entries is left alone.
    InitOrigColSizes();
    if (FColumnOrder->Count() == 0)
        SetColumnOrder();
    if (FColumnSize->GetSave())
        LoadColSizes();
    // Without a window handle this is left to CreateWnd, which makes the same check.
    if (FBalloonSettings->GetEnable() && HandleAllocated() && !DesignTime())
        BalloonInit();
    FUseVCLStyles = false;
}

// --- Office theme ---------------------------------------------------------------------

void TAdvStringGrid::SetAutoThemeAdapt(bool Value)
{
    if (Value == FAutoThemeAdapt)
        return;
    FAutoThemeAdapt = Value;
    FSearchFooter->SetAutoThemeAdapt(Value);
    // While loading, the value is only stored and passed to the search footer; Loaded adapts the
    // style and starts the watch afterwards.
    if (LoadingNow() || DesignTime())
        return;
    // Switching the setting off ends the watch but leaves the style last applied in place.
    if (Value) {
        AdaptStyleToOfficeTheme();
        Invalidate();
    }
    WatchOfficeTheme(Value);
}

void TAdvStringGrid::AdaptStyleToOfficeTheme()
{
    if (DesignTime())
        return;
    const TOfficeTheme theme = DetectOfficeTheme();
    // An unchanged theme returns here, so a style set by hand since the last call is not
    // overwritten until the theme really changes.
    if (theme == FOldOfficeTheme)
        return;
    // The themes in order, each with the style of the same look.
    constexpr TPackStyle styles[] = {
        tsOffice2003Blue,  tsOffice2003Silver,    tsOffice2003Olive, tsOffice2003Classic, tsOffice2007Luna,
        tsOffice2007Silver, tsOffice2007Obsidian, tsOffice2010Blue,  tsOffice2010Silver,  tsOffice2010Black,
        tsOffice2013White, tsOffice2013LightGray, tsOffice2013Gray,  tsOffice2016White,   tsOffice2016Gray,
        tsOffice2016Black};
    // The theme's number is the index into the table, so 0 picks tsOffice2003Blue and 4 picks
    // tsOffice2007Luna. With 16 styles listed, a theme numbered 16 or higher changes no style but
    // is still remembered below. The table has to keep the order of TOfficeTheme.
    if (theme < std::size(styles))
        SetComponentStyle(styles[theme]);
    FOldOfficeTheme = theme;
}

void TAdvStringGrid::WatchOfficeTheme(bool Watch)
{
    // Registering needs a handle, so without one the call leaves FThemeWatched untouched and can
    // be repeated later. The second test keeps registering and unregistering in pairs.
    if (!HandleAllocated() || Watch == FThemeWatched)
        return;
    // The watcher serves every window of the program: it must not go with
    // the first grid that asked for it.
    TThemeNotifier* notifier = GetThemeNotifier(Application);
    if (Watch)
        notifier->RegisterWindow(GetHandle());
    else
        notifier->UnRegisterWindow(GetHandle());
    FThemeWatched = Watch;
}

void TAdvStringGrid::Invalidate()
{
    // The flag swallows exactly one repaint and clears itself, so the next call paints as usual.
    if (FEditChange) {
        FEditChange = false;
        return;
    }
    TBaseGrid::Invalidate();
    // The footer panel is a window of its own and is not repainted along with the grid. The
    // pointers are tested because setters can call this during construction, before the footer
    // objects exist.
    if (!LoadingNow() && FFloatingFooter && FFloatingFooter->GetVisible() && FFooterPanel)
        FFooterPanel->Invalidate();
}

void TAdvStringGrid::Resize()
{
    TBaseGrid::Resize();
    // Inside the grid's own size handling the event is its to fire (a
    // stretched grid fires it only when the columns were stretched).
    if (!FInWMSize)
        FireEvent(OnGridResize, this);
    // A gradient is stretched over the whole area, so a new size changes cells that were already
    // visible, not just the strip uncovered.
    if (FBackGround && FBackGround->IsGradient())
        Invalidate();
    UpdateScrollBarsAlways(false);
    CellControlsUpdate(false);
    InitMouseWheel(false);
    if (DesignTime())
        Invalidate();
}

void TAdvStringGrid::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Cuts the height to whole rows. Without a border, with all columns fitting and rows of 22, a
    // height of 250 leaves a remainder of 8 and becomes 242. The test for a positive row height
    // also keeps the remainder from dividing by zero, and during an update block the height is
    // taken as given.
    if (FIntegralHeight && FUpdateCount == 0 && GetDefaultRowHeight() > 0) {
        const bool allColumnsFit = GetVisibleColCount() + GetFixedCols() >= GetColCount();
        const int s = allColumnsFit ? 0 : GetSystemMetrics(SM_CYHSCROLL);
        const int b = GetBorderStyle() == bsSingle ? 2 : 0;
        const int h = AHeight - s - b;
        AHeight = (h - h % GetDefaultRowHeight()) + s + 2 * b;
    }
    TBaseGrid::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (GetParent() && GetParent()->HandleAllocated())
        RepaintBorder();
}

void TAdvStringGrid::SetIntegralHeight(bool Value)
{
    FIntegralHeight = Value;
    // Sends the present bounds through SetBounds again, so that switching the setting on trims the
    // height at once. Switching it off does not bring back the height from before.
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

void TAdvStringGrid::SetBorderColor(TColor Value)
{
    if (StoreChanged(FBorderColor, Value))
        RepaintBorder();
}

void TAdvStringGrid::RepaintBorder()
{
    // The border lies outside the client area, where Invalidate does not reach. SWP_FRAMECHANGED
    // makes Windows work out and redraw the frame, while the other flags leave position, size,
    // stacking order and activation alone.
    if (HandleAllocated())
        SetWindowPos(GetHandle(), nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TAdvStringGrid::StoreGradient(TColor& field, TColor Value)
{
    // clNone is a marker and not a colour, so it is kept as it is; ColorToRGB would turn it into a
    // real one. Other values are stored as fixed RGB.
    const TColor rgb = Value == clNone ? clNone : static_cast<TColor>(ColorToRGB(Value));
    if (StoreChanged(field, rgb))
        Invalidate();
}

void TAdvStringGrid::SetScrollBarAlways(TScrollBarAlways Value)
{
    FScrollBarAlways = Value;
    // A bar no longer kept goes while everything fits.
    UpdateScrollBarsAlways(true);
}

void TAdvStringGrid::UpdateScrollBarsAlways(bool Hide)
{
    if (!HandleAllocated())
        return;
    const HWND wnd = GetHandle();
    // A direction fits when its scrolling cells in view plus the fixed ones cover the full count:
    // 9 visible rows and 1 fixed row out of 10 fit, out of 11 they do not.
    const bool rowsFit = GetVisibleRowCount() + GetFixedRows() >= GetRowCount();
    const bool colsFit = GetVisibleColCount() + GetFixedCols() >= GetColCount();
    const TScrollStyle bars = GetScrollBars();
    // With saVert and all rows in view, the vertical bar is shown but greyed out; once rows run
    // past the edge it is enabled again. With saNone nothing is touched unless Hide is set, so the
    // calls from Resize and Loaded leave the bars to the base grid.
    if (FScrollBarAlways != saNone) {
        if (rowsFit && (bars == ssVertical || bars == ssBoth))
            ShowScrollBar(wnd, SB_VERT, FScrollBarAlways == saVert || FScrollBarAlways == saBoth);
        if (colsFit && (bars == ssHorizontal || bars == ssBoth))
            ShowScrollBar(wnd, SB_HORZ, FScrollBarAlways == saHorz || FScrollBarAlways == saBoth);
        EnableScrollBar(wnd, SB_VERT, rowsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
        EnableScrollBar(wnd, SB_HORZ, colsFit ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
    } else if (Hide) {
        if (rowsFit)
            ShowScrollBar(wnd, SB_VERT, false);
        if (colsFit)
            ShowScrollBar(wnd, SB_HORZ, false);
    }
}

void TAdvStringGrid::ShowColumnHeaders()
{
    // Without a fixed row, row 0 holds data that the headers would overwrite.
    if (GetFixedRows() == 0)
        return;
    // The loop stops at the shorter of the two: surplus headers are ignored, and columns without a
    // header keep their text. The bound counts hidden columns too.
    for (int i = 0; i < FColumnHeaders->Count() && i < TotalColCount(); ++i)
        SetCellText(i, 0, EscapedNToCR(FColumnHeaders->Get(i)));
    Invalidate();
}

void TAdvStringGrid::ShowRowHeaders()
{
    // The same guard as for the column headers: without a fixed column, column 0 belongs to the
    // data.
    if (GetFixedCols() == 0)
        return;
    for (int i = 0; i < FRowHeaders->Count() && i < GetRowCount(); ++i)
        SetCellText(0, i, EscapedNToCR(FRowHeaders->Get(i)));
    Invalidate();
}

// --- the strips under the cells -------------------------------------------------------

void TFloatingFooter::SetVisible(bool Value)
{
    // Fires only on a real change. The grid answers the event with UpdateFooterPanelVisibility, so
    // setting the same value again causes no new layout.
    if (StoreChanged(visible_, Value))
        FireEvent(OnChange, this);
}

void TFloatingFooter::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TFloatingFooter*>(Source);
    if (!s)
        return;
    // These fields are written directly and raise no event, so by the time the writers below
    // notify the grid the copied colours, column and template are already in place.
    color_ = s->color_;
    borderColor_ = s->borderColor_;
    column_ = s->column_;
    customTemplate_ = s->customTemplate_;
    calculateHiddenRows_ = s->calculateHiddenRows_;
    // Through the writers: the grid's footer row and the panel follow.
    SetFooterStyle(s->footerStyle_);
    SetShowHint(s->showHint_);
    SetVisible(s->visible_);
}
