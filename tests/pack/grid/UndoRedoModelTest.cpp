// A random model of the undo history. Two shown grids side by side, each
// with its own history, row selection, drags and drops, and cuts that take
// their rows out, go through a seeded sequence of steps drawn from: edits
// recorded as an edit records them (the fixed column too), undo and redo
// on either grid, moves and swaps of columns and rows, every road of
// sorting under every setting that moves cells, hiding rows and columns,
// filters on, stacked and off, cuts (a range of rows, rows picked one by
// one, every normal row), pastes that add rows (text and the grid's own
// cells, growing the grid or inserting, some adding a column), on every
// third seed ColCount, RowCount, FixedCols and FixedRows set without the
// history and MaxLevel set (small ones too), and, where asked, real drags of the mouse within
// and between the grids. Steps may open a sequence before they run and
// close one after (nested, and some left open to the end); an undo or redo
// closes what is open first. After each step every stop has its start before it,
// and no undo or redo stops within what is left of a sequence: it is one
// step (unless a limit of 1 or 2, which cannot hold a sequence and its
// markers, came while it was open). Then, for each grid: undo all the way gives every column its start
// texts and the grid its start rows, with the title row fixed (unless the
// grid's shape or its history was cut short without the history); redo all
// the way gives the end (with a history kept linear); and two more rounds
// of undo all and redo all give exactly, row by row, the grid the first
// round gave.
//
// Each column is known by its title, which nothing writes (the columns a
// paste added, untitled, by their texts); a column's texts are compared as
// a sorted list over every row, hidden ones too, since sorts and moves are
// not undone. A failing sequence is shrunk to the
// shortest one that still fails, which is printed step by step.
//
// The short runs (without drags, and a few seeds with them) are part of
// the suite. The long run:
//   TAVELIN_UNDO_MODEL=100x1000 tests_pack_grid.exe --gtest_filter=UndoRedoModel.LongRun
// runs 100 seeds of 1,000 steps with every operation, drags included;
// "100x1000+57" starts at seed 57, "nodrags" anywhere in the value leaves
// the drags out, "short" draws only the kinds of step the short run draws,
// and "noshrink" tells a failing seed's whole sequence unshrunk. A seed's
// first N steps are the same whatever the count, so "1x674+75" runs the
// start of seed 75 that the shrinker told.
#include "GridDragWalker.h"
#include "GridKeyInput.h"
#include "Clipbrd.h"
#include "SysUtils.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <string>

using namespace datagrid_test;

namespace {

constexpr int Cols = 5;
constexpr int StartRows = 8;  // the title row and seven normal rows

enum TKind {
    kEdit, kUndo, kRedo, kSwapColumns, kMoveColumn, kMoveRow, kMoveRows, kSwapRows, kSort, kSortByColumn,
    kSortIndexed, kSortLine, kUnSort, kHideRows, kUnHideRows, kHideColumn, kFilterOn, kFilterStacked, kFilterOff,
    kCutRange, kCutPicked, kCutAll, kPasteGrowing, kPasteInsert, kPasteCells, kDragWithin, kDragBetween,
    kColCount, kRowCount, kMaxLevel, kKinds
};

// Each kind's name, as a row of the shrunk table spells it.
constexpr const char* KindNames[kKinds] = {
    "kEdit", "kUndo", "kRedo", "kSwapColumns", "kMoveColumn", "kMoveRow", "kMoveRows", "kSwapRows", "kSort",
    "kSortByColumn", "kSortIndexed", "kSortLine", "kUnSort", "kHideRows", "kUnHideRows", "kHideColumn", "kFilterOn",
    "kFilterStacked", "kFilterOff", "kCutRange", "kCutPicked", "kCutAll", "kPasteGrowing", "kPasteInsert",
    "kPasteCells", "kDragWithin", "kDragBetween", "kColCount", "kRowCount", "kMaxLevel"};

// How often each kind is drawn.
constexpr int Weights[kKinds] = {8, 5, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 2, 2, 2, 1, 1, 1};

// A step as drawn: its kind, its grid and raw numbers that it reads
// against the grid as it is when it runs, so that a step means something
// whatever steps before it were left out.
struct TStep {
    int kind = 0;
    int grid = 0;
    uint32_t p[6] = {};
};

constexpr uint32_t Bit(int Kind)
{
    return 1u << Kind;
}
// Not a kind of its own: whether the sorts may move the cells of one
// column while the rows stay (SingleColumn, NormalCellsOnly).
constexpr uint32_t OneColumnSorts = Bit(kKinds);
// Nor this: whether steps open and close sequences.
constexpr uint32_t Sequences = Bit(kKinds + 1);
constexpr uint32_t AllKinds = Sequences | (Sequences - 1);
constexpr uint32_t Drags = Bit(kDragWithin) | Bit(kDragBetween);
// The steps that change the grid's shape or the history's length without
// the history: after them undo all the way cannot give the start, and the
// rounds of undo all and redo all are checked against one another alone.
// Every third seed draws them.
constexpr uint32_t Shaping = Bit(kColCount) | Bit(kRowCount) | Bit(kMaxLevel);
// The steps the history records.
constexpr uint32_t Recording = Bit(kEdit) | Bit(kCutRange) | Bit(kCutPicked) | Bit(kCutAll) | Bit(kPasteGrowing) |
                               Bit(kPasteInsert) | Bit(kPasteCells) | Drags;
// The steps the short run draws: every kind but the drags, which a run of
// their own draws, shorter for the real mouse walks.
constexpr uint32_t ShortRunKinds = AllKinds & ~Drags;
// The steps the run with drags draws: every kind, sorts of one column too,
// which give the rows a move within a grid takes out cells of other rows.
constexpr uint32_t DragRunKinds = ShortRunKinds | Drags;

std::vector<TStep> DrawSteps(unsigned Seed, int Count, uint32_t Kinds)
{
    std::mt19937 random(Seed);
    int total = 0;
    for (int k = 0; k < kKinds; ++k)
        total += (Kinds & Bit(k)) ? Weights[k] : 0;
    std::vector<TStep> steps(static_cast<size_t>(Count));
    for (TStep& s : steps) {
        int pick = static_cast<int>(random() % static_cast<uint32_t>(total));
        for (s.kind = 0; s.kind < kKinds; ++s.kind) {
            const int w = (Kinds & Bit(s.kind)) ? Weights[s.kind] : 0;
            if (pick < w)
                break;
            pick -= w;
        }
        s.grid = static_cast<int>(random() % 2);
        for (uint32_t& v : s.p)
            v = random();
    }
    return steps;
}

// Each column's texts over every row but the title, hidden rows too,
// sorted, by the column's title; and the rows of the whole table.
struct TContents {
    std::map<String, std::vector<String>> columns;
    int rows = 0;
    int fixedRows = 0;
};

TContents ContentsOf(TAdvStringGrid* g)
{
    TContents c;
    c.rows = g->TotalRowCount();
    c.fixedRows = g->GetFixedRows();
    std::vector<std::vector<String>> untitled;
    for (int col = 0; col < g->TotalColCount(); ++col) {
        std::vector<String> texts;
        String title;
        for (int r = 0; r < g->TotalRowCount(); ++r) {
            TStrings* hidden = g->GetHiddenRowStrings(r);
            const String text = hidden ? (col < hidden->Count() ? hidden->Get(col) : String())
                                       : g->GetCells(col, g->DisplRowIndex(r));
            if (r == 0)
                title = text;
            else
                texts.push_back(text);
        }
        std::sort(texts.begin(), texts.end());
        if (title.empty())
            untitled.push_back(texts);
        else
            c.columns[title] = texts;
    }
    std::sort(untitled.begin(), untitled.end());
    for (size_t k = 0; k < untitled.size(); ++k)
        c.columns[L"(untitled " + IntToStr(static_cast<int>(k) + 1) + L")"] = untitled[k];
    return c;
}

std::string Narrow(const String& s)
{
    return std::string(s.begin(), s.end());
}

// The whole table as it stands, row by real row (hidden ones marked) and
// column by storage column: what each round of undo all (redo all) must
// give exactly as the first did.
std::vector<std::string> PictureOf(TAdvStringGrid* g)
{
    std::vector<std::string> rows;
    for (int r = 0; r < g->TotalRowCount(); ++r) {
        TStrings* hidden = g->GetHiddenRowStrings(r);
        std::string row = hidden ? "(hidden)" : "";
        for (int c = 0; c < g->TotalColCount(); ++c) {
            const String text = hidden ? (c < hidden->Count() ? hidden->Get(c) : String())
                                       : g->GetCells(c, g->DisplRowIndex(r));
            row += (c > 0 ? " " : "") + (text.empty() ? std::string("-") : Narrow(text));
        }
        rows.push_back(row);
    }
    return rows;
}

// The first row where two pictures part, empty when none.
std::string PictureDiffers(const std::vector<std::string>& Got, const std::vector<std::string>& Want)
{
    if (Got.size() != Want.size())
        return "rows " + std::to_string(Got.size()) + " instead of " + std::to_string(Want.size());
    for (size_t r = 0; r < Got.size(); ++r)
        if (Got[r] != Want[r])
            return "real row " + std::to_string(r) + " holds " + Got[r] + " instead of " + Want[r];
    return {};
}

// The first difference, empty when none.
std::string Differs(const TContents& Got, const TContents& Want, bool Fixed)
{
    if (Got.rows != Want.rows)
        return "rows " + std::to_string(Got.rows) + " instead of " + std::to_string(Want.rows);
    if (Fixed && Got.fixedRows != Want.fixedRows)
        return "fixed rows " + std::to_string(Got.fixedRows) + " instead of " + std::to_string(Want.fixedRows);
    if (Got.columns.size() != Want.columns.size())
        return "columns " + std::to_string(Got.columns.size()) + " instead of " + std::to_string(Want.columns.size());
    for (const auto& [title, texts] : Want.columns) {
        const auto got = Got.columns.find(title);
        if (got == Got.columns.end())
            return "no column titled " + Narrow(title);
        if (got->second != texts) {
            std::string missing, extra;
            std::vector<String> a = got->second, b = texts, d;
            std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(d));
            for (const String& t : d)
                missing += " '" + Narrow(t) + "'";
            d.clear();
            std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
            for (const String& t : d)
                extra += " '" + Narrow(t) + "'";
            return "column " + Narrow(title) + ": lacks" + missing + ", has more" + extra;
        }
    }
    return {};
}

// One run of a sequence on two fresh grids.
class TModelRun {
public:
    TModelRun(bool Linear, uint32_t Kinds)
        : linear_(Linear), drags_((Kinds & Drags) != 0), oneColumn_((Kinds & OneColumnSorts) != 0),
          sequences_((Kinds & Sequences) != 0)
    {
        for (int k = 0; k < 2; ++k) {
            TAdvStringGrid* g = f_.AddGrid(10 + 390 * k, Cols, StartRows);
            const wchar_t letter = static_cast<wchar_t>(L'a' + k);
            for (int r = 0; r < StartRows; ++r)
                for (int c = 0; c < Cols; ++c)
                    g->SetCells(c, r, String(1, letter) + IntToStr(r) + L"." + IntToStr(c));
            g->SetOptions(g->GetOptions() + goRowSelect);
            TDragDropSettings* dd = g->GetDragDropSettings();
            dd->SetOleDropSource(true);
            dd->SetOleDropTarget(true);
            dd->SetOleEntireRows(true);
            dd->SetOleRemoveRows(true);
            dd->SetOleInsertRows(true);
            g->GetNavigation()->SetAllowClipboardAlways(true);
            g->GetNavigation()->SetClipboardCutAction(caRemove);
            history_[k].reset(New<TAdvGridUndoRedo>(nullptr));
            g->SetUndoRedo(history_[k].get());
            grids_[k] = g;
        }
        f_.Ready();
        for (int k = 0; k < 2; ++k)
            start_[k] = ContentsOf(grids_[k]);
    }
    ~TModelRun()
    {
        for (int k = 0; k < 2; ++k)
            grids_[k]->SetUndoRedo(nullptr);
    }
    TModelRun(const TModelRun&) = delete;
    TModelRun& operator=(const TModelRun&) = delete;

    // Runs the steps and the checks at the end; the first fault found, empty when none.
    std::string Run(const std::vector<TStep>& Steps)
    {
        int kind = -1;
        try {
            for (const TStep& s : Steps) {
                kind = s.kind;
                const size_t told = trace_.size();
                Step(s);
                // A step that found nothing to do says so, so that a shrunk
                // sequence reads whole.
                if (trace_.size() == told)
                    Note(s.grid, "(nothing to do for a step of kind " + std::to_string(s.kind) + ")");
                if (gaveUp_)
                    return "a drag's walk gave up";
                if (!fault_.empty())
                    return fault_;
            }
            kind = -1;
            return Check();
        } catch (const Exception& e) {
            return "raised \"" + Narrow(e.Message()) + "\" " +
                   (kind < 0 ? std::string("in the checks") : "in a step of kind " + std::to_string(kind)) +
                   ", after: " + (trace_.empty() ? std::string() : trace_.back());
        }
    }
    const std::vector<std::string>& Trace() const { return trace_; }

private:
    TDragForm f_;
    TAdvStringGrid* grids_[2] = {};
    TOwned<TAdvGridUndoRedo> history_[2];
    TContents start_[2];
    bool linear_;
    bool drags_;
    bool oneColumn_;
    bool sequences_;
    bool gaveUp_ = false;
    std::string fault_;
    // Per grid: the sequences open (nested), the outermost one's number,
    // the sequence each item was recorded in by the item's ID (0: none),
    // and the sequences a limit of 1 or 2 came on while they were open.
    int depth_[2] = {};
    int sequence_[2] = {};
    int sequencesMade_ = 0;
    std::map<int, int> sequenceOf_[2];
    std::set<int> breakable_;
    // A grid changed in shape, or its history shortened, without the history
    // cannot be undone to its start.
    bool startLost_[2] = {};
    int made_ = 0;
    std::vector<std::string> trace_;

    void Note(int Grid, const std::string& What) { trace_.push_back(std::string(1, static_cast<char>('a' + Grid)) + ": " + What); }

    static int In(uint32_t v, int lo, int hi) { return hi < lo ? lo : lo + static_cast<int>(v % static_cast<uint32_t>(hi - lo + 1)); }

    void UndoAll(int k)
    {
        for (int guard = history_[k]->GetItems()->Count() + 1; history_[k]->CanUndo() && guard > 0; --guard) {
            history_[k]->Undo();
            CheckSteps(k, "undo");
        }
    }
    void RedoAll(int k)
    {
        for (int guard = history_[k]->GetItems()->Count() + 1; history_[k]->CanRedo() && guard > 0; --guard) {
            history_[k]->Redo();
            CheckSteps(k, "redo");
        }
    }

    int SequenceOf(int k, int Index) const
    {
        const auto found = sequenceOf_[k].find(history_[k]->GetItems()->Item(Index)->GetID());
        return found == sequenceOf_[k].end() ? 0 : found->second;
    }
    // Gives the items new since the last call the sequence open now, and
    // checks that every stop has its start before it.
    void Tag(int k)
    {
        TUndoRedoCollection* items = history_[k]->GetItems();
        bool open = false;
        for (int i = 0; i < items->Count(); ++i) {
            TUndoRedoItem* item = items->Item(i);
            sequenceOf_[k].emplace(item->GetID(), depth_[k] > 0 ? sequence_[k] : 0);
            if (item->GetSequenceStop() && !open && fault_.empty())
                fault_ = std::string(1, static_cast<char>('a' + k)) + ": item " + std::to_string(i) +
                         " is a stop without its start";
            open = item->GetSequenceStart() || (open && !item->GetSequenceStop());
        }
    }
    // An undo or redo ends between steps: never within what is left of a sequence.
    void CheckSteps(int k, const char* What)
    {
        const int level = history_[k]->GetLevel();
        if (level <= 0 || level >= history_[k]->GetItems()->Count() || !fault_.empty())
            return;
        // A sequence still open is undone a change at a time, as a start
        // without its stop always was.
        const int below = SequenceOf(k, level - 1);
        if (below != 0 && below == SequenceOf(k, level) && breakable_.count(below) == 0 &&
            !(depth_[k] > 0 && below == sequence_[k]))
            fault_ = std::string(1, static_cast<char>('a' + k)) + ": " + What + " left level " +
                     std::to_string(level) + " within sequence " + std::to_string(below);
    }
    void StartSequence(int k)
    {
        if (depth_[k]++ == 0)
            sequence_[k] = ++sequencesMade_;
        const int level = history_[k]->GetMaxLevel();
        if (level == 1 || level == 2)
            breakable_.insert(sequence_[k]);
        Note(k, "start sequence " + std::to_string(sequence_[k]) + " (depth " + std::to_string(depth_[k]) + ")");
        history_[k]->StartSequence();
        Tag(k);
    }
    void StopSequence(int k)
    {
        Note(k, "stop sequence " + std::to_string(sequence_[k]) + " (depth " + std::to_string(depth_[k]) + ")");
        history_[k]->StopSequence();
        Tag(k);
        --depth_[k];
    }
    // A history kept linear records nothing while undone items wait: they
    // are redone first, before the step reads the grid's shape.
    void BeforeRecording(int k)
    {
        if (!linear_ || !history_[k]->CanRedo())
            return;
        Note(k, "redo all (the history is kept linear)");
        RedoAll(k);
    }

    std::string Check()
    {
        for (int k = 0; k < 2; ++k) {
            const std::string name(1, static_cast<char>('a' + k));
            if (linear_)
                RedoAll(k);
            const TContents end = ContentsOf(grids_[k]);
            UndoAll(k);
            const std::vector<std::string> undone = PictureOf(grids_[k]);
            if (!startLost_[k])
                if (std::string d = Differs(ContentsOf(grids_[k]), start_[k], true); !d.empty())
                    return name + ", undone all the way: " + d;
            RedoAll(k);
            const std::vector<std::string> redone = PictureOf(grids_[k]);
            if (linear_)
                if (std::string d = Differs(ContentsOf(grids_[k]), end, false); !d.empty())
                    return name + ", redone all the way: " + d;
            // Undo and redo of each step are one another's exact reverse:
            // every further round gives the grid the first gave, row by row.
            for (int round = 2; round <= 3; ++round) {
                const std::string which = ", round " + std::to_string(round);
                UndoAll(k);
                if (std::string d = PictureDiffers(PictureOf(grids_[k]), undone); !d.empty())
                    return name + ", undone all the way" + which + ": " + d;
                RedoAll(k);
                if (std::string d = PictureDiffers(PictureOf(grids_[k]), redone); !d.empty())
                    return name + ", redone all the way" + which + ": " + d;
            }
        }
        return {};
    }

    String NewText(const char* prefix)
    {
        return String(prefix, prefix + std::strlen(prefix)) + IntToStr(++made_);
    }

    void SetSortSettings(TAdvStringGrid* g, uint32_t v)
    {
        TSortSettings* s = g->GetSortSettings();
        s->SetSingleColumn(oneColumn_ && v % 4 == 0);
        s->SetNormalCellsOnly(oneColumn_ && v / 4 % 4 == 0);
        s->SetDirection(v / 16 % 2 ? sdDescending : sdAscending);
        s->SetFull(v / 32 % 2 != 0);
        s->SetIgnoreBlanks(v / 64 % 2 != 0);
        s->SetBlankPos(v / 128 % 2 ? blLast : blFirst);
        s->SetIgnoreCase(v / 256 % 2 != 0);
        s->SetAutoFormat(v / 512 % 2 != 0);
    }
    static std::string Settings(TAdvStringGrid* g)
    {
        TSortSettings* s = g->GetSortSettings();
        std::string t;
        if (s->GetSingleColumn())
            t += " SingleColumn";
        if (s->GetNormalCellsOnly())
            t += " NormalCellsOnly";
        t += s->GetDirection() == sdDescending ? " descending" : " ascending";
        if (s->GetFull())
            t += " Full";
        if (s->GetIgnoreBlanks())
            t += s->GetBlankPos() == blLast ? " IgnoreBlanks(last)" : " IgnoreBlanks(first)";
        return t;
    }

    // A text block of Lines lines of Fields fields, each a new text.
    String Block(int Lines, int Fields)
    {
        String text;
        for (int l = 0; l < Lines; ++l) {
            if (l > 0)
                text += L"\r\n";
            for (int f = 0; f < Fields; ++f) {
                if (f > 0)
                    text += L"\t";
                text += NewText("p");
            }
        }
        return text;
    }

    void SelectRows(TAdvStringGrid* g, int Top, int Bottom)
    {
        g->SetSelection({g->GetFixedCols(), Top, g->GetColCount() - 1, Bottom});
    }

    // The first and last shown normal rows that lie on the screen.
    void VisibleRows(TAdvStringGrid* g, int& First, int& Last)
    {
        First = std::max(g->GetTopRow(), g->GetFixedRows());
        Last = std::min(g->GetRowCount() - 1, g->GetTopRow() + g->GetVisibleRowCount() - 1);
    }

    // A step may open a sequence before it and close one after it; an
    // undo or redo closes every open one first.
    void Step(const TStep& s)
    {
        const int k = s.grid;
        const uint32_t mark = sequences_ ? s.p[5] % 8 : 0;
        if (s.kind == kUndo || s.kind == kRedo)
            while (depth_[k] > 0)
                StopSequence(k);
        else if (mark == 1) {
            BeforeRecording(k);
            StartSequence(k);
        }
        RunStep(s);
        for (int g = 0; g < 2; ++g)
            Tag(g);
        if (s.kind == kUndo || s.kind == kRedo)
            CheckSteps(k, s.kind == kUndo ? "Undo" : "Redo");
        if (mark == 2 && depth_[k] > 0)
            StopSequence(k);
    }

    void RunStep(const TStep& s)
    {
        const int k = s.grid;
        if (Bit(s.kind) & Recording & (drags_ ? AllKinds : ~Drags)) {
            BeforeRecording(k);
            if (s.kind == kDragBetween)
                BeforeRecording(1 - k);
        }
        TAdvStringGrid* g = grids_[k];
        TAdvGridUndoRedo* h = history_[k].get();
        const int rows = g->GetRowCount();
        const int fixed = g->GetFixedRows();
        const int normal = rows - fixed;
        const int total = g->TotalRowCount();
        const int cols = g->TotalColCount();
        const uint32_t* p = s.p;
        switch (s.kind) {
        case kEdit: {
            if (normal <= 0)
                return;
            const int col = In(p[0], 0, cols - 1);
            const int row = In(p[1], fixed, rows - 1);
            const String text = NewText("e");
            Note(k, "edit (" + std::to_string(col) + ", " + std::to_string(row) + ") to " + Narrow(text));
            h->RegisterChange(col, row, g->GetCellText(col, row), text);
            g->SetCellText(col, row, text);
            return;
        }
        case kUndo:
            Note(k, "Undo");
            h->Undo();
            return;
        case kRedo:
            Note(k, "Redo");
            h->Redo();
            return;
        case kSwapColumns: {
            const int a = In(p[0], 0, cols - 1), b = In(p[1], 0, cols - 1);
            Note(k, "SwapColumns(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->SwapColumns(a, b);
            return;
        }
        case kMoveColumn: {
            const int a = In(p[0], 0, g->GetColCount() - 1), b = In(p[1], 0, g->GetColCount() - 1);
            Note(k, "MoveColumn(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->MoveColumn(a, b);
            return;
        }
        case kMoveRow: {
            if (normal < 2)
                return;
            const int a = In(p[0], fixed, rows - 1), b = In(p[1], fixed, rows - 1);
            Note(k, "MoveRow(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->MoveRow(a, b);
            return;
        }
        case kMoveRows: {
            if (normal < 2)
                return;
            const int a = In(p[0], fixed, rows - 1), b = In(p[1], fixed, rows - 1);
            const int count = In(p[2], 1, std::min(3, rows - a));
            Note(k, "MoveRows(" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(count) + ")");
            g->MoveRows(a, b, count);
            return;
        }
        case kSwapRows: {
            if (normal < 2)
                return;
            const int a = In(p[0], fixed, rows - 1), b = In(p[1], fixed, rows - 1);
            Note(k, "SwapRows(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->SwapRows(a, b);
            return;
        }
        case kSort: {
            SetSortSettings(g, p[0]);
            const int col = In(p[1], 0, cols - 1);
            Note(k, "Sort(" + std::to_string(col) + ")" + Settings(g));
            g->Sort(col, g->GetSortSettings()->GetDirection());
            return;
        }
        case kSortByColumn: {
            SetSortSettings(g, p[0]);
            const int col = In(p[1], 0, cols - 1);
            Note(k, "SortByColumn(" + std::to_string(col) + ")" + Settings(g));
            g->SortByColumn(col);
            return;
        }
        case kSortIndexed: {
            SetSortSettings(g, p[0]);
            g->GetSortIndexes()->Clear();
            std::string named;
            for (int i = 0, n = In(p[1], 1, 2); i < n; ++i) {
                const int col = In(p[2 + i], 0, cols - 1);
                const bool ascending = p[4] >> i & 1;
                g->GetSortIndexes()->AddIndex(col, ascending);
                named += " " + std::to_string(col) + (ascending ? "u" : "d");
            }
            Note(k, "QSortIndexed" + named + Settings(g));
            g->QSortIndexed();
            return;
        }
        case kSortLine: {
            if (normal < 2)
                return;
            SetSortSettings(g, p[0]);
            const int col = In(p[1], 0, cols - 1);
            g->GetSortSettings()->SetColumn(col);
            const int a = In(p[2], fixed, rows - 1), b = In(p[3], fixed, rows - 1);
            Note(k, "SortLine(" + std::to_string(col) + ", " + std::to_string(a) + ", " + std::to_string(b) + ")" +
                        Settings(g));
            g->SortLine(col, a, b);
            return;
        }
        case kUnSort:
            SetSortSettings(g, p[0]);
            Note(k, "QUnSort" + Settings(g));
            g->QUnSort();
            return;
        case kHideRows: {
            if (total < 2)
                return;
            const int a = In(p[0], 1, total - 1);
            const int b = std::min(total - 1, a + In(p[1], 0, 2));
            Note(k, "HideRows(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->HideRows(a, b);
            return;
        }
        case kUnHideRows: {
            if (p[0] % 3 == 0) {
                Note(k, "UnHideRowsAll");
                g->UnHideRowsAll();
                return;
            }
            const int a = In(p[1], 1, total - 1);
            const int b = std::min(total - 1, a + In(p[2], 0, 3));
            Note(k, "UnHideRows(" + std::to_string(a) + ", " + std::to_string(b) + ")");
            g->UnHideRows(a, b);
            return;
        }
        case kHideColumn: {
            const int col = In(p[0], 1, cols - 1);
            if (p[1] % 2) {
                Note(k, "HideColumn(" + std::to_string(col) + ")");
                g->HideColumn(col);
            } else {
                Note(k, "UnHideColumn(" + std::to_string(col) + ")");
                g->UnHideColumn(col);
            }
            return;
        }
        case kFilterOn:
        case kFilterStacked: {
            const bool active = g->GetFilterActive();
            if ((s.kind == kFilterOn) == active)
                return;
            const int col = In(p[0], 0, cols - 1);
            // Texts hold digits: keep those with, or without, one of them.
            const String condition = String(p[1] % 2 ? L"!" : L"") + L"*" + IntToStr(In(p[2], 1, 7)) + L"*";
            g->GetFilter()->Clear();
            TFilterData* data = g->GetFilter()->Add();
            data->SetColumn(col);
            data->SetCondition(condition);
            Note(k, std::string(active ? "stacked filter" : "filter on") + " column " + std::to_string(col) + " \"" +
                        Narrow(condition) + "\"");
            if (active)
                g->ApplyFilter();
            else
                g->SetFilterActive(true);
            return;
        }
        case kFilterOff:
            if (!g->GetFilterActive())
                return;
            if (p[0] % 2) {
                Note(k, "RemoveLastFilter");
                g->RemoveLastFilter();
            } else {
                Note(k, "filter off");
                g->SetFilterActive(false);
            }
            return;
        case kCutRange:
        case kCutAll: {
            if (normal <= 0)
                return;
            const int a = s.kind == kCutAll ? fixed : In(p[0], fixed, rows - 1);
            const int b = s.kind == kCutAll ? rows - 1 : std::min(rows - 1, a + In(p[1], 0, 2));
            Note(k, "cut rows " + std::to_string(a) + " to " + std::to_string(b));
            SelectRows(g, a, b);
            g->CutSelectionToClipboard();
            return;
        }
        case kCutPicked: {
            if (normal <= 0)
                return;
            g->GetMouseActions()->SetDisjunctRowSelect(true);
            g->ClearRowSelect();
            std::string picked;
            for (int i = 0, n = In(p[0], 1, 3); i < n; ++i) {
                const int r = In(p[1 + i], fixed, rows - 1);
                g->SetRowSelect(r, true);
                picked += " " + std::to_string(r);
            }
            Note(k, "cut rows picked one by one:" + picked);
            g->CutSelectionToClipboard();
            g->GetMouseActions()->SetDisjunctRowSelect(false);
            return;
        }
        case kPasteGrowing:
        case kPasteInsert: {
            if (normal <= 0)
                return;
            const bool insert = s.kind == kPasteInsert;
            const int row = insert ? In(p[0], fixed, rows - 1) : std::max(fixed, rows - 1 - In(p[0], 0, 1));
            // Up to one field wider than the columns shown: such a paste adds a column.
            const String text = Block(In(p[1], 1, 3), In(p[2], 1, g->GetColCount() - g->GetFixedCols() + 1));
            Clipboard()->SetAsText(text);
            g->GetNavigation()->SetClipboardPasteAction(insert ? paInsert : paReplace);
            SelectRows(g, row, row);
            Note(k, std::string(insert ? "paste inserting" : "paste") + " at row " + std::to_string(row) + ": " +
                        Narrow(text));
            g->PasteSelectionFromClipboard();
            g->GetNavigation()->SetClipboardPasteAction(paReplace);
            return;
        }
        case kPasteCells: {
            if (normal <= 0)
                return;
            const int a = In(p[0], fixed, rows - 1);
            const int b = std::min(rows - 1, a + In(p[1], 0, 1));
            const bool insert = p[3] % 2 != 0;
            const int row = insert ? In(p[2], fixed, rows - 1) : std::max(fixed, rows - 1 - In(p[2], 0, 1));
            g->GetNavigation()->SetAllowFmtClipboard(true);
            SelectRows(g, a, b);
            g->CopySelectionToClipboard();
            g->GetNavigation()->SetClipboardPasteAction(insert ? paInsert : paReplace);
            SelectRows(g, row, row);
            Note(k, "cells of rows " + std::to_string(a) + " to " + std::to_string(b) + " pasted" +
                        (insert ? " inserting" : "") + " at row " + std::to_string(row));
            g->PasteSelectionFromClipboard();
            g->GetNavigation()->SetClipboardPasteAction(paReplace);
            g->GetNavigation()->SetAllowFmtClipboard(false);
            return;
        }
        case kDragWithin:
        case kDragBetween: {
            if (!drags_ || normal <= 0)
                return;
            TAdvStringGrid* target = s.kind == kDragWithin ? g : grids_[1 - k];
            int first = 0, last = 0;
            VisibleRows(g, first, last);
            if (last < first)
                return;
            const int a = In(p[0], first, last);
            const int b = std::min(last, a + In(p[1], 0, 1));
            int tFirst = 0, tLast = 0;
            VisibleRows(target, tFirst, tLast);
            const int to = In(p[2], target->GetFixedRows(), std::max(tLast, target->GetFixedRows()));
            const bool copy = p[3] % 4 == 0;
            Note(k, std::string(copy ? "drag copying" : "drag moving") + " rows " + std::to_string(a) + " to " +
                        std::to_string(b) + " onto row " + std::to_string(to) +
                        (target == g ? " of the same grid" : " of the other grid"));
            SelectRows(g, a, b);
            TWatchedDrag drag(g, {target});
            // Pressed and dropped on the first normal column in view: columns
            // pastes added may have scrolled the others out.
            drag.Run(CellCentre(g, g->GetLeftCol(), a),
                     {.path = {CellCentre(target, target->GetLeftCol(), to)}, .ctrl = copy});
            gaveUp_ = drag.signals.gaveUp;
            // The walk's handlers go with the walk.
            for (TAdvStringGrid* w : {g, target}) {
                w->OnMouseDown = nullptr;
                w->OnOleDragStart = nullptr;
                w->OnEndBlockFocus = nullptr;
                w->OnOleDragStop = nullptr;
                w->OnOleDragOver = nullptr;
            }
            return;
        }
        case kColCount: {
            // A quarter of these steps set the fixed columns instead.
            if (p[1] % 4 == 3) {
                const int fixedCols = In(p[2], 0, std::min(2, g->GetColCount() - 1));
                Note(k, "FixedCols " + std::to_string(fixedCols) + " (not recorded)");
                g->SetFixedCols(fixedCols);
                startLost_[k] = true;
                return;
            }
            // Lowered, the count cuts off the last columns (a column a paste
            // added, too); raised, it adds empty ones.
            const int count = In(p[0], g->GetFixedCols() + 1, g->GetColCount() + 1);
            Note(k, "ColCount " + std::to_string(count) + " (not recorded)");
            g->SetColCount(count);
            startLost_[k] = true;
            return;
        }
        case kRowCount: {
            // A quarter of these steps set the fixed rows instead.
            if (p[1] % 4 == 3) {
                const int fixedRows = In(p[2], 0, std::min(2, rows - 1));
                Note(k, "FixedRows " + std::to_string(fixedRows) + " (not recorded)");
                g->SetFixedRows(fixedRows);
                startLost_[k] = true;
                return;
            }
            const int count = In(p[0], fixed + 1, rows + 2);
            Note(k, "RowCount " + std::to_string(count) + " (not recorded)");
            g->SetRowCount(count);
            startLost_[k] = true;
            return;
        }
        case kMaxLevel: {
            // Off, or a little above or below the items there are: the
            // oldest items go as new ones come.
            const int count = h->GetItems()->Count();
            const int level = p[0] % 3 == 0   ? 0
                              : p[0] % 3 == 1 ? In(p[1], 1, 4)
                                              : std::max(1, In(p[1], count - 3, count + 6));
            Note(k, "MaxLevel " + std::to_string(level));
            h->SetMaxLevel(level);
            if (depth_[k] > 0 && (level == 1 || level == 2))
                breakable_.insert(sequence_[k]);
            startLost_[k] = startLost_[k] || level > 0;
            return;
        }
        default:
            return;
        }
    }
};

bool FailsAlone(const std::vector<TStep>& Steps, bool Linear, uint32_t Kinds, std::string* Fault = nullptr,
                std::vector<std::string>* Trace = nullptr)
{
    TModelRun run(Linear, Kinds);
    const std::string fault = run.Run(Steps);
    if (Fault)
        *Fault = fault;
    if (Trace)
        *Trace = run.Trace();
    return !fault.empty();
}

// The shortest sequence found that still fails. The fault shows only at
// the end, so the shortest failing start is cut first by bisection (cheap
// where every run walks the mouse), then whole kinds of step; then chunks
// are left out while it fails without them, halving the chunks down to
// single steps. Each shorter one found is told on the error stream, so
// that a long shrink stopped early still leaves one.
std::vector<TStep> Shrink(std::vector<TStep> Steps, bool Linear, uint32_t Kinds)
{
    std::string fault;
    const auto told = [&](const std::vector<TStep>& Now) {
        std::fprintf(stderr, "shrinking: %zu steps still fail: %s\n", Now.size(), fault.c_str());
        if (Now.size() <= 60) {
            std::vector<std::string> trace;
            FailsAlone(Now, Linear, Kinds, nullptr, &trace);
            for (const std::string& line : trace)
                std::fprintf(stderr, "  %s\n", line.c_str());
        }
        std::fflush(stderr);
    };
    size_t low = 1, failing = Steps.size();
    while (low < failing) {
        const size_t mid = low + (failing - low) / 2;
        std::string found;
        if (FailsAlone(std::vector<TStep>(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(mid)), Linear,
                       Kinds, &found)) {
            failing = mid;
            fault = found;
        } else {
            low = mid + 1;
        }
    }
    Steps.resize(failing);
    if (fault.empty())
        FailsAlone(Steps, Linear, Kinds, &fault);
    told(Steps);
    // Whole kinds of step first: most of a long failing sequence is steps
    // of kinds that play no part, and one run leaves out all of a kind.
    for (int kind = 0; kind < kKinds && Steps.size() >= 2; ++kind) {
        std::vector<TStep> without;
        for (const TStep& step : Steps)
            if (step.kind != kind)
                without.push_back(step);
        if (without.size() < Steps.size() && !without.empty() && FailsAlone(without, Linear, Kinds, &fault)) {
            Steps = std::move(without);
            told(Steps);
        }
    }
    // Each pass tries every chunk once, going on after one that could go
    // (starting over would retry the chunks already kept); chunks halve
    // after a pass that left nothing out, and single steps are tried until
    // none can go.
    for (size_t chunk = std::max<size_t>(Steps.size() / 2, 1); Steps.size() >= 2;) {
        bool shorter = false;
        for (size_t at = 0; at < Steps.size();) {
            std::vector<TStep> without(Steps.begin(), Steps.begin() + static_cast<std::ptrdiff_t>(at));
            without.insert(without.end(), Steps.begin() + static_cast<std::ptrdiff_t>(std::min(at + chunk, Steps.size())),
                           Steps.end());
            if (FailsAlone(without, Linear, Kinds, &fault)) {
                Steps = std::move(without);
                told(Steps);
                shorter = true;
            } else {
                at += chunk;
            }
        }
        if (!shorter) {
            if (chunk == 1)
                break;
            chunk = std::max<size_t>(chunk / 2, 1);
        }
        chunk = std::min(chunk, std::max<size_t>(Steps.size() / 2, 1));
    }
    return Steps;
}

// Runs the seeds; a failing seed is shrunk and reported, and the run goes on.
void RunSeeds(unsigned First, int Seeds, int Steps, uint32_t Kinds, bool Shrinking = true)
{
    const bool Drags = (Kinds & ::Drags) != 0;
    int failed = 0;
    for (int i = 0; i < Seeds; ++i) {
        const unsigned seed = First + static_cast<unsigned>(i);
        // Even seeds keep the histories linear, odd ones record after undoing too.
        const bool linear = seed % 2 == 0;
        const uint32_t kinds = seed % 3 == 0 ? Kinds : Kinds & ~Shaping;
        const std::vector<TStep> steps = DrawSteps(seed, Steps, kinds);
        std::string fault;
        if (!FailsAlone(steps, linear, kinds, &fault))
            continue;
        ++failed;
        const std::vector<TStep> shortest = Shrinking ? Shrink(steps, linear, kinds) : steps;
        std::string shortFault;
        std::vector<std::string> trace;
        FailsAlone(shortest, linear, kinds, &shortFault, &trace);
        std::string told;
        for (const std::string& line : trace)
            told += "\n  " + line;
        // The steps as a row of the shrunk table spells them.
        told += "\nas steps:";
        for (const TStep& step : shortest) {
            told += std::string(" {") + KindNames[step.kind] + ", " + std::to_string(step.grid) + ", {";
            for (int v = 0; v < 6; ++v)
                told += (v > 0 ? ", " : "") + std::to_string(step.p[v]);
            told += "}},";
        }
        ADD_FAILURE() << "seed " << seed << (linear ? " (linear)" : "") << ": " << fault << "\nshortest failing sequence ("
                      << shortest.size() << " steps): " << shortFault << told;
    }
    std::printf("undo model: %d of %d seeds of %d steps failed%s\n", failed, Seeds, Steps, Drags ? ", drags included" : "");
}

} // namespace

// The short seeded run: seeds 1 to 20, 300 steps each, of every kind but
// the drags (see ShortRunKinds).
TEST(UndoRedoModel, ShortRun)
{
    RunSeeds(1, 20, 300, ShortRunKinds);
}

// Seeds 1 to 5 of the same kinds with real drags of the mouse within and
// between the grids.
TEST(UndoRedoModel, ShortRunWithDrags)
{
    RunSeeds(1, 5, 300, DragRunKinds);
}

// The start of seed 85 with drags: a move within a grid, recorded after
// an undo, redone while a step before it had out a row that stood in the
// grid when the move's last undo gathered into the row it put in, moves
// that gathering back and gathers for the row it takes out; its next undo
// makes the first gathering again rather than gathering anew, so that the
// second undo and redo rounds give what the first gave.
TEST(UndoRedoModel, SeedWithAMoveRedoneAfterAnEarlierStepTookARowOut)
{
    RunSeeds(85, 1, 520, DragRunKinds & ~Sequences);
}

// Sequences the long run found, shrunk, each as the steps it told: every
// round of undo all and redo all gives what the first gave.
TEST(UndoRedoModel, ShrunkSequencesOfTheLongRun)
{
    struct Row {
        const char* name;
        bool linear;
        std::vector<TStep> steps;
        std::vector<std::string> told;
        uint32_t kinds = ShortRunKinds;
    };
    const Row rows[] = {
        {"a row hidden by hand, cut again by a redo while a filter that hid nothing is on",
         true,
         {{kCutAll, 0, {}}, {kUndo, 0, {}}, {kHideRows, 0, {4, 1}}, {kEdit, 0, {}}, {kFilterOn, 0, {1, 0, 1}}},
         {"a: cut rows 1 to 7", "a: Undo", "a: HideRows(5, 6)", "a: redo all (the history is kept linear)",
          "a: filter on column 1 \"*2*\""}},
        // Seed 60: the cut takes the filter off and on again, which hid the
        // other rows anew at the lower count; the count raised again showed
        // their cells past it empty, until undo and redo hid the pasted rows
        // at the higher count.
        {"the only shown row cut while a lower ColCount cut off cells of the rows a filter hides",
         true,
         {{kPasteInsert, 1, {2, 1, 2}}, {kFilterOn, 1, {0, 0, 1}}, {kColCount, 1, {0}}, {kCutRange, 1, {0, 0}},
          {kColCount, 1, {1}}},
         {"b: paste inserting at row 3: p1\tp2\tp3\r\np4\tp5\tp6", "b: filter on column 0 \"*2*\"",
          "b: ColCount 2 (not recorded)", "b: cut rows 1 to 1", "b: ColCount 3 (not recorded)"}},
        {"a paste in a sequence whose stop comes as a lower limit drops its start",
         true,
         {{kPasteCells, 0, {3, 0, 2, 1, 0, 1}}, {kMaxLevel, 0, {1, 3}}, {kUndo, 0, {}}},
         {"a: start sequence 1 (depth 1)", "a: cells of rows 4 to 4 pasted inserting at row 3", "a: MaxLevel 4",
          "a: stop sequence 1 (depth 1)", "a: Undo"}},
        {"a paste in a sequence that reaches the limit",
         true,
         {{kMaxLevel, 0, {1, 3}}, {kPasteCells, 0, {3, 1, 0, 0, 0, 1}}, {kUndo, 0, {}}},
         {"a: MaxLevel 4", "a: start sequence 1 (depth 1)", "a: cells of rows 4 to 5 pasted at row 7",
          "a: stop sequence 1 (depth 1)", "a: Undo"}},
        // Seed 216: undo took out the only column left shown, which the
        // grid cannot give up; a column a lower ColCount cut off slid into
        // its place, and redo put the taken one back beside it.
        {"a pasted column taken out by undo where it is the only column left after a lower ColCount",
         true,
         {{kPasteInsert, 1, {5, 2, 4}}, {kSwapColumns, 1, {1, 5}}, {kSwapColumns, 1, {1, 0}},
          {kSwapColumns, 1, {1, 0, 0, 0, 0, 1}}, {kPasteInsert, 1, {8, 2, 5, 0, 0, 2}}, {kColCount, 1, {0}},
          {kSwapColumns, 1, {1, 0}}, {kHideColumn, 1, {0, 1}}, {kHideColumn, 1, {0, 0, 0, 0, 0, 1}},
          {kPasteInsert, 1, {7, 2, 2}}, {kMoveColumn, 1, {2, 0}}, {kColCount, 1, {1}}},
         {"b: paste inserting at row 6: p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10\r\np11\tp12\tp13\tp14\tp15",
          "b: SwapColumns(1, 5)", "b: SwapColumns(1, 0)", "b: start sequence 1 (depth 1)", "b: SwapColumns(1, 0)",
          "b: paste inserting at row 9: p16\tp17\tp18\tp19\tp20\tp21\r\np22\tp23\tp24\tp25\tp26\tp27\r\np28\tp29\tp30\t"
          "p31\tp32\tp33",
          "b: stop sequence 1 (depth 1)", "b: ColCount 2 (not recorded)", "b: SwapColumns(1, 0)", "b: HideColumn(1)",
          "b: start sequence 2 (depth 1)", "b: UnHideColumn(1)",
          "b: paste inserting at row 8: p34\tp35\tp36\r\np37\tp38\tp39\r\np40\tp41\tp42", "b: MoveColumn(2, 0)",
          "b: ColCount 2 (not recorded)"}},
        // Seed 108: a lower RowCount with a row hidden last.
        {"RowCount lowered by code while the last row is hidden",
         true,
         {{kCutRange, 0, {0, 2}}, {kPasteInsert, 0, {0, 1, 2}}, {kPasteInsert, 0, {4, 0, 3}},
          {kPasteInsert, 0, {2, 2, 4, 0, 0, 1}}, {kHideRows, 0, {9, 0}}, {kRowCount, 0, {7}}},
         {"a: cut rows 1 to 3", "a: paste inserting at row 1: p1\tp2\tp3\r\np4\tp5\tp6",
          "a: paste inserting at row 5: p7\tp8\tp9\tp10", "a: start sequence 1 (depth 1)",
          "a: paste inserting at row 3: p11\tp12\tp13\tp14\tp15\r\np16\tp17\tp18\tp19\tp20\r\np21\tp22\tp23\tp24\tp25",
          "a: HideRows(10, 10)", "a: RowCount 9 (not recorded)"}},
        {"RowCount lowered by code over pasted rows after a sort, the last row hidden",
         true,
         {{kHideColumn, 1, {2, 1}}, {kPasteInsert, 1, {1, 2, 0}}, {kRowCount, 1, {0, 3, 0}}, {kPasteCells, 1, {0, 1, 4, 1}},
          {kHideRows, 1, {11, 0, 0, 0, 0, 1}}, {kSortByColumn, 1, {5, 3}}, {kRowCount, 1, {1}}},
         {"b: HideColumn(3)", "b: paste inserting at row 2: p1\r\np2\r\np3", "b: FixedRows 0 (not recorded)",
          "b: cells of rows 0 to 1 pasted inserting at row 4", "b: start sequence 1 (depth 1)", "b: HideRows(12, 12)",
          "b: SortByColumn(3) ascending", "b: RowCount 2 (not recorded)"}},
        // Seed 222: a lower RowCount under a filter.
        {"RowCount set by code under a filter between cuts and pastes",
         true,
         {{kCutAll, 0, {0, 0, 0, 0, 0, 1}}, {kFilterOn, 0, {3, 1, 5, 0, 0, 2}}, {kRowCount, 0, {1}},
          {kCutRange, 0, {0, 1, 0, 0, 0, 1}}, {kPasteInsert, 0, {0, 0, 4}}, {kPasteInsert, 0, {1, 1, 3}},
          {kRowCount, 0, {2}}, {kCutRange, 0, {2, 0}}, {kCutRange, 0, {1, 0, 0, 0, 0, 1}}, {kRowCount, 0, {1}},
          {kHideRows, 0, {0, 1, 0, 0, 0, 1}}},
         {"a: start sequence 1 (depth 1)", "a: cut rows 1 to 7", "a: filter on column 3 \"!*6*\"",
          "a: stop sequence 1 (depth 1)", "a: RowCount 3 (not recorded)", "a: start sequence 2 (depth 1)",
          "a: cut rows 1 to 2", "a: paste inserting at row 0: p1\tp2\tp3\tp4\tp5",
          "a: paste inserting at row 1: p6\tp7\tp8\tp9\r\np10\tp11\tp12\tp13", "a: RowCount 3 (not recorded)",
          "a: cut rows 2 to 2", "a: start sequence 2 (depth 2)", "a: cut rows 1 to 1", "a: RowCount 3 (not recorded)",
          "a: start sequence 2 (depth 3)", "a: HideRows(1, 2)"}},
        // Seed 297: the empty row the grid keeps when every row went out
        // is the grid's, never one of the rows put back.
        {"every row cut with FixedRows 0, undone, then some cut again",
         false,
         {{kRowCount, 0, {0, 3, 0}}, {kCutAll, 0, {}}, {kUndo, 0, {}}, {kCutRange, 0, {3, 2}}},
         {"a: FixedRows 0 (not recorded)", "a: cut rows 0 to 7", "a: Undo", "a: cut rows 3 to 5"}},
        // Seeds 167 and 73 (with drags): a sequence left open to the end,
        // undone a change at a time and, until then, redone as one step.
        {"a sequence left open that inserts rows around a sort of one column and cuts them all",
         false,
         {{kPasteInsert, 1, {4, 0, 4}}, {kUndo, 1, {}}, {kEdit, 1, {4, 6, 0, 0, 0, 1}}, {kPasteInsert, 1, {2, 2, 4}},
          {kPasteInsert, 1, {5, 0, 5}}, {kSortByColumn, 1, {49, 4}}, {kPasteInsert, 1, {4, 0, 1}},
          {kSwapRows, 1, {1, 11}}, {kCutAll, 1, {}}},
         {"b: paste inserting at row 5: p1\tp2\tp3\tp4\tp5", "b: Undo", "b: start sequence 1 (depth 1)",
          "b: edit (4, 7) to e6",
          "b: paste inserting at row 3: p7\tp8\tp9\tp10\tp11\r\np12\tp13\tp14\tp15\tp16\r\np17\tp18\tp19\tp20\tp21",
          "b: paste inserting at row 6: p22\tp23\tp24\tp25\tp26\tp27",
          "b: SortByColumn(4) NormalCellsOnly descending Full", "b: paste inserting at row 5: p28\tp29",
          "b: SwapRows(2, 12)", "b: cut rows 1 to 12"}},
        {"a sequence left open that moves a row by a drag between sorts",
         false,
         {{kHideColumn, 0, {0, 1, 0, 0, 0, 1}}, {kPasteInsert, 0, {3, 2, 0}}, {kSort, 0, {197, 2}},
          {kDragWithin, 0, {3, 0, 3, 1}}, {kMoveColumn, 0, {3, 0}}, {kSortByColumn, 0, {100, 2}}},
         {"a: start sequence 1 (depth 1)", "a: HideColumn(1)", "a: paste inserting at row 4: p1\r\np2\r\np3",
          "a: Sort(2) ascending IgnoreBlanks(last)", "a: drag moving rows 4 to 4 onto row 4 of the same grid",
          "a: MoveColumn(3, 0)", "a: SortByColumn(2) SingleColumn ascending Full IgnoreBlanks(first)"},
         DragRunKinds},
        // Seed 137: undone, the sequence's cuts and paste are redone after a
        // sort that moved the fixed column's cells and gather into the rows
        // they take out cells that other rows' steps gathered too.
        {"a sequence of cuts around an inserting paste, undone before a sort of the normal cells only",
         false,
         {{kHideRows, 0, {3, 2}}, {kPasteGrowing, 0, {0, 1, 3}}, {kPasteCells, 0, {0, 1, 0, 0}},
          {kCutRange, 0, {4, 1, 0, 0, 0, 1}}, {kPasteInsert, 0, {1, 1, 4}}, {kCutRange, 0, {3, 2, 0, 0, 0, 2}},
          {kUndo, 0, {}}, {kSortIndexed, 0, {113, 0, 0, 0, 1, 1}}},
         {"a: HideRows(4, 6)", "a: paste at row 4: p1\tp2\tp3\tp4\r\np5\tp6\tp7\tp8",
          "a: cells of rows 1 to 2 pasted at row 5", "a: start sequence 1 (depth 1)", "a: cut rows 5 to 6",
          "a: paste inserting at row 2: p9\tp10\tp11\tp12\tp13\r\np14\tp15\tp16\tp17\tp18", "a: cut rows 4 to 6",
          "a: stop sequence 1 (depth 1)", "a: Undo", "a: start sequence 2 (depth 1)",
          "a: QSortIndexed 0u NormalCellsOnly descending Full IgnoreBlanks(first)"}},
        // Seed 167: as above, a row moved first, rows picked one by one, a
        // sort of one column alone.
        {"a sequence of picked cuts around an inserting paste, undone before a sort of one column alone",
         false,
         {{kPasteGrowing, 1, {0, 2, 2}}, {kMoveRow, 1, {2, 3, 0, 0, 0, 1}}, {kCutPicked, 1, {0, 5}},
          {kPasteInsert, 1, {3, 1, 2}}, {kCutPicked, 1, {2, 9, 5, 4, 0, 2}}, {kUndo, 1, {}}, {kSortByColumn, 1, {4, 4}}},
         {"b: paste at row 7: p1\tp2\tp3\r\np4\tp5\tp6\r\np7\tp8\tp9", "b: start sequence 1 (depth 1)", "b: MoveRow(3, 4)",
          "b: cut rows picked one by one: 6", "b: paste inserting at row 4: p10\tp11\tp12\r\np13\tp14\tp15",
          "b: cut rows picked one by one: 10 6 5", "b: stop sequence 1 (depth 1)", "b: Undo",
          "b: SortByColumn(4) SingleColumn ascending"}},
        // Seed 13 (with drags): cuts, a paste of the grid's own cells between
        // them, and a sort of the fixed column alone.
        {"a sequence of cuts around a paste of cells, undone before a sort of one column alone",
         false,
         {{kPasteGrowing, 0, {0, 1, 3}}, {kCutPicked, 0, {1, 5, 1, 0, 0, 1}}, {kCutRange, 0, {2, 1}},
          {kPasteCells, 0, {0, 1, 2, 1}}, {kCutPicked, 0, {0, 4, 0, 0, 0, 2}}, {kUndo, 0, {}}, {kSort, 0, {52, 0}}},
         {"a: paste at row 7: p1\tp2\tp3\tp4\r\np5\tp6\tp7\tp8", "a: start sequence 1 (depth 1)",
          "a: cut rows picked one by one: 6 2", "a: cut rows 3 to 4", "a: cells of rows 1 to 2 pasted inserting at row 3",
          "a: cut rows picked one by one: 5", "a: stop sequence 1 (depth 1)", "a: Undo",
          "a: Sort(0) SingleColumn descending Full"}},
        // Seed 231: a cut's gathering swaps an unnamed cell out of a row it
        // takes out; moved back the other way, that cell must go along, or
        // the older move of the same run is refused and the next round differs.
        {"picked cuts after a sort of one column alone: an unnamed cell a gathering swapped goes back along",
         false,
         {{kSwapRows, 0, {3237136440, 3350867165, 3691692845, 722821030, 1821687068, 4157577042}},
          {kPasteCells, 0, {8515052, 352346073, 3467474727, 3188077899, 3744797264, 2101452054}},
          {kCutPicked, 0, {271788753, 823404063, 924599770, 2660051350, 2718496275, 2833835307}},
          {kPasteInsert, 0, {698947632, 3486139281, 3185797823, 4165119905, 4066836428, 1261330420}},
          {kPasteCells, 0, {3611140292, 2675316429, 3473278413, 333384773, 507423429, 3861852437}},
          {kHideRows, 0, {2338958660, 1779130090, 446864135, 868446018, 1077984770, 1113748002}},
          {kCutPicked, 0, {944664522, 823802074, 2621204671, 802008241, 1463222121, 2182885839}},
          {kUndo, 0, {3214469018, 3781180662, 2043819532, 1434906676, 3245222413, 2322152639}},
          {kPasteCells, 0, {236524725, 3235796430, 903134114, 910932446, 1597473052, 1283302084}},
          {kSortByColumn, 0, {3220582908, 2647207578, 3926423488, 2951335616, 1396499251, 21768621}},
          {kCutPicked, 0, {1565924867, 1320661735, 1726702609, 1585296027, 2608533225, 2638373781}}},
         {"a: SwapRows(7, 3)", "a: cells of rows 1 to 2 pasted inserting at row 4", "a: cut rows picked one by one: 4",
          "a: paste inserting at row 1: p1\tp2\tp3\tp4", "a: cells of rows 3 to 4 pasted inserting at row 7",
          "a: HideRows(6, 7)", "a: cut rows picked one by one: 8", "a: Undo", "a: cells of rows 1 to 1 pasted at row 9",
          "a: SortByColumn(3) SingleColumn descending Full IgnoreBlanks(last)", "a: cut rows picked one by one: 8 5 1"}},
        // Seed 231 further on: a leaving row's column closes up over a cell
        // the history named as it came in; that name goes along with it, or
        // the move back is refused in the next round.
        {"picked cuts after sorts of one column: a column closing up takes along the name of a cell that came in",
         false,
         {{kSwapRows, 0, {3237136440, 3350867165, 3691692845, 722821030, 1821687068, 4157577042}},
          {kColCount, 0, {1059214160, 2228183964, 338883105, 3088719375, 1602082763, 3356995507}},
          {kPasteCells, 0, {8515052, 352346073, 3467474727, 3188077899, 3744797264, 2101452054}},
          {kCutPicked, 0, {271788753, 823404063, 924599770, 2660051350, 2718496275, 2833835307}},
          {kPasteGrowing, 0, {2037278403, 297349947, 2171104585, 376974718, 4193204531, 1600693503}},
          {kPasteInsert, 0, {698947632, 3486139281, 3185797823, 4165119905, 4066836428, 1261330420}},
          {kPasteCells, 0, {3611140292, 2675316429, 3473278413, 333384773, 507423429, 3861852437}},
          {kMoveRow, 0, {1977869539, 2966304072, 2923485373, 1751993550, 3020289144, 488588141}},
          {kHideRows, 0, {2338958660, 1779130090, 446864135, 868446018, 1077984770, 1113748002}},
          {kMoveColumn, 0, {3460630535, 2976267822, 949656944, 3046484776, 1543661316, 1742043908}},
          {kCutPicked, 0, {944664522, 823802074, 2621204671, 802008241, 1463222121, 2182885839}},
          {kUndo, 0, {3214469018, 3781180662, 2043819532, 1434906676, 3245222413, 2322152639}},
          {kPasteCells, 0, {236524725, 3235796430, 903134114, 910932446, 1597473052, 1283302084}},
          {kSortByColumn, 0, {3220582908, 2647207578, 3926423488, 2951335616, 1396499251, 21768621}},
          {kHideColumn, 0, {1755080410, 2258269895, 3048328298, 1861684920, 890427250, 1162197830}},
          {kMoveColumn, 0, {72128051, 3388746027, 420737996, 531780594, 611599880, 1948963703}},
          {kCutPicked, 0, {1565924867, 1320661735, 1726702609, 1585296027, 2608533225, 2638373781}},
          {kSortIndexed, 0, {2606453590, 2226191264, 2060862177, 2121303892, 1915122827, 3743486969}},
          {kCutPicked, 0, {3998333788, 669939243, 1436865198, 1210868335, 2952416928, 1660424483}}},
         {"a: SwapRows(7, 3)", "a: ColCount 2 (not recorded)", "a: cells of rows 1 to 2 pasted inserting at row 4", "a: cut rows picked one by one: 4", "a: paste at row 7: p1\tp2", "a: paste inserting at row 1: p3\tp4\tp5", "a: cells of rows 3 to 4 pasted inserting at row 7", "a: MoveRow(9, 7)", "a: HideRows(6, 7)", "a: MoveColumn(3, 2)", "a: cut rows picked one by one: 8", "a: Undo", "a: cells of rows 1 to 1 pasted at row 9", "a: SortByColumn(2) SingleColumn descending Full IgnoreBlanks(last)", "a: HideColumn(2)", "a: MoveColumn(2, 0)", "a: cut rows picked one by one: 8 5 1", "a: start sequence 1 (depth 1)", "a: QSortIndexed 1u descending IgnoreBlanks(first)", "a: cut rows picked one by one: 4 1"}},
        // Seed 273: pastes around a lower ColCount, a sequence of cuts the
        // history's limit cut short, cuts, an undo, and a sort of one column
        // that gave a cut row's text to a pasted row in a column a paste added
        // back: that text must survive the cut row coming back while the
        // column is out.
        {"a sequence of cuts the limit cut short around ColCount set by code, then cuts before a sort of one column",
         false,
         {{kPasteGrowing, 1, {1915686777, 695797435, 562157059, 2529243151, 1536781896, 1605051192}},
          {kHideColumn, 1, {260213926, 3810599827, 3547378355, 3658843036, 1759184326, 2928599720}},
          {kHideColumn, 1, {220679309, 3996666957, 1427879543, 424546312, 2338820625, 1205319712}},
          {kHideColumn, 1, {829392200, 1890444571, 1761130919, 3671252667, 950176894, 2265964515}},
          {kColCount, 1, {1151836289, 608148181, 2878692813, 2908485602, 1010323193, 4242723037}},
          {kMoveColumn, 1, {3568498292, 2075724411, 505607496, 1921074903, 1450211277, 4089165459}},
          {kHideColumn, 1, {1405936030, 772033971, 2994740120, 2116060224, 1701502894, 117681613}},
          {kMoveColumn, 1, {823266470, 2672799583, 1480751399, 1652972381, 1838009610, 4274225880}},
          {kMaxLevel, 1, {3906920212, 964664087, 556772469, 1592516889, 3124962752, 4123974649}},
          {kCutAll, 1, {3753627654, 1249717139, 2477492419, 4039664188, 3462754505, 1086764554}},
          {kColCount, 1, {2585354007, 2785177500, 3953905581, 921733116, 2801730414, 1621182012}},
          {kMaxLevel, 1, {330076710, 2023610184, 316330285, 88017082, 2251687410, 2557049614}},
          {kUndo, 1, {2540649668, 1360420633, 2726813821, 3763166738, 2156673100, 305456548}},
          {kPasteGrowing, 1, {3247236468, 3236204846, 1691695469, 3791951873, 3565134378, 2185127590}},
          {kColCount, 1, {797252601, 1679592174, 1907525668, 3662479927, 4272981617, 3608086916}},
          {kCutPicked, 1, {3148000207, 3354872524, 4146227803, 1208609086, 1369141044, 490764399}},
          {kCutAll, 1, {2334356331, 1165225254, 4149451087, 1031926625, 129806648, 1791566196}},
          {kUndo, 1, {2820265413, 3136774958, 1819588639, 3239480643, 3858682462, 904245419}},
          {kPasteInsert, 1, {2422580391, 2118287207, 260327395, 1383155657, 2278404663, 518266114}},
          {kSortLine, 1, {1714878888, 1059051169, 2913417477, 4255943554, 455377531, 366057382}}},
         {"b: paste at row 6: p1\tp2\tp3\tp4\tp5\r\np6\tp7\tp8\tp9\tp10", "b: HideColumn(2)", "b: HideColumn(5)",
          "b: HideColumn(1)", "b: ColCount 4 (not recorded)", "b: MoveColumn(0, 3)", "b: HideColumn(5)",
          "b: MoveColumn(2, 1)", "b: start sequence 1 (depth 1)", "b: MaxLevel 4", "b: cut rows 1 to 7",
          "b: stop sequence 1 (depth 1)", "b: ColCount 2 (not recorded)", "b: MaxLevel 0", "b: Undo",
          "b: paste at row 2: p11\tp12\r\np13\tp14\r\np15\tp16", "b: ColCount 2 (not recorded)",
          "b: cut rows picked one by one: 1 4", "b: cut rows 1 to 2", "b: Undo",
          "b: paste inserting at row 2: p17\tp18\r\np19\tp20\r\np21\tp22",
          "b: SortLine(4, 3, 5) SingleColumn ascending Full"}},
        // The same by hand: a row cut, the cut undone, a paste that adds back
        // the column a lower ColCount cut off, and a sort of that column that
        // gives the cut row's text to a pasted row. Redone, the cut takes the
        // row out before the column comes back into what the history keeps
        // of it; undone, the column goes while the row is out, and the row
        // comes back while the column is out: its text goes with the column.
        {"a row put back while a column a paste added back after a lower ColCount is out keeps its text",
         false,
         {{kColCount, 0, {2, 0}}, {kCutRange, 0, {0, 0}}, {kUndo, 0, {}}, {kPasteInsert, 0, {0, 1, 3}},
          {kSortLine, 0, {4, 4, 1, 2}}},
         {"a: ColCount 4 (not recorded)", "a: cut rows 1 to 1", "a: Undo",
          "a: paste inserting at row 1: p1\tp2\tp3\tp4\r\np5\tp6\tp7\tp8", "a: SortLine(4, 2, 3) SingleColumn ascending"}},
        // Seed 231, its second grid: a lower RowCount leaves rows stored past
        // the count, and a growing paste shows them again under their old
        // records as rows it adds; a sort of one column had moved the cell
        // of one of them into a row a cut took. Undone, the paste must take
        // out what the row held as it came, not pull its own cell back out
        // of the row the cut has, or the runs after it no longer mirror it.
        {"a paste growing over rows a lower RowCount left, whose own cells a sort of one column moved away",
         false,
         {{kPasteGrowing, 1, {2716073191, 4054946677, 3125035611, 4105691163, 652424374, 1120768379}},
          {kPasteGrowing, 1, {3717345062, 3624658286, 2729669261, 1925418705, 1353398340, 4139709950}},
          {kPasteInsert, 1, {936086456, 1302222526, 453271612, 2537187972, 606686643, 1222091862}},
          {kSort, 1, {2410704823, 2075945711, 2209057223, 1102847991, 1878185306, 3277002922}},
          {kCutRange, 1, {35405864, 34042285, 373410331, 4262631203, 1828439676, 4125829698}},
          {kSortIndexed, 1, {1825773042, 1586723470, 2809562740, 395743269, 1418787229, 3618769789}},
          {kCutRange, 1, {3899784825, 1950472884, 1396428110, 3929074638, 2343653689, 3507570391}},
          {kRowCount, 1, {3796563349, 455472916, 1369894424, 635351202, 189409888, 4118822928}},
          {kCutRange, 1, {2779989340, 916775150, 256642007, 20967080, 3948903658, 1086363028}},
          {kUndo, 1, {1387991102, 2604147560, 4121853073, 3284624390, 2927950414, 2096336418}},
          {kPasteGrowing, 1, {4151761125, 110938208, 2414708968, 848391285, 3372272938, 1003997638}}},
         {"b: paste at row 6: p1\tp2\r\np3\tp4", "b: paste at row 7: p5\tp6\r\np7\tp8\r\np9\tp10",
          "b: paste inserting at row 3: p11\tp12\tp13\r\np14\tp15\tp16", "b: Sort(1) descending Full",
          "b: cut rows 11 to 11", "b: QSortIndexed 0u NormalCellsOnly descending Full IgnoreBlanks(last)",
          "b: cut rows 6 to 6", "b: RowCount 9 (not recorded)", "b: cut rows 5 to 7", "b: Undo",
          "b: paste at row 7: p17\tp18\tp19\tp20\r\np21\tp22\tp23\tp24\r\np25\tp26\tp27\tp28"}},
        // Seed 366: the second round of redo all gives a pasted column two
        // pasted texts where the first gave empty cells.
        {"RowCount lowered by code over inserted pastes, one undone and redone, then pastes in a sequence",
         true,
         {{kHideColumn, 0, {3219824823, 1134173271, 3358402103, 2623432954, 26503755, 4221888845}},
          {kHideRows, 0, {387005504, 1369745117, 4012704470, 2935632826, 3705684989, 2144575031}},
          {kCutAll, 0, {3583991358, 3132204541, 3989314295, 1931009101, 1667289393, 3975272608}},
          {kUnHideRows, 0, {1094480053, 3338850814, 4132573666, 2149678821, 181398032, 3835899571}},
          {kPasteCells, 0, {1976610402, 228798153, 1746080085, 1789277115, 61698518, 3355402104}},
          {kHideRows, 0, {1089471572, 1424862751, 307715731, 13983602, 1750871089, 2998066115}},
          {kPasteInsert, 0, {1230557020, 648410584, 2895088799, 2623791251, 4108075, 2537886710}},
          {kCutRange, 0, {712015683, 863810825, 909654486, 1788849529, 2764563631, 2481364614}},
          {kPasteInsert, 0, {3251843561, 4199645668, 754639742, 339219862, 326671885, 1520934722}},
          {kHideColumn, 0, {2721974054, 1448555197, 573651380, 1806920385, 1001516212, 4215638563}},
          {kUnHideRows, 0, {3427423326, 1825715620, 1554082579, 1502081979, 3750460732, 3707862019}},
          {kPasteCells, 0, {594535547, 2679201191, 1525110313, 2461013487, 4114611040, 1519170394}},
          {kPasteCells, 0, {3487083238, 478024699, 2591913454, 3786242234, 3297625205, 2785338095}},
          {kPasteInsert, 0, {3871083907, 1777080984, 3604396119, 3550334756, 227584292, 3542909402}},
          {kRowCount, 0, {3867313522, 1614243793, 873815484, 2520813123, 295681767, 2410897468}},
          {kPasteInsert, 0, {4260589676, 3567939949, 3800372605, 1500324828, 4143668084, 16634034}},
          {kUndo, 0, {3808258789, 171916861, 217616488, 1017268983, 1911545696, 2895737158}},
          {kSwapColumns, 0, {2044449910, 446711296, 547659368, 2957620137, 2847321939, 1269715849}},
          {kPasteCells, 0, {677065453, 3803912925, 3306280706, 2424322541, 2233595487, 408428407}},
          {kPasteInsert, 0, {662878673, 2872077119, 1827009181, 3959573529, 2005592847, 4289763650}},
          {kPasteGrowing, 0, {3885862428, 2524971431, 2983981481, 3955358642, 1087674149, 1343503578}}},
         {"a: HideColumn(4)", "a: HideRows(5, 7)", "a: cut rows 1 to 4", "a: UnHideRows(2, 3)",
          "a: cells of rows 1 to 2 pasted inserting at row 2", "a: HideRows(3, 4)",
          "a: paste inserting at row 2: p1\tp2\tp3\tp4\r\np5\tp6\tp7\tp8", "a: cut rows 4 to 5",
          "a: paste inserting at row 3: p9\tp10\tp11\r\np12\tp13\tp14", "a: HideColumn(5)", "a: UnHideRowsAll",
          "a: cells of rows 4 to 5 pasted inserting at row 2", "a: cells of rows 9 to 10 pasted at row 10",
          "a: paste inserting at row 10: p15\tp16\tp17\tp18", "a: RowCount 4 (not recorded)",
          "a: paste inserting at row 3: p19\r\np20", "a: Undo", "a: redo all (the history is kept linear)",
          "a: start sequence 1 (depth 1)", "a: SwapColumns(6, 3)", "a: cells of rows 4 to 5 pasted inserting at row 2",
          "a: paste inserting at row 3: p21\tp22\r\np23\tp24\r\np25\tp26", "a: stop sequence 1 (depth 1)",
          "a: paste at row 10: p27\tp28\r\np29\tp30\r\np31\tp32"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string fault;
        std::vector<std::string> trace;
        FailsAlone(row.steps, row.linear, row.kinds, &fault, &trace);
        EXPECT_EQ(trace, row.told) << "the steps no longer mean what they meant";
        EXPECT_EQ(fault, "");
    }
}

// The long run, asked for by TAVELIN_UNDO_MODEL (see the top of this file).
TEST(UndoRedoModel, LongRun)
{
    const char* asked = std::getenv("TAVELIN_UNDO_MODEL");
    if (!asked || !*asked)
        GTEST_SKIP() << "set TAVELIN_UNDO_MODEL, e.g. 100x1000";
    const std::string value = asked;
    int seeds = 100, steps = 1000;
    unsigned first = 1;
    std::sscanf(value.c_str(), "%dx%d", &seeds, &steps);
    if (const size_t plus = value.find('+'); plus != std::string::npos)
        first = static_cast<unsigned>(std::strtoul(value.c_str() + plus + 1, nullptr, 10));
    uint32_t kinds = value.find("short") != std::string::npos ? ShortRunKinds : AllKinds;
    if (value.find("nodrags") != std::string::npos)
        kinds &= ~Drags;
    RunSeeds(first, seeds, steps, kinds, value.find("noshrink") == std::string::npos);
}
