// The tree paints its own header and asks its events how; while the skin
// is on, those events are the handler's. The program may have set its own
// first: then the handler leaves the header to it, and at skin removal it
// empties only an event that still holds one of its own methods, so a
// program's handler survives the skin.
#include "TacVirtualTreeViewWnd.h"
#include "TacGridWnd.h"
#include "acHandlerHooks.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"

namespace {

// Skins a virtual tree through property paths and event names, and paints its column headers in a
// bitmap. The TreeRows table drives saving, applying and restoring of the colours, so
// SaveStdParams has to fill the fields before SetSkinParams compares them or RestoreStdParams
// writes them back. SetSkinParams also puts two thunks into the header events and turns on
// hoOwnerDraw, after which the tree calls HeaderDrawQueryElements and AdvancedHeaderDraw.
// acWndProc puts border, tree content and scroll bars together for WM_NCPAINT and WM_PRINT.
const wchar_t AdvancedHeaderDrawName[] = L"OnAdvancedHeaderDraw";
const wchar_t HeaderDrawQueryElementsName[] = L"OnHeaderDrawQueryElements";

// The handler's own methods as the events hold them: a type of their own,
// so that an event can be asked whether it still holds one.
struct TAdvancedHeaderDrawThunk {
    // Not owned. The tree's event keeps a copy of the thunk with this raw pointer, so the handler
    // must outlive that copy.
    TacVirtualTreeViewWnd* Handler;
    void operator()(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements) const
    {
        Handler->AdvancedHeaderDraw(Sender, PaintInfo, Elements);
    }
};
struct THeaderDrawQueryThunk {
    TacVirtualTreeViewWnd* Handler;
    void operator()(TObject* Sender, THeaderPaintInfo& PaintInfo, THeaderPaintElements& Elements) const
    {
        Handler->HeaderDrawQueryElements(Sender, PaintInfo, Elements);
    }
};

enum TTreeValue { tvSectionFont, tvHighlight, tvHighlightUnfocused, tvHighlightText, tvEditText, tvEditBG, tvGlobalFont };

struct TTreeRow {
    const wchar_t* Path;
    // A pointer to member, so one loop can save, compare and restore the matching field as
    // this->*row.Field.
    TColor TacVirtualTreeViewWnd::*Field;
    TColor OnlyWhenSaved;   // clNone: always
    TTreeValue Value;
};

// The selection rows replace only system defaults: a FocusedSelectionColor saved as clHighlight
// becomes the skin's highlight, while one saved as clRed stays clRed. A new colour needs a field
// in the class and a row here; paths the tree lacks are skipped by the loops.
const TTreeRow TreeRows[] = {
    {L"VETColors.CompressedTextColor", &TacVirtualTreeViewWnd::CompressedTextColor, clNone, tvSectionFont},
    {L"VETColors.FileTextColor", &TacVirtualTreeViewWnd::FileTextColor, clNone, tvSectionFont},
    {L"VETColors.FolderTextColor", &TacVirtualTreeViewWnd::FolderTextColor, clNone, tvSectionFont},
    {L"Colors.FocusedSelectionColor", &TacVirtualTreeViewWnd::FocusedSelectionColor, clHighlight, tvHighlight},
    {L"Colors.FocusedSelectionBorderColor", &TacVirtualTreeViewWnd::FocusedSelectionBorderColor, clHighlight,
     tvHighlight},
    {L"Colors.UnfocusedSelectionColor", &TacVirtualTreeViewWnd::UnfocusedSelectionColor, clHighlight,
     tvHighlightUnfocused},
    {L"Colors.UnfocusedSelectionBorderColor", &TacVirtualTreeViewWnd::UnfocusedSelectionBorderColor, clHighlight,
     tvHighlightUnfocused},
    {L"Colors.SelectionTextColor", &TacVirtualTreeViewWnd::SelectionTextColor, clHighlightText, tvHighlightText},
    {L"Colors.HotColor", &TacVirtualTreeViewWnd::HotColor, clNone, tvEditText},
    {L"Header.Color", &TacVirtualTreeViewWnd::HeaderColor, clNone, tvEditBG},
    {L"Header.Font.Color", &TacVirtualTreeViewWnd::HeaderFontColor, clNone, tvGlobalFont},
};

TColor TreeValue(TTreeValue Value, TsSkinManager* M, TsCommonData* SkinData)
{
    switch (Value) {
    case tvSectionFont:
        return M->IsValidSkinIndex(SkinData->SkinIndex) ? M->gd[SkinData->SkinIndex].Props[0].FontColor.Color
                                                         : M->GetGlobalFontColor();
    case tvHighlight: return M->GetHighLightColor(true);
    case tvHighlightUnfocused: return M->GetHighLightColor(false);
    case tvHighlightText: return M->GetHighLightFontColor(true);
    case tvEditText: return M->GetActiveEditFontColor();
    case tvEditBG: return M->GetActiveEditColor();
    case tvGlobalFont: return M->GetGlobalFontColor();
    }
    // Reached only by a value outside the enumeration; each enumerator returns above.
    return clNone;
}

// True when it wrote.
bool SetIfChanged(TObject* Tree, const String& Path, TColor Value)
{
    if (GetOrdPropPath(Tree, Path) == Value)
        return false;
    SetOrdPropPath(Tree, Path, Value);
    return true;
}

// The tree's columns are reached by name, like the rest of the tree; one
// without a "Text" has nothing to write.
String ColumnText(TObject* Column)
{
    const TPropInfo* info = GetPropInfo(Column, L"Text");
    // A property that is missing or of another kind gives an empty string, so GetStrProp runs only
    // on a Unicode string property.
    return info && info->Kind == tkUString ? GetStrProp(Column, info) : String();
}

int HeaderSection(TsSkinManager* Manager)
{
    // A skin without a column header section falls back to its button section. That one may be
    // invalid too, so the caller has to check the result again.
    const int section = Manager->ConstData.Sections[ssColHeader];
    return Manager->IsValidSkinIndex(section) ? section : Manager->ConstData.Sections[ssButton];
}

} // namespace

TacMainWnd* MakeVirtualTreeHandler()
{
    return new TacVirtualTreeViewWnd();
}

// ---------------------------------------------------------------------------
// Colours and events

void TacVirtualTreeViewWnd::SaveStdParams()
{
    TacEditWnd::SaveStdParams();
    TControl* tree = Tree();
    if (!tree)
        return;
    // A path the tree does not have leaves its field as it was, clNone by default.
    for (const TTreeRow& row : TreeRows)
        if (HasPropertyPath(tree, row.Path))
            this->*row.Field = GetOrdPropPath(tree, row.Path);
    // Remembered before SetSkinParams forces the option on, so that RestoreStdParams can return
    // the header to the program's own choice.
    if (TObject* header = GetObjectPropPath(tree, L"Header"))
        OwnerDraw = SetPropHasElement(header, L"Options", L"hoOwnerDraw");
}

bool TacVirtualTreeViewWnd::HoldsOwnMethod(const String& EventName)
{
    TControl* tree = Tree();
    // PropInfo is a member, not a local: after a true result it still describes this event, and
    // RestoreStdParams writes through it.
    PropInfo = tree ? GetPropInfo(tree, EventName) : nullptr;
    if (!PropInfo || PropInfo->Kind != tkMethod)
        return false;
    const std::any box = GetMethodProp(tree, PropInfo);
    // Both casts give null instead of throwing: any_cast when the box holds another event type,
    // target when the function wraps anything but the thunk. Comparing Handler then rules out a
    // thunk that belongs to another handler.
    if (const auto* draw = std::any_cast<TVTAdvancedHeaderPaintEvent>(&box))
        if (const auto* thunk = draw->target<TAdvancedHeaderDrawThunk>())
            return thunk->Handler == this;
    if (const auto* query = std::any_cast<TVTHeaderPaintQueryElementsEvent>(&box))
        if (const auto* thunk = query->target<THeaderDrawQueryThunk>())
            return thunk->Handler == this;
    return false;
}

void TacVirtualTreeViewWnd::SetSkinParams()
{
    TacEditWnd::SetSkinParams();
    TControl* tree = Tree();
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    if (!tree || !manager || !SkinData->Skinned())
        return;
    // This runs at every paint: the tree is redrawn only when something
    // was written, or the redraw would ask for the next paint.
    bool changed = false;
    // The test uses the saved colour, not the current one. After the first call the tree already
    // holds the skin's highlight, but the field still says clHighlight, so the row keeps following
    // later skin changes.
    for (const TTreeRow& row : TreeRows)
        if (HasPropertyPath(tree, row.Path) && (row.OnlyWhenSaved == clNone || this->*row.Field == row.OnlyWhenSaved))
            changed |= SetIfChanged(tree, row.Path, TreeValue(row.Value, manager, SkinData));
    if (HasPropertyPath(tree, L"PaintInfoColumn.Color")) {
        changed |= SetIfChanged(tree, L"PaintInfoColumn.Color", manager->GetGlobalColor());
        changed |= SetIfChanged(tree, L"PaintInfoColumn.Style", 1);
    }
    // The header's events, only where the program has none of its own.
    auto install = [&](const wchar_t* Name, std::any Method) {
        PropInfo = GetPropInfo(tree, Name);
        // An event that already holds something is left alone, whether it is the program's method
        // or the thunk from an earlier call. Repeated calls therefore write nothing here and do
        // not set changed.
        if (PropInfo && PropInfo->Kind == tkMethod && !GetMethodProp(tree, PropInfo).has_value()) {
            SetMethodProp(tree, PropInfo, Method);
            changed = true;
        }
    };
    install(AdvancedHeaderDrawName, TVTAdvancedHeaderPaintEvent(TAdvancedHeaderDrawThunk{this}));
    install(HeaderDrawQueryElementsName, TVTHeaderPaintQueryElementsEvent(THeaderDrawQueryThunk{this}));
    if (TObject* header = GetObjectPropPath(tree, L"Header"); header && !SetPropHasElement(header, L"Options", L"hoOwnerDraw")) {
        ChangeSetPropElement(header, L"Options", L"hoOwnerDraw", true);
        changed = true;
    }
    if (changed && IsWindow(CtrlHandle))
        RedrawWindow(CtrlHandle, nullptr, nullptr, 0x545);
}

void TacVirtualTreeViewWnd::RestoreStdParams()
{
    TacEditWnd::RestoreStdParams();
    TControl* tree = Tree();
    // A tree that is being destroyed gets no more property writes from here.
    if (!tree || tree->ComponentState().Contains(csDestroying))
        return;
    for (const TTreeRow& row : TreeRows)
        if (HasPropertyPath(tree, row.Path))
            SetOrdPropPath(tree, row.Path, this->*row.Field);
    for (const wchar_t* name : {AdvancedHeaderDrawName, HeaderDrawQueryElementsName})
        if (HoldsOwnMethod(name))
            SetMethodProp(tree, PropInfo, std::any());
    if (TObject* header = GetObjectPropPath(tree, L"Header"))
        ChangeSetPropElement(header, L"Options", L"hoOwnerDraw", OwnerDraw);
    if (HasPropertyPath(tree, L"PaintInfoColumn.Color")) {
        SetOrdPropByName(tree, L"Themed", 1);
        SetOrdPropPath(tree, L"PaintInfoColumn.Color", clBtnFace);
        SetOrdPropPath(tree, L"Header.Color", clBtnFace);
        SetOrdPropPath(tree, L"Header.Font.Color", clBtnText);
    }
}

void TacVirtualTreeViewWnd::HeaderDrawQueryElements(TObject*, THeaderPaintInfo&, THeaderPaintElements& Elements)
{
    // Claims four elements from the tree. hpeHeaderGlyph is left out, and AdvancedHeaderDraw has
    // no branch that would paint it.
    Elements = THeaderPaintElements{hpeBackground, hpeDropMark, hpeSortGlyph, hpeText};
}

void TacVirtualTreeViewWnd::AdvancedHeaderDraw(TObject*, THeaderPaintInfo& PaintInfo, THeaderPaintElements Elements)
{
    TsSkinManager* manager = SkinData ? SkinData->GetSkinManager() : nullptr;
    const TRect r = PaintInfo.PaintRectangle;
    // An empty rectangle also ends here, before a bitmap of no size would be made.
    if (DontRepaint || !manager || !SkinData->Skinned() || !PaintInfo.TargetCanvas || r.IsEmpty())
        return;
    const int section = HeaderSection(manager);
    if (!manager->IsValidSkinIndex(section))
        return;
    TOwned<TBitmap> bmp(MakeBitmap32(r.Width(), r.Height()));
    const TRect local(0, 0, r.Width(), r.Height());
    HDC target = PaintInfo.TargetCanvas->GetHandle();
    TControl* tree = Tree();
    const TColor fill = ColorToRGB(tree ? tree->GetColor() : clBtnFace);
    // Pressed wins over hover, and the area beside the columns is always state 0.
    const int state = !PaintInfo.Column ? 0 : PaintInfo.IsDownIndex ? 2 : PaintInfo.IsHoverIndex ? 1 : 0;
    // Limited to the states the section has: with States 2, a pressed column has state 2 but
    // paints with section state 1. The unlimited state still decides the click shift below.
    const int sectionState = std::min(state, manager->gd[section].States - 1);
    // A call that asks for the background paints nothing else; text, glyph and drop mark are drawn
    // only in calls without hpeBackground.
    if (!PaintInfo.Column || Elements.Contains(hpeBackground))
        PaintSkinItemFromDC(bmp.get(), section, -1, sectionState, manager, local, fill, nullptr);
    else {
        // Starts from what the target already shows, so the background painted by an earlier call
        // stays under the text when the bitmap is copied back.
        BitBlt(bmp->GetCanvas()->GetHandle(), 0, 0, r.Width(), r.Height(), target, r.left, r.top, SRCCOPY);
        TCanvas* canvas = bmp->GetCanvas();
        if (auto* font = dynamic_cast<TFont*>(tree ? GetObjectPropPath(tree, L"Header.Font") : nullptr))
            canvas->GetFont()->Assign(font);
        const String text = ColumnText(PaintInfo.Column);
        TRect textRect = PaintInfo.TextRectangle;
        // From target to bitmap coordinates: with r.left 100, a text starting at 105 starts at 5
        // in the bitmap.
        OffsetRect(&textRect, -r.left, -r.top);
        const bool shift = state == 2 && ContentShiftsOnClick(section, manager);
        if (shift)
            OffsetRect(&textRect, 1, 1);
        // With hpeDropMark also requested, the caption is written by the last branch instead, so
        // it is not drawn twice.
        if (Elements.Contains(hpeText) && !Elements.Contains(hpeDropMark))
            WriteSectionText(canvas, text, PaintInfo.IsEnabled, manager, sectionState, section,
                             DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS, textRect);
        if (Elements.Contains(hpeSortGlyph) && PaintInfo.ShowSortGlyph) {
            const bool descending = tree && GetOrdPropPath(tree, L"Header.SortDirection") == 1;
            // Shifted with the text when pressed.
            const int offset = shift ? 1 : 0;
            // The x position is made relative to the bitmap: glyph 180, r.left 100 and a pressed
            // shift of 1 give 81. Adding 2 to the height moves its middle down by 1, the same step
            // as the text.
            handler_util::PaintSortGlyph(bmp.get(), manager, descending, state,
                                         PaintInfo.SortGlyphPos.x - r.left + offset, r.Height() + 2 * offset,
                                         manager->gd[section].Props[sectionState].FontColor.Color);
        }
        if (Elements.Contains(hpeDropMark)) {
            const bool wrap = SetPropHasElement(PaintInfo.Column, L"Options", L"coWrapCaption");
            WriteSectionText(canvas, text, PaintInfo.IsEnabled, manager, sectionState, section,
                             (wrap ? DT_WORDBREAK : DT_SINGLELINE) | DT_END_ELLIPSIS | DT_VCENTER, textRect);
        }
    }
    // Everything reaches the target in one copy, so half-drawn stages of the header never show.
    BitBlt(target, r.left, r.top, r.Width(), r.Height(), bmp->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------
// The window method

void TacVirtualTreeViewWnd::acWndProc(TMessage& Message)
{
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        EditWndProc(Message);
        return;
    }
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        // The erase is dropped, so neither the tree nor EditWndProc fills the window ahead of its
        // painting.
        return;
    case WM_NCPAINT: {
        if (!IsWindowVisible(CtrlHandle))
            break;
        TPoint size;
        // Read before the updating test, so the stored geometry is fresh even when the border is
        // not painted this time.
        GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, size, ParentRect);
        WndSize = TSize(size.x, size.y);
        if (SkinData->GetUpdating())
            return;
        if (SkinData->BGChanged) {
            // Colours are applied before the cache is rebuilt; with ParamsChanged set, that step
            // is skipped and only the cache is renewed.
            if (!ParamsChanged)
                SetSkinParams();
            PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        }
        PaintBorderCorners(SkinData, 0, this);
        if (!SkinData->FCacheBmp)
            return;
        const TWindowDC windowDC(CtrlHandle, true);
        const HDC dc = windowDC.Get();
        if (!dc)
            return;
        {
            TSavedDC saved(dc);
            const int strips = GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE ? 2 : 0;
            BitBltBorder(dc, 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
                         SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, strips);
            // Goes straight to Prev, not through this method, so the WM_PRINT case below does not
            // run and paint border and scroll bars a second time.
            TMessage print{WM_PRINT, reinterpret_cast<WPARAM>(dc), 0, 0};
            Prev(print);
            // Last, so the skinned bars lie over whatever the tree printed in their place.
            PaintScrollBars(CtrlHandle, -1, dc);
        }
        return;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
            const bool vertical = Message.Msg == WM_VSCROLL;
            if (TacScrollBar* bar = vertical ? sBarVert : sBarHorz) {
                // Works on a copy, leaving the bar's own record untouched. SIF_POS limits the
                // write to the position, so range and page stay, and FALSE keeps Windows from
                // redrawing its own bar. The tracked position comes from the bar because the
                // message itself carries only 16 bits of it.
                SCROLLINFO si = bar->ScrollInfo;
                si.cbSize = sizeof(si);
                si.fMask = SIF_POS;
                si.nPos = bar->ScrollInfo.nTrackPos;
                SetScrollInfo(CtrlHandle, vertical ? SB_VERT : SB_HORZ, &si, FALSE);
            }
            if (vertical) {
                {
                    // The inner block ends the lock before RedrawWindow, which then shows the
                    // scrolled tree in one step.
                    TRedrawLock lock(CtrlHandle);
                    EditWndProc(Message);
                }
                RedrawWindow(CtrlHandle, nullptr, nullptr, 0x585);
                return;
            }
        }
        break;
    case WM_PRINT: {
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        SkinData->FUpdating = false;
        if (SkinData->BGChanged) {
            if (!ParamsChanged)
                SetSkinParams();
            PrepareCtrlCache(SkinData, CtrlHandle, DlgMode);
        }
        // Without a DC the message still clears FUpdating and renews the cache, but draws nothing.
        if (!dc)
            return;
        const int edge = std::max(0, cxLeftEdge);
        // Stays 0 when there is no header or it is hidden, so the client area then starts right
        // below the border.
        int headerHeight = 0;
        if (TControl* tree = Tree())
            if (TObject* header = GetObjectPropPath(tree, L"Header");
                header && SetPropHasElement(header, L"Options", L"hoVisible"))
                headerHeight = GetOrdPropByName(header, L"Height");
        {
            TSavedDC saved(dc);
            POINT origin;
            GetViewportOrgEx(dc, &origin);
            // Moves the client content inside the border and below the header: with edge 2, header
            // height 17 and origin (0, 0), it starts at (2, 19).
            SetViewportOrgEx(dc, origin.x + edge, origin.y + edge + headerHeight, nullptr);
            TMessage client{WM_PRINTCLIENT, Message.WParam, PRF_CLIENT, 0};
            Prev(client);
        }
        // Passed on after the block has put the origin back, so the tree prints this part
        // unshifted and with the caller's own flags. The skin's border and bars follow and cover
        // it.
        Prev(Message);
        PaintBorderCorners(SkinData, 0, this);
        if (SkinData->FCacheBmp)
            BitBltBorder(dc, 0, 0, SkinData->FCacheBmp->GetWidth(), SkinData->FCacheBmp->GetHeight(),
                         SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0, edge);
        PaintScrollBars(CtrlHandle, -1, dc);
        return;
    }
    default:
        break;
    }
    // Takes what left the switch by break: WM_NCPAINT of a hidden window, horizontal thumb
    // tracking with its position already stored, the other scroll codes and all unlisted messages.
    EditWndProc(Message);
}
