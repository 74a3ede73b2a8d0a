// The in-place rich editor of edRichEdit cells on a shown grid through real
// keys: it opens over the cell with the cell's text, stores RTF back, grows
// its row as typed lines need it (never past the grid's bottom), and sets
// and reads the selection's baseline offsets.
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "GridKeyInput.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <richedit.h>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Input that has been typed sits in the message queue until the loop runs. The loop is run four
// times so that the messages and their effects have been handled before the caller checks
// anything.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// The keys of one list are held together: {VK_SHIFT, VK_END} is Shift+End. It pumps afterwards, so
// a check may follow at once.
void Chord(std::initializer_list<WORD> Keys) { PressChord(Keys); Pump(); }

void Type(const std::wstring& Text) { TypeText(Text); Pump(); }

// Five columns by six rows, in which column 2 alone gets the rich editor. The handler leaves
// AEditor untouched for other columns, so those keep what the grid proposed.
struct TRichGrid : TShownGrid<> {
    TRichGrid() : TShownGrid<>(5, 6)
    {
        grid->SetOptions(grid->GetOptions() + goEditing);
        grid->OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
            if (ACol == 2)
                AEditor = edRichEdit;
        };
        // Real key input goes to the foreground window and its focused control, so both are set
        // before the first key.
        SetForegroundWindow(form->Handle());
        grid->SetFocus();
        Pump();
    }
    // Moves to the cell first and then opens the editor with F2 as a user would. It can be called
    // again after an edit has closed, as the Tab test does.
    void Edit(int col, int row)
    {
        grid->FocusCell(col, row);
        grid->SetFocus();
        Pump();
        Chord({VK_F2});
    }
    // HandleAllocated is asked before GetHandle, because GetHandle would create the window and so
    // change what is being tested.
    bool Shown(TWinControl* c) const { return c && c->HandleAllocated() && IsWindowVisible(c->GetHandle()); }
};

} // namespace

TEST(GridRichEditor, OpensOverTheCellAndStoresRtf)
{
    TRichGrid g;
    g->SetCells(2, 2, L"plain");
    g.Edit(2, 2);
    TAdvRichEdit* rich = g->GetInplaceRichEdit();
    ASSERT_TRUE(g.Shown(rich));
    EXPECT_EQ(GetFocus(), rich->GetHandle());
    EXPECT_EQ(g->GetCellEditorControl(), rich);
    EXPECT_EQ(rich->GetText(), L"plain");
    EXPECT_FALSE(rich->GetLocked());
    const TRect cell = g->CellRect(2, 2);
    EXPECT_EQ(rich->GetLeft(), cell.left);
    EXPECT_EQ(rich->GetTop(), cell.top);
    // End puts the caret behind the text and drops any selection, so the letters are appended:
    // "plain" and "er" give "plainer".
    Chord({VK_END});
    Type(L"er");
    // Taking the focus back to the grid is what ends the edit here; the cell is read only after
    // the editor has gone.
    g->SetFocus();
    Pump();
    EXPECT_FALSE(g.Shown(rich));
    const String cellText = g->GetCells(2, 2);
    // rfind with position 0 can match only at index 0, so this means "starts with {\rtf".
    EXPECT_EQ(cellText.rfind(L"{\\rtf", 0), 0u) << cellText;
    EXPECT_NE(cellText.find(L"plainer"), String::npos) << cellText;
}

TEST(GridRichEditor, TypedLinesGrowTheRowButNotPastTheGridsBottom)
{
    for (bool sizeWhileTyping : {true, false}) {
        SCOPED_TRACE(sizeWhileTyping);
        TRichGrid g;
        g->GetSizeWhileTyping()->SetHeight(sizeWhileTyping);
        g->SetCells(2, 2, L"");
        std::vector<int> sized;
        g->OnEndRowSize = [&](TObject*, int ARow) { sized.push_back(ARow); };
        // The height before the editor opens is the base for both runs.
        const int start = g->GetRowHeights(2);
        g.Edit(2, 2);
        TAdvRichEdit* rich = g->GetInplaceRichEdit();
        ASSERT_TRUE(g.Shown(rich));
        for (int line = 0; line < 3; ++line) {
            Type(L"line");
            Chord({VK_RETURN});
        }
        // Three lines with a Return each and this one make four lines in the editor.
        Type(L"last");
        // With the switch off the row keeps its height and no size event comes, so the growth
        // checks below do not apply.
        if (!sizeWhileTyping) {
            EXPECT_EQ(g->GetRowHeights(2), start);
            EXPECT_TRUE(sized.empty());
            continue;
        }
        const int grown = g->GetRowHeights(2);
        EXPECT_GT(grown, start);
        // The editor follows the row and stays one pixel shorter than it.
        EXPECT_EQ(rich->GetHeight(), grown - 1);
        ASSERT_FALSE(sized.empty());
        EXPECT_EQ(sized.back(), 2);
        // Many more lines: the row stops short of the grid's bottom edge.
        for (int line = 0; line < 30; ++line) {
            Chord({VK_RETURN});
            Type(L"x");
        }
        const TRect cell = g->CellRect(2, 2);
        // The row's lower edge may pass the client area by 5 pixels at most, although over 30
        // lines were typed.
        EXPECT_LE(cell.top + g->GetRowHeights(2), g->GetClientHeight() + 5);
        EXPECT_GE(g->GetRowHeights(2), grown);
    }
}

TEST(GridRichEditor, SubscriptAndSuperscriptOffsetsReadBack)
{
    TRichGrid g;
    g->SetCells(2, 2, L"H2O");
    g.Edit(2, 2);
    TAdvRichEdit* rich = g->GetInplaceRichEdit();
    ASSERT_TRUE(g.Shown(rich));
    // Positions count from 0, so start 1 and length 1 select the "2" of "H2O".
    rich->SetSelStart(1);
    rich->SetSelLength(1);
    EXPECT_TRUE(rich->IsSelNormal());
    rich->SelSubscript();
    EXPECT_TRUE(rich->IsSelSubscript());
    EXPECT_FALSE(rich->IsSelSuperscript());
    // Set directly over the subscript, without SelNormal in between: the new offset has to replace
    // the old one.
    rich->SelSuperscript();
    EXPECT_TRUE(rich->IsSelSuperscript());
    EXPECT_FALSE(rich->IsSelNormal());
    rich->SelNormal();
    EXPECT_TRUE(rich->IsSelNormal());
}

TEST(GridRichEditor, UpLeavesASingleLineCellAndTabWalksWithGoTabs)
{
    TRichGrid g;
    g->SetWordWrap(false);
    g->SetOptions(g->GetOptions() + goTabs);
    g->SetCells(2, 3, L"text");
    g.Edit(2, 3);
    TAdvRichEdit* rich = g->GetInplaceRichEdit();
    ASSERT_TRUE(g.Shown(rich));
    // With word wrap off, Up does not stay inside the editor: it closes it and moves from row 3 to
    // row 2.
    Chord({VK_UP});
    EXPECT_FALSE(g.Shown(rich));
    EXPECT_EQ(g->GetRow(), 2);
    // Up left the grid on row 2, so the cell is opened anew before Tab is tried. Tab then goes
    // from column 2 to 3 in the same row.
    g.Edit(2, 3);
    ASSERT_TRUE(g.Shown(rich));
    Chord({VK_TAB});
    EXPECT_FALSE(g.Shown(rich));
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 3);
}

TEST(GridRichEditor, CaretAndSelectionMovesReachTheGridsEvent)
{
    TRichGrid g;
    std::vector<std::pair<TObject*, CHARRANGE>> seen;
    g->OnRichEditSelectionChange = [&](TObject* Sender) {
        CHARRANGE range{};
        // The range is read inside the handler, so each entry holds the selection as it was when
        // the event came.
        SendMessageW(g->GetInplaceRichEdit()->GetHandle(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
        seen.emplace_back(Sender, range);
    };
    g->SetCells(2, 2, L"abcdef");
    g.Edit(2, 2);
    TAdvRichEdit* rich = g->GetInplaceRichEdit();
    ASSERT_TRUE(g.Shown(rich));
    Chord({VK_HOME});
    // Drops the events of opening and of Home, so that what follows comes from the Right key
    // alone.
    seen.clear();
    Chord({VK_RIGHT});
    ASSERT_FALSE(seen.empty()) << "a caret move is a selection change";
    EXPECT_EQ(seen.back().first, rich);
    // Equal ends mean a bare caret: Home put it at 0 and Right moved it to 1.
    EXPECT_EQ(seen.back().second.cpMin, 1);
    EXPECT_EQ(seen.back().second.cpMax, 1);
    seen.clear();
    // Extends from the caret at 1 to the end of the six letters, which gives 1 to 6.
    Chord({VK_SHIFT, VK_END});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().second.cpMin, 1);
    EXPECT_EQ(seen.back().second.cpMax, 6);

    // Without a handler the editor keeps working.
    g->OnRichEditSelectionChange = nullptr;
    // Home also collapses the selection left from above; otherwise the typed x would replace
    // "bcdef".
    Chord({VK_HOME});
    Type(L"x");
    g->SetFocus();
    Pump();
    EXPECT_NE(g->GetCells(2, 2).find(L"xabcdef"), String::npos);
}
