// Every row of the table as a record: its cells, its check box, merged
// cells and colour, its selected, modified and disabled marks and the
// history's changes to it, through hiding, filtering, sorting, inserting,
// removing and moving rows in random order, checked after every step
// against a slow model of the rules that keeps the whole table in real order.
#include "DataGridSupport.h"
#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace datagrid_test;

namespace {

// Column 0 is the fixed one, and column 3 appears only as MergeCol + 1, the second half of a
// merged pair.
constexpr int Cols = 7;
constexpr int BoxCol = 1;     // a check box in some rows
constexpr int MergeCol = 2;   // merged with column 3 in some rows
constexpr int KeyCol = 4;     // sorted, filtered and changed through the history
constexpr int IdCol = 5;      // a different text in every row, coloured in some
constexpr int HiddenCol = 6;  // hidden all along
// Four texts over two dozen rows or more give many equal keys, so each filter pass can hide
// several rows and a sort meets ties.
const String Keys[] = {L"aa", L"bb", L"cc", L"dd"};

// A record is known by its address. Operations move or drop the pointer in TModel::rows, so the
// marks below travel with the row without being copied.
struct TRecord {
    std::array<String, Cols> cells;
    bool hidden = false;
    // Read only while hidden is true. Showing a row leaves the old value here, and the next hiding
    // overwrites it.
    int level = 0;  // the filter level that hid it
    bool selected = false, modified = false, disabled = false;
    bool hasBox = false, checked = false;
    bool merged = false;
    TColor colour = clNone;
    // Cleared by Erase. Undo and Redo skip the changes of a record that is no longer alive.
    bool alive = true;
};

struct TChange {
    TRecord* record;
    String before, after;
};

// The table in real order, with the rules of each operation.
struct TModel {
    // The index is the real row index. Entry 0 is the fixed row, which no operation here hides,
    // moves or removes. The pointers are owned by all.
    std::vector<TRecord*> rows;
    std::vector<std::unique_ptr<TRecord>> all;  // removed records too, for the history
    // Goes up with each filter pass that had rows to test and never comes down, so rows hidden by
    // different passes carry different levels.
    int filterLevel = 0;
    bool filterActive = false;
    String filteredKey;
    std::vector<TChange> history;
    // The number of changes in effect: entries below it are done, and the entry at this index is
    // the next to redo.
    int level = 0;
    bool moveSelection = true;  // the selection moves with sorted rows

    TRecord* Make()
    {
        all.push_back(std::make_unique<TRecord>());
        return all.back().get();
    }
    std::vector<TRecord*> Shown() const
    {
        std::vector<TRecord*> shown;
        for (TRecord* r : rows)
            if (!r->hidden)
                shown.push_back(r);
        return shown;
    }
    // The shown records in a new order take the places the shown rows had;
    // the hidden ones keep theirs.
    void Reorder(const std::vector<TRecord*>& shown)
    {
        // The new order must hold exactly the shown records, or k runs past its end. With real
        // rows F, a, x, b and x hidden, the order F, b, a gives F, b, x, a.
        size_t k = 0;
        for (TRecord*& r : rows)
            if (!r->hidden)
                r = shown[k++];
    }
    // Removing the last normal row of a table with no hidden rows takes
    // the fixed row away for good, which the run keeps clear of.
    bool LeavesANormalRow(size_t removed) const { return rows.size() - 1 > removed; }
    // The record stays in all, because the history may still point to it.
    void Erase(const std::vector<TRecord*>& gone)
    {
        for (TRecord* r : gone) {
            r->alive = false;
            std::erase(rows, r);
        }
    }
    // Before the record shown at display row d, or at the end.
    void InsertAt(int d, const std::vector<TRecord*>& added)
    {
        // Hidden rows just before the target stay before the added ones. With F, x, a and x
        // hidden, d = 1 finds a, giving F, x, new, a. When d is the number of shown rows, the new
        // ones go after everything, trailing hidden rows included.
        const std::vector<TRecord*> shown = Shown();
        auto at = d < static_cast<int>(shown.size()) ? std::find(rows.begin(), rows.end(), shown[static_cast<size_t>(d)])
                                                     : rows.end();
        rows.insert(at, added.begin(), added.end());
    }
    void FilterOn()
    {
        filterActive = true;
        const std::vector<TRecord*> shown = Shown();
        if (shown.size() <= 1)
            return;  // no normal row to test: no level either
        // Starts at 1 to pass the fixed row, which is always shown first. Rows already hidden are
        // not tested and keep their level. The selected mark is left alone, unlike in HideRows.
        for (size_t d = 1; d < shown.size(); ++d)
            if (shown[d]->cells[KeyCol] == filteredKey) {
                shown[d]->hidden = true;
                shown[d]->level = filterLevel;
            }
        ++filterLevel;
    }
    void FilterOff()
    {
        filterActive = false;
        if (filterLevel < 1)
            return;
        // Shows what the latest pass hid, at level filterLevel - 1. Rows hidden by HideRows have
        // level 0, so turning off the first filter (filterLevel 1) shows them too, while after a
        // second pass (filterLevel 2) only level 1 and above come back.
        for (TRecord* r : rows)
            if (r->hidden && r->level >= filterLevel - 1)
                r->hidden = false;
    }
};

// Writes n in base 26 with the highest digit first, so alphabetical order is the order of
// creation: 0 gives aaa, 27 gives abb. Texts would repeat from 17576 on, far more than a run
// creates.
String Letters(int n)
{
    String s(3, L'a');
    for (int i = 2; i >= 0; --i, n /= 26)
        s[static_cast<size_t>(i)] = static_cast<wchar_t>(L'a' + n % 26);
    return s;
}

// Drives the grid and the model side by side. The constructor gives both the same start, Step
// picks one random operation and applies it to each, and Check compares them in full. Check
// belongs after every Step, while trace_ still names the operation that made a difference.
class TRecordRun {
public:
    TRecordRun(unsigned seed, bool persistent)
        : random_(seed), g_(Cols, 25), persistent_(persistent), history_(New<TAdvGridUndoRedo>(nullptr))
    {
        g_->SetFixedRows(1);
        g_->SetFixedCols(1);
        g_->SetUndoRedo(history_);
        g_->GetMouseActions()->SetDisjunctRowSelect(true);
        g_->GetMouseActions()->SetRowSelectPersistent(persistent);
        g_->GetShowModified()->SetEnabled(true);
        // Seeds 1 to 6 cover both settings under both kinds of selection: even seeds move the
        // selection with sorted rows, odd ones leave it in place.
        m_.moveSelection = seed % 2 == 0;
        g_->GetNavigation()->SetMoveRowOnSort(m_.moveSelection);
        TFilterData* condition = g_->GetFilter()->Add();
        condition->SetColumn(KeyCol);
        const TColor colours[] = {clRed, clLime, clYellow};
        for (int r = 0; r < g_->GetRowCount(); ++r) {
            TRecord* rec = m_.Make();
            m_.rows.push_back(rec);
            // The model takes CellName as the text the grid was filled with; only the key and id
            // columns are written to the grid below. The Check before the first step confirms that
            // the two agree.
            for (int c = 0; c < Cols; ++c)
                rec->cells[static_cast<size_t>(c)] = CellName(c, r);
            if (r == 0)
                continue;
            rec->cells[KeyCol] = Pick(Keys);
            rec->cells[IdCol] = Letters(made_++);
            for (int c : {KeyCol, IdCol})
                g_->SetCells(c, r, rec->cells[static_cast<size_t>(c)]);
            // The three remainders overlap on purpose of coverage: row 9 has a box and a merge,
            // row 12 a box and a colour, row 17 a merge and a colour.
            if (r % 3 == 0) {
                rec->hasBox = true;
                rec->checked = r % 2 == 0;
                g_->AddCheckBox(BoxCol, r, rec->checked, false);
            }
            if (r % 4 == 1) {
                rec->merged = true;
                g_->MergeCells(MergeCol, r, 2, 1);
            }
            if (r % 5 == 2) {
                rec->colour = colours[r % 3];
                g_->GetCellProperties(IdCol, r)->SetBrushColor(rec->colour);
            }
        }
        // Being the last column, it can be hidden without shifting the others. Its text is still
        // compared in Check.
        g_->HideColumn(HiddenCol);
    }
    // The body runs before the members are destroyed, so the history goes while the grid that uses
    // it still exists.
    ~TRecordRun() { history_->Free(); }

    void Step()
    {
        // Taken before the operation, so display rows drawn below index this list even after the
        // grid has changed. A case that cannot apply breaks off without a change, and trace_ then
        // still names an earlier operation.
        const std::vector<TRecord*> shown = m_.Shown();
        const int rows = static_cast<int>(shown.size());
        const int total = static_cast<int>(m_.rows.size());
        switch (Between(0, 16)) {
        case 0: {
            // Real row indexes, so the range can include rows already hidden. At least one normal
            // row always remains, which keeps the range from 1 to total - 1 valid.
            const int from = Between(1, total - 1);
            const int to = std::min(total - 1, from + Between(0, 3));
            trace_ = "HideRows";
            g_->HideRows(from, to);
            for (int i = from; i <= to; ++i)
                if (!m_.rows[static_cast<size_t>(i)]->hidden) {
                    m_.rows[static_cast<size_t>(i)]->hidden = true;
                    m_.rows[static_cast<size_t>(i)]->level = 0;
                    // A selection kept by display row lets go of a row hidden.
                    if (!persistent_)
                        m_.rows[static_cast<size_t>(i)]->selected = false;
                }
            break;
        }
        case 1: {
            const int from = Between(0, total - 1);
            const int to = std::min(total - 1, from + Between(0, 5));
            trace_ = "UnHideRows";
            g_->UnHideRows(from, to);
            // Also shows rows hidden by an active filter. They stay in view until the next pass,
            // even if their key matches.
            for (int i = from; i <= to; ++i)
                m_.rows[static_cast<size_t>(i)]->hidden = false;
            break;
        }
        case 2:
            if (m_.filterActive)
                break;
            trace_ = "filter on";
            m_.filteredKey = Pick(Keys);
            // The condition keeps rows whose key differs from the picked one, so the model hides
            // the equal ones.
            g_->GetFilter()->Item(0)->SetCondition(L"!" + m_.filteredKey);
            g_->SetFilterActive(true);
            m_.FilterOn();
            break;
        case 3:
            if (!m_.filterActive)
                break;
            trace_ = "filter off";
            g_->SetFilterActive(false);
            m_.FilterOff();
            break;
        case 4: {
            if (rows < 2)
                break;
            const bool ascending = Between(0, 1) == 0;
            trace_ = "Sort";
            g_->Sort(KeyCol, ascending ? sdAscending : sdDescending);
            std::vector<TRecord*> order(shown.begin() + 1, shown.end());
            // The marks by place, read before the sort so that they can be put back by place
            // afterwards.
            std::vector<bool> selectedAt;
            for (TRecord* r : order)
                selectedAt.push_back(r->selected);
            // Equal keys are ordered by the id column, in the same direction. Ids are unique, so
            // there is just one right order and it does not matter that std::sort is unstable.
            std::sort(order.begin(), order.end(), [ascending](TRecord* a, TRecord* b) {
                const auto ka = std::tie(a->cells[KeyCol], a->cells[IdCol]);
                const auto kb = std::tie(b->cells[KeyCol], b->cells[IdCol]);
                return ascending ? ka < kb : kb < ka;
            });
            // Here the place keeps its mark, not the record: if a was selected in first place and
            // b sorts before it, b ends up selected.
            if (!m_.moveSelection)
                for (size_t k = 0; k < order.size(); ++k)
                    order[k]->selected = selectedAt[k];
            // Reorder expects every shown record, so the fixed row goes back in front.
            order.insert(order.begin(), shown.front());
            m_.Reorder(order);
            break;
        }
        case 5: {
            // d may equal rows, which adds at the end.
            const int d = Between(1, rows);
            const int count = Between(1, 3);
            trace_ = "InsertRows";
            g_->InsertRows(d, count);
            std::vector<TRecord*> added;
            for (int k = 0; k < count; ++k) {
                TRecord* rec = m_.Make();
                // The name and the id come from the same number, so made_ may only go up after
                // both are built. The first inserted row is n24 with id aay.
                rec->cells[0] = L"n" + IntToStr(made_);
                rec->cells[KeyCol] = Pick(Keys);
                rec->cells[IdCol] = Letters(made_++);
                for (int c : {0, KeyCol, IdCol})
                    g_->SetCells(c, d + k, rec->cells[static_cast<size_t>(c)]);
                added.push_back(rec);
            }
            // New records are shown even if their key matches an active filter; only a later pass
            // hides them.
            m_.InsertAt(d, added);
            break;
        }
        case 6: {
            if (rows < 2)
                break;
            const int d = Between(1, rows - 1);
            const int count = std::min(Between(1, 3), rows - d);
            if (!m_.LeavesANormalRow(static_cast<size_t>(count)))
                break;
            trace_ = "RemoveRows";
            g_->RemoveRows(d, count);
            const std::vector<TRecord*> gone(shown.begin() + d, shown.begin() + d + count);
            // Removing rows under a filter runs it afresh, in this order: show, erase, hide again.
            // Rows inserted or changed to the filtered key since the last pass disappear now, and
            // the new pass gets a higher level. The records in gone were picked beforehand, so the
            // rows shown in between do not shift the choice.
            if (m_.filterActive) {
                m_.FilterOff();
                m_.Erase(gone);
                m_.FilterOn();
            } else {
                m_.Erase(gone);
            }
            break;
        }
        case 7: {
            if (rows < 3)
                break;
            const int from = Between(1, rows - 1);
            const int to = Between(1, rows - 1);
            trace_ = "MoveRow";
            g_->MoveRow(from, to);
            std::vector<TRecord*> order = shown;
            TRecord* moved = order[static_cast<size_t>(from)];
            // Taking the record out first makes it end at display row to in either direction: F,
            // a, b, c with from 1 and to 3 gives F, b, c, a.
            order.erase(order.begin() + from);
            order.insert(order.begin() + to, moved);
            m_.Reorder(order);
            break;
        }
        case 8: {
            if (rows < 3)
                break;
            const int from = Between(1, rows - 1);
            const int count = Between(1, rows - from);
            int to = Between(1, rows - 1);
            if (from == to)
                break;
            trace_ = "MoveRows";
            g_->MoveRows(from, to, count);
            const std::vector<TRecord*> block(shown.begin() + from, shown.begin() + from + count);
            // A target beyond the row right after the block is counted before the block leaves, so
            // it shifts down by count. With F, a, b, c, d, e, from 1, count 2 and to 4, it becomes
            // 2 and the result is F, c, a, b, d, e.
            if (from + count < to)
                to -= count;
            // Not Erase, which would mark the records as gone and make the history skip them.
            for (TRecord* r : block)
                std::erase(m_.rows, r);
            // The limit is counted after the block is out, as a long block can leave fewer rows
            // than to. InsertAt moves the block in real order, so hidden rows may change their
            // index here, unlike in MoveRow.
            m_.InsertAt(std::min(to, static_cast<int>(m_.Shown().size())), block);
            break;
        }
        case 9: {
            if (rows < 2)
                break;
            std::vector<TRecord*> gone;
            // Only shown rows are removed. A selected row that is hidden survives, but loses its
            // mark in the loop below, as does every other row.
            for (size_t d = 1; d < shown.size(); ++d)
                if (shown[d]->selected)
                    gone.push_back(shown[d]);
            if (!m_.LeavesANormalRow(gone.size()))
                break;
            trace_ = "RemoveSelectedRows";
            g_->RemoveSelectedRows();
            m_.Erase(gone);
            for (TRecord* r : m_.rows)
                r->selected = false;
            break;
        }
        case 10: {
            // A persistent selection reaches hidden rows by their real index.
            if (persistent_) {
                const int i = Between(1, total - 1);
                TRecord* rec = m_.rows[static_cast<size_t>(i)];
                // Selects two times in three, so that marks build up over a run.
                rec->selected = Between(0, 2) > 0;
                trace_ = "SetRowSelect (real)";
                g_->SetRowSelect(i, rec->selected);
            } else if (rows > 1) {
                const int d = Between(1, rows - 1);
                shown[static_cast<size_t>(d)]->selected = Between(0, 2) > 0;
                trace_ = "SetRowSelect (display)";
                g_->SetRowSelect(d, shown[static_cast<size_t>(d)]->selected);
            }
            break;
        }
        case 11: {
            const int i = Between(1, total - 1);
            TRecord* rec = m_.rows[static_cast<size_t>(i)];
            rec->modified = Between(0, 2) > 0;
            trace_ = "SetRowModified";
            g_->SetRowModified(i, rec->modified);
            break;
        }
        case 12: {
            if (rows < 2)
                break;
            const int d = Between(1, rows - 1);
            const bool disable = Between(0, 2) > 0;
            // Disabling the current row makes another row current, which
            // marks it with the disjunct selection.
            if (disable && d == g_->GetRow())
                break;
            shown[static_cast<size_t>(d)]->disabled = disable;
            trace_ = "SetRowEnabled";
            g_->SetRowEnabled(d, !disable);
            break;
        }
        case 13: {
            const int i = Between(1, total - 1);
            TRecord* rec = m_.rows[static_cast<size_t>(i)];
            const bool state = Between(0, 1) == 0;
            trace_ = "SetCheckBoxState";
            // The result tells whether the cell has a box. The row is a real index, so this
            // reaches hidden rows too.
            EXPECT_EQ(g_->SetCheckBoxState(BoxCol, i, state), rec->hasBox) << trace_;
            if (rec->hasBox)
                rec->checked = state;
            break;
        }
        case 14: {
            if (rows < 2)
                break;
            const int d = Between(1, rows - 1);
            TRecord* rec = shown[static_cast<size_t>(d)];
            const String text = Pick(Keys);
            trace_ = "change";
            // The old text is read from the grid, so the change must be registered before the cell
            // is written. A text equal to the old one still counts as a change.
            history_->RegisterChange(KeyCol, d, g_->GetCells(KeyCol, d), text);
            g_->SetCells(KeyCol, d, text);
            m_.history.push_back({rec, rec->cells[KeyCol], text});
            // Undone changes are not dropped: with three changes and level 1, a new one makes four
            // and level 4, and the undone ones count as done again.
            m_.level = static_cast<int>(m_.history.size());
            rec->cells[KeyCol] = text;
            break;
        }
        case 15: {
            trace_ = "Undo";
            history_->Undo();
            // Changes whose rows are gone are passed over, before and after
            // the one undone, so that each undo changes a cell.
            const auto passGone = [&] {
                while (m_.level > 0 && !m_.history[static_cast<size_t>(m_.level - 1)].record->alive)
                    --m_.level;
            };
            // With three changes, the middle one's row gone and level 3, one undo reverts the
            // third and then passes the second, leaving level 1. If all the rows are gone, the
            // level falls to 0 and no cell changes.
            passGone();
            if (m_.level > 0) {
                const TChange& change = m_.history[static_cast<size_t>(--m_.level)];
                change.record->cells[KeyCol] = change.before;
            }
            passGone();
            break;
        }
        case 16: {
            trace_ = "Redo";
            history_->Redo();
            const int count = static_cast<int>(m_.history.size());
            // The mirror of Undo: the level climbs past changes of removed rows on both sides of
            // the one redone.
            const auto passGone = [&] {
                while (m_.level < count && !m_.history[static_cast<size_t>(m_.level)].record->alive)
                    ++m_.level;
            };
            passGone();
            if (m_.level < count) {
                const TChange& change = m_.history[static_cast<size_t>(m_.level++)];
                change.record->cells[KeyCol] = change.after;
            }
            passGone();
            break;
        }
        }
    }

    // Brings hidden rows back so that the last Check can also compare what it reads only from
    // shown rows, such as the enabled mark.
    void ShowAll()
    {
        trace_ = "UnHideRowsAll";
        g_->UnHideRowsAll();
        for (TRecord* r : m_.rows)
            r->hidden = false;
    }

    // Every record where the model has it, with all that belongs to it.
    void Check()
    {
        SCOPED_TRACE(trace_);
        const std::vector<TRecord*> shown = m_.Shown();
        // Fatal checks, because the loop below indexes the grid by the model's counts. They leave
        // only Check; the test's loop then stops on HasFailure.
        ASSERT_EQ(g_->GetRowCount(), static_cast<int>(shown.size()));
        ASSERT_EQ(g_->TotalRowCount(), static_cast<int>(m_.rows.size()));
        if (shown.size() > 1)
            EXPECT_EQ(g_->GetFixedRows(), 1);
        // The display row that goes with real row i. It advances only past shown rows, at the end
        // of the loop.
        int d = 0;
        int selected = 0, modified = 0;
        for (int i = 0; i < static_cast<int>(m_.rows.size()); ++i) {
            const TRecord* rec = m_.rows[static_cast<size_t>(i)];
            SCOPED_TRACE(testing::Message() << "real row " << i << " (" << rec->cells[0] << ")");
            ASSERT_EQ(g_->IsHiddenRow(i), rec->hidden);
            TStrings* hidden = g_->GetHiddenRowStrings(i);
            if (!rec->hidden)
                EXPECT_EQ(g_->RealRowIndex(d), i);
            // A hidden row has no display row, so its texts come from the strings kept for it.
            for (int c = 0; c < Cols; ++c)
                EXPECT_EQ(rec->hidden ? hidden->Get(c) : g_->GetCells(c, d), rec->cells[static_cast<size_t>(c)])
                    << "column " << c;
            // Looks up by real row, so hidden rows are covered. The result is null where a cell
            // has no properties, which the checks below take as no colour and no merge.
            auto props = [&](int c) { return dynamic_cast<TCellProperties*>(g_->GetRealRowObject(c, i)); };
            EXPECT_EQ(props(IdCol) ? props(IdCol)->GetBrushColor() : clNone, rec->colour);
            // The span counts the extra columns, so two merged cells give 1 on the base cell, and
            // the cell to its right must exist as a non-base one.
            EXPECT_EQ(props(MergeCol) && props(MergeCol)->GetCellSpanX() == 1 && props(MergeCol)->GetIsBaseCell(),
                      rec->merged);
            EXPECT_EQ(props(MergeCol + 1) && !props(MergeCol + 1)->GetIsBaseCell(), rec->merged);
            EXPECT_EQ(g_->IsChecked(BoxCol, i), rec->checked);
            EXPECT_EQ(g_->GetRowModified(i), rec->modified);
            modified += rec->modified ? 1 : 0;
            // A persistent selection is asked by real row and counts hidden rows; otherwise it is
            // asked by display row and only shown rows count. The total is compared after the
            // loop.
            if (persistent_) {
                EXPECT_EQ(g_->GetRowSelect(i), rec->selected);
                selected += rec->selected ? 1 : 0;
            } else if (!rec->hidden) {
                EXPECT_EQ(g_->GetRowSelect(d), rec->selected);
                selected += rec->selected ? 1 : 0;
            }
            if (!rec->hidden) {
                EXPECT_EQ(g_->GetRowEnabled(d), !rec->disabled);
                ++d;
            }
        }
        EXPECT_EQ(g_->GetRowSelectCount(), selected);
        EXPECT_EQ(g_->ModifiedRowCount(), modified);
        // Neither undoing nor removing rows shortens the history; only the level moves.
        EXPECT_EQ(history_->GetItems()->Count(), static_cast<int>(m_.history.size()));
        EXPECT_EQ(history_->GetLevel(), m_.level);
    }

private:
    // Both ends are included and lo must not exceed hi. The standard leaves the distribution's
    // algorithm open, so a seed may give a different run with another library.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    template <size_t N>
    String Pick(const String (&pool)[N])
    {
        return pool[static_cast<size_t>(Between(0, static_cast<int>(N) - 1))];
    }

    std::mt19937 random_;
    TFilledGrid<> g_;
    TModel m_;
    bool persistent_;
    TAdvGridUndoRedo* history_;
    int made_ = 0;
    const char* trace_ = "start";
};

} // namespace

TEST(RecordModel, EveryRecordKeepsItsCellsMarksAndHistoryThroughAnyMixOfRowOperations)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        // Seeds 1 to 3 keep the selection by display row, 4 to 6 by real row.
        const bool persistent = seed > 3;
        SCOPED_TRACE(testing::Message() << "seed " << seed << (persistent ? ", persistent selection" : ""));
        TRecordRun run(seed, persistent);
        run.Check();
        // Stops at the first difference, since a grid and a model that have parted would fail at
        // each later step and bury the cause.
        for (int step = 0; step < 250 && !HasFailure(); ++step) {
            SCOPED_TRACE(testing::Message() << "step " << step);
            run.Step();
            run.Check();
        }
        run.ShowAll();
        run.Check();
        if (HasFailure())
            return;
    }
}
