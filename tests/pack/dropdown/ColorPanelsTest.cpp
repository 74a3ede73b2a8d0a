// The colour choosers on a form of their own: the cube's honeycomb, hits and
// frames, the spectrum's layout and picks, and the colour box selector's
// layout, frames and keys. Mouse input comes as window messages.
#include "AdvColorPickerDropDown.h"
#include "DropDownInput.h"

using namespace pack_test;

namespace {

// Checks three colour choosers without a drop-down around them, one fixture for each. A fixture
// builds its control on the form from FormTest, hooks its events to counters and shows the form;
// the tests then send mouse messages to the control's window, with client coordinates packed into
// the LPARAM, and compare getters, counters and snapshot pixels. Keys are tested by calling
// HandleKey directly. Counts and indexes carry over from step to step within a test, so adding or
// moving a step changes the values expected further down.
LPARAM At(int X, int Y) { return MAKELPARAM(X, Y); }

// Holds a cube panel and two counters. Selecting and asking to hide are counted apart because a
// press can cause the second without the first.
class CubeTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        cube = New<TAdvColorCubePanel>(form);
        cube->SetParent(form);
        cube->SetColor(clWhite);
        cube->ResetHotCell();
        cube->OnSelect = [this](TObject*) { ++selects; };
        cube->OnShouldHide = [this](TObject*) { ++hides; };
        ShowForm();
    }
    void Move(int X, int Y)
    {
        // SendMessageW returns only after the window has handled the message; Pump then lets
        // whatever it queued run before the test looks.
        SendMessageW(cube->Handle(), WM_MOUSEMOVE, 0, At(X, Y));
        Pump();
    }
    // Sends both halves of a click, because the choice belongs to the press and the wish to hide
    // to the release.
    void Press(int X, int Y)
    {
        SendMessageW(cube->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(X, Y));
        SendMessageW(cube->Handle(), WM_LBUTTONUP, 0, At(X, Y));
        Pump();
    }
    TAdvColorCubePanel* cube = nullptr;
    int selects = 0;
    int hides = 0;
};

// The 127 cells lie in 13 rows that grow from 7 cells to 13 and shrink back to 7. Cells are 12
// pixels apart, rows 10, and a row starts 6 pixels left of the shorter one next to it.
TEST_F(CubeTest, TheHoneycombHoldsTheWebPaletteInRows)
{
    EXPECT_EQ(cube->GetWidth(), 182);
    EXPECT_EQ(cube->GetHeight(), 160);
    struct Cell {
        int index;
        POINT centre;
        TColor color;
    };
    // Samples the ends of rows and the middle cell. Row 7 begins with cell 58 at x = 19, so cell
    // 64, six further on, is at 19 + 6 * 12 = 91, and cell 70 at 19 + 12 * 12 = 163.
    const Cell cells[] = {
        {1, {55, 20}, RGB(0x00, 0x33, 0x66)},   {7, {127, 20}, RGB(0x00, 0x00, 0x66)},
        {8, {49, 30}, RGB(0x00, 0x66, 0x66)},   {58, {19, 80}, RGB(0x00, 0x33, 0x00)},
        {64, {91, 80}, RGB(0xFF, 0xFF, 0xFF)},  {70, {163, 80}, RGB(0x66, 0x00, 0x66)},
        {71, {25, 90}, RGB(0x33, 0x66, 0x00)},  {103, {145, 110}, RGB(0x99, 0x33, 0x66)},
        {121, {55, 140}, RGB(0x66, 0x33, 0x00)}, {127, {127, 140}, RGB(0xA5, 0x00, 0x21)},
    };
    for (const Cell& c : cells) {
        EXPECT_EQ(cube->GetCellCenter(c.index).x, c.centre.x) << c.index;
        EXPECT_EQ(cube->GetCellCenter(c.index).y, c.centre.y) << c.index;
        EXPECT_EQ(cube->GetCellColor(c.index), c.color) << c.index;
    }
    // Cell numbers start at 1, so 0 and 128 are the nearest numbers outside the range; both give
    // clNone instead of a colour.
    EXPECT_EQ(cube->GetCellColor(0), clNone);
    EXPECT_EQ(cube->GetCellColor(128), clNone);

    // Hits: the circle of radius 6, its rim included; the lower index where
    // two circles overlap; nothing in a hexagon's corner beyond.
    EXPECT_EQ(cube->CellAtPos(91, 80), 64);
    EXPECT_EQ(cube->CellAtPos(97, 80), 64) << "exactly 6 to the right";
    EXPECT_EQ(cube->CellAtPos(91, 86), 64) << "exactly 6 below";
    EXPECT_EQ(cube->CellAtPos(61, 20), 1) << "between cells 1 and 2, 6 from both";
    // The offset from cell 64 is 6 across and 3 up, a distance of about 6.7. Cell 63 at (79, 80)
    // is just as far, and the cell above at (85, 70) is 7 away.
    EXPECT_EQ(cube->CellAtPos(85, 77), -1) << "cell 64's hexagon corner, beyond every radius";
    EXPECT_EQ(cube->CellAtPos(2, 2), -1);
}

// One long scenario on one panel: the selection set by code, then the hot cell, then presses. The
// hot and selected cells are separate states, and the checks show that moving the mouse leaves the
// selection at 64.
TEST_F(CubeTest, SelectionFramesAndTheMouse)
{
    // A colour that no cell has is still kept as the selected colour; only the index becomes -1,
    // so the two getters must not be derived from each other.
    cube->SetSelectedColor(RGB(1, 2, 3));
    EXPECT_EQ(cube->GetSelectedIndex(), -1);
    EXPECT_EQ(cube->GetSelectedColor(), RGB(1, 2, 3));
    {
        TSnapshot picture(cube);
        // Counts over the full 182 by 160 panel, so this also relies on nothing else there being
        // drawn in pure black.
        EXPECT_EQ(picture.Count(clBlack, TRect(0, 0, 182, 160)), 0) << "no cell framed";
    }
    cube->SetSelectedColor(clWhite);
    EXPECT_EQ(cube->GetSelectedIndex(), 64);
    {
        TSnapshot picture(cube);
        // The black outer hexagon's vertical sides at x = 91 - 5 and 91 + 5.
        EXPECT_EQ(picture.Pixel(86, 80), clBlack);
        EXPECT_EQ(picture.Pixel(96, 80), clBlack);
        EXPECT_EQ(picture.Pixel(91, 80), clWhite);
    }

    // A move over a cell makes it hot with a red frame and the RGB hint.
    const POINT first = cube->GetCellCenter(1);
    // Cell 1 has the colour 00 33 66 in hex, which the hint writes in decimal as 0, 51 and 102.
    Move(first.x, first.y);
    EXPECT_EQ(cube->GetHotIndex(), 1);
    EXPECT_EQ(cube->GetHint(), L"Red: 0,  Green: 51,  Blue: 102");
    EXPECT_TRUE(cube->GetShowHint());
    const POINT yellowish = cube->GetCellCenter(106);
    Move(yellowish.x, yellowish.y);
    EXPECT_EQ(cube->GetHint(), L"Red: 255,  Green: 255,  Blue: 0");
    {
        TSnapshot picture(cube);
        EXPECT_EQ(picture.Pixel(yellowish.x - 5, yellowish.y), RGB(255, 0, 0)) << "the hot frame";
        EXPECT_EQ(picture.Pixel(yellowish.x - 4, yellowish.y), clWhite) << "inside it the white one";
        // With the hot cell moved on to 106, the pixel that carried the red frame of cell 1 must
        // show that cell's own colour again, so the old cell has to be repainted too.
        EXPECT_EQ(picture.Pixel(first.x - 5, first.y), RGB(0x00, 0x33, 0x66)) << "the old hot cell unframed";
    }
    const POINT red = cube->GetCellCenter(118);
    // Fatal if wrong, since the press on this cell further down expects exactly this colour and
    // index.
    ASSERT_EQ(cube->GetCellColor(118), RGB(255, 0, 0));
    // Off the honeycomb: no hint, the hot frame stays.
    Move(2, 150);
    EXPECT_EQ(cube->GetHint(), L"");
    EXPECT_EQ(cube->GetHotIndex(), 106);

    // A press outside every cell selects nothing but still asks to hide.
    Press(2, 150);
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(hides, 1);
    EXPECT_EQ(cube->GetSelectedIndex(), 64);
    // On a cell: selected, OnSelect, and the release asks to hide.
    SendMessageW(cube->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, At(red.x, red.y));
    SendMessageW(cube->Handle(), WM_RBUTTONUP, 0, At(red.x, red.y));
    Pump();
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(hides, 2);
    EXPECT_EQ(cube->GetSelectedIndex(), 118);
    EXPECT_EQ(cube->GetSelectedColor(), RGB(255, 0, 0));
    // Showing the cube again forgets the hot cell.
    cube->InitCells();
    // Until this call the hot index outlives a mouse that has left the cells, so a cube that is
    // shown again needs the reset to start without an old frame.
    cube->ResetHotCell();
    EXPECT_EQ(cube->GetHotIndex(), -1);
}

// Holds a spectrum panel with the same pair of counters as the cube's fixture.
class SpectrumTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        spectrum = New<TAdvColorSpectrumPanel>(form);
        spectrum->SetParent(form);
        spectrum->SetColor(clBtnFace);
        // Places the picture and the two swatches; the layout test reads their rectangles without
        // arranging anything itself.
        spectrum->ArrangeSpectrum();
        spectrum->OnSelect = [this](TObject*) { ++selects; };
        spectrum->OnShouldHide = [this](TObject*) { ++hides; };
        ShowForm();
    }
    TAdvColorSpectrumPanel* spectrum = nullptr;
    int selects = 0;
    int hides = 0;
};

// Checks the layout first, then compares the picture with the expected colours, and the picked
// colours with the picture.
TEST_F(SpectrumTest, LayoutPictureAndPicks)
{
    EXPECT_EQ(spectrum->GetWidth(), 150);
    EXPECT_EQ(spectrum->GetHeight(), 174);
    // The picture is 128 by 128 pixels, from 11 to 139 across and 10 to 138 down. The swatches
    // below are 63 by 20 with a gap of 4 between them.
    EXPECT_EQ(spectrum->GetSpectrumImage()->GetBoundsRect(), TRect(11, 10, 139, 138));
    EXPECT_EQ(spectrum->GetSelectedRect(), TRect(10, 146, 73, 166));
    EXPECT_EQ(spectrum->GetHotRect(), TRect(77, 146, 140, 166));
    EXPECT_EQ(spectrum->GetSelectedColor(), clWhite);
    EXPECT_EQ(spectrum->GetHotColor(), clNone);
    // The plain arrow counts here as the sign that no cursor was registered under this number, so
    // the handle must differ from it.
    ASSERT_NE(Screen->GetCursors(crPackPointer), LoadCursorW(nullptr, IDC_ARROW)) << "the pointer is registered";
    EXPECT_EQ(spectrum->GetSpectrumImage()->GetCursor(), crPackPointer);

    // The picture: white on top, black at the bottom, the pure hues in the
    // middle, red at both edges, green a third and blue two thirds across.
    struct Pick {
        int x, y;
        TColor color;
    };
    // Positions are relative to the picture, whose pixels run from 0 to 127. A third of 128 is
    // about 42 and two thirds about 85, hence the green and blue samples.
    const Pick picks[] = {
        {0, 0, RGB(255, 255, 255)}, {64, 0, RGB(255, 255, 255)}, {0, 127, RGB(0, 0, 0)},
        {0, 63, RGB(255, 2, 0)},    {127, 64, RGB(255, 0, 0)},   {42, 64, RGB(2, 255, 0)},
        {85, 64, RGB(0, 4, 254)},
    };
    TSnapshot picture(spectrum);
    const TRect image = spectrum->GetSpectrumImage()->GetBoundsRect();
    for (const Pick& p : picks) {
        const TColor shown = picture.Pixel(image.left + p.x, image.top + p.y);
        // The gradient may be off by up to 6 in a channel against the ideal colour. The hot and
        // selected colours below are compared exactly, but with the pixel shown.
        EXPECT_LE(std::abs(GetRValue(shown) - GetRValue(p.color)), 6) << p.x << "," << p.y << std::hex << " " << shown;
        EXPECT_LE(std::abs(GetGValue(shown) - GetGValue(p.color)), 6) << p.x << "," << p.y << std::hex << " " << shown;
        EXPECT_LE(std::abs(GetBValue(shown) - GetBValue(p.color)), 6) << p.x << "," << p.y << std::hex << " " << shown;
        // The pointer over the pixel makes it the hot colour, a press picks it.
        const LPARAM at = At(image.left + p.x, image.top + p.y);
        // The message goes to the panel's window, so the coordinates include the picture's offset:
        // sample (64, 0) is sent as (75, 10).
        SendMessageW(spectrum->Handle(), WM_MOUSEMOVE, 0, at);
        EXPECT_EQ(spectrum->GetHotColor(), shown);
        // Taking the count before the press lets the check ask for exactly one more OnSelect at
        // this sample, whatever came before.
        const int before = selects;
        SendMessageW(spectrum->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(spectrum->Handle(), WM_LBUTTONUP, 0, at);
        Pump();
        EXPECT_EQ(spectrum->GetSelectedColor(), shown);
        EXPECT_EQ(selects, before + 1);
    }
    EXPECT_EQ(hides, static_cast<int>(std::size(picks)));
    // Both swatches show their colours.
    TSnapshot after(spectrum);
    // The last sample was both hovered and pressed, so the two swatches are read at their centres
    // after it and must match the two getters.
    const TRect sel = spectrum->GetSelectedRect(), hot = spectrum->GetHotRect();
    EXPECT_EQ(after.Pixel((sel.left + sel.right) / 2, (sel.top + sel.bottom) / 2), spectrum->GetSelectedColor());
    EXPECT_EQ(after.Pixel((hot.left + hot.right) / 2, (hot.top + hot.bottom) / 2), spectrum->GetHotColor());
    EXPECT_EQ(after.Pixel(sel.left, sel.top + 5), clWhite) << "the swatch's white edge";
    // The outline lies one pixel outside the rectangle that GetSelectedRect returns, while the
    // white edge is its first column inside.
    EXPECT_EQ(after.Pixel(sel.left - 1, sel.top + 5), RGB(128, 128, 128)) << "and its grey outline";
    // A release on the panel outside the picture asks to hide as well.
    SendMessageW(spectrum->Handle(), WM_LBUTTONUP, 0, At(2, 170));
    // The seven picks gave seven requests to hide, and this lone release, with no press before it,
    // makes the eighth.
    EXPECT_EQ(hides, static_cast<int>(std::size(picks)) + 1);
}

// Holds a selector filled with the default boxes and counts OnItemSelect. The form is white so
// that a box without colour has a known background to be checked against.
class BoxSelectorTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        boxes = New<TCustomColorSelector>(form);
        boxes->SetParent(form);
        boxes->AddDefaultColorBoxes();
        boxes->ArrangeItems();
        boxes->OnItemSelect = [this](TObject*) { ++selects; };
        form->SetColor(clWhite);
        ShowForm();
    }
    TCustomColorSelector* boxes = nullptr;
    int selects = 0;
};

// Sixty boxes of 12 by 12 pixels stand in ten columns with a pitch of 16, so the last column
// starts at 4 + 9 * 16 = 148 and the width is 148 + 12 + 4 + 1 = 165.
TEST_F(BoxSelectorTest, ThePaletteIsLaidOutInStrips)
{
    ASSERT_EQ(boxes->GetItems()->Count(), 60);
    EXPECT_EQ(boxes->GetWidth(), 165);
    EXPECT_EQ(boxes->GetHeight(), 84);
    // The first row stands alone, with a gap of 4 below it: 4 + 12 + 4 = 20. The other five rows
    // touch and are 12 apart, which makes each column a strip.
    const int rowTops[] = {4, 20, 32, 44, 56, 68};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(boxes->GetItemRect(row * 10 + 3).top, rowTops[row]) << row;
    EXPECT_EQ(boxes->GetItemRect(9), TRect(148, 4, 160, 16));
    EXPECT_EQ(boxes->GetItemRect(60), TRect(-1, -1, -1, -1));
    // The box covers 148 to 159 and 4 to 15, so (159, 15) is its last pixel that hits.
    EXPECT_EQ(boxes->ItemAtPos(148 + 11, 4 + 11), 9);
    EXPECT_EQ(boxes->ItemAtPos(160, 10), -1) << "right edge excluded, then the gap";
    EXPECT_EQ(boxes->GetItems()->GetItem(0)->GetColorBoxPos(), ipStandAlone);
    // Box 15 is in row 1, the top of the strips, and box 59 in row 5, their bottom; row 0 belongs
    // to no strip.
    EXPECT_EQ(boxes->GetItems()->GetItem(15)->GetColorBoxPos(), ipTop);
    EXPECT_EQ(boxes->GetItems()->GetItem(59)->GetColorBoxPos(), ipBottom);
    EXPECT_EQ(boxes->GetItems()->GetItem(3)->GetColor(), RGB(0x1F, 0x49, 0x7D));

    boxes->SetSelectedColor(RGB(0x7F, 0x7F, 0x7F));
    EXPECT_EQ(boxes->GetItemIndex(), 11) << "the first of two boxes of that colour";
    // Setting the colour from code raises OnItemSelect just as a choice by the user would.
    EXPECT_EQ(selects, 1);
    boxes->SetSelectedColor(RGB(1, 2, 3));
    EXPECT_EQ(boxes->GetItemIndex(), -1);
    // An index past the boxes is ignored instead of stored.
    boxes->SetItemIndex(5);
    // 60 is the first index past the boxes. The earlier 5 must survive, which tells ignoring the
    // value apart from falling back to -1.
    boxes->SetItemIndex(60);
    EXPECT_EQ(boxes->GetItemIndex(), 5);
    boxes->SetItemIndex(600);
    EXPECT_EQ(boxes->GetItemIndex(), 5);

    auto* empty = New<TCustomColorSelector>(form);
    empty->SetParent(form);
    // With no boxes to measure, arranging leaves the selector at 100 by 50 instead of shrinking it
    // to its margins.
    empty->ArrangeItems();
    EXPECT_EQ(empty->GetWidth(), 100);
    EXPECT_EQ(empty->GetHeight(), 50);
}

// Puts a plain, a selected, a hot and a colourless box in one picture, so that their frames can be
// compared pixel by pixel.
TEST_F(BoxSelectorTest, BoxesFramesAndEdgesArePainted)
{
    boxes->GetItems()->GetItem(12)->SetColor(clNone);
    boxes->SetItemIndex(3);
    SendMessageW(boxes->Handle(), WM_MOUSEMOVE, 0, At(boxes->GetItemRect(5).left + 5, boxes->GetItemRect(5).top + 5));
    Pump();
    EXPECT_EQ(boxes->GetItemHot(), 5);
    TSnapshot picture(boxes);
    const TColor border = boxes->GetColorBoxAppearance()->BorderColor;
    const TRect plain = boxes->GetItemRect(2), selected = boxes->GetItemRect(3), hot = boxes->GetItemRect(5);
    EXPECT_EQ(picture.Pixel(plain.left + 5, plain.top + 5), RGB(0xEE, 0xEC, 0xE1));
    EXPECT_EQ(picture.Pixel(plain.left, plain.top + 5), border);
    EXPECT_EQ(picture.Pixel(selected.left, selected.top + 5), RGB(255, 0, 0)) << "selected: outer";
    // Frames lie inside the box, the outer one on its first column and the inner one on the next;
    // five pixels in, the box's own colour is reached.
    EXPECT_EQ(picture.Pixel(selected.left + 1, selected.top + 5), RGB(255, 226, 148)) << "selected: inner";
    EXPECT_EQ(picture.Pixel(selected.left + 5, selected.top + 5), RGB(0x1F, 0x49, 0x7D));
    EXPECT_EQ(picture.Pixel(hot.left, hot.top + 5), RGB(242, 148, 54)) << "hot: outer";
    // A box without colour: its edges and nothing inside.
    const TRect none = boxes->GetItemRect(12);
    // White is the colour SetUp gave the form, so this pixel shows that the box painted no fill of
    // its own.
    EXPECT_EQ(picture.Pixel(none.left + 5, none.top + 5), clWhite);
    EXPECT_EQ(picture.Pixel(none.left, none.top + 5), border);
    // A middle box of a strip has side edges only: its top row is its colour.
    const TRect middle = boxes->GetItemRect(23);
    EXPECT_EQ(picture.Pixel(middle.left + 5, middle.top), RGB(0x8D, 0xB3, 0xE2));
    EXPECT_EQ(picture.Pixel(middle.left, middle.top + 5), border);

    // Leaving clears the hot box; a press selects.
    SendMessageW(boxes->Handle(), WM_MOUSELEAVE, 0, 0);
    // Checked before the press that follows, so that the selection of box 5 comes from the press
    // position and not from a hot box left over.
    EXPECT_EQ(boxes->GetItemHot(), -1);
    SendMessageW(boxes->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, At(hot.left + 3, hot.top + 3));
    SendMessageW(boxes->Handle(), WM_LBUTTONUP, 0, At(hot.left + 3, hot.top + 3));
    EXPECT_EQ(boxes->GetItemIndex(), 5);
}

// HandleKey gets the key, whether typing is on and whether the popup is open, since the same key
// moves differently in these cases.
TEST_F(BoxSelectorTest, KeysStepThroughTheBoxes)
{
    struct Row {
        int from;
        Word key;
        bool editorEnabled;
        bool droppedDown;
        int to;
    };
    // Open, Down and Up move by a row of ten: 3 goes to 13, while 55 stays because 65 is past the
    // end. Closed, they move by one: 3 goes to 4 or 2. With typing on and the popup closed, Right
    // leaves the selection alone; when open, Left still moves. From no box, Down goes to box 0.
    const Row rows[] = {
        {3, VK_DOWN, false, true, 13},   {55, VK_DOWN, false, true, 55},  {13, VK_UP, false, true, 3},
        {3, VK_UP, false, true, 3},      {-1, VK_DOWN, false, true, 0},   {3, VK_DOWN, false, false, 4},
        {3, VK_UP, false, false, 2},     {3, VK_RIGHT, true, false, 3},   {3, VK_RIGHT, false, false, 4},
        {3, VK_LEFT, true, true, 2},     {0, VK_LEFT, false, true, 0},    {7, VK_HOME, false, true, 0},
        {7, VK_PRIOR, false, false, 0},  {7, VK_END, false, true, 59},    {7, VK_NEXT, false, false, 59},
        {59, VK_RIGHT, false, true, 59},
    };
    for (const Row& r : rows) {
        // Clearing first makes a row of the table independent of where the row before it ended.
        boxes->SetItemIndex(-1);
        boxes->SetItemIndex(r.from);
        boxes->HandleKey(r.key, r.editorEnabled, r.droppedDown);
        EXPECT_EQ(boxes->GetItemIndex(), r.to) << "from " << r.from << " key " << r.key << " typing "
                                               << r.editorEnabled << " open " << r.droppedDown;
    }
    boxes->GetItems()->GetItem(4)->SetEnabled(false);
    boxes->SetItemIndex(3);
    // The step is dropped, not carried on to box 5: the index stays at 3.
    boxes->SelectNext();
    EXPECT_EQ(boxes->GetItemIndex(), 3) << "a disabled box is not stepped onto";
}

// Covers the strip's end boxes, then what changes when the style, the columns or the colour are
// set after the first layout.
TEST_F(BoxSelectorTest, StripEndsColourStylesAndColumns)
{
    // The bottom box of a strip: no top edge, its bottom edge and sides.
    TSnapshot picture(boxes);
    const TColor border = boxes->GetColorBoxAppearance()->BorderColor;
    const TRect bottom = boxes->GetItemRect(53);
    EXPECT_EQ(picture.Pixel(bottom.left + 5, bottom.top), RGB(0x0F, 0x24, 0x3E)) << "no top edge";
    // The closing edges are drawn on the rectangle's right and bottom coordinates, one pixel
    // beyond its area. Box 53 spans 68 to 80 down, so its bottom edge is on row 80.
    EXPECT_EQ(picture.Pixel(bottom.left + 5, bottom.bottom), border) << "the bottom edge";
    EXPECT_EQ(picture.Pixel(bottom.right, bottom.bottom), border) << "the right edge reaches the corner";
    const TRect top = boxes->GetItemRect(13);
    EXPECT_EQ(picture.Pixel(top.left + 5, top.top), border) << "the top box has its top edge";

    // A colour style puts the frame colours back; custom keeps them.
    TColorBoxAppearance* a = boxes->GetColorBoxAppearance();
    a->OuterBorderColorSelected = clLime;
    // The order matters: the custom style is set while the lime frame is in place and must keep
    // it, and the next style then overwrites it.
    boxes->SetItemColorStyle(scCustom);
    EXPECT_EQ(a->OuterBorderColorSelected, clLime);
    boxes->SetItemColorStyle(scWindows7);
    EXPECT_EQ(a->OuterBorderColorSelected, RGB(255, 0, 0));
    EXPECT_EQ(a->BorderColor, RGB(197, 197, 197));

    // Fewer columns lay the boxes out again.
    boxes->SetColumns(5);
    EXPECT_EQ(boxes->GetItemRect(5).left, 4);
    // With five columns, box 5 starts the second row at the left margin, and the width becomes 4 +
    // 64 + 12 + 4 + 1 = 85. SetColumns arranges the boxes itself.
    EXPECT_EQ(boxes->GetWidth(), 4 + 4 * 16 + 12 + 4 + 1);
    // A selected colour of none clears the selection.
    boxes->SetItemIndex(7);
    boxes->SetSelectedColor(clNone);
    EXPECT_EQ(boxes->GetItemIndex(), -1);
}

} // namespace
