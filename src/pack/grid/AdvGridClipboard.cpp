// Clipboard copy and cut: the selection or the save range as a text block,
// with a rich-text top-left cell as "Rich Text Format" and the cells' binary
// stream as "TAdvStringGrid Cells" beside it, and the whole grid as "HTML
// Format". All renderings of one copy go on while the clipboard is open
// once, so they stay together. A cut changes cells only after its copy
// reached the clipboard: when another program holds it, the copy raises and
// the grid is left as it was.
#include "AdvGrid.h"
#include "UndoSequence.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

// A stream kept in blocks of 1 MB that never move once written: a stream
// grown in one piece copies itself each time it outgrows its memory, which
// for the cells of a large copy costs more than writing them. Only writing
// and asking for the size are needed.
class TBlockListStream : public TStream {
public:
    int Read(void*, int) override { return 0; }
    int Write(const void* Buffer, int Count) override
    {
        const auto* bytes = static_cast<const Byte*>(Buffer);
        for (int left = Count; left > 0;) {
            if (blocks_.empty() || used_ == BlockSize) {
                blocks_.push_back(std::make_unique_for_overwrite<Byte[]>(BlockSize));
                used_ = 0;
            }
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(left), BlockSize - used_);
            std::memcpy(blocks_.back().get() + used_, bytes, n);
            used_ += n;
            bytes += n;
            left -= static_cast<int>(n);
        }
        size_ += static_cast<std::size_t>(std::max(Count, 0));
        return Count;
    }
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override
    {
        if (Offset != 0 || Origin == soBeginning)
            throw EStreamError(L"A block list stream is written from start to end");
        return static_cast<Int64>(size_);
    }
    std::size_t Size() const { return size_; }
    void CopyTo(Byte* Target) const
    {
        for (std::size_t i = 0; i < blocks_.size(); ++i) {
            const std::size_t n = i + 1 < blocks_.size() ? BlockSize : used_;
            std::memcpy(Target + i * BlockSize, blocks_[i].get(), n);
        }
    }

private:
    static constexpr std::size_t BlockSize = 1 << 20;
    std::vector<std::unique_ptr<Byte[]>> blocks_;
    std::size_t used_ = 0;
    std::size_t size_ = 0;
};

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

namespace {

// Where the text block goes: a buffer sized for the length the stored texts
// add up to, grown while writing should the clipboard's rules lengthen a text.
class TTextSink {
public:
    explicit TTextSink(const std::function<wchar_t*(std::size_t)>& Resize) : resize_(Resize) {}

    bool Reserve(std::size_t Capacity)
    {
        out_ = resize_(Capacity);
        capacity_ = out_ ? Capacity : 0;
        return out_ != nullptr;
    }
    void Add(const wchar_t* Text, std::size_t Count)
    {
        if (Count > capacity_ - length_) {
            const std::size_t capacity = std::max(length_ + Count, capacity_ + capacity_ / 2);
            out_ = resize_(capacity);
            if (!out_)
                throw EOutOfResources(L"Out of system resources");
            capacity_ = capacity;
        }
        std::memcpy(out_ + length_, Text, Count * sizeof(wchar_t));
        length_ += Count;
    }
    void Add(const String& Text) { Add(Text.data(), Text.size()); }
    // The buffer cut to the text written.
    bool Finish() { return length_ == capacity_ || resize_(length_) != nullptr; }

private:
    const std::function<wchar_t*(std::size_t)>& resize_;
    wchar_t* out_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
};

bool NeedsClipboardRules(const String& Text)
{
    return std::any_of(Text.begin(), Text.end(),
                       [](wchar_t ch) { return ch == L'\r' || ch == L'<' || ch == L'{' || ch == L'|'; });
}

} // namespace

bool TAdvStringGrid::WriteRectText(const TGridRect& Rect, bool SelectedOnly,
                                   const std::function<wchar_t*(std::size_t)>& Resize)
{
    FClipTopLeft = TPoint(Rect.Left, Rect.Top);
    TMouseActions* actions = FMouseActions.get();
    const bool rowsByFlag = SelectedOnly && actions->GetDisjunctRowSelect() && !actions->GetDisjunctColSelect();
    const bool colsByFlag = SelectedOnly && actions->GetDisjunctColSelect();
    std::vector<int> takenCols;  // real indices, -1 for a column left out
    for (int C = Rect.Left; C <= Rect.Right; ++C)
        takenCols.push_back(!colsByFlag || GetColSelect(C) ? RealColIndex(C) : -1);
    const int cols = static_cast<int>(takenCols.size());
    std::vector<bool> rowTaken;
    for (int R = Rect.Top; R <= Rect.Bottom; ++R)
        rowTaken.push_back(!rowsByFlag || GetRowSelect(actions->GetRowSelectPersistent() ? RealRowIndex(R) : R));

    // The stored texts' length, a quick look at the rows without reading a
    // text: the block is that long unless the clipboard's rules change one.
    static const std::vector<String> noTexts;
    static const String noText;
    std::size_t length = 0;
    for (int R = Rect.Top; R <= Rect.Bottom; ++R) {
        if (!rowTaken[static_cast<std::size_t>(R - Rect.Top)])
            continue;
        bool objects = false;
        const std::vector<String>& texts = StoredRowTexts(R, objects);
        for (int c = 0; c < cols; ++c) {
            const int col = takenCols[static_cast<std::size_t>(c)];
            if (col < 0)
                continue;
            if (static_cast<std::size_t>(col) < texts.size())
                length += texts[static_cast<std::size_t>(col)].size();
            if (c + 1 < cols)
                ++length;
        }
        if (Rect.Top < Rect.Bottom)
            length += 2;
    }
    TTextSink sink(Resize);
    if (!sink.Reserve(length))
        return false;

    ExportNotification(0, -1);
    const TScopeExit ended([this] { ExportNotification(2, -1); });
    // Each cell's text is taken once, while the rows are announced as the
    // measuring pass; the writing pass's announcements follow, so that the
    // hook sees the same sequence of states either way. A text that none of
    // the clipboard's rules touch goes as it is stored, without a copy.
    const int state = Rect.Top <= GetFixedRows() && Rect.Bottom >= GetRowCount() - FFixedFooters - 1 ? 1 : 3;
    const bool savesStored = SavesStoredTexts();
    for (int R = Rect.Top; R <= Rect.Bottom; ++R) {
        ExportNotification(state, R);
        if (!rowTaken[static_cast<std::size_t>(R - Rect.Top)])
            continue;
        bool objects = true;
        const std::vector<String>& texts = savesStored ? StoredRowTexts(R, objects) : noTexts;
        for (int c = 0; c < cols; ++c) {
            const int col = takenCols[static_cast<std::size_t>(c)];
            if (col < 0)
                continue;
            const String* stored = nullptr;
            if (savesStored && !objects)
                stored = static_cast<std::size_t>(col) < texts.size() ? &texts[static_cast<std::size_t>(col)] : &noText;
            else if (savesStored)
                stored = StoredCellSaveText(col, R);
            if (stored && !NeedsClipboardRules(*stored))
                sink.Add(*stored);
            else
                sink.Add(ClipboardCellText(col, R));
            if (c + 1 < cols)
                sink.Add(L"\t", 1);
        }
        if (Rect.Top < Rect.Bottom)
            sink.Add(L"\r\n", 2);
    }
    for (int R = Rect.Top; R <= Rect.Bottom; ++R)
        ExportNotification(1, R);
    return sink.Finish();
}

String TAdvStringGrid::RectToText(const TGridRect& Rect, bool SelectedOnly)
{
    String text;
    WriteRectText(Rect, SelectedOnly, [&text](std::size_t Length) {
        text.resize(Length);
        return text.data();
    });
    return text;
}

String TAdvStringGrid::GetSelectionAsText() { return RectToText(Normalised(GetSelection()), false); }

// --- copying -------------------------------------------------------------------------------

void TAdvStringGrid::CopyRectToClipboard(const TGridRect& Rect, bool SelectedOnly)
{
    // The block is written straight into the memory the clipboard takes over.
    TGlobalMemory memory;
    std::optional<TGlobalLock> lock;
    std::size_t length = 0;
    const bool written = WriteRectText(Rect, SelectedOnly, [&](std::size_t Length) -> wchar_t* {
        const SIZE_T bytes = (Length + 1) * sizeof(wchar_t);
        lock.reset();
        if (!memory.Get()) {
            memory = TGlobalMemory(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
        } else if (HGLOBAL moved = GlobalReAlloc(memory.Get(), bytes, GMEM_MOVEABLE)) {
            memory.Release();
            memory = TGlobalMemory(moved);
        } else {
            return nullptr;
        }
        if (!memory.Get())
            return nullptr;
        lock.emplace(memory.Get());
        length = Length;
        return static_cast<wchar_t*>(lock->Data());
    });
    if (written && lock && lock->Data())
        static_cast<wchar_t*>(lock->Data())[length] = L'\0';
    lock.reset();
    if (!written)
        throw EOutOfResources(L"Out of system resources");
    TClipboard* clipboard = Clipboard();
    clipboard->Open();
    const TScopeExit close([clipboard] { clipboard->Close(); });
    clipboard->SetAsHandle(CF_UNICODETEXT, memory.Get());
    memory.Release(); // the clipboard has it now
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
    TOwned<TBlockListStream> stream(New<TBlockListStream>());
    SaveRectToBinStream(TRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom), stream.get());
    TGlobalMemory block(GMEM_MOVEABLE | GMEM_DDESHARE, stream->Size());
    if (!block.Get())
        return;
    {
        TGlobalLock lock(block.Get());
        if (!lock.Data())
            return;
        stream->CopyTo(static_cast<Byte*>(lock.Data()));
    }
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
    // A cut that removes its rows is one undo step with its clear: undone,
    // the rows are back with their texts.
    const TUndoSequence whole(undo);
    {
        const TUndoSequence step(undo);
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
            SetRowModified(RealRowIndex(r), true);
    if (FNavigation->GetClipboardCutAction() == caRemove && GetOptions().Contains(goRowSelect) && top <= bottom &&
        top >= 0 && top < GetRowCount()) {
        std::vector<int> rows;
        for (int r = top; r <= std::min(bottom, GetRowCount() - 1); ++r)
            rows.push_back(r);
        RemoveRowsRecorded(rows, [&] { RemoveRows(top, bottom - top + 1); });
    }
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
    // A cut is one undo step with the removal of its rows, when it removes them.
    const TUndoSequence whole(GetUndoRedo());
    if (actions->GetDisjunctRowSelect()) {
        std::vector<int> rows, cols;
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (GetRowSelect(persistent ? RealRowIndex(r) : r))
                rows.push_back(r);
        for (int c = 0; c < TotalColCount(); ++c)
            cols.push_back(c);
        ClearRecorded(rows, cols, [&] {
            for (int r : rows) {
                ClearRows(r, 1);
                if (modified)
                    SetRowModified(RealRowIndex(r), true);
            }
        });
    } else if (actions->GetDisjunctColSelect()) {
        // Recorded as the rows' cut is: one undo step brings the columns back.
        std::vector<int> picked, rows, cols;
        for (int c = GetFixedCols(); c < GetColCount(); ++c)
            if (GetColSelect(c)) {
                picked.push_back(c);
                cols.push_back(StorageCol(c));
            }
        for (int r = 0; r < GetRowCount(); ++r)
            rows.push_back(r);
        ClearRecorded(rows, cols, [&] {
            for (int c : picked)
                ClearCols(c, 1);
        });
    } else {
        const bool always = FNavigation->GetAllowClipboardAlways();
        TAdvGridUndoRedo* undo = GetUndoRedo();
        {
            const TUndoSequence step(undo);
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
                SetRowModified(RealRowIndex(r), true);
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
            TOwned<TIntList> list(New<TIntList>(0, 0));
            std::vector<int> rows;
            for (int r = GetFixedRows(); r < GetRowCount(); ++r)
                if (IsRowSelected(r)) {
                    list->Add(r);
                    rows.push_back(r);
                }
            ClearDisjunctRowSelect();
            RemoveRowsRecorded(rows, [&] { RemoveRowList(list.get()); });
        } else {
            const TGridRect now = Normalised(GetSelection());
            std::vector<int> rows;
            for (int r = std::max(now.Top, 0); r <= std::min(now.Bottom, GetRowCount() - 1); ++r)
                rows.push_back(r);
            RemoveRowsRecorded(rows, [&] { RemoveRows(now.Top, now.Bottom - now.Top + 1); });
        }
    }
    if (NumHiddenColumns() > 0)
        Invalidate();
}
