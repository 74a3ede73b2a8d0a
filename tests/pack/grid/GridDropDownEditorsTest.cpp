// The grid's drop-down editors through real keys (each a real window made on
// first use with the grid's style and tones), the combo editor's
// notifications relayed by the grid, the header combo's drop width and the
// fixed cell's drop-down menu closed by a real Escape.
#include "AdvGridEditors.h"
#include "DataGridSupport.h"
#include "GridEditorFixture.h"
#include "EditorTestSupport.h"
#include "GridKeyInput.h"
#include "Menus.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace datagrid_test;

namespace {

// Real input, and the messages that handling it sets off, reach the queue in stages. The queue is
// therefore worked through four times before a test looks at the grid.
void Pump()
{
    for (int i = 0; i < 4; ++i)
        Application->ProcessMessages();
}

// The keys of one list go to PressChord together. Keys that should follow one another need a call
// each, as in KeysTable, so that the messages of one are handled before the next is pressed.
void Chord(std::initializer_list<WORD> Keys) { PressChord(Keys); Pump(); }

void Type(const std::wstring& Text) { TypeText(Text); Pump(); }

// In the tests the arrow on this type reaches the grid itself, while the dot reaches the fixture's
// helpers such as Edit, Shown and Focused.
struct TDropGrid : TEditorGrid {
    TDropGrid() : TEditorGrid(90) {}
};

// The editors whose text is the cell's text.
const TEditorType TextKinds[] = {edTrackbarDropDown, edMemoDropDown,  edCalculatorDropDown, edTimePickerDropDown,
                                 edDetailDropDown,   edGridDropDown,  edControlDropDown};

} // namespace

// A fresh grid per kind is what makes the last check possible: in a grid that had already edited
// another kind, that kind's editor would exist as well.
TEST(GridDropDownEditors, EachKindOpensItsOwnEditorOverTheCellAndOnlyThatOne)
{
    for (TEditorType kind : TextKinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        TDropGrid g;
        g.KindInColumn(kind);
        g->SetCells(2, 2, L"12");
        g.Edit(2, 2);
        // With false the grid hands back the editor only if it has been made already, so a
        // non-null result shows that Edit made it.
        TAdvCustomDropDown* editor = g->DropDownEditorOf(kind, false);
        ASSERT_TRUE(editor);
        EXPECT_TRUE(g.Shown(editor));
        EXPECT_TRUE(g.Focused(editor));
        EXPECT_EQ(g->GetCellEditorControl(), editor);
        EXPECT_EQ(editor->GetParent(), g.grid);
        const TRect cell = g->CellRect(2, 2);
        EXPECT_EQ(editor->GetLeft(), cell.left);
        EXPECT_EQ(editor->GetTop(), cell.top);
        // The editor is one pixel narrower than the cell: a cell from 100 to 190 gives a width of
        // 89.
        EXPECT_EQ(editor->GetWidth(), cell.right - cell.left - 1);
        // Runs over the enum's values by number, so it depends on their order: a drop-down kind
        // declared outside these two ends would go unchecked.
        for (int k = edTrackbarDropDown; k <= edControlDropDown; ++k)
            if (k != kind)
                EXPECT_EQ(g->DropDownEditorOf(static_cast<TEditorType>(k), false), nullptr) << k;
        // Closing hides and disables the editor but does not destroy it, which is why the pointer
        // may still be used in the checks below. The cell keeps its text and the focus returns to
        // the grid's own window.
        Chord({VK_ESCAPE});
        EXPECT_FALSE(g.Shown(editor));
        EXPECT_FALSE(editor->GetEnabled());
        EXPECT_EQ(g->GetCells(2, 2), L"12");
        EXPECT_EQ(GetFocus(), g->GetHandle());
    }
}

// Each row opens an editor on "old", types a 7 behind it and presses the row's keys. Then it
// compares the cell's text, whether the editor is still open, and where the current cell ended up.
TEST(GridDropDownEditors, KeysTable)
{
    struct Case {
        const char* name;
        TEditorType kind;
        std::vector<WORD> keys;
        bool goTabs;
        // Makes OnCellValidate answer that the value is not valid, so the editor has to stay open
        // and keep the focus.
        bool refuse;
        // The text expected in the cell after the keys. Only Escape brings "old" back; the refused
        // row expects "old7" in the cell while its editor is still open.
        const wchar_t* cell;
        bool open;
        // The current cell expected afterwards; a col of -1 leaves the position unchecked, as for
        // page down.
        int col, row;
    };
    const Case cases[] = {
        {"memo: enter stores", edMemoDropDown, {VK_RETURN}, false, false, L"old7", false, 2, 2},
        {"memo: escape restores", edMemoDropDown, {VK_ESCAPE}, false, false, L"old", false, 2, 2},
        {"memo: refused stays open", edMemoDropDown, {VK_RETURN}, false, true, L"old7", true, 2, 2},
        {"memo: down stores and moves", edMemoDropDown, {VK_DOWN}, false, false, L"old7", false, 2, 3},
        {"memo: tab with goTabs walks", edMemoDropDown, {VK_TAB}, true, false, L"old7", false, 3, 2},
        {"memo: page down ends the edit", edMemoDropDown, {VK_NEXT}, false, false, L"old7", false, -1, -1},
        {"control: enter stores", edControlDropDown, {VK_RETURN}, false, false, L"old7", false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDropGrid g;
        g.KindInColumn(c.kind);
        // Added to the options already set, and before the edit begins, so that Tab walks to
        // column 3 instead of being left to the grid's default.
        if (c.goTabs)
            g->SetOptions(g->GetOptions() + goTabs);
        g->SetCells(2, 2, L"old");
        std::vector<String> validated;
        g->OnCellValidate = [&](TObject* Sender, int, int, String& Value, bool& Valid) {
            EXPECT_EQ(Sender, g.grid);
            validated.push_back(Value);
            Valid = !c.refuse;
        };
        std::vector<String> changes;
        // Each report is flattened to "column,row,text", so one string comparison covers all
        // three: typing in cell 2,2 gives "2,2,old7".
        g->OnEditChange = [&](TObject*, int ACol, int ARow, const String& V) {
            changes.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + V);
        };
        g.Edit(2, 2);
        TAdvCustomDropDown* editor = g->DropDownEditorOf(c.kind, false);
        ASSERT_TRUE(g.Focused(editor));
        // Position 3 is the end of "old". With nothing selected there, the 7 is appended; if the
        // text were still selected, typing would replace it and the cell would become "7".
        editor->SetSelStart(3);
        editor->SetSelLength(0);
        Type(L"7");
        ASSERT_FALSE(changes.empty());
        // Only the latest report is compared, so the number of change events that one typed
        // character causes does not matter.
        EXPECT_EQ(changes.back(), L"2,2,old7");
        for (WORD k : c.keys)
            Chord({k});
        EXPECT_EQ(g->GetCells(2, 2), String(c.cell));
        EXPECT_EQ(g.Shown(editor), c.open);
        if (c.col >= 0) {
            EXPECT_EQ(g->GetCol(), c.col);
            EXPECT_EQ(g->GetRow(), c.row);
        }
        if (c.refuse)
            EXPECT_TRUE(g.Focused(editor));
    }
}

// Advancing from top to bottom takes Enter from row 2 to row 3 in the same column. The editor must
// be shown again there with that cell's text, "next", and not with what row 2 held.
TEST(GridDropDownEditors, EnterWithAdvanceAutoEditOpensTheNextCell)
{
    TDropGrid g;
    g.KindInColumn(edControlDropDown);
    g->GetNavigation()->SetAdvanceOnEnter(true);
    g->GetNavigation()->SetAdvanceAutoEdit(true);
    g->GetNavigation()->SetAdvanceDirection(adTopBottom);
    g->SetCells(2, 3, L"next");
    g.Edit(2, 2);
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetRow(), 3);
    TAdvCustomDropDown* editor = g->GetControlDropDown();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(g.Shown(editor));
    EXPECT_EQ(editor->GetText(), L"next");
}

TEST(GridDropDownEditors, TheTrackBarOpensAtTheCellsNumberAndStoresItsText)
{
    TDropGrid g;
    g.KindInColumn(edTrackbarDropDown);
    // Set before the edit starts, so that the cell's 30 lies within the range when the editor
    // turns the text into a position.
    g->GetTrackbarDropDown()->SetMax(50);
    g->SetCells(2, 2, L"30");
    g.Edit(2, 2);
    TGridTrackbarDropDown* track = g->GetTrackbarDropDown();
    EXPECT_EQ(track->GetPosition(), 30);
    EXPECT_TRUE(track->GetEditorEnabled());
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 2), L"30");
    EXPECT_FALSE(g.Shown(track));
}

TEST(GridDropDownEditors, TheColourPickerCommitsTheColoursTextAndTheCellTakesTheColour)
{
    TDropGrid g;
    g.KindInColumn(edColorPickerDropDown);
    // The picker takes its starting colour from the cell's brush, not from the cell's text, which
    // is left unset here.
    g->SetCellBrushColor(2, 2, clRed);
    std::vector<String> selected;
    g->OnColorSelected = [&](TObject*, int ACol, int ARow, TColor& Color, String& Value) {
        selected.push_back(IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + Value);
        // Checked inside the handler, so every report has to carry blue, while the text is
        // compared only for the last one.
        EXPECT_EQ(Color, clBlue);
    };
    g.Edit(2, 2);
    TGridColorDropDown* picker = g->GetColorPickerDropDown();
    ASSERT_TRUE(g.Shown(picker));
    EXPECT_EQ(picker->GetSelectedColor(), clRed);
    EXPECT_EQ(picker->GetColors()->Count(), 16);
    picker->SetSelectedColor(clBlue);
    // Taken after the pick and before the field is overwritten: this is the text that both the
    // cell and the event must show later.
    const String colourText = picker->GetColorValueText();
    // The edit field shows something else: the colour's text is what counts.
    picker->SetText(L"typed");
    Chord({VK_RETURN});
    EXPECT_FALSE(g.Shown(picker));
    EXPECT_EQ(g->GetCells(2, 2), colourText);
    EXPECT_EQ(g->GetCellBrushColor(2, 2), clBlue);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(selected.back(), L"2,2," + colourText);
}

// No Edit call here: the grid has the focus with cell 2,2 current, and the typed character itself
// must open the editor and then arrive in it.
TEST(GridDropDownEditors, AStartCharacterReachesThePicker)
{
    TDropGrid g;
    g.KindInColumn(edControlDropDown);
    g->GetOptions();
    g->FocusCell(2, 2);
    g->SetFocus();
    Pump();
    Type(L"x");
    TAdvCustomDropDown* editor = g->GetControlDropDown();
    ASSERT_TRUE(g.Shown(editor));
    // Looks for the character anywhere in the text, so the test does not fix what else the editor
    // may show.
    EXPECT_NE(editor->GetText().find(L'x'), String::npos) << editor->GetText();
    Chord({VK_ESCAPE});
}

// Nothing is edited: asking the grid for an editor is enough to make it. The memo is made before
// the style and tones are set, the others after one or both, and all must end up alike.
TEST(GridDropDownEditors, EditorsTakeTheGridsStyleAndTonesAlsoWhenMadeLater)
{
    TFilledGrid<> g(3, 3);
    TGridMemoDropDown* early = g->GetMemoDropDown();
    g->SetComponentStyle(tsOffice2010Blue);
    EXPECT_EQ(early->GetComponentStyle(), tsOffice2010Blue);
    EXPECT_EQ(g->GetCalculatorDropDown()->GetComponentStyle(), tsOffice2010Blue);

    // Every tone not named below stays zero. Only the background's border colour is checked on the
    // editors, so it has a value of its own.
    TColorTones tones{};
    tones.Background.BrushColor = RGB(10, 20, 30);
    tones.Background.BorderColor = RGB(1, 2, 3);
    tones.Foreground.BrushColor = RGB(40, 50, 60);
    tones.Selected.BrushColor = RGB(70, 80, 90);
    g->SetColorTones(tones);
    // Made before or after the tones, each editor takes them.
    EXPECT_EQ(early->GetBorderColor(), RGB(1, 2, 3));
    // The calculator was made above, between the style and the tones, so it is on the "before"
    // side. The control and colour picker editors are first asked for here, after the tones.
    EXPECT_EQ(g->GetCalculatorDropDown()->GetBorderColor(), RGB(1, 2, 3));
    EXPECT_EQ(g->GetControlDropDown()->GetBorderColor(), RGB(1, 2, 3));
    EXPECT_EQ(g->GetColorPickerDropDown()->GetBorderColor(), RGB(1, 2, 3));
}

TEST(GridDropDownEditors, TheMultiColumnListOpensAtTheRowItsLookupColumnHolds)
{
    struct Case {
        const wchar_t* cell;
        int itemIndex;
    };
    // An exact match in the lookup column (the second one), none, or the
    // first row for an empty cell.
    const Case cases[] = {{L"yellow", 1}, {L"Banana", -1}, {L"yel", -1}, {L"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.cell).c_str());
        TDropGrid g;
        g.KindInColumn(edGridDropDown);
        TGridGridDropDown* drop = g->GetGridDropDown();
        drop->GetColumns()->Add();
        drop->GetColumns()->Add();
        // Gives item 0 as Apple, red and item 1 as Banana, yellow. "yellow" therefore finds index
        // 1, while "Banana" finds nothing because it stands in the first column, and "yel" finds
        // nothing because part of a text is no match.
        for (const auto& row : {std::pair{L"Apple", L"red"}, std::pair{L"Banana", L"yellow"}}) {
            auto* item = drop->GetItems()->Add();
            item->GetText()->Add(row.first);
            item->GetText()->Add(row.second);
        }
        // Columns count from 0, so 1 is the one holding the colours.
        drop->SetLookupColumn(1);
        drop->EndUpdate();
        g->SetCells(2, 2, c.cell);
        g.Edit(2, 2);
        ASSERT_TRUE(g.Shown(drop));
        EXPECT_EQ(drop->GetItemIndex(), c.itemIndex);
        EXPECT_EQ(drop->GetText(), c.cell) << "the cell's own text, not the row's";
        EXPECT_TRUE(drop->GetEditorEnabled());
        Chord({VK_ESCAPE});
        EXPECT_EQ(g->GetCells(2, 2), c.cell);
    }
}

TEST(GridDropDownEditors, TheImagePickerOpensAtTheCellsImageAndStoresThePick)
{
    TDropGrid g;
    g.KindInColumn(edImagePickerDropDown);
    TOwned<TImageList> images(New<TImageList>(nullptr));
    images->SetWidth(16);
    images->SetHeight(16);
    // Four blank images give the indexes 0 to 3. Their content does not matter, since the test
    // compares indexes only.
    for (int i = 0; i < 4; ++i) {
        TOwned<TBitmap> image(New<TBitmap>());
        image->SetSize(16, 16);
        images->Add(image.get(), nullptr);
    }
    g->SetGridImages(images.get());
    // The two cells keep their index in different places: cell 2,2 holds image 1 in its graphic,
    // while the data image in 2,3 goes by the cell's text, here "2".
    g->AddImageIdx(2, 2, 1, haLeft, vaTop);
    g->AddDataImage(2, 3, 0, haLeft, vaTop);
    g->SetCells(2, 3, L"2");
    std::vector<int> picked;
    g->OnImageSelected = [&](TObject*, int ACol, int ARow, int& Index) {
        EXPECT_EQ(ACol, 2);
        // Packs row and index into one number: image 3 picked in row 2 gives 23, image 0 in row 3
        // gives 30.
        picked.push_back(ARow * 10 + Index);
    };

    g.Edit(2, 2);
    TGridImageDropDown* picker = g->GetImagePickerDropDown();
    ASSERT_TRUE(g.Shown(picker));
    EXPECT_EQ(picker->GetItems()->Count(), 4) << "an item per image of the grid's list";
    EXPECT_EQ(picker->GetImageIndex(), 1);
    picker->SetImageIndex(3);
    Chord({VK_RETURN});
    EXPECT_FALSE(g.Shown(picker));
    EXPECT_EQ(g->GetCellGraphic(2, 2)->GetCellIndex(), 3) << "an image-list cell takes the index";

    // The same picker serves the second cell, so it must drop the index left from the first and
    // must not fill its list again.
    g.Edit(2, 3);
    ASSERT_TRUE(g.Shown(picker));
    EXPECT_EQ(picker->GetImageIndex(), 2) << "a data image reads its index from the text";
    EXPECT_EQ(picker->GetItems()->Count(), 4) << "the items are not added twice";
    picker->SetImageIndex(0);
    Chord({VK_RETURN});
    EXPECT_EQ(g->GetCells(2, 3), L"0") << "a data image cell takes it as its text";
    EXPECT_EQ(picked, (std::vector<int>{23, 30}));
}

TEST(GridDropDownEditors, AClickPutsTheCaretWhereItWasInEditorsThatPlaceIt)
{
    struct Case {
        TEditorType kind;
        bool positioning;
        bool placed;
    };
    // The calculator places the caret only while positioning is on; the control editor does not
    // place it even then.
    const Case cases[] = {{edCalculatorDropDown, true, true},
                          {edCalculatorDropDown, false, false},
                          {edControlDropDown, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.positioning ? " positioning" : ""));
        TDropGrid g;
        g.KindInColumn(c.kind);
        // Wide enough that a click 30 pixels from the left falls within the twelve digits and not
        // behind them.
        g->SetColWidths(2, 200);
        g->SetCells(2, 3, L"123456789012");
        g->GetMouseActions()->SetCaretPositioning(c.positioning);
        // The cell is made current first, so the click lands on the cell that already has the
        // focus and opens its editor.
        g->FocusCell(2, 3);
        g->SetFocus();
        Pump();
        const TRect cell = g->CellRect(2, 3);
        ClickAt(g.grid, cell.left + 30, (cell.top + cell.bottom) / 2);
        TAdvCustomDropDown* editor = g->DropDownEditorOf(c.kind, false);
        ASSERT_TRUE(g.Shown(editor));
        DWORD start = 0, end = 0;
        SendMessageW(editor->GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        // True only for a bare caret strictly inside the text. A selection of everything (0..12),
        // a caret at the start and one at the end all count as not placed.
        const bool atClick = start == end && start > 0 && start < 12;
        EXPECT_EQ(atClick, c.placed) << start << ".." << end;
        Chord({VK_ESCAPE});
    }
}

// --- the combo editor's notifications ------------------------------------------------------

TEST(GridComboRelay, APickInTheOpenListReportsTheRealColumnAndDirectComboCloseEndsTheEdit)
{
    for (bool directClose : {false, true}) {
        SCOPED_TRACE(directClose);
        TDropGrid g;
        // The combo belongs to real column 3. Once column 1 is hidden, that column is displayed as
        // column 2, so Edit(2, 2) opens it while the events must still report 3.
        g.KindInColumn(edComboList, 3);
        g->GetMouseActions()->SetDirectComboClose(directClose);
        TObject marker;
        g->AddComboString(L"one");
        // Only the address of the marker counts: the object event must bring back this very object
        // with "two".
        g->AddComboStringObject(L"two", &marker);
        g->SetCells(3, 2, L"one");
        g->HideColumn(1);
        std::vector<String> log;
        g->OnComboChange = [&](TObject*, int ACol, int ARow, int I, const String& S) {
            log.push_back(L"change " + IntToStr(ACol) + L"," + IntToStr(ARow) + L"," + IntToStr(I) + L"," + S);
        };
        g->OnComboObjectChange = [&](TObject*, int ACol, int, int I, const String&, TObject* O) {
            log.push_back(L"object " + IntToStr(ACol) + L"," + IntToStr(I) + (O == &marker ? L",obj" : L",nil"));
        };
        std::vector<String> drops;
        // These two events give the row before the column, the reverse of the change events above.
        g->OnComboDropDown = [&](TObject*, int ARow, int ACol) { drops.push_back(L"down " + IntToStr(ACol)); };
        g->OnComboCloseUp = [&](TObject*, int ARow, int ACol) { drops.push_back(L"up " + IntToStr(ACol)); };
        g.Edit(2, 2);
        TGridCombo* combo = g->GetGridCombo();
        ASSERT_TRUE(g.Shown(combo));
        combo->SetDroppedDown(true);
        Pump();
        ASSERT_EQ(drops, std::vector<String>{L"down 3"});
        Chord({VK_DOWN});
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], L"change 3,2,1,two");
        EXPECT_EQ(log[1], L"object 3,1,obj");
        // Emptied so that whatever is logged from here on comes from closing the list and not from
        // the Down key.
        log.clear();
        combo->SetDroppedDown(false);
        Pump();
        EXPECT_EQ(drops.back(), L"up 3");
        // With direct close, shutting the list ends the edit: "two" is stored and the change and
        // object events come once more. Without it the editor stays open and reports nothing, so
        // Escape has to end the edit.
        if (directClose) {
            EXPECT_FALSE(g.Shown(combo));
            EXPECT_EQ(g->GetCells(3, 2), L"two");
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0], L"change 3,2,1,two");
        } else {
            EXPECT_TRUE(g.Shown(combo));
            EXPECT_TRUE(log.empty());
            Chord({VK_ESCAPE});
        }
    }
}

// --- header combo and fixed-cell menu ------------------------------------------------------

TEST(HeaderCombo, SizeDropDownWidthWithAndWithoutAScrollBar)
{
    TDropGrid g;
    TGridTransCombo* combo = g->GetFixedComboBox();
    combo->SetVisible(true);
    combo->SetBounds(10, 10, 60, 22);
    const String wide = L"A rather wide header value";
    const int w = g->GetCanvas()->TextWidth(wide);
    // The text must be wider than the 60 pixel combo, or the list would have no reason to widen
    // and the sums below would prove nothing.
    ASSERT_GT(w, 60);
    combo->GetItems()->Add(L"x");
    combo->GetItems()->Add(wide);
    combo->SetDropDownCount(8);
    combo->SizeDropDownWidth();
    // Two items fit in the eight lines allowed, so no scroll bar is needed: a text 150 pixels wide
    // gives 158.
    EXPECT_EQ(combo->GetDropWidth(), w + 8);
    EXPECT_EQ(SendMessageW(combo->GetHandle(), CB_GETDROPPEDWIDTH, 0, 0), w + 8);
    // Makes 32 items for eight lines, so the list must scroll. The width grows by 17 more, from
    // 158 to 175 for a text of 150.
    for (int i = 0; i < 30; ++i)
        combo->GetItems()->Add(L"i" + IntToStr(i));
    combo->SizeDropDownWidth();
    EXPECT_EQ(combo->GetDropWidth(), w + 25);
    combo->GetItems()->Clear();
    combo->GetItems()->Add(L"x");
    combo->SizeDropDownWidth();
    // "x" alone needs less than the combo's own width, and the list does not become narrower than
    // that.
    EXPECT_EQ(combo->GetDropWidth(), 60);
}

TEST(FixedCellMenu, ARealEscapeClosesItWithoutAClickAndUnmarksTheCell)
{
    TDropGrid g;
    g->SetHoverFixedCells(hfFixedRows);
    g->GetControlLook()->SetFixedDropDownButton(true);
    TPopupMenu* menu = New<TPopupMenu>(g.form);
    int clicks = 0;
    for (const wchar_t* caption : {L"Sort", L"Filter"}) {
        TMenuItem* item = New<TMenuItem>(menu);
        item->SetCaption(caption);
        item->OnClick = [&](TObject*) { ++clicks; };
        menu->GetItems()->Add(item);
    }
    g->SetFixedDropDownMenu(menu);
    int asked = 0;
    // Leaves the menu and the flag as they come, so the grid goes on to open the menu it was
    // given.
    g->OnFixedDropDownClick = [&](TObject*, int ACol, int ARow, TPopupMenu*& AMenu, bool&) {
        ++asked;
        EXPECT_EQ(ACol, 2);
        EXPECT_EQ(ARow, 0);
        EXPECT_EQ(AMenu, menu);
    };
    const TRect cell = g->CellRect(2, 0);
    // Set before the press because an open popup menu keeps the thread in its own message loop:
    // Pump does not return until the menu closes. The timer still ticks inside that loop, and so
    // the Escape can be sent from there.
    SetTimer(nullptr, 0, 300, editor_test::EscapeMenu);
    // Aims 8 pixels inside the right edge at half height, where the header's drop-down button is.
    // The message is posted, so the press is handled within Pump.
    PostMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.right - 8, (cell.top + cell.bottom) / 2));
    Pump();
    PostMessageW(g->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(cell.right - 8, (cell.top + cell.bottom) / 2));
    Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(menu->GetTag(), 2);
    EXPECT_EQ(clicks, 0);
    // The grid goes on working: a cell click moves the current cell.
    const TRect other = g->CellRect(3, 3);
    // Press and release are both queued before the pump, so the grid gets them as one complete
    // click.
    PostMessageW(g->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(other.left + 5, other.top + 5));
    PostMessageW(g->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(other.left + 5, other.top + 5));
    Pump();
    EXPECT_EQ(g->GetCol(), 3);
    EXPECT_EQ(g->GetRow(), 3);
}
