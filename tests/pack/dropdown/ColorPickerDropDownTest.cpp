// The colour picker drop-down on a shown form in its four styles: choices
// by mouse closing the popup, the colour texts, the colour box painted in
// the edit, type-ahead in real time, Escape after arrow moves.
#include "AdvColorPickerDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Drives a colour picker through its button, popup, keys and painted edit, in its list, cube, box
// and spectrum styles. SetUp fills the colour list, records the item index at every OnSelect,
// shows the form and focuses the picker; OpenByButton then opens the popup, and a click or key
// must reach the panel of the current style and come back as a selected colour. The item index
// refers to the colour list alone, so a colour chosen elsewhere leaves it at -1. Clicks and keys
// come from the helpers of dropdown_input, and two tests depend on real time.
class ColorPickerTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        picker = New<TAdvColorPickerDropDown>(form);
        picker->SetBounds(20, 20, 160, 22);
        picker->SetParent(form);
        picker->SetTabStop(true);
        // As the grid's colour editor fills it: the list takes the colours
        // when the update ends.
        picker->BeginUpdate();
        picker->AddDefaultColors();
        picker->EndUpdate();
        // Stores the index at the moment of the event, not just a count, because one choice can
        // raise OnSelect twice with different indexes.
        picker->OnSelect = [this](TObject*) { selects.push_back(picker->GetItemIndex()); };
        ShowForm();
        // Focus comes after ShowForm, since a window has to be visible to take it. The key tests
        // send their keys without focusing the picker again.
        picker->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // A test may end with the popup open, also after a failed check. It is closed while the
        // picker still exists, before the base class tears the form down.
        if (picker->GetDroppedDown())
            picker->HideDropDown(false);
        FormTest::TearDown();
    }
    void OpenByButton()
    {
        // Several tests reopen the popup right after closing it; this pause puts more than a
        // quarter of a second between the two.
        Sleep(260);
        Click(picker->GetButton(), {8, 8});
        ASSERT_TRUE(picker->GetDroppedDown());
    }
    void WaitForSearchToEnd()
    {
        const DWORD start = GetTickCount();
        // The search ends by a timer, whose messages arrive only while the queue is pumped, so
        // sleeping alone would never see it end. The limit of 5 seconds keeps a stuck timer from
        // hanging the run, and the unsigned subtraction stays right when the tick count wraps.
        while (!picker->GetCurSearch().empty() && GetTickCount() - start < 5000) {
            Sleep(20);
            Pump();
        }
        ASSERT_TRUE(picker->GetCurSearch().empty());
    }

    TAdvColorPickerDropDown* picker = nullptr;
    std::vector<int> selects;
};

// No item is selected at the start, because SetUp only fills the list. The table then runs styles
// and text formats against colours with and without a list item.
TEST_F(ColorPickerTest, DefaultsAndTheColourTexts)
{
    EXPECT_FALSE(picker->GetEditorEnabled());
    EXPECT_EQ(picker->GetDropDownHeight(), 200);
    EXPECT_EQ(picker->GetColorSelectionStyle(), csList);
    ASSERT_EQ(picker->GetColors()->Count(), 16);
    EXPECT_EQ(picker->GetColors()->GetItem(9)->GetCaption(), L"Red");
    EXPECT_NE(picker->GetItemSelector(), nullptr) << "the list exists from construction";

    struct Text {
        TColorSelectionStyle style;
        TColor color;
        TColorValueText format;
        const wchar_t* text;
    };
    // The hex format writes the stored value, blue first: 12, AB, CD becomes CDAB12, while the
    // HTML format gives #12ABCD. In list style a colour with an item shows its caption whatever
    // the format, and one without falls back to the format.
    const Text texts[] = {
        {csColorCube, clRed, cvtHex, L"0000FF"},
        {csColorCube, clRed, cvtHTML, L"#FF0000"},
        {csColorCube, clRed, cvtRGB, L"Red:255,Green:0,Blue:0"},
        {csColorCube, clRed, cvtNone, L""},
        {csColorCube, RGB(1, 2, 3), cvtWebName, L"#010203"},
        {csColorCube, RGB(0x12, 0xAB, 0xCD), cvtHex, L"CDAB12"},
        {csColorCube, RGB(0x12, 0xAB, 0xCD), cvtHTML, L"#12ABCD"},
        {csList, clRed, cvtHex, L"Red"},
        {csList, RGB(0, 0, 128), cvtRGB, L"Navy"},
        {csList, RGB(1, 2, 3), cvtHTML, L"#010203"},
    };
    for (const Text& t : texts) {
        picker->SetColorSelectionStyle(t.style);
        // Drops the item of the row before, so the colour set next decides alone whether an item
        // is found.
        picker->SetItemIndex(-1);
        picker->SetSelectedColor(t.color);
        if (t.color == RGB(1, 2, 3))
            picker->SetItemIndex(-1);
        // Set after the colour on purpose: the text has to follow the current format, not the one
        // in force when the colour was chosen.
        picker->SetColorValueText(t.format);
        EXPECT_EQ(picker->GetSelectedColorText(), t.text) << t.style << " " << t.format;
    }
    // A system colour is written as it is stored, and resolved for the others.
    picker->SetColorSelectionStyle(csColorCube);
    picker->SetColorValueText(cvtHex);
    picker->SetItemIndex(-1);
    // A different colour goes in first, so the check cannot pass on a value that was there
    // already.
    picker->SetSelectedColor(RGB(9, 9, 9));
    const TColor face = clBtnFace;
    picker->SetSelectedColor(face);
    EXPECT_EQ(picker->GetSelectedColor(), static_cast<TColor>(ColorToRGB(face))) << "stored resolved";

    // Begin/EndUpdate nest; an unmatched EndUpdate does nothing.
    picker->EndUpdate();
    // The stray EndUpdate before this must not upset the pair: the colour added inside still has
    // to reach the list when the pair ends, making 16 + 1 = 17 items.
    picker->BeginUpdate();
    picker->GetColors()->Add()->SetCaption(L"Extra");
    picker->EndUpdate();
    EXPECT_EQ(picker->GetItemSelector()->GetItems()->Count(), 17);
    // With 17 colours the last index is 16, so 17 is the first one out of range.
    picker->SetItemIndex(17);
    EXPECT_NE(picker->GetItemIndex(), 17) << "past the colours: ignored";
}

// One click has to do three things: select the item, raise OnSelect exactly once and close the
// popup.
TEST_F(ColorPickerTest, ListChoiceByMouseClosesThePopup)
{
    OpenByButton();
    TAdvCustomItemSelector* list = picker->GetItemSelector();
    ASSERT_TRUE(list->GetVisible());
    // The item's rectangle is in the coordinates of the selector's inner panel, so the click goes
    // to that panel and not to the selector.
    const TRect navy = list->GetItems()->GetItem(4)->GetRect();
    Click(list->GetItemSelectorPanel(), {navy.left + 10, navy.top + 5});
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetItemIndex(), 4);
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0, 0, 128));
    EXPECT_EQ(selects, std::vector<int>{4});
    EXPECT_EQ(picker->GetSelectedColorText(), L"Navy");
}

// Uses two cells, one whose colour is missing from the list and one whose colour is item 9,
// because the number of OnSelect calls differs.
TEST_F(ColorPickerTest, CubeChoiceRaisesOnSelectOnceOrTwice)
{
    picker->SetColorSelectionStyle(csColorCube);
    OpenByButton();
    TAdvColorCubePanel* cube = picker->GetColorCubePanel();
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->GetVisible());
    EXPECT_FALSE(picker->GetItemSelector()->GetVisible());
    // The popup takes its size from the panel it shows, 182 by 160 for the cube, plus a border on
    // both sides.
    EXPECT_EQ(picker->GetDropDownForm()->GetWidth(), 182 + 2 * picker->GetDropDownBorderWidth());
    EXPECT_EQ(picker->GetDropDownForm()->GetHeight(), 160 + 2 * picker->GetDropDownBorderWidth());
    // A real mouse move: the hot frame and the RGB hint.
    const POINT cell = cube->GetCellCenter(1);
    // Two different points, so that at least one of them is a real change of position and produces
    // a mouse move.
    MoveMouse(cube, {cell.x - 2, cell.y});
    MoveMouse(cube, cell);
    EXPECT_EQ(cube->GetHotIndex(), 1);
    EXPECT_EQ(cube->GetHint(), L"Red: 0,  Green: 51,  Blue: 102");
    {
        TSnapshot picture(cube);
        EXPECT_EQ(picture.Pixel(cell.x - 5, cell.y), RGB(255, 0, 0));
    }
    // A colour no list item has: one OnSelect, with no list item.
    Click(cube, cell);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0x00, 0x33, 0x66));
    EXPECT_EQ(selects, std::vector<int>{-1});

    // A colour of the list: once for its item, once for no item.
    selects.clear();
    OpenByButton();
    // The pointer from the first opening is used again, so the picker has to keep its cube panel
    // when the popup closes.
    const POINT red = cube->GetCellCenter(118);
    Click(cube, red);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), RGB(255, 0, 0));
    // First the colour finds item 9 and raises OnSelect for it; then the cube's choice clears the
    // item and raises it again with -1. Handlers that read the index see both values in this
    // order.
    EXPECT_EQ(selects, (std::vector<int>{9, -1}));
    EXPECT_EQ(picker->GetItemIndex(), -1);
}

// Both styles end with item index -1 and a single OnSelect, as the colours picked here have no
// list item. The box panel stays alive but hidden once the style changes.
TEST_F(ColorPickerTest, BoxAndSpectrumChoicesCloseThePopup)
{
    picker->SetColorSelectionStyle(csDiscrete);
    OpenByButton();
    TCustomColorSelector* boxes = picker->GetColorSelector();
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(picker->GetDropDownForm()->GetWidth(), 165 + 2 * picker->GetDropDownBorderWidth());
    const TRect box = boxes->GetItemRect(3);
    Click(boxes, {box.left + 4, box.top + 4});
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0x1F, 0x49, 0x7D));
    EXPECT_EQ(picker->GetItemIndex(), -1);
    EXPECT_EQ(selects, std::vector<int>{-1});

    selects.clear();
    picker->SetColorSelectionStyle(csSpectrum);
    OpenByButton();
    TAdvColorSpectrumPanel* spectrum = picker->GetSpectrumPanel();
    ASSERT_NE(spectrum, nullptr);
    EXPECT_FALSE(boxes->GetVisible());
    // The spectrum panel starts from the colour picked in the boxes, so the picker must pass its
    // current colour on each time it opens.
    EXPECT_EQ(spectrum->GetSelectedColor(), RGB(0x1F, 0x49, 0x7D)) << "handed over at opening";
    TImage* image = spectrum->GetSpectrumImage();
    const POINT at{image->GetLeft() + 100, image->GetTop() + 40};
    // Read from the picture's bitmap before the click. Bitmap pixel (100, 40) is clicked on the
    // panel at that point plus the image's left and top.
    const TColor expected = image->GetPicture()->GetBitmap()->GetCanvas()->GetPixels(100, 40);
    MoveMouse(spectrum, {at.x - 1, at.y});
    Click(spectrum, at);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), expected);
    EXPECT_EQ(selects, std::vector<int>{-1});
}

// The picker must not have the focus here, since the focused edit is painted with a highlight and
// another text colour.
TEST_F(ColorPickerTest, TheColourBoxIsPaintedInTheEdit)
{
    picker->SetColorSelectionStyle(csColorCube);
    picker->SetSelectedColor(RGB(0, 128, 0));
    picker->SetColorValueText(cvtHTML);
    // Focus elsewhere: the edit shows the colour without the focus look.
    auto* other = New<TEdit>(form);
    other->SetBounds(20, 100, 80, 21);
    other->SetParent(form);
    other->SetFocus();
    Pump();
    TSnapshot window(picker->Handle());
    RECT wr{};
    GetWindowRect(picker->Handle(), &wr);
    // The snapshot covers the whole window including its border, while the layout is counted from
    // the client area; dx and dy convert between the two.
    const POINT origin = picker->ClientToScreen({0, 0});
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    // The box is 14 pixels square and starts after an edge of 1 and a margin of 4, centred in the
    // height. At a height of 22 its top is at 1 + (22 - 14) / 2 = 5.
    const int boxLeft = 1 + 4, boxTop = 1 + (picker->GetHeight() - 14) / 2;
    EXPECT_EQ(window.Pixel(dx + boxLeft + 7, dy + boxTop + 7), RGB(0, 128, 0)) << "inside the box";
    EXPECT_EQ(window.Pixel(dx + boxLeft, dy + boxTop + 7), clBlack) << "its outline";
    // Starts 16 pixels from the box's left side, past its black outline, and stops 20 short of the
    // right side, where the button is. Black pixels in between can then only be text.
    EXPECT_GT(window.Count(clBlack, TRect(dx + boxLeft + 16, dy, dx + picker->GetWidth() - 20, dy + 18)), 0)
        << "the text beside it";
}

// Letters typed close together form one search text, and a pause starts a new one. Extending R to
// RE keeps item 9, because Red still matches.
TEST_F(ColorPickerTest, TypeAheadCollectsLettersForHalfASecond)
{
    OpenByButton();
    Key('R');
    EXPECT_EQ(picker->GetCurSearch(), L"R");
    EXPECT_EQ(picker->GetItemIndex(), 9);
    Key('E');
    EXPECT_EQ(picker->GetCurSearch(), L"RE");
    EXPECT_EQ(picker->GetItemIndex(), 9);
    EXPECT_TRUE(picker->GetDroppedDown()) << "type-ahead keeps the popup open";
    // Without this wait the next letter would be added to the old search and give REG instead of a
    // fresh G.
    WaitForSearchToEnd();
    EXPECT_FALSE(picker->GetKeyTimer()->GetEnabled());
    Key('G');
    EXPECT_EQ(picker->GetItemIndex(), 2) << "a new search finds Green";
    // Escape types nothing: the cancel gives back the item of the opening
    // and no search selects anything again.
    Key(VK_DOWN);
    // Moves from Green at 2 to 3, so Escape has something to undo. The popup was opened with no
    // item, which is why -1 comes back and not 9 or 2.
    EXPECT_EQ(picker->GetItemIndex(), 3);
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetItemIndex(), -1);
    // Escape also arrives as the character 0x1B, which must not be taken for a typed letter.
    EXPECT_EQ(picker->GetCurSearch().find(L'\x1B'), String::npos);
}

// Arrow moves change the picker's colour at once, while the popup is open. Cancelling therefore
// has to restore what was there at opening, in the picker and in the panel alike.
TEST_F(ColorPickerTest, EscapeAfterArrowMovesGivesBackTheOpeningColour)
{
    // The list.
    picker->SetItemIndex(2);
    OpenByButton();
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(picker->GetItemIndex(), 4);
    EXPECT_TRUE(picker->GetDroppedDown());
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetItemIndex(), 2);
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0, 128, 0));
    EXPECT_EQ(picker->GetItemSelector()->GetItemIndex(), 2);

    // The boxes, from a colour a box has.
    picker->SetColorSelectionStyle(csDiscrete);
    picker->SetSelectedColor(RGB(0x1F, 0x49, 0x7D));
    OpenByButton();
    TCustomColorSelector* boxes = picker->GetColorSelector();
    // The opening itself selects the box that matches the colour; Down then moves one row of ten,
    // from 3 to 13.
    EXPECT_EQ(boxes->GetItemIndex(), 3);
    Key(VK_DOWN);
    EXPECT_EQ(boxes->GetItemIndex(), 13);
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0xC2, 0xCE, 0xDA));
    Key(VK_ESCAPE);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0x1F, 0x49, 0x7D));
    EXPECT_EQ(boxes->GetItemIndex(), 3);

    // And from a colour no box has.
    picker->SetSelectedColor(RGB(1, 2, 3));
    // Clears the list item only; the colour set just before stays, as the check after Escape
    // shows.
    picker->SetItemIndex(-1);
    OpenByButton();
    Key(VK_DOWN);
    Key(VK_RIGHT);
    // With no box selected, Down goes to box 0 and Right to box 1. Escape must bring back both the
    // colour and the state of no box.
    EXPECT_EQ(boxes->GetItemIndex(), 1);
    Key(VK_ESCAPE);
    EXPECT_EQ(picker->GetSelectedColor(), RGB(1, 2, 3));
    EXPECT_EQ(boxes->GetItemIndex(), -1);

    // Enter takes the box reached and closes.
    OpenByButton();
    Key(VK_DOWN);
    // Down reaches box 0 from no box, and its white stays as the selected colour, where Escape
    // would have restored the old one.
    Key(VK_RETURN);
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(picker->GetSelectedColor(), RGB(0xFF, 0xFF, 0xFF));
}

// With the popup closed the keys work on the colour list itself: Down goes from no item to 0, and
// End to 15, the last of 16.
TEST_F(ColorPickerTest, ClosedKeysStepTheColour)
{
    Key(VK_DOWN);
    EXPECT_EQ(picker->GetItemIndex(), 0);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(picker->GetItemIndex(), 2);
    Key(VK_UP);
    EXPECT_EQ(picker->GetItemIndex(), 1);
    Key(VK_END);
    EXPECT_EQ(picker->GetItemIndex(), 15);
    EXPECT_EQ(picker->GetSelectedColor(), RGB(255, 255, 255));
    Key(VK_HOME);
    EXPECT_EQ(picker->GetItemIndex(), 0);
    // The wheel over the closed edit steps too.
    MoveMouse(picker, {40, 10});
    // A negative turn goes forward in the list, from 0 to 1, and a positive one back.
    Wheel(-1);
    EXPECT_EQ(picker->GetItemIndex(), 1);
    Wheel(1);
    EXPECT_EQ(picker->GetItemIndex(), 0);
    EXPECT_FALSE(picker->GetDroppedDown());
}

// The first half checks the picker's own focused look, the second that a handler on
// OnDrawSelectedColor replaces that look completely.
TEST_F(ColorPickerTest, TheFocusedEditAndOwnerDrawing)
{
    // Focused with typing off: the highlight under the box and the text.
    picker->SetSelectedColor(RGB(0, 0, 128));
    ASSERT_EQ(picker->GetItemIndex(), 4);
    ASSERT_TRUE(picker->Focused());
    RECT wr{};
    GetWindowRect(picker->Handle(), &wr);
    const POINT origin = picker->ClientToScreen({0, 0});
    const int dx = origin.x - wr.left, dy = origin.y - wr.top;
    // The right limit of the edit area, with the button and 2 more pixels taken off; the handler's
    // rectangle has to end here as well.
    const int right = picker->GetWidth() - picker->GetDropDownButtonWidth() - 2;
    // Snapshot pixels are plain RGB values, so the system colours must be resolved before they can
    // be compared.
    const COLORREF highlight = ColorToRGB(clHighlight), highlightText = ColorToRGB(clHighlightText);
    {
        TSnapshot window(picker->Handle());
        const int midY = dy + picker->GetHeight() / 2;
        EXPECT_EQ(window.Pixel(dx + right - 4, midY), highlight) << "the highlight to the right of the text";
        EXPECT_EQ(window.Pixel(dx + 1 + 4 + 7, midY), RGB(0, 0, 128)) << "the box";
        // The text "Navy" in the highlight text colour, its cells on the highlight.
        const TRect text(dx + 1 + 4 + 14 + 4, dy + 3, dx + right - 3, dy + picker->GetHeight() - 3);
        EXPECT_GT(window.Count(highlightText, text), 0);
        // If the highlight text has the same colour as the edit, for example white for both, the
        // text's own pixels are counted here too, so their number is expected instead of 0.
        EXPECT_EQ(window.Count(ColorToRGB(picker->GetColor()), text),
                  highlightText == ColorToRGB(picker->GetColor()) ? window.Count(highlightText, text) : 0)
            << "no cell of the edit's own colour behind the text";
        EXPECT_EQ(window.Count(clBlack, text), 0) << "no text in the plain colour";
    }
    // OnDrawSelectedColor gets the edit area and draws it alone.
    TRect given;
    // The handler runs while the snapshot has the picker painted, so the rectangle it stores is
    // checked only after that snapshot is taken.
    picker->OnDrawSelectedColor = [&](TObject* Sender, TCanvas* Canvas, const TRect& R) {
        EXPECT_EQ(Sender, picker);
        given = R;
        Canvas->GetBrush()->SetColor(clLime);
        Canvas->FillRect(R);
    };
    {
        TSnapshot window(picker->Handle());
        EXPECT_EQ(given, TRect(1, 1, right, picker->GetHeight() - 2));
        EXPECT_EQ(window.Pixel(dx + 1 + 4 + 7, dy + picker->GetHeight() / 2), RGB(0, 255, 0))
            << "no colour box over the owner's drawing";
        // Not a single highlight pixel may remain, which shows that the picker drew neither before
        // nor after the handler within this area.
        EXPECT_EQ(window.Count(highlight, TRect(dx + 2, dy + 2, dx + right - 1, dy + picker->GetHeight() - 3)), 0);
    }
    // The handler refers to local variables of this test, while the picker lives on until TearDown
    // and may paint again, so it has to be removed first.
    picker->OnDrawSelectedColor = nullptr;
}

// A page is as many items as the open list shows, so the expected indexes are worked out from the
// count the list reports.
TEST_F(ColorPickerTest, PageKeysMoveByTheVisibleItems)
{
    picker->SetDropDownHeight(100);
    OpenByButton();
    TAdvCustomItemSelector* list = picker->GetItemSelector();
    const int n = list->GetVisibleItemCount();
    ASSERT_GT(n, 0);
    // With fewer than 15 visible items the step back from the last colour, 15 - n, stays above 0
    // and is not cut off at the start.
    ASSERT_LT(n, 15);
    Key(VK_NEXT);
    // For example, with 6 visible items the first press gives -1 + 6 = 5 and the second 11.
    EXPECT_EQ(picker->GetItemIndex(), n - 1) << "from no item (-1), the visible count on";
    Key(VK_NEXT);
    EXPECT_EQ(picker->GetItemIndex(), std::min(2 * n - 1, 15));
    // Enough presses to pass the end for any n: with 6 visible items there are two more, from 11
    // to 17, which is held at 15.
    for (int i = 0; i < 16 / n; ++i)
        Key(VK_NEXT);
    EXPECT_EQ(picker->GetItemIndex(), 15) << "stops at the last colour";
    Key(VK_PRIOR);
    EXPECT_EQ(picker->GetItemIndex(), 15 - n);
    EXPECT_TRUE(picker->GetDroppedDown()) << "page keys keep the popup open";
    Key(VK_ESCAPE);
    // Closed: the same steps.
    picker->SetItemIndex(1);
    // One page back from item 1 would fall to 0 or below, so the result is held at the first
    // colour, and the popup stays closed.
    Key(VK_PRIOR);
    EXPECT_EQ(picker->GetItemIndex(), 0);
    EXPECT_FALSE(picker->GetDroppedDown());
}

} // namespace
