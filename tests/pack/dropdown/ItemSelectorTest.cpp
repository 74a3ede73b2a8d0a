// The item selector: its layout, the painting of normal, hot and selected
// items, real mouse hot tracking and clicks, the keyboard helpers, lookup by
// typed text and the keys that type it, refilling the list, scrolling an
// item into view, and the item colours of the selection and component
// styles.
#include "AdvDropDownSelector.h"
#include "DropDownInput.h"
#include "ImgList.h"
#include "SysUtils.h"

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Shared fixture: the tests change the selector, and the geometry they check is read from the
// inner panel. Both the selector and the pictures taken later depend on the form that
// FormTest::SetUp creates, so that call must come first.
class ItemSelectorTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        selector = New<TAdvCustomItemSelector>(form);
        selector->SetParent(form);
        selector->SetBounds(10, 10, 300, 300);
        // White is the background that the painting tests expect behind items that are neither hot
        // nor selected.
        selector->SetColor(clWhite);
    }
    TCustomItemSelector* Panel() const { return selector->GetItemSelectorPanel(); }
    void AddItems(std::initializer_list<const wchar_t*> Captions)
    {
        for (const wchar_t* caption : Captions)
            selector->GetItems()->Add()->SetCaption(caption);
    }
    // Every item 40 x 20 unless a test says otherwise.
    void FixedItemSize(int Width = 40, int Height = 20)
    {
        // The handler captures the two numbers by value, so it stays valid after this helper
        // returns. Setting it does not count on a new layout; the explicit UpdateSelectorPanel is
        // what makes the rectangles current.
        selector->OnItemSize = [Width, Height](TObject*, TSize& Size) { Size = {Width, Height}; };
        selector->UpdateSelectorPanel();
    }
    // The rectangle is in panel coordinates and is a copy of the last layout. Ask again after each
    // layout change instead of keeping one.
    TRect ItemRect(int Index) const { return selector->GetItems()->GetItem(Index)->GetRect(); }

    TAdvCustomItemSelector* selector = nullptr;
};

// ---------------------------------------------------------------------------
// Layout.

TEST_F(ItemSelectorTest, LaysOutItemsInColumnsAndSizesThePanelWithItsMargins)
{
    // A selector that has had no items yet shows a panel of 100 x 50, so an empty list does not
    // collapse it to its margins.
    EXPECT_EQ(Panel()->GetWidth(), 100);
    EXPECT_EQ(Panel()->GetHeight(), 50);
    AddItems({L"", L"", L"", L"", L""});
    selector->SetColumns(2);
    FixedItemSize();
    // Items fill row by row inside a margin of 2. Item 3 with two columns is in column 3 % 2 = 1
    // and row 3 / 2 = 1, so its left is 2 + 40 = 42 and its top is 2 + 20 = 22.
    const TRect expected[] = {{2, 2, 42, 22}, {42, 2, 82, 22}, {2, 22, 42, 42}, {42, 22, 82, 42}, {2, 42, 42, 62}};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ItemRect(i), expected[i]) << "item " << i;
    // Width is 2 + 2 * 40 + 2 = 84. The fifth item starts a third row, which counts in full
    // although it is half empty: 2 + 3 * 20 + 2 = 64.
    EXPECT_EQ(Panel()->GetWidth(), 84);
    EXPECT_EQ(Panel()->GetHeight(), 64);
    // Zero and negative column counts are ignored, so the earlier 2 stays and a layout can divide
    // by the count.
    selector->SetColumns(0);
    selector->SetColumns(-3);
    EXPECT_EQ(selector->GetColumns(), 2);
    TSize size{};
    selector->GetSelectorSize(size);
    EXPECT_EQ(size.cx, 84);
    EXPECT_EQ(size.cy, 64);
}

// Sizes come from the content here because no OnItemSize handler is set. Each expected size is
// built from the same parts: 4 pixels of padding on both sides (the 8), the picture or colour box,
// a gap of 4 when there is a caption beside or below it, and the measured text.
TEST_F(ItemSelectorTest, ItemSizeFollowsLayoutPicturesListImagesAndColourBoxes)
{
    TImageList* images = NewImageList(form, 16, 24, {clRed});
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetSize(30, 10);
    picture->GetCanvas()->GetBrush()->SetColor(clBlue);
    picture->GetCanvas()->FillRect(TRect(0, 0, 30, 10));
    const String caption = L"Caption";
    // The caption's size as the selector measures it, with its 4 pixels of room.
    Panel()->GetCanvas()->GetFont()->Assign(selector->GetItemAppearance()->GetFont());
    // Text size depends on the installed font, so it is measured at run time rather than written
    // down. The canvas must have the item font first, or the expected widths would belong to
    // another font.
    const TSize text = DrawHTMLText(Panel()->GetCanvas(), caption, TRect(0, 0, 1000, 500), nullptr, false,
                                    Panel()->Handle());
    ASSERT_GT(text.cx, 0);
    // The 4 pixels of room are added to the width only; the height is used as measured.
    const int tw = text.cx + 4, th = text.cy;
    // Beside each other, widths add and the larger height wins; above each other it is the
    // reverse. With a 16 x 24 image and a caption on the right, the width is 8 + 16 + 4 + tw and
    // the height is the larger of th and 24, plus 8.
    struct Case {
        const char* name;
        TSelectorType type;
        TItemLayout layout;
        bool listImage, ownPicture, withCaption;
        int cx, cy;
    } cases[] = {
        {"list image, caption right", stImage, ilCaptionRight, true, false, true, 8 + 16 + 4 + tw, std::max(th, 24) + 8},
        {"list image, caption left", stImage, ilCaptionLeft, true, false, true, 8 + 16 + 4 + tw, std::max(th, 24) + 8},
        {"list image, caption top", stImage, ilCaptionTop, true, false, true, std::max(tw, 16) + 8, 8 + 24 + 4 + th},
        {"list image, caption bottom", stImage, ilCaptionBottom, true, false, true, std::max(tw, 16) + 8,
         8 + 24 + 4 + th},
        {"list image alone", stImage, ilCaptionRight, true, false, false, 8 + 16, 24 + 8},
        {"own picture before the list", stImage, ilCaptionRight, true, true, false, 8 + 30, 24 + 8},
        {"colour box, caption right", stColor, ilCaptionRight, false, false, true, 8 + 14 + 4 + tw,
         std::max(th, 14) + 8},
        {"colour box, caption bottom", stColor, ilCaptionBottom, false, false, true, std::max(tw, 14) + 8,
         8 + 14 + 4 + th},
        {"caption alone", stImage, ilCaptionRight, false, false, true, 8 + tw, th + 8},
    };
    for (const Case& c : cases) {
        // Starting from an empty list removes the second item and its picture, which would
        // otherwise widen the cases that follow.
        selector->GetItems()->Clear();
        // With no image list the first item's image index 0 has nothing to refer to, and the
        // caption-alone case expects neither width nor gap for it.
        selector->SetImages(c.listImage ? images : nullptr);
        selector->SetSelectorType(c.type);
        selector->SetItemLayout(c.layout);
        TSelectorItem* first = selector->GetItems()->Add();
        first->SetImageIndex(0);
        first->SetCaption(c.withCaption ? caption : String());
        if (c.ownPicture) {
            // The own picture of a second item is wider but lower than the list's images.
            TSelectorItem* second = selector->GetItems()->Add();
            // Item 0 has no picture of its own, yet it is the one measured: all items share one
            // size. Width comes from the 30 x 10 picture and height from the 16 x 24 list, giving
            // 38 x 32.
            second->GetImage()->SetGraphic(picture.get());
        }
        selector->UpdateSelectorPanel();
        EXPECT_EQ(ItemRect(0).Width(), c.cx) << c.name;
        EXPECT_EQ(ItemRect(0).Height(), c.cy) << c.name;
    }
}

// The pickers fill their popup lists through Refill: the list's OnChange is
// quiet while the items go in and comes back afterwards.
TEST_F(ItemSelectorTest, RefillReplacesTheItemsWithTheListQuiet)
{
    AddItems({L"Old 1", L"Old 2"});
    TSelectorItems* list = selector->GetItems();
    int changes = 0;
    // The list already has a handler that keeps the panel laid out. The counting handler wraps it
    // and calls it on, so the selector behaves as usual during the test.
    TNotifyEvent layout = list->OnChange;
    list->OnChange = [&](TObject* Sender) {
        ++changes;
        if (layout)
            layout(Sender);
    };
    bool quietWhileFilling = true;
    list->Refill(3, [&](int Index, TSelectorItem* Item) {
        // Once one call sees a handler in place the flag stays false, so a single loud item is
        // enough to fail the check after the loop.
        quietWhileFilling = quietWhileFilling && !list->OnChange;
        Item->SetCaption(L"New " + IntToStr(Index));
    });
    EXPECT_TRUE(quietWhileFilling);
    // Not even one closing report is sent: after Refill the caller has to bring the panel up to
    // date itself.
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(list->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list->GetItem(i)->GetCaption(), L"New " + IntToStr(i));
    // Checked before the next caption is set, because a list left without a handler would also
    // show a count of 0 and hide the cause.
    ASSERT_TRUE(list->OnChange);
    list->GetItem(0)->SetCaption(L"Changed");
    EXPECT_EQ(changes, 1) << "the list reports changes again";
    // Zero items is a valid refill: the old ones go and the callback has nothing to fill.
    list->Refill(0, [](int, TSelectorItem*) {});
    EXPECT_EQ(list->Count(), 0);
}

// What a key adds to the pickers' type-ahead text.
TEST(TypeAheadKeys, LettersDigitsAndSpaceTypeTheRestNothing)
{
    // A Typed of 0 means that the key adds nothing. The keypad digits map to ordinary digits, so
    // VK_NUMPAD7 gives 7, and VK_MULTIPLY, the code right after VK_NUMPAD9, checks the end of that
    // range. VK_F1 has the same number as a small p and must still type nothing.
    const struct {
        WPARAM Key;
        wchar_t Typed;
    } keys[] = {
        {'A', L'A'}, {'Z', L'Z'}, {'0', L'0'}, {'9', L'9'}, {VK_SPACE, L' '}, {VK_NUMPAD0, L'0'},
        {VK_NUMPAD7, L'7'}, {VK_NUMPAD9, L'9'}, {VK_MULTIPLY, 0}, {VK_SHIFT, 0}, {VK_ESCAPE, 0},
        {VK_LEFT, 0}, {VK_F1, 0}, {VK_RETURN, 0},
    };
    for (const auto& k : keys)
        EXPECT_EQ(TypeAheadChar(k.Key), k.Typed) << "key " << k.Key;
}

// The panel reads the host's settings and item colours as they are now.
TEST_F(ItemSelectorTest, ThePanelShowsTheHostsSettings)
{
    // This list has no owner component and dies with the local variable, unlike the image lists
    // created with the form.
    TOwned<TImageList> images(New<TImageList>(nullptr, 16, 16));
    selector->SetColumns(3);
    selector->SetSelectorType(stColor);
    selector->SetItemLayout(ilCaptionTop);
    selector->SetImages(images.get());
    selector->SetColorBoxHeight(14);
    selector->SetColorBoxWidth(22);
    TItemAppearance* look = selector->GetItemAppearance();
    look->SetColorStyle(scOffice2007);
    look->ColorHot = clYellow;
    look->ColorHotTo = clOlive;
    look->ColorSelected = clAqua;
    look->ColorSelectedTo = clTeal;
    // Everything above was set on the selector and is read through the panel, with no
    // UpdateSelectorPanel call between. A panel that kept its own copies would show old values
    // here.
    const TCustomItemSelector* panel = Panel();
    EXPECT_EQ(panel->GetColumns(), 3);
    EXPECT_EQ(panel->GetItems(), selector->GetItems());
    EXPECT_EQ(panel->GetSelectorType(), stColor);
    EXPECT_EQ(panel->GetItemLayout(), ilCaptionTop);
    EXPECT_EQ(panel->GetImages(), images.get());
    EXPECT_EQ(panel->GetColorBoxHeight(), 14);
    EXPECT_EQ(panel->GetColorBoxWidth(), 22);
    EXPECT_EQ(panel->GetItemColorStyle(), scOffice2007);
    EXPECT_EQ(panel->GetItemColorHot(), clYellow);
    EXPECT_EQ(panel->GetItemColorHotTo(), clOlive);
    EXPECT_EQ(panel->GetItemColorSelected(), clAqua);
    EXPECT_EQ(panel->GetItemColorSelectedTo(), clTeal);
    // The selector outlives the local image list, so it has to let go of it before the list is
    // destroyed at the end of the test.
    selector->SetImages(nullptr);
}

// An item copies every field of another; only the caption, colour and image
// index setters tell the list, adding and deleting do not.
TEST_F(ItemSelectorTest, AnItemCopiesEveryFieldAndOnlyItsSettersNotify)
{
    TSelectorItems* items = selector->GetItems();
    int changes = 0;
    // This replaces the handler that lays out the panel, so until the last line the items change
    // without any new layout.
    items->OnChange = [&](TObject*) { ++changes; };
    TSelectorItem* source = items->Add();
    TSelectorItem* copy = items->Add();
    EXPECT_EQ(changes, 0) << "adding";
    source->SetCaption(L"<b>One</b>");
    source->SetColor(clTeal);
    source->SetImageIndex(3);
    source->SetEnabled(false);
    source->SetHint(L"hint");
    TOwned<TBitmap> picture(New<TBitmap>());
    picture->SetSize(5, 7);
    source->GetImage()->SetGraphic(picture.get());
    // Six values were set but only three count: caption, colour and image index. Enabled, hint and
    // picture change silently, so code that sets those must refresh the panel itself if it
    // matters.
    EXPECT_EQ(changes, 3);
    source->SetCaption(L"<b>One</b>");
    EXPECT_EQ(changes, 3) << "an unchanged value";
    // The copy differs from the source in the three reporting values, so Assign raises the count
    // by one for each, from 3 to 6. Handlers must therefore cope with being called while a copy is
    // only partly made.
    copy->Assign(source);
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(copy->GetCaption(), L"<b>One</b>");
    EXPECT_EQ(copy->GetColor(), clTeal);
    EXPECT_EQ(copy->GetImageIndex(), 3);
    EXPECT_FALSE(copy->GetEnabled());
    EXPECT_EQ(copy->GetHint(), L"hint");
    ASSERT_NE(copy->OwnGraphic(), nullptr);
    // Each item needs its own picture object, since one of them may be deleted or changed while
    // the other is still shown, as the Delete below does to the source.
    EXPECT_NE(copy->OwnGraphic(), source->OwnGraphic()) << "a copy of the picture";
    EXPECT_EQ(copy->OwnGraphic()->GetHeight(), 7);
    items->Delete(0);
    EXPECT_EQ(changes, 6) << "deleting";
    // The counting handler refers to a local variable and must not stay on the list after the test
    // returns. A handler that lays out the panel takes its place.
    items->OnChange = [this](TObject*) { selector->UpdateSelectorPanel(); };
}

// The panel reads its settings from the selector that creates it, so its constructor checks the
// creator and throws for a plain form instead of producing a panel without a host.
TEST_F(ItemSelectorTest, ACreatorThatIsNoSelectorIsRefused)
{
    try {
        New<TCustomItemSelector>(form);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), L"Invalid parent");
    }
}

// ---------------------------------------------------------------------------
// Painting.

class ItemPaintTest : public ItemSelectorTest {
protected:
    // Three empty items of 60 x 30 stand below each other in one column. The form is shown last,
    // since mouse input, update regions and screen pixels need a visible window.
    void SetUp() override
    {
        ItemSelectorTest::SetUp();
        AddItems({L"", L"", L""});
        FixedItemSize(60, 30);
        ShowForm();
    }
    // Each call takes a new picture, so it must follow the last change being tested. Its
    // coordinates are the panel's, so item rectangles can be used on it directly.
    std::unique_ptr<TSnapshot> Picture() { return std::make_unique<TSnapshot>(Panel()); }
    TItemAppearance* App() const { return selector->GetItemAppearance(); }
};

TEST_F(ItemPaintTest, NormalHotAndSelectedItemsInThreeAppearances)
{
    const TColor hot = RGB(250, 200, 100), hotMirror = RGB(100, 200, 250);
    const TColor sel = RGB(40, 160, 40), selMirror = RGB(160, 40, 160), border = RGB(0, 0, 200);
    // In the mirror and border fields clNone means that the item has no such colour, and the
    // expectations below choose their branch by it.
    struct Look {
        const char* name;
        TColor mirrorHot, mirrorSelected, borderHot, borderSelected;
        bool lines;
    } looks[] = {
        {"mirrored", hotMirror, selMirror, clNone, clNone, true},
        {"plain", clNone, clNone, clNone, clNone, true},
        {"own border colours", clNone, clNone, border, border, false},
    };
    for (const Look& look : looks) {
        // The start and end colours of each gradient are equal, which makes the band flat. Pixels
        // can then be compared exactly, wherever in the band they lie.
        App()->ColorHot = App()->ColorHotTo = hot;
        App()->ColorMirrorHot = App()->ColorMirrorHotTo = look.mirrorHot;
        App()->ColorSelected = App()->ColorSelectedTo = sel;
        App()->ColorMirrorSelected = App()->ColorMirrorSelectedTo = look.mirrorSelected;
        App()->BorderColorHot = look.borderHot;
        App()->BorderColorSelected = look.borderSelected;
        App()->BorderColor = RGB(90, 90, 90);
        App()->BorderColorTop = look.lines ? RGB(1, 2, 3) : clNone;
        // Item 0 stays normal, item 1 is hot and item 2 is selected, so one picture holds all
        // three states.
        Panel()->SetItemHot(1);
        Panel()->SetItemIndex(2);
        auto picture = Picture();
        const TRect normal = ItemRect(0), hotRect = ItemRect(1), selRect = ItemRect(2);
        EXPECT_EQ(picture->Pixel(normal.left + 10, normal.top + 8), clWhite) << look.name;
        EXPECT_EQ(picture->Pixel(hotRect.left + 10, hotRect.top + 6), hot) << look.name;
        EXPECT_EQ(picture->Pixel(selRect.left + 10, selRect.top + 6), sel) << look.name;
        // An item is painted as an upper and a lower band. Without a mirror colour the main colour
        // runs to the bottom, so the lower sample, 6 pixels above the edge of a 30 pixel item,
        // must equal the upper one.
        const TColor lowerHot = look.mirrorHot == clNone ? hot : hotMirror;
        const TColor lowerSel = look.mirrorSelected == clNone ? sel : selMirror;
        EXPECT_EQ(picture->Pixel(hotRect.left + 10, hotRect.bottom - 6), lowerHot) << look.name;
        EXPECT_EQ(picture->Pixel(selRect.left + 10, selRect.bottom - 6), lowerSel) << look.name;
        if (look.borderHot != clNone) {
            // Halfway down the left edge, away from the corners, the item's own border colour
            // replaces the general BorderColor.
            EXPECT_EQ(picture->Pixel(hotRect.left, hotRect.top + 15), border) << look.name;
            EXPECT_EQ(picture->Pixel(selRect.left, selRect.top + 15), border) << look.name;
        } else {
            // The band's border, its top line under it.
            EXPECT_EQ(picture->Pixel(selRect.left + 10, selRect.top), RGB(90, 90, 90)) << look.name;
            EXPECT_EQ(picture->Pixel(selRect.left + 10, selRect.top + 1), RGB(1, 2, 3)) << look.name;
        }
    }
}

TEST_F(ItemPaintTest, OwnerDrawingAndOwnItemSizes)
{
    std::vector<int> drawn;
    selector->OnDrawItem = [&](TObject* Sender, TCanvas* Canvas, TRect R, int Index) {
        // Drawing events carry the panel as sender, while OnItemSelect carries the selector. A
        // handler that casts its sender has to know the difference.
        EXPECT_EQ(Sender, Panel());
        drawn.push_back(Index);
        // The index goes into the blue part of the colour, so a square drawn for the wrong item is
        // recognised: item 2 gives 32 there.
        Canvas->GetBrush()->SetColor(RGB(10, 20, 30 + Index));
        Canvas->FillRect(TRect(R.left + 5, R.top + 5, R.left + 15, R.top + 15));
    };
    FixedItemSize(50, 25);
    // The margin still applies to sizes given by the handler: item 1 starts at 2 + 25 = 27 and
    // ends at 52.
    EXPECT_EQ(ItemRect(1), TRect(2, 27, 52, 52));
    auto picture = Picture();
    // Painting asks for each item once, in index order.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2}));
    // The offset of 8 lies inside the square that the handler fills from 5 to 15.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picture->Pixel(ItemRect(i).left + 8, ItemRect(i).top + 8), RGB(10, 20, 30 + i));
}

TEST_F(ItemPaintTest, ListImagesColourBoxesAndCaptionsTakeTheirPlaces)
{
    TImageList* images = NewImageList(form, 16, 24, {RGB(200, 0, 0)});
    // Without the fixed size, items grow with their image and caption, which the placement checks
    // below need.
    selector->OnItemSize = nullptr;
    selector->SetImages(images);
    selector->GetItems()->GetItem(0)->SetImageIndex(0);
    selector->GetItems()->GetItem(0)->SetCaption(L"<b>Wide caption</b>");
    selector->SetItemLayout(ilCaptionBottom);
    selector->UpdateSelectorPanel();
    auto picture = Picture();
    const TRect item = ItemRect(0);
    // Extent gives the bounds of one colour inside an area. The red of the image occurs nowhere
    // else in the item, so the bounds are the image's own.
    const TRect image = picture->Extent(RGB(200, 0, 0), item);
    EXPECT_EQ(image.Width(), 16);
    EXPECT_EQ(image.Height(), 24);
    // The image starts at the item's padding of 4 pixels.
    EXPECT_EQ(image.top, item.top + 4);
    // The caption starts 24 + the gap below the image's top.
    const TRect text = picture->Extent(clBlack, item);
    // Glyphs need not touch the top of their text line, so the caption can only be bounded from
    // above, not placed exactly.
    EXPECT_GE(text.top, image.top + 24 + 4);

    selector->SetSelectorType(stColor);
    selector->GetItems()->GetItem(0)->SetColor(RGB(0, 150, 0));
    selector->SetItemLayout(ilCaptionRight);
    selector->UpdateSelectorPanel();
    auto boxes = Picture();
    const TRect box = boxes->Extent(RGB(0, 150, 0), ItemRect(0));
    // The box is 14 wide and begins after 4 pixels of padding. Its black frame takes one pixel on
    // each side, so the colour starts at 5 and is 14 - 2 = 12 wide.
    EXPECT_EQ(box.left, ItemRect(0).left + 5) << "inside its black frame";
    EXPECT_EQ(box.Width(), 12);
    // The search starts 2 pixels past the fill to step over the frame, which is as black as the
    // text.
    const TRect caption = boxes->Extent(clBlack, TRect(box.right + 2, ItemRect(0).top, ItemRect(0).right,
                                                        ItemRect(0).bottom));
    // Padding 4, box 14 and gap 4 put the earliest text pixel 22 from the item's left edge.
    EXPECT_GE(caption.left, ItemRect(0).left + 4 + 14 + 4);

    // A colour box with the caption below: the caption goes under the box.
    selector->SetItemLayout(ilCaptionBottom);
    selector->UpdateSelectorPanel();
    auto below = Picture();
    const TRect lowBox = below->Extent(RGB(0, 150, 0), ItemRect(0));
    // Again the area begins below the frame, so that black found here can only be the caption.
    const TRect lowCaption =
        below->Extent(clBlack, TRect(ItemRect(0).left, lowBox.bottom + 2, ItemRect(0).right, ItemRect(0).bottom));
    EXPECT_FALSE(lowCaption.IsEmpty());
    // Black inside the fill would mean that the caption was drawn over the box.
    EXPECT_EQ(below->Count(clBlack, TRect(lowBox.left, lowBox.top, lowBox.right, lowBox.bottom)), 0);
}

// Where image and caption go in each layout, and the text colours of the hot
// and the selected item.
TEST_F(ItemPaintTest, EachLayoutPlacesImageAndCaptionAndColoursTheText)
{
    const TColor red = RGB(200, 0, 0), hotText = RGB(0, 0, 250), selectedText = RGB(0, 140, 0);
    selector->OnItemSize = nullptr;
    selector->SetImages(NewImageList(form, 16, 24, {red}));
    const String caption = L"<b>Caption</b>";
    // All three items have the same image and caption, so a difference in text colour can only
    // come from their state.
    for (int i = 0; i < 3; ++i) {
        selector->GetItems()->GetItem(i)->SetImageIndex(0);
        selector->GetItems()->GetItem(i)->SetCaption(caption);
    }
    App()->ColorHotText = hotText;
    App()->ColorSelectedText = selectedText;
    // The panel's canvas gets the item font before measuring, because W and H below stand for the
    // sizes that the layout itself uses.
    Panel()->GetCanvas()->GetFont()->Assign(App()->GetFont());
    const TSize text =
        DrawHTMLText(Panel()->GetCanvas(), caption, TRect(0, 0, 1000, 500), nullptr, false, Panel()->Handle());
    ASSERT_GT(text.cx, 0);
    struct Case {
        const char* name;
        TItemLayout layout;
        // Image and caption from the item's inner rectangle T and the caption's size W x H.
        std::function<void(const TRect& T, const TRect& Image, const TRect& Text)> check;
    };
    // The checks capture these sizes by reference; both live until the loop has run every case.
    const int W = text.cx, H = text.cy;
    // Image positions are exact, while text is only bounded, since glyphs may leave room inside
    // their measured rectangle. Across the direction of the layout the image is centred: an inner
    // height of 30 would put a 24 pixel image 3 below the top.
    const Case cases[] = {
        {"caption left", ilCaptionLeft,
         [&](const TRect& T, const TRect& Image, const TRect& Text) {
             EXPECT_EQ(Image.left, T.left + W + 4);
             EXPECT_EQ(Image.top, T.top + (T.Height() - 24) / 2);
             EXPECT_GE(Text.left, T.left);
             EXPECT_LE(Text.right, Image.left - 4);
         }},
        {"caption right", ilCaptionRight,
         [&](const TRect& T, const TRect& Image, const TRect& Text) {
             EXPECT_EQ(Image.left, T.left);
             EXPECT_EQ(Image.top, T.top + (T.Height() - 24) / 2);
             EXPECT_GE(Text.left, T.left + 16 + 4);
         }},
        {"caption top", ilCaptionTop,
         [&](const TRect& T, const TRect& Image, const TRect& Text) {
             EXPECT_EQ(Image.top, T.top + H + 4);
             EXPECT_EQ(Image.left, T.left + (T.Width() - 16) / 2);
             EXPECT_GE(Text.top, T.top);
             EXPECT_LE(Text.bottom, Image.top - 4);
         }},
        {"caption bottom", ilCaptionBottom,
         [&](const TRect& T, const TRect& Image, const TRect& Text) {
             EXPECT_EQ(Image.top, T.top);
             EXPECT_EQ(Image.left, T.left + (T.Width() - 16) / 2);
             EXPECT_GE(Text.top, T.top + 24 + 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selector->SetItemLayout(c.layout);
        selector->UpdateSelectorPanel();
        Panel()->SetItemHot(1);
        Panel()->SetItemIndex(2);
        auto picture = Picture();
        TRect inner = ItemRect(0);
        // Taking the 4 pixels of padding off each side gives the inner rectangle T that the checks
        // count from.
        InflateRect(&inner, -4, -4);
        const TRect image = picture->Extent(red, ItemRect(0));
        const TRect caption0 = picture->Extent(clBlack, ItemRect(0));
        // The image must be whole and the text present before the positions are compared; the
        // bounds of a clipped or absent part would give misleading numbers.
        ASSERT_EQ(image.Width(), 16);
        ASSERT_EQ(image.Height(), 24);
        ASSERT_FALSE(caption0.IsEmpty());
        c.check(inner, image, caption0);
        EXPECT_GT(picture->Count(hotText, ItemRect(1)), 0) << "the hot item's text";
        // No black may remain: the whole caption has to take the state's colour, not just a part
        // of it.
        EXPECT_EQ(picture->Count(clBlack, ItemRect(1)), 0);
        EXPECT_GT(picture->Count(selectedText, ItemRect(2)), 0) << "the selected item's text";
        EXPECT_EQ(picture->Count(clBlack, ItemRect(2)), 0);
    }
}

// ---------------------------------------------------------------------------
// The mouse and the keys.

TEST_F(ItemPaintTest, TheRealMouseTracksEnabledItemsAndSelectsByClick)
{
    selector->GetItems()->GetItem(1)->SetEnabled(false);
    selector->GetItems()->GetItem(2)->SetHint(L"third");
    int selects = 0;
    selector->OnItemSelect = [&](TObject* Sender) {
        EXPECT_EQ(Sender, selector);
        ++selects;
    };
    // A point 20 right of and 10 below the item's corner, well inside the 60 x 30 items.
    auto centre = [&](int i) { return POINT{ItemRect(i).left + 20, ItemRect(i).top + 10}; };
    MoveMouse(Panel(), centre(0));
    EXPECT_EQ(selector->GetItemHot(), 0);
    // Moving from a hot item onto a disabled one has to clear the hot item too, not just refuse
    // the new one.
    MoveMouse(Panel(), centre(1));
    EXPECT_EQ(selector->GetItemHot(), -1) << "a disabled item is never hot";
    // A click on a disabled item changes no index and raises no event, so the index is still the
    // initial -1.
    Click(Panel(), centre(1));
    EXPECT_EQ(selector->GetItemIndex(), -1);
    EXPECT_EQ(selects, 0);
    MoveMouse(Panel(), centre(2));
    EXPECT_EQ(selector->GetItemHot(), 2);
    // The panel is one window for all items, so it takes over the hint of the item under the
    // mouse.
    EXPECT_EQ(Panel()->GetHint(), L"third");
    Click(Panel(), centre(2));
    EXPECT_EQ(selector->GetItemIndex(), 2);
    EXPECT_EQ(selects, 1);
    // The selector ends at 310 in both directions, so this point is on the bare form and the panel
    // sees the mouse leave.
    MoveMouse(form, {450, 350});
    EXPECT_EQ(selector->GetItemHot(), -1) << "leaving clears the hot item";
}

// A hot move repaints in two ways: the new item is drawn directly and the old one is left to the
// next paint message. The order of calls here keeps the two apart.
TEST_F(ItemPaintTest, AHotMoveInvalidatesOnlyTheOldItem)
{
    Panel()->SetItemHot(0);
    // Pending painting is finished first. Otherwise an update region left from showing the form
    // would be mistaken for the effect of the next move.
    UpdateWindow(Panel()->Handle());
    Pump();
    RECT pending{};
    ASSERT_FALSE(GetUpdateRect(Panel()->Handle(), &pending, FALSE));
    Panel()->SetItemHot(2);
    ASSERT_TRUE(GetUpdateRect(Panel()->Handle(), &pending, FALSE));
    // GetUpdateRect returns the bounds of everything pending. Had item 2 been invalidated as well,
    // the rectangle would reach down to it.
    EXPECT_EQ(TRect(pending), ItemRect(0));
    // The new one was drawn at once.
    HDC dc = GetDC(Panel()->Handle());
    // No messages are pumped since the move, so a colour other than the white background can only
    // come from direct drawing.
    const COLORREF drawn = GetPixel(dc, ItemRect(2).left + 10, ItemRect(2).top + 6);
    ReleaseDC(Panel()->Handle(), dc);
    EXPECT_NE(drawn, static_cast<COLORREF>(clWhite));
}

TEST_F(ItemSelectorTest, KeyboardHelpersStepWithoutSkippingDisabledItems)
{
    AddItems({L"a", L"b", L"c", L"d"});
    FixedItemSize();
    // The host takes the arrow keys and every other key.
    EXPECT_EQ(SendMessageW(selector->Handle(), WM_GETDLGCODE, 0, 0), 5);
    selector->SelectPrevious();
    EXPECT_EQ(selector->GetItemIndex(), 0) << "-1 becomes 0";
    selector->SelectPrevious();
    EXPECT_EQ(selector->GetItemIndex(), 0);
    selector->SelectNext();
    EXPECT_EQ(selector->GetItemIndex(), 1);
    selector->SelectLast();
    EXPECT_EQ(selector->GetItemIndex(), 3);
    // The steps stop at both ends of the list and do not wrap, unlike LookupItem.
    selector->SelectNext();
    EXPECT_EQ(selector->GetItemIndex(), 3);
    selector->GetItems()->GetItem(2)->SetEnabled(false);
    // From 3 the target is the disabled item 2. The step is dropped and does not go on to 1, so
    // repeated calls stay at 3.
    selector->SelectPrevious();
    EXPECT_EQ(selector->GetItemIndex(), 3) << "a disabled target leaves the index";
    selector->SelectFirst();
    EXPECT_EQ(selector->GetItemIndex(), 0);
    // The hot index moves apart from the selected one: it starts at -1 here although item 0 is
    // selected.
    selector->HotNext();
    EXPECT_EQ(selector->GetItemHot(), 0);
    selector->HotNext();
    // The second of these two calls aims at the disabled item 2 and is dropped, which leaves 1.
    selector->HotNext();
    EXPECT_EQ(selector->GetItemHot(), 1);
    selector->HotPrevious();
    EXPECT_EQ(selector->GetItemHot(), 0);
    // An index past the items is stored and still reported.
    int selects = 0;
    selector->OnItemSelect = [&](TObject*) { ++selects; };
    // There are only four items, but 9 is neither clamped nor refused. Handlers of OnItemSelect
    // must check the range before they use the index to fetch an item.
    selector->SetItemIndex(9);
    EXPECT_EQ(selector->GetItemIndex(), 9);
    EXPECT_EQ(selects, 1);
}

TEST_F(ItemSelectorTest, LookupFindsPlainUpperCaseCaptionsAndWraps)
{
    AddItems({L"apple", L"Banana", L"blue", L"  <b>Red</b> berry ", L"two<BR>lines"});
    FixedItemSize();
    // A start of -2 keeps the index left by the step before, so the steps form a chain and their
    // order matters. It cannot be -1, which is a real index meaning no selection.
    struct Step {
        int start;
        const wchar_t* text;
        bool found;
        int index;
    } steps[] = {
        {1, L"B", true, 2},      {-2, L"B", true, 1},   {-2, L"RED B", true, 3}, {-2, L"red", false, 3},
        {-2, L"", false, 3},     {0, L"", false, 0},    {-2, L"TWO\r\nL", true, 4},
        {-2, L"TWOL", false, 4}, {-2, L"Z", false, 4},
    };
    for (const Step& s : steps) {
        if (s.start != -2)
            selector->SetItemIndex(s.start);
        EXPECT_EQ(selector->LookupItem(s.text), s.found) << "\"" << std::string(s.text, s.text + wcslen(s.text)) << "\"";
        // A failed or empty lookup leaves the index alone, which is why those rows repeat the
        // index of the row before them or their own start.
        EXPECT_EQ(selector->GetItemIndex(), s.index);
    }
    selector->GetItems()->Clear();
    // Index 4 is left over from the last step, so this also checks a lookup that starts beyond the
    // end of an empty list.
    EXPECT_FALSE(selector->LookupItem(L"A"));
}

TEST_F(ItemSelectorTest, SelectedItemsScrollIntoViewOnTheRealScrollBar)
{
    // Ten items of 20 make a panel 204 high, far more than 65, so the scroll bar has to appear.
    selector->SetHeight(65);
    for (int i = 0; i < 10; ++i)
        selector->GetItems()->Add();
    FixedItemSize(40, 20);
    ShowForm();
    TControlScrollBar* bar = selector->GetVertScrollBar();
    ASSERT_TRUE(bar->IsScrollBarVisible());
    // Borders can make the client area lower than the control, so the expected positions use the
    // measured height.
    const int client = selector->GetClientHeight();
    selector->SetItemIndex(7);
    // Scrolling down goes only as far as needed: item 7 ends at 2 + 8 * 20 = 162, and the position
    // brings that edge to the bottom of the view.
    EXPECT_EQ(bar->GetPosition(), ItemRect(7).bottom - client);
    SCROLLINFO si{sizeof(si), SIF_POS};
    GetScrollInfo(selector->Handle(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, bar->GetPosition()) << "the platform's bar follows";
    selector->SetItemIndex(1);
    // Going up, the item's top meets the top of the view, here at 2 + 20 = 22.
    EXPECT_EQ(bar->GetPosition(), ItemRect(1).top);
    const int before = bar->GetPosition();
    // An index without an item is ignored and does not move the bar.
    selector->ScrollItemInView(42);
    EXPECT_EQ(bar->GetPosition(), before);
    // Three whole items a page, none when an item has no height.
    EXPECT_EQ(selector->GetVisibleItemCount(), 65 / 20);
    FixedItemSize(40, 0);
    EXPECT_EQ(selector->GetVisibleItemCount(), 0);
    // An item taller than the view shows from its top.
    FixedItemSize(40, 100);
    // Items without height leave only the margins, so the bar went back to 0. The next check
    // relies on starting there.
    ASSERT_EQ(bar->GetPosition(), 0);
    selector->SetItemIndex(3);
    // Top and bottom cannot both be in view when 100 has to fit in less than 65. The top wins: 2 +
    // 3 * 100 = 302.
    EXPECT_EQ(bar->GetPosition(), ItemRect(3).top);
}

// The bar's margin keeps that much of the panel showing beyond the item
// scrolled into view: read back from the screen, the selected item's fill
// stands where the scroll put it, and the margin's rows show something else.
TEST_F(ItemSelectorTest, TheScrollBarsMarginKeepsRoomAroundTheItemScrolledIntoView)
{
    selector->SetHeight(100);
    for (int i = 0; i < 10; ++i)
        selector->GetItems()->Add();
    FixedItemSize(40, 20);
    const TColor sel = RGB(40, 160, 40);
    TItemAppearance* app = selector->GetItemAppearance();
    app->ColorSelected = app->ColorSelectedTo = sel;
    // The border differs from the fill, so the samples below are taken 3 pixels inside the item to
    // miss it.
    app->BorderColorSelected = RGB(0, 0, 200);
    ShowForm();
    TControlScrollBar* bar = selector->GetVertScrollBar();
    ASSERT_TRUE(bar->IsScrollBarVisible());
    const int client = selector->GetClientHeight();
    struct Case {
        int margin, index;
        // True when the item is reached by scrolling down from the start, false when it is reached
        // from the end.
        bool down;
    } cases[] = {{0, 7, true}, {0, 1, false}, {6, 7, true}, {6, 1, false}, {13, 8, true}, {13, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "margin " << c.margin << ", item " << c.index);
        bar->SetMargin(c.margin);
        // The bar starts at the far end so that the item is out of view and the scroll has work to
        // do.
        bar->SetPosition(c.down ? 0 : bar->GetRange());
        selector->SetItemIndex(c.index);
        const TRect item = ItemRect(c.index);
        // This is where the item's top should stand in the view. For margin 6 and item 7, whose
        // top is 142, it is client - 26, so the bar must be at 168 - client: the item's bottom 162
        // plus the margin.
        const int top = c.down ? client - c.margin - item.Height() : c.margin;
        EXPECT_EQ(bar->GetPosition(), item.top - top);
        SCROLLINFO si{sizeof(si), SIF_POS};
        GetScrollInfo(selector->Handle(), SB_VERT, &si);
        EXPECT_EQ(si.nPos, bar->GetPosition()) << "the platform's bar follows";
        // The host's client area as the screen shows it.
        TSnapshot screen(selector->Handle());
        POINT origin{0, 0};
        // The picture starts at the window's outer corner, borders included, while item positions
        // count from the client area. Both corners are taken in screen coordinates, and their
        // difference is the offset between the two.
        MapWindowPoints(selector->Handle(), nullptr, &origin, 1);
        RECT frame;
        GetWindowRect(selector->Handle(), &frame);
        const int x = origin.x - frame.left + item.left + 10, y0 = origin.y - frame.top;
        EXPECT_EQ(screen.Pixel(x, y0 + top + 3), sel);
        EXPECT_EQ(screen.Pixel(x, y0 + top + item.Height() - 3), sel);
        if (c.margin > 0) {
            // The row in the middle of the margin: for margin 6 it is 3 pixels below the item
            // after scrolling down, and row 3 of the view after scrolling up. A margin of 0 has no
            // such row.
            const int outside = c.down ? top + item.Height() + c.margin / 2 : c.margin / 2;
            EXPECT_NE(screen.Pixel(x, y0 + outside), sel) << "the margin shows past the item";
        }
    }
    // The margin travels with the bar's other settings.
    auto* other = New<TScrollBox>(form);
    other->GetVertScrollBar()->Assign(bar);
    // The bar still has the 13 of the last case.
    EXPECT_EQ(other->GetVertScrollBar()->GetMargin(), 13);
}

// ---------------------------------------------------------------------------
// Colours.

TEST(ItemAppearanceTest, PresetsStoreOnceAndAssignCopiesThroughTheStyle)
{
    TOwned<TItemAppearance> a(New<TItemAppearance>(nullptr));
    EXPECT_EQ(a->GetColorStyle(), scOffice2007);
    EXPECT_EQ(a->ColorHot, 0xD7FFFD);
    // A new appearance already holds the preset of its default style; nothing has to be set first.
    EXPECT_EQ(a->ColorMirrorSelectedTo, 0x68E3F9);
    EXPECT_EQ(a->GetFont()->GetName(), L"Tahoma");
    EXPECT_EQ(a->BorderColorHot, clNone);
    a->SetColorStyle(scWindows7);
    EXPECT_EQ(a->ColorHot, 0xFCEBDC);
    // A preset also writes clNone, so mirror colours of the former style do not linger.
    EXPECT_EQ(a->ColorMirrorHot, clNone);
    EXPECT_EQ(a->EdgeColor, 0xE0C5AE);
    a->ColorHot = 0x123456;
    a->SetColorStyle(scWindows7);
    // Presets are written only when the style changes. Setting the same style again is therefore
    // no way to restore its colours.
    EXPECT_EQ(a->ColorHot, 0x123456) << "the current style changes nothing";
    a->SetColorStyle(scCustom);
    // Changing to scCustom writes no preset, so the colours in use become the starting point for
    // custom ones.
    EXPECT_EQ(a->ColorHot, 0x123456);
    EXPECT_EQ(a->GetColorStyle(), scCustom);

    TOwned<TItemAppearance> b(New<TItemAppearance>(nullptr));
    b->ColorSelectedText = 0x0000FF;
    b->BorderColorHot = 0x00FF00;
    b->ColorHot = 0x111111;
    a->Assign(b.get());
    // The target is scCustom and the source scOffice2007, so taking over the style counts as a
    // change and its preset replaces the copied 0x111111.
    EXPECT_EQ(a->ColorHot, 0xD7FFFD) << "the source's other style writes its preset over the copy";
    // This colour and the hot border are outside that preset, so their copied values survive.
    EXPECT_EQ(a->ColorSelectedText, 0x0000FF);
    EXPECT_EQ(a->BorderColorHot, 0x00FF00);
    b->SetColorStyle(scCustom);
    b->ColorHot = 0x222222;
    a->SetColorStyle(scCustom);
    a->Assign(b.get());
    // With both sides at scCustom there is no preset to write, and the copied colour stays.
    EXPECT_EQ(a->ColorHot, 0x222222);
}

TEST(ItemAppearanceTest, EveryComponentStyleWritesItsItemColours)
{
    // K marks a colour that the style must not touch. It has to differ from clNone, which many
    // styles really write.
    constexpr TColor K = static_cast<TColor>(0x2FFFFFFF);  // left as it was
    // One row holds the item colours expected after a component style is applied. For
    // tsOffice2010Black the border is K and the top clNone: BorderColor keeps its mark while
    // BorderColorTop is overwritten.
    struct Row {
        TPackStyle style;
        TColor hot, hotTo, mirrorHot, selected, selectedTo, mirrorSelected, border, top, borderHot, borderSelected,
            selectedText, font;
    } rows[] = {
        {tsOffice2003Blue, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, clNone, clNone, clNone, 0, 0},
        {tsOffice2003Silver, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, clNone, clNone, clNone, 0, 0},
        {tsOffice2003Olive, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, clNone, clNone, clNone, 0, 0},
        {tsWhidbey, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, clNone, clNone, clNone, 0, 0},
        {tsOffice2007Luna, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, 0xF4FEFF, clNone, clNone, 0, 0},
        {tsOffice2007Obsidian, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, 0xF4FEFF, clNone, clNone, 0, 0},
        {tsOffice2007Silver, 0xEBFDFF, 0xACECFF, 0x59DAFF, 0xAAD9FF, 0x6EBBFF, 0x42AEFE, 0x42AEFE, 0xF4FEFF, clNone, clNone, 0, 0},
        {tsOffice2003Classic, 0xD2BDB6, 0xD2BDB6, clNone, 0xB59285, 0xB59285, clNone, 0x808080, clNone, clNone, clNone, 0, 0},
        {tsWindowsXP, 0xEFD3C6, 0xEFD3C6, clNone, clHighlight, clNone, clNone, clHighlight, clNone, clNone, clNone, clHighlightText, 0},
        {tsWindowsVista, 0xFFFDF9, 0xFFFAF0, clNone, 0xFEF9F0, 0xFDF0D7, clNone, 0xFEDF9A, 0xFDFBF6, clNone, clNone, 0, 0},
        {tsWindows7, 0xFDFBFA, 0xFDF3EB, clNone, 0xFCEBDC, 0xFCDBC1, clNone, 0xCEA27D, 0xFDF4EB, clNone, clNone, 0, 0},
        {tsTerminal, 0xC0C0C0, 0xC0C0C0, clNone, clHighlight, clNone, clNone, 0x808080, clNone, clNone, clNone, clHighlightText, 0},
        {tsOffice2010Blue, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x308AC2, clNone, clNone, clNone, 0, 0},
        {tsOffice2010Silver, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x308AC2, clNone, clNone, clNone, 0, 0},
        {tsOffice2010Black, 0xD9F9FD, 0x8AE3FD, 0x8AE3FD, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, K, clNone, 0x58CAF1, 0x308AC2, 0, 0},
        {tsWindows8, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7E0C9, clNone, clNone, K, K, 0xF9CEA4, 0xE4A262, 0, 0},
        {tsWindows10, 0xF7EFE8, 0xF7EFE8, 0xF7EFE8, 0xF7E0C9, clNone, clNone, K, K, 0xF9CEA4, 0xE4A262, 0, 0},
        {tsOffice2013White, 0xFCF0E4, 0xFCF0E4, clNone, 0xFCE2C8, clNone, clNone, K, K, 0xEAB47E, 0xE59D56, 0, 0},
        {tsOffice2013LightGray, 0xFCF0E4, 0xFCF0E4, clNone, 0xFCE2C8, clNone, clNone, K, K, 0xEAB47E, 0xE59D56, 0, 0},
        {tsOffice2013Gray, 0xFCF0E4, 0xFCF0E4, clNone, 0xFCE2C8, clNone, clNone, K, K, 0xEAB47E, 0xE59D56, 0, 0},
        {tsOffice2016White, 0xF2E1D5, clNone, clNone, 0xE3BDA3, clNone, clNone, K, K, 0xF2E1D5, 0xE3BDA3, 0, 0},
        {tsOffice2016Gray, 0xF2E1D5, 0xF2E1D5, clNone, 0xE3BDA3, clNone, clNone, K, K, 0xF2E1D5, 0xE3BDA3, 0, 0},
        {tsOffice2016Black, 0x6A6A6A, 0x6A6A6A, clNone, 0x444444, clNone, clNone, K, K, 0x6A6A6A, 0x444444, 0, 0xFFFFFF},
    };
    for (const Row& r : rows) {
        // Each row gets a fresh object, so a colour that one style fails to write cannot be
        // covered by the row before.
        TOwned<TItemAppearance> a(New<TItemAppearance>(nullptr));
        // Marks that show what a row leaves alone.
        a->BorderColor = a->BorderColorTop = 0x010101;
        a->ColorSelectedText = a->ColorHotText = 0x020202;
        a->BorderColorHot = a->BorderColorSelected = 0x030303;
        a->GetFont()->SetColor(0x040404);
        // The call is static and needs only the appearance, so no drop-down control is created.
        TAdvCustomDropDown::ApplyItemAppearanceStyle(a.get(), r.style);
        const std::string s = "style " + std::to_string(r.style);
        EXPECT_EQ(a->ColorHot, r.hot) << s;
        EXPECT_EQ(a->ColorHotTo, r.hotTo) << s;
        EXPECT_EQ(a->ColorMirrorHot, r.mirrorHot) << s;
        EXPECT_EQ(a->ColorSelected, r.selected) << s;
        EXPECT_EQ(a->ColorSelectedTo, r.selectedTo) << s;
        EXPECT_EQ(a->ColorMirrorSelected, r.mirrorSelected) << s;
        // K is turned back into the mark set above; any other value must have been written by the
        // style.
        EXPECT_EQ(a->BorderColor, r.border == K ? 0x010101 : r.border) << s;
        EXPECT_EQ(a->BorderColorTop, r.top == K ? 0x010101 : r.top) << s;
        EXPECT_EQ(a->BorderColorHot, r.borderHot) << s;
        EXPECT_EQ(a->BorderColorSelected, r.borderSelected) << s;
        EXPECT_EQ(a->ColorSelectedText, r.selectedText) << s;
        // Every style in the table resets the hot text to black, replacing the mark, so the rows
        // need no column for it.
        EXPECT_EQ(a->ColorHotText, 0) << s;
        EXPECT_EQ(a->GetFont()->GetColor(), r.font) << s;
    }
    // tsCustom is kept out of the table because it treats the marks differently: of the values
    // checked here it resets only the font colour and leaves the user's colours alone.
    TOwned<TItemAppearance> custom(New<TItemAppearance>(nullptr));
    custom->ColorHotText = 0x020202;
    custom->BorderColorSelected = 0x030303;
    custom->ColorHot = 0x050505;
    custom->GetFont()->SetColor(0x040404);
    TAdvCustomDropDown::ApplyItemAppearanceStyle(custom.get(), tsCustom);
    EXPECT_EQ(custom->GetFont()->GetColor(), 0);
    EXPECT_EQ(custom->ColorHotText, 0x020202);
    EXPECT_EQ(custom->BorderColorSelected, 0x030303);
    EXPECT_EQ(custom->ColorHot, 0x050505);
    // A null appearance is accepted and ignored; the check is simply that the call returns.
    TAdvCustomDropDown::ApplyItemAppearanceStyle(nullptr, tsWindows7);
}

} // namespace
