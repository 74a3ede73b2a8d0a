// The image picker: items from an image list and from a folder of real
// files (good, damaged and mislabelled ones), selection by image index, the
// keys, the wheel and type-ahead with the popup open or closed, Escape, and
// the chosen image centred in the edit.
#include "AdvImagePickerDropDown.h"
#include "DropDownInput.h"
#include "PngImage.h"
#include "PngWriter.h"
#include "SysUtils.h"

#include <chrono>

using namespace pack_test;
using namespace dropdown_input;
using testing_support::TempDir;

namespace {

// Runs the message loop until Done() holds, for at most ten seconds, and returns false on a
// timeout so the caller can assert on it. Done is tested before the first wait, so a condition
// that already holds returns without pumping.
template <class F>
bool PumpUntil(F Done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        // Wakes on new input or after 5 ms, whichever comes first. The short limit gets Done
        // tested again even when no message arrives, without a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return true;
}

class ImagePickerDropDownTest : public FormTest {
protected:
    static void SetUpTestSuite()
    {
        // PNG is registered here only when no class handles it yet. The flag makes
        // TearDownTestSuite undo just that registration and leave one made elsewhere in place.
        registeredPng = TPicture::FileFormatClass(L"png") == nullptr;
        if (registeredPng)
            PngImage_Initialize();
    }
    static void TearDownTestSuite()
    {
        if (registeredPng)
            PngImage_Finalize();
    }
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvImagePickerDropDown>(form);
        edit->SetBounds(20, 20, 120, 24);
        edit->SetParent(form);
        edit->SetTabStop(true);
        // Both handlers append to the same vector, so a test can check the order of the events as
        // well as their number.
        edit->OnChange = [this](TObject*) { events.push_back("OnChange"); };
        edit->OnSelect = [this](TObject*) { events.push_back("OnSelect"); };
        ShowForm();
        // The edit can take the focus only once it has a parent and the form is shown. The keys
        // sent by the tests rely on that focus.
        edit->SetFocus();
        Pump();
    }
    void AddCaptions(std::initializer_list<const wchar_t*> Captions)
    {
        for (const wchar_t* caption : Captions) {
            TImageItem* item = edit->GetItems()->Add();
            item->SetCaption(caption);
            // Count() is read after Add(), so the image index equals the item's own position, also
            // when a test calls this repeatedly.
            item->SetImageIndex(edit->GetItems()->Count() - 1);
        }
    }
    void Open()
    {
        edit->ShowDropDown();
        // Handles the messages that opening left in the queue before the test sends its first key.
        Pump();
    }
    TAdvImagePickerDropDown* edit = nullptr;
    std::vector<std::string> events;
    static inline bool registeredPng = false;
};

TEST_F(ImagePickerDropDownTest, StartsEmptyAndDownSelectsTheFirstItem)
{
    EXPECT_EQ(edit->GetItems()->Count(), 0);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetImageIndex(), -1);
    EXPECT_FALSE(edit->GetEditorEnabled());
    // With no items there is nothing to step to, so Down must leave the index at -1.
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    AddCaptions({L"one", L"two"});
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    // From item 0 the first press reaches item 1 and the second has to stop there.
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 1) << "no step past the last item";
    Key(VK_HOME);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    Key(VK_END);
    EXPECT_EQ(edit->GetItemIndex(), 1);
}

TEST_F(ImagePickerDropDownTest, ItemsFromAnImageListFollowExistingOnes)
{
    TImageList* images = NewImageList(form, 16, 16, {clRed, clLime, clBlue, clYellow, clAqua});
    edit->SetImages(images);
    // This item has no image index of its own and takes position 0, so image i of the list is
    // expected at item i + 1.
    edit->GetItems()->Add()->SetCaption(L"first");
    edit->AddImagesFromImageList();
    ASSERT_EQ(edit->GetItems()->Count(), 6);
    EXPECT_EQ(edit->GetItems()->GetItem(0)->GetImageIndex(), -1);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(edit->GetItems()->GetItem(i + 1)->GetImageIndex(), i);
        EXPECT_TRUE(edit->GetItems()->GetItem(i + 1)->GetCaption().empty());
    }
}

TEST_F(ImagePickerDropDownTest, ImageIndexSelectsTheFirstItemWithIt)
{
    // Image index 3 occurs at positions 0 and 2, which lets the lookup below show that the first
    // match wins.
    for (int index : {3, 7, 3, 5})
        edit->GetItems()->Add()->SetImageIndex(index);
    edit->SetImageIndex(3);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    edit->SetImageIndex(5);
    EXPECT_EQ(edit->GetItemIndex(), 3);
    EXPECT_EQ(edit->GetImageIndex(), 5);
    events.clear();
    // No item carries 42. The selection is cleared from item 3 to -1, and that counts as a change:
    // both events fire, OnChange first.
    edit->SetImageIndex(42);
    EXPECT_EQ(edit->GetItemIndex(), -1);
    EXPECT_EQ(edit->GetImageIndex(), -1);
    EXPECT_EQ(events, (std::vector<std::string>{"OnChange", "OnSelect"}));
    events.clear();
    // The four items have the indexes 0 to 3, so 4 is the first one out of range. It must raise no
    // event either.
    edit->SetItemIndex(4);
    EXPECT_EQ(edit->GetItemIndex(), -1) << "an index past the items is ignored";
    EXPECT_TRUE(events.empty());
}

TEST_F(ImagePickerDropDownTest, AFolderGivesOneItemPerFileAndEmptyItemsForBadOnes)
{
    TempDir dir;
    {
        // The bitmap lives only in this block and is released before the folder is read.
        TOwned<TBitmap> bitmap(New<TBitmap>());
        bitmap->SetSize(16, 12);
        bitmap->GetCanvas()->GetBrush()->SetColor(clRed);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 16, 12));
        bitmap->SaveToFile(dir.File(L"good.bmp"));
    }
    const std::string png = pngwriter::Encode(pngwriter::MakeImage(10, 8, 2, 8));
    testing_support::WriteBytes(dir.File(L"good.png"), png);
    // Half of the bytes keep the PNG signature but break off the rest, so the file is recognised
    // as a PNG and fails while loading.
    testing_support::WriteBytes(dir.File(L"cut.png"), png.substr(0, png.size() / 2));
    testing_support::WriteBytes(dir.File(L"text.bmp"), "This file is no bitmap at all.\r\n");
    // A folder matches *.* as well, so it shows that only files become items.
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"sub").c_str(), nullptr));
    edit->GetItems()->Add()->SetCaption(L"kept");

    edit->AddImagesFromFolder(dir.Path() + L"\\*.*", true);

    ASSERT_EQ(edit->GetItems()->Count(), 5) << "four files after the existing item; no folder entries";
    // Keyed by caption, so the comparison does not depend on the order in which the folder lists
    // its files.
    std::map<std::wstring, std::pair<int, int>> loaded;
    int empty = 0;
    for (int i = 1; i < edit->GetItems()->Count(); ++i) {
        TImageItem* item = edit->GetItems()->GetItem(i);
        TGraphic* g = item->GetImage()->GetGraphic();
        if (g && !g->GetEmpty()) {
            loaded[item->GetCaption()] = {g->GetWidth(), g->GetHeight()};
        } else {
            ++empty;
            EXPECT_TRUE(item->GetCaption().empty()) << "a file that fails keeps no caption";
        }
    }
    EXPECT_EQ(empty, 2);
    EXPECT_EQ(loaded, (std::map<std::wstring, std::pair<int, int>>{{L"good.bmp", {16, 12}}, {L"good.png", {10, 8}}}));
}

TEST_F(ImagePickerDropDownTest, ArrowsMoveByColumnsInTheOpenPopup)
{
    for (int i = 0; i < 10; ++i)
        AddCaptions({L"x"});
    // Ten items in four columns give the rows 0-3, 4-7 and 8-9. Down adds 4, so 1 goes to 5 and
    // then 9; the next step would be 13, past the end, and is refused.
    edit->SetColumns(4);
    edit->SetItemIndex(1);
    Open();
    ASSERT_TRUE(edit->GetDroppedDown());
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 5);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 9);
    Key(VK_DOWN);
    EXPECT_EQ(edit->GetItemIndex(), 9) << "the last row goes no further";
    Key(VK_UP);
    EXPECT_EQ(edit->GetItemIndex(), 5);
    // Left and Right move by one item: 5 to 4, then twice right to 6.
    Key(VK_LEFT);
    EXPECT_EQ(edit->GetItemIndex(), 4);
    Key(VK_RIGHT);
    Key(VK_RIGHT);
    EXPECT_EQ(edit->GetItemIndex(), 6);
    Key(VK_HOME);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    Key(VK_END);
    EXPECT_EQ(edit->GetItemIndex(), 9);
    EXPECT_TRUE(edit->GetDroppedDown()) << "moves by keys keep the popup open";
    Key(VK_RETURN);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetItemIndex(), 9);
}

TEST_F(ImagePickerDropDownTest, EscapeRestoresTheItemChosenBeforeOpening)
{
    AddCaptions({L"a", L"b", L"c", L"d"});
    edit->SetItemIndex(1);
    Open();
    // The keys change the item index while the popup is still open, here from 1 to 3. Escape
    // therefore has to bring back the index held at opening, not merely close the popup.
    Key(VK_DOWN);
    Key(VK_DOWN);
    ASSERT_EQ(edit->GetItemIndex(), 3);
    Key(VK_ESCAPE);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetItemIndex(), 1);
}

TEST_F(ImagePickerDropDownTest, TypedKeysLookUpCaptionsAndOtherKeysAddNothing)
{
    AddCaptions({L"Apple", L"Bread", L"Blue", L"Cherry"});
    Open();
    ASSERT_TRUE(edit->GetDroppedDown());
    // B alone finds Bread (1), and L makes it BL, which finds Blue (2). Shift, F5 and Ctrl come in
    // between and must neither extend the search text nor reset it.
    Key('B');
    Key(VK_SHIFT);
    Key(VK_F5);
    Key(VK_CONTROL);
    Key('L');
    EXPECT_EQ(edit->GetSearchText(), L"BL");
    EXPECT_EQ(edit->GetItemIndex(), 2);
    EXPECT_TRUE(edit->GetDroppedDown());
    // The search text is cleared by a timer, so the loop has to pump messages until that happens.
    ASSERT_TRUE(PumpUntil([&] { return edit->GetSearchText().empty(); }));
    EXPECT_FALSE(edit->GetKeyTimer()->GetEnabled());
    // Starts a new search: C finds Cherry. Had the old text remained, BLC would match no caption.
    Key('C');
    EXPECT_EQ(edit->GetItemIndex(), 3);
    edit->HideDropDown(false);
    Pump();
}

TEST_F(ImagePickerDropDownTest, TheWheelSelectsWhenClosedAndMovesTheHotItemWhenOpen)
{
    AddCaptions({L"a", L"b", L"c"});
    Open();
    edit->HideDropDown(false);
    Pump();
    MoveMouse(edit, {20, 10});
    // Closed, a negative notch goes to the next item and a positive one back: none, 0, 1, then 0
    // again.
    Wheel(-1);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    Wheel(-1);
    EXPECT_EQ(edit->GetItemIndex(), 1);
    Wheel(1);
    EXPECT_EQ(edit->GetItemIndex(), 0);
    Open();
    ASSERT_TRUE(edit->GetDroppedDown());
    // Read after opening, since the hot item belongs to the popup's selector. The wheel must move
    // it while the item index stays 0, until Return takes the hot item over as the selection.
    const int hot = edit->GetItemSelector()->GetItemHot();
    Wheel(-1);
    EXPECT_EQ(edit->GetItemIndex(), 0) << "open, the wheel moves only the hot item";
    EXPECT_NE(edit->GetItemSelector()->GetItemHot(), hot);
    const int picked = edit->GetItemSelector()->GetItemHot();
    Key(VK_RETURN);
    EXPECT_FALSE(edit->GetDroppedDown());
    EXPECT_EQ(edit->GetItemIndex(), picked);
}

TEST_F(ImagePickerDropDownTest, TheChosenImageIsCentredInTheEdit)
{
    edit->SetImages(NewImageList(form, 16, 16, {clRed, clBlue}));
    edit->AddImagesFromImageList();
    edit->SetItemIndex(1);
    form->SetFocus();
    Pump();
    const TRect r = edit->GetEditRect();
    ASSERT_GT(r.Width(), 16);
    RECT window{};
    GetWindowRect(edit->Handle(), &window);
    // GetEditRect is in client coordinates, while the snapshot covers the window from its outer
    // corner. dx and dy are the border between the two.
    const POINT client = edit->ClientToScreen(POINT{0, 0});
    const int dx = client.x - window.left, dy = client.y - window.top;
    TSnapshot picture(edit->Handle());
    // The room left beside the 16-pixel image is halved: an edit rectangle 100 wide would leave
    // 84, so the image would start 42 from its left side.
    const int left = dx + r.left + (r.Width() - 16) / 2;
    const int top = dy + r.top + (r.Height() - 16) / 2;
    EXPECT_EQ(picture.Pixel(left + 1, top + 1), clBlue);
    EXPECT_EQ(picture.Pixel(left + 14, top + 14), clBlue);
    EXPECT_NE(picture.Pixel(left - 2, top + 8), clBlue) << "left of the image";
    EXPECT_NE(picture.Pixel(left + 18, top + 8), clBlue) << "right of the image";
    // 256 is 16 x 16: the image appears once, whole and unscaled, with no blue elsewhere in the
    // window.
    EXPECT_EQ(picture.Count(clBlue, TRect(0, 0, picture.Width(), picture.Height())), 256);
}

TEST_F(ImagePickerDropDownTest, PageKeysAndOwnerDrawing)
{
    for (int i = 0; i < 20; ++i)
        AddCaptions({L"x"});
    edit->SetDropDownHeight(100);
    Open();
    ASSERT_TRUE(edit->GetDroppedDown());
    const int n = edit->GetItemSelector()->GetVisibleItemCount();
    ASSERT_GT(n, 0);
    // With fewer than 19 visible items, one page neither reaches the last item from none nor gets
    // from the last item back to the first, so the steps below show real page sizes.
    ASSERT_LT(n, 19);
    Key(VK_NEXT);
    EXPECT_EQ(edit->GetItemIndex(), n - 1) << "from no item (-1), the visible count on";
    // Enough presses to run past the end for every n. With n = 5 there are five, from 4 towards
    // 29, and the index must stop at 19; Page Up then gives 14.
    for (int i = 0; i < 20 / n + 1; ++i)
        Key(VK_NEXT);
    EXPECT_EQ(edit->GetItemIndex(), 19);
    Key(VK_PRIOR);
    EXPECT_EQ(edit->GetItemIndex(), 19 - n);
    EXPECT_TRUE(edit->GetDroppedDown()) << "page keys keep the popup open";
    Key(VK_ESCAPE);
    EXPECT_EQ(edit->GetItemIndex(), -1) << "the cancel gives back no item";

    // OnDrawSelectedImage gets the edit rectangle and draws it alone.
    edit->SetImages(NewImageList(form, 16, 16, {clBlue}));
    edit->GetItems()->GetItem(0)->SetImageIndex(0);
    edit->SetItemIndex(0);
    TRect given;
    edit->OnDrawSelectedImage = [&](TObject* Sender, TCanvas* Canvas, const TRect& R) {
        EXPECT_EQ(Sender, edit);
        given = R;
        Canvas->GetBrush()->SetColor(clLime);
        Canvas->FillRect(R);
    };
    // The snapshot makes the edit paint, which runs the handler and fills in given, so it has to
    // come before the checks.
    TSnapshot picture(edit->Handle());
    EXPECT_EQ(given, edit->GetEditRect());
    EXPECT_EQ(picture.Count(clBlue, TRect(0, 0, picture.Width(), picture.Height())), 0) << "no image over it";
    EXPECT_GT(picture.Count(RGB(0, 255, 0), TRect(0, 0, picture.Width(), picture.Height())), 0);
    // The handler holds a reference to the local variable given, and the edit outlives this
    // function, so it is detached here.
    edit->OnDrawSelectedImage = nullptr;
}

} // namespace
