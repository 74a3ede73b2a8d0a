// Clipboard copy and cut: the selection or the save range as a text block,
// with a rich-text top-left cell as "Rich Text Format" and the cells' binary
// stream as "TAdvStringGrid Cells" beside it, and the whole grid as "HTML
// Format". All renderings of one copy go on while the clipboard is open
// once, so they stay together. A cut changes cells only after its copy
// reached the clipboard: when another program holds it, the copy raises and
// the grid is left as it was.
#include "AdvGrid.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include <algorithm>
#include <cstring>

namespace {

TGridRect Normalised(const TGridRect& R)
{
    return {std::min(R.Left, R.Right), std::min(R.Top, R.Bottom), std::max(R.Left, R.Right),
            std::max(R.Top, R.Bottom)};
}

UINT RichTextFormat()
{
    static const UINT format = RegisterClipboardFormatW(L"Rich Text Format");
    return format;
}

UINT HTMLFormat()
{
    static const UINT format = RegisterClipboardFormatW(L"HTML Format");
    return format;
}

// Bytes in a movable block of exactly their size; null when it cannot be had.
HGLOBAL BlockOf(const void* Data, std::size_t Size)
{
    TGlobalMemory memory(GMEM_MOVEABLE | GMEM_DDESHARE, Size);
    if (!memory.Get())
        return nullptr;
    {
        TGlobalLock lock(memory.Get());
        if (!lock.Data())
            return nullptr;
        if (Size > 0)
            std::memcpy(lock.Data(), Data, Size);
    }
    return memory.Release();
}

} // namespace

// --- the text block --------------------------------------------------------------------

String TAdvStringGrid::ClipboardCellText(int ACol, int ARow)
{
    String T = SaveCell(ACol, ARow);
    if (IsPackedWideText(T))
        T = UnpackWideText(T);
    if (T.find(L'\r') != String::npos)
        T = L"\"" + CRToLF(T) + L"\"";
    // Only a closing tag marks a cell as markup: text such as "5<Items" or
    // an unclosed "<B" keeps its characters.
    if (!FNavigation->GetCopyHTMLTagsToClipboard() && T.find(L"</") != String::npos)
        T = GetStrippedCellText(ACol, ARow);
    else if (T.find(L"{\\") != String::npos)
        T = RichTextToPlainText(GetCellText(ACol, ARow));
    if (FExcelClipboardFormat && CountTextLines(T, FMultilineCells) > 1)
        QuoteMultilineCell(T);
    return T;
}

String TAdvStringGrid::RectToText(const TGridRect& Rect, bool SelectedOnly)
{
    FClipTopLeft = TPoint(Rect.Left, Rect.Top);
    TMouseActions* actions = FMouseActions.get();
    const bool rowsByFlag = SelectedOnly && actions->GetDisjunctRowSelect() && !actions->GetDisjunctColSelect();
    const bool colsByFlag = SelectedOnly && actions->GetDisjunctColSelect();
    auto rowTaken = [&](int R) {
        return !rowsByFlag || GetRowSelect(actions->GetRowSelectPersistent() ? RealRowIndex(R) : R);
    };
    auto colTaken = [&](int C) { return !colsByFlag || GetColSelect(C); };

    ExportNotification(0, -1);
    const TScopeExit ended([this] { ExportNotification(2, -1); });

    // Each cell's text is taken once, while the rows are announced as the
    // measuring pass; the writing pass's announcements follow, so that the
    // hook sees the same sequence of states either way.
    const int state = Rect.Top <= GetFixedRows() && Rect.Bottom >= GetRowCount() - FFixedFooters - 1 ? 1 : 3;
    String text;
    const bool savesStored = SavesStoredTexts();
    for (int R = Rect.Top; R <= Rect.Bottom; ++R) {
        ExportNotification(state, R);
        if (!rowTaken(R))
            continue;
        for (int C = Rect.Left; C <= Rect.Right; ++C) {
            if (!colTaken(C))
                continue;
            // A text that none of the clipboard's rules touch goes as it is
            // stored, without a copy.
            const int col = RealColIndex(C);
            const String* stored = savesStored ? StoredCellSaveText(col, R) : nullptr;
            if (stored && std::none_of(stored->begin(), stored->end(), [](wchar_t ch) {
                    return ch == L'\r' || ch == L'<' || ch == L'{' || ch == L'|';
                }))
                text += *stored;
            else
                text += ClipboardCellText(col, R);
            if (C != Rect.Right)
                text += L'\t';
        }
        if (Rect.Top < Rect.Bottom)
            text += L"\r\n";
    }
    for (int R = Rect.Top; R <= Rect.Bottom; ++R)
        ExportNotification(1, R);
    return text;
}

String TAdvStringGrid::GetSelectionAsText() { return RectToText(Normalised(GetSelection()), false); }

// --- copying -------------------------------------------------------------------------------

void TAdvStringGrid::CopyRectToClipboard(const TGridRect& Rect, bool SelectedOnly)
{
    const String text = RectToText(Rect, SelectedOnly);
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    const TScopeExit close([clipboard] { clipboard->Close(); });
    clipboard->SetAsText(text);
    if (FNavigation->GetAllowRTFClipboard())
        CopyCellAsRTF(Rect.Left, Rect.Top);
    if (FNavigation->GetAllowFmtClipboard())
        CopyRectAsCells(Rect);
}

void TAdvStringGrid::CopyCellAsRTF(int ACol, int ARow)
{
    const String text = GetCellText(RealColIndex(ACol), ARow);
    if (text.find(L"{\\") == String::npos)
        return;
    const AnsiString narrow = WideToAnsi(text);
    TGlobalMemory block(BlockOf(narrow.c_str(), narrow.size() + 1));
    if (!block.Get())
        return;
    try {
        Clipboard()->SetAsHandle(static_cast<Word>(RichTextFormat()), block.Get());
        block.Release();
    } catch (const EClipboardException&) {
        // The text is on the clipboard already; rich text is an extra.
    }
}

void TAdvStringGrid::CopyRectAsCells(const TGridRect& Rect)
{
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    SaveRectToBinStream(TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom), stream.get());
    TGlobalMemory block(BlockOf(stream->Memory(), static_cast<std::size_t>(stream->GetSize())));
    if (!block.Get())
        return;
    Clipboard()->SetAsHandle(static_cast<Word>(AdvGrid_CellsClipboardFormat()), block.Get());
    block.Release();
}

void TAdvStringGrid::ExtendSelectionToMergedCells()
{
    TGridRect sel = Normalised(GetSelection());
    bool merged = false;
    if (IsMergedCell(RealColIndex(sel.Left), sel.Top)) {
        const TPoint base = BaseCell(RealColIndex(sel.Left), sel.Top);
        sel.Left = std::min(sel.Left, DisplColIndex(base.x));
        sel.Top = std::min<int>(sel.Top, base.y);
        merged = true;
    }
    if (IsMergedCell(RealColIndex(sel.Right), sel.Bottom)) {
        const TPoint base = BaseCell(RealColIndex(sel.Right), sel.Bottom);
        const TPoint span = CellSpan(base.x, base.y);
        sel.Right = std::max<int>(sel.Right, DisplColIndex(base.x) + span.x);
        sel.Bottom = std::max<int>(sel.Bottom, base.y + span.y);
        merged = true;
    }
    if (merged)
        SetSelection(sel);
}

void TAdvStringGrid::CopySelectionToClipboard()
{
    ExtendSelectionToMergedCells();
    const TGridRect sel = Normalised(GetSelection());
    TMouseActions* actions = FMouseActions.get();
    const bool formatted = FNavigation->GetAllowFmtClipboard();
    if (actions->GetDisjunctRowSelect()) {
        if (formatted)
            CopyRectToClipboard(sel, false);
        else
            CopyRectToClipboard({GetFixedCols(), SaveStartRow(), GetColCount() - FFixedRightCols - 1, SaveEndRow()},
                                true);
    } else if (!actions->GetDisjunctColSelect() || formatted)
        CopyRectToClipboard(sel, false);
    else
        CopyRectToClipboard({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, true);
    FClipLastOp = coCopy;
}

void TAdvStringGrid::CopyToClipBoard()
{
    CopyRectToClipboard({SaveStartCol(), SaveStartRow(), SaveEndCol(), SaveEndRow()}, false);
    FClipLastOp = coCopy;
}

void TAdvStringGrid::CopyToClipBoardAsHTML()
{
    String html = SaveToHTMLString(String());
    WrapCFHTML(html);
    const AnsiString utf8 = UTF8Encode(html);
    TGlobalMemory block(BlockOf(utf8.data(), utf8.size()));
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    const TScopeExit close([clipboard] { clipboard->Close(); });
    if (block.Get()) {
        clipboard->SetAsHandle(static_cast<Word>(HTMLFormat()), block.Get());
        block.Release();
    }
    clipboard->SetAsText(html);
}

// --- cutting -------------------------------------------------------------------------------

void TAdvStringGrid::CutToClipboard()
{
    const int left = SaveStartCol(), right = SaveEndCol();
    const int top = SaveStartRow(), bottom = SaveEndRow();
    // Raises, with nothing changed, when the copy cannot reach the clipboard.
    CopyRectToClipboard({left, top, right, bottom}, false);
    const bool always = FNavigation->GetAllowClipboardAlways();
    TAdvGridUndoRedo* undo = GetUndoRedo();
    if (undo)
        undo->StartSequence();
    {
        const TScopeExit stop([undo] {
            if (undo)
                undo->StopSequence();
        });
        for (int c = left; c <= right; ++c) {
            const int rc = RealColIndex(c);
            for (int r = top; r <= bottom; ++r) {
                if (!always && !IsEditable(rc, r))
                    continue;
                if (undo)
                    undo->RegisterChange(rc, r, GetCellText(rc, r), String());
                SetCellText(rc, r, String());
            }
        }
    }
    if (FShowModified->GetEnabled())
        for (int r = top; r <= bottom; ++r)
            SetRowModified(r, true);
    if (FNavigation->GetClipboardCutAction() == caRemove && GetOptions().Contains(goRowSelect))
        RemoveRows(top, bottom - top + 1);
    FClipLastOp = coCut;
}

void TAdvStringGrid::CutSelectionToClipboard()
{
    const TGridRect S0 = GetSelection();
    // Raises, with nothing changed, when the copy cannot reach the clipboard.
    CopySelectionToClipboard();
    TMouseActions* actions = FMouseActions.get();
    const bool persistent = actions->GetRowSelectPersistent();
    const bool modified = FShowModified->GetEnabled();
    const TGridRect sel = Normalised(GetSelection());
    if (actions->GetDisjunctRowSelect()) {
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (GetRowSelect(persistent ? RealRowIndex(r) : r)) {
                ClearRows(r, 1);
                if (modified)
                    SetRowModified(r, true);
            }
    } else if (actions->GetDisjunctColSelect()) {
        for (int c = GetFixedCols(); c < GetColCount(); ++c)
            if (GetColSelect(c))
                ClearCols(c, 1);
    } else {
        const bool always = FNavigation->GetAllowClipboardAlways();
        TAdvGridUndoRedo* undo = GetUndoRedo();
        if (undo)
            undo->StartSequence();
        {
            const TScopeExit stop([undo] {
                if (undo)
                    undo->StopSequence();
            });
            for (int c = sel.Left; c <= sel.Right; ++c) {
                const int rc = RealColIndex(c);
                for (int r = sel.Top; r <= sel.Bottom; ++r) {
                    if (!always && !IsEditable(rc, r))
                        continue;
                    if (undo)
                        undo->RegisterChange(rc, r, GetCellText(rc, r), String());
                    SetCellText(rc, r, String());
                }
            }
        }
        if (modified)
            for (int r = sel.Top; r <= sel.Bottom; ++r)
                SetRowModified(r, true);
        // The formatting went with the cells' stream.
        if (FNavigation->GetAllowFmtClipboard())
            for (int c = sel.Left; c <= sel.Right; ++c)
                for (int r = sel.Top; r <= sel.Bottom; ++r)
                    FreeCellProperties(RealColIndex(c), r);
    }
    FClipLastOp = coCut;
    if (OnCellsChanged)
        OnCellsChanged(this, TRect(S0.Left, S0.Top, S0.Right, S0.Bottom));
    if (FNavigation->GetClipboardCutAction() == caRemove && GetOptions().Contains(goRowSelect)) {
        if (actions->GetDisjunctRowSelect()) {
            TOwned<TIntList> rows(New<TIntList>(0, 0));
            for (int r = GetFixedRows(); r < GetRowCount(); ++r)
                if (GetRowSelect(r))
                    rows->Add(r);
            ClearDisjunctRowSelect();
            RemoveRowList(rows.get());
        } else {
            const TGridRect now = Normalised(GetSelection());
            RemoveRows(now.Top, now.Bottom - now.Top + 1);
        }
    }
    if (NumHiddenColumns() > 0)
        Invalidate();
}
