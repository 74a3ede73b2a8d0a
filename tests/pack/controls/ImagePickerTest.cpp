// The image picker: the main window's language picker, its list entries,
// selection by the user and by program, and what it draws.
#include "ImagePicker.h"
#include "PackControlsTestSupport.h"
#include <variant>

using namespace pack_test;

namespace {

// Checks the picker at its two levels: the collection of items that the program edits, and the
// strings of the underlying combo box that are built from it as image index, caption and item
// number with a delimiter between them. Most tests change the collection, or select by key, mouse
// or call, then compare the strings, the selected item and the recorded OnChange calls. The
// delimiter belongs to the class and not to one picker, so a test that changes it must put it
// back. Drawing is judged by counting pixels of exact colours in snapshots.
TEST(ImagePicker, NewPickerDefaults)
{
    TOwned<TImagePicker> picker(New<TImagePicker>(nullptr));
    EXPECT_EQ(picker->GetWidth(), 48);
    EXPECT_EQ(picker->GetStyle(), csOwnerDrawFixed);
    EXPECT_EQ(picker->GetDropHeight(), 200);
    // Without a window the height is still 0; the heights test at the end finds 18 once the picker
    // is shown.
    EXPECT_EQ(picker->GetEditHeight(), 0);
    EXPECT_FALSE(picker->GetShowCaption());
    EXPECT_FALSE(picker->GetEtched());
    EXPECT_EQ(picker->GetImages(), nullptr);
    EXPECT_EQ(picker->GetItems()->Count(), 0);
    EXPECT_EQ(picker->GetVersion(), L"1.1.2.1");
    EXPECT_EQ(TImagePicker::GetDelimiter(), L'|');
    EXPECT_EQ(picker->Selection(), nullptr);
    TImagePickerItem* item = picker->GetItems()->Add();
    EXPECT_EQ(item->GetImageIndex(), -1);
    EXPECT_EQ(item->GetCaption(), L"");
    EXPECT_EQ(item->GetTag(), 0);
    EXPECT_EQ(item->GetDisplayName(), L"Item0");
}

// The language picker as the main window builds it: two flags of 41 x 32
// (red for Russian, blue for English), no captions.
class LanguagePicker : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // The properties are set between BeginLoading and EndLoading, as when a stored form is
        // read, so the picker has to bring entries, heights and selection together when loading
        // ends.
        form->BeginLoading();
        flags = NewImageList(form, 41, 32, {clRed, clBlue});
        picker = New<TImagePicker>(form);
        picker->SetName(L"ImagePicker1");
        picker->SetBounds(100, 20, 69, 38);
        picker->GetItems()->Add()->SetImageIndex(0);
        picker->GetItems()->Add()->SetImageIndex(1);
        picker->SetImages(flags);
        picker->SetEditHeight(32);
        picker->SetItemHeight(32);
        picker->SetDropHeight(200);
        picker->SetEtched(true);
        picker->SetColor(clBtnFace);
        picker->SetItemIndex(0);
        picker->SetParent(form);
        // Connected before loading ends, so a change event caused by the loading itself would be
        // recorded and fail the first test.
        picker->OnChange = [this](TObject* Sender) {
            EXPECT_EQ(Sender, picker);
            changes.push_back(picker->GetItemIndex());
        };
        form->EndLoading();
        ShowForm();
    }
    // Reads the combo box's own strings. The base class must be named, because the picker's
    // GetItems returns the collection of items instead.
    std::vector<String> Entries()
    {
        std::vector<String> texts;
        for (int i = 0; i < picker->TCustomComboBox::GetItems()->Count(); ++i)
            texts.push_back(picker->TCustomComboBox::GetItems()->Get(i));
        return texts;
    }
    TImageList* flags = nullptr;
    TImagePicker* picker = nullptr;
    std::vector<int> changes;
};

TEST_F(LanguagePicker, LoadsWithItsEntriesHeightsAndSelection)
{
    // "1||1" reads as image index 1, no caption, item number 1.
    EXPECT_EQ(Entries(), (std::vector<String>{L"0||0", L"1||1"}));
    EXPECT_EQ(picker->GetItemIndex(), 0);
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(0));
    // A selection field 32 high makes the box as high as the window has it.
    EXPECT_EQ(picker->GetHeight(), 38);
    // Index 0 asks for the height of a row in the list; the selection field would be asked for
    // with -1.
    EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, 0, 0), 32);
    EXPECT_TRUE(picker->GetEtched());
    EXPECT_EQ(picker->GetColor(), clBtnFace);
    EXPECT_TRUE(changes.empty()) << "loading is no change of the user's";
}

TEST_F(LanguagePicker, EveryChangeOfTheUsersFiresOnChangeOnce)
{
    picker->SetFocus();
    Pump();
    PressKey(VK_DOWN);
    EXPECT_EQ(changes, (std::vector<int>{1}));
    PressKey(VK_DOWN);
    // The key is pressed on the last item, so the selection does not move and no second event may
    // come.
    EXPECT_EQ(changes, (std::vector<int>{1})) << "already on the last item";
    PressKey(VK_UP);
    EXPECT_EQ(changes, (std::vector<int>{1, 0}));

    // Chosen with the mouse in the dropped list.
    picker->SetDroppedDown(true);
    Pump();
    RECT item{};
    // The rectangle is in the list's client coordinates, so its centre is converted to screen
    // coordinates before the cursor is moved there.
    ASSERT_NE(SendMessageW(picker->ListHandle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(picker->ListHandle(), &at);
    SetCursorPos(at.x, at.y);
    Pump();
    // Button down and up are sent separately with the messages handled in between, so the list
    // sees the press before the release. Neither carries a movement, so both act where the cursor
    // stands.
    for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP}) {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = flag;
        SendInput(1, &in, sizeof(in));
        Pump();
    }
    EXPECT_FALSE(picker->GetDroppedDown());
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));

    // Set by the program: selected, but no change of the user's.
    picker->SetItemIndex(0);
    EXPECT_EQ(picker->GetItemIndex(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
}

TEST_F(LanguagePicker, DroppedListIsDropHeightHigh)
{
    picker->SetDropHeight(120);
    picker->SetDroppedDown(true);
    Pump();
    RECT list{};
    GetWindowRect(picker->ListHandle(), &list);
    // Two rows of 32 make 64; the list must be higher than that and still stay within the
    // DropHeight of 120.
    EXPECT_GT(list.bottom - list.top, 64) << "room for both flags";
    EXPECT_LE(list.bottom - list.top, 120);
    picker->SetDroppedDown(false);
    Pump();
}

TEST_F(LanguagePicker, SelectsByCaptionImageIndexAndTag)
{
    picker->GetItems()->Items(0)->SetCaption(L"Russian");
    picker->GetItems()->Items(1)->SetCaption(L"English");
    picker->GetItems()->Items(1)->SetTag(7);
    EXPECT_EQ(Entries(), (std::vector<String>{L"0|Russian|0", L"1|English|1"}));

    // The steps build on each other: a search without a match must leave the index of the step
    // before. "english" finds nothing because the comparison heeds case, so the index stays 0; tag
    // 3 and image index 5 leave it at 1.
    struct Step {
        const char* what;
        std::function<void()> select;
        int index;
    } steps[] = {
        {"image index 1", [&] { picker->SelectByImageIdx(1); }, 1},
        {"caption", [&] { picker->SelectByCaption(L"Russian"); }, 0},
        {"caption in another case", [&] { picker->SelectByCaption(L"english"); }, 0},
        {"tag", [&] { picker->SelectByTag(7); }, 1},
        {"unknown tag", [&] { picker->SelectByTag(3); }, 1},
        {"unknown image index", [&] { picker->SelectByImageIdx(5); }, 1},
    };
    for (const Step& s : steps) {
        s.select();
        EXPECT_EQ(picker->GetItemIndex(), s.index) << s.what;
        EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(s.index)) << s.what;
    }
    // Selecting by call is the program's doing, so none of the steps may have fired OnChange.
    EXPECT_TRUE(changes.empty());
    picker->SetItemIndex(-1);
    EXPECT_EQ(picker->Selection(), nullptr);
}

TEST_F(LanguagePicker, ItemsFollowTheCollection)
{
    picker->GetItems()->Items(1)->SetCaption(L"English");
    EXPECT_EQ(Entries()[1], L"1|English|1");
    picker->GetItems()->Add()->SetImageIndex(1);
    // The new item gets the number 2, its place in the collection, while the captioned one keeps
    // 1.
    EXPECT_EQ(Entries(), (std::vector<String>{L"0||0", L"1|English|1", L"1||2"}));
    EXPECT_EQ(picker->GetItemIndex(), 0) << "the selection stays";

    // Three items go in. The first is deleted, the captioned one moves to place 0, gets image 0
    // and is deleted too. What remains is the item added last, now renumbered from 2 to 0, which
    // gives "1||0". The strings stay at three until EndUpdate rebuilds them.
    picker->BeginUpdate();
    picker->GetItems()->Delete(0);
    picker->GetItems()->Items(0)->SetImageIndex(0);
    picker->GetItems()->Delete(0);
    EXPECT_EQ(Entries().size(), 3u) << "no rebuild while updating";
    picker->EndUpdate();
    EXPECT_EQ(Entries(), (std::vector<String>{L"1||0"}));
    EXPECT_EQ(picker->GetItems()->IndexOf(L"English"), -1);
}

TEST(ImagePicker, ItemsSetInCodeShowTheirImages)
{
    // Outside a form's loading every change reaches the entries at once.
    TOwned<TImagePicker> picker(New<TImagePicker>(nullptr));
    TImagePickerItem* item = picker->GetItems()->Add();
    item->SetImageIndex(3);
    item->SetCaption(L"Deutsch");
    // Both setters have run by now, so the entry shows the image index and the caption set after
    // the item was added.
    EXPECT_EQ(picker->TCustomComboBox::GetItems()->Get(0), L"3|Deutsch|0");
    picker->SelectByImageIdx(3);
    EXPECT_EQ(picker->Selection(), item);
}

TEST_F(LanguagePicker, DelimiterIsSharedByEveryPicker)
{
    auto* other = New<TImagePicker>(form);
    other->SetParent(form);
    other->GetItems()->Add()->SetImageIndex(1);
    other->SetItemIndex(0);
    // Must hold before the delimiter changes, or the null selection below would prove nothing. It
    // also ends the test, if it fails, while the delimiter is still the usual one.
    ASSERT_EQ(other->Selection(), other->GetItems()->Items(0));

    picker->SetDelimiter(L';');
    EXPECT_EQ(TImagePicker::GetDelimiter(), L';');
    // Entries built with the old delimiter no longer split.
    EXPECT_EQ(other->Selection(), nullptr);
    // An empty update is enough to have the entries rebuilt, now with the new delimiter, and the
    // selected row is kept.
    other->BeginUpdate();
    other->EndUpdate();
    EXPECT_EQ(other->TCustomComboBox::GetItems()->Get(0), L"1;;0");
    EXPECT_EQ(other->Selection(), other->GetItems()->Items(0));
    // Other tests compare entries written with '|', so the shared delimiter must be restored
    // before this test ends.
    TImagePicker::SetDelimiter(L'|');
}

TEST_F(LanguagePicker, ClosedBoxShowsTheImageAndTheListAlsoTheCaption)
{
    picker->GetItems()->Items(0)->SetCaption(L"Russian");
    picker->GetFont()->SetColor(clNavy);
    picker->GetFont()->SetQuality(fqNonAntialiased);
    picker->SetWidth(160);
    Pump();
    picker->SetItemIndex(0);

    // The focused box draws its item selected.
    const TColor selectedText = static_cast<TColor>(ColorToRGB(clHighlightText));
    // Returns the count of red pixels in the whole box and of caption pixels right of the flag.
    // Both text colours are counted, since the caption is drawn in either depending on whether the
    // item is shown selected.
    auto closedBox = [&] {
        TSnapshot box(picker);
        const TRect all(0, 0, box.Width(), box.Height());
        // Right of the flag, inside the frame and left of the drop button.
        const TRect captionArea(2 + 2 + 41 + 2, 4, box.Width() - 24, box.Height() - 4);
        return std::pair{box.Count(clRed, all),
                         box.Count(clNavy, captionArea) + box.Count(selectedText, captionArea)};
    };
    auto [flag, text] = closedBox();
    EXPECT_EQ(picker->GetHeight(), 38) << "a new font keeps the field's height";
    // The focus rectangle's dots may cross the flag's edge.
    EXPECT_GE(flag, 41 * 30) << "the flag";
    EXPECT_EQ(text, 0) << "no caption in the closed box";
    picker->SetShowCaption(true);
    std::tie(flag, text) = closedBox();
    EXPECT_GE(flag, 41 * 30);
    EXPECT_GT(text, 10) << "caption with ShowCaption";

    picker->SetShowCaption(false);
    picker->SetDroppedDown(true);
    Pump();
    RECT client{};
    GetClientRect(picker->ListHandle(), &client);
    TSnapshot list(client.right, client.bottom);
    // The list is a window of its own, so it is asked to paint itself into the snapshot's device
    // context.
    SendMessageW(picker->ListHandle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(list.DC()), PRF_CLIENT);
    EXPECT_GT(list.Count(clRed, TRect(0, 0, list.Width(), list.Height())), 41 * 20) << "first flag";
    EXPECT_GT(list.Count(clBlue, TRect(0, 0, list.Width(), list.Height())), 41 * 20) << "second flag";
    // Navy is counted everywhere, but the highlight text colour only in the first row and right of
    // the flag, where the selected item's caption stands.
    EXPECT_GT(list.Count(clNavy, TRect(0, 0, list.Width(), list.Height())) +
                  list.Count(selectedText, TRect(45, 0, list.Width(), 32)),
              10)
        << "caption in the list";
    picker->SetDroppedDown(false);
    Pump();
}

TEST_F(LanguagePicker, CaptionTooLongForTheBoxEndsInAnEllipsis)
{
    picker->GetItems()->Items(0)->SetCaption(L"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    picker->GetFont()->SetColor(clNavy);
    picker->GetFont()->SetQuality(fqNonAntialiased);
    picker->SetWidth(160);
    picker->SetShowCaption(true);
    Pump();
    picker->SetItemIndex(0);

    TSnapshot box(picker);
    const TRect captionArea(2 + 2 + 41 + 2, 4, box.Width() - 24, box.Height() - 4);
    // The focused box draws its item selected; the caption is in one of two colours.
    const TColor selectedText = static_cast<TColor>(ColorToRGB(clHighlightText));
    // Takes whichever text colour has more pixels in the caption area, so the measurements below
    // follow the letters and not a few stray pixels.
    const TColor ink = box.Count(clNavy, captionArea) > box.Count(selectedText, captionArea) ? clNavy : selectedText;
    const TRect text = box.Extent(ink, captionArea);
    // The area is 89 columns wide with a 160 wide box, so a long caption must fill most of it; a
    // narrower result would make the two edge checks meaningless.
    ASSERT_GT(text.Width(), 60);
    // A clipped W would stand the full text height at the end; the dots of
    // an ellipsis sit on the baseline.
    const TRect tail = box.Extent(ink, TRect(text.right - 6, captionArea.top, text.right, captionArea.bottom));
    EXPECT_LE(tail.Height(), 2) << "the caption ends in dots";
    EXPECT_GT(box.Extent(ink, TRect(text.left, captionArea.top, text.left + 6, captionArea.bottom)).Height(), 5)
        << "and starts with a whole letter";
}

TEST_F(LanguagePicker, ListClosedWithoutAChoiceKeepsTheItemChosenBefore)
{
    picker->SetFocus();
    Pump();
    // A point near the left end at half the height lies in the selection field, away from the drop
    // button.
    const POINT field{20, picker->GetHeight() / 2};
    ClickWithMouse(picker, field, field);
    ASSERT_TRUE(picker->GetDroppedDown());
    // The mouse over the second flag marks it in the list.
    RECT item{};
    // Row 1 is only pointed at and never clicked, so the mark in the list must not become the
    // selection.
    ASSERT_NE(SendMessageW(picker->ListHandle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), LB_ERR);
    POINT at{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(picker->ListHandle(), &at);
    SetCursorPos(at.x, at.y);
    Pump();
    // A click on the box closes the list; its release comes while the
    // picker still counts itself dropped.
    ClickWithMouse(picker, field, field);
    EXPECT_FALSE(picker->GetDroppedDown());
    // Still the first item: the row marked under the mouse is dropped along with the list.
    EXPECT_EQ(picker->GetItemIndex(), 0);
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(0));
    EXPECT_TRUE(changes.empty());
}

TEST_F(LanguagePicker, FreedImageListIsDropped)
{
    // The fixture's flags pointer must not be used after this; the picker has to let go of the
    // list by itself and then draw no flag.
    flags->Free();
    EXPECT_EQ(picker->GetImages(), nullptr);
    TSnapshot box(picker);
    EXPECT_EQ(box.Count(clRed, TRect(0, 0, box.Width(), box.Height())), 0);
}

} // namespace

namespace {

// Five captioned items for typing; none selected at first.
class TypingPicker : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        picker = New<TImagePicker>(form);
        picker->SetBounds(10, 10, 200, 24);
        picker->SetShowCaption(true);
        picker->SetParent(form);
        // Image indexes are left at their default of -1, so the entries of this fixture begin with
        // "-1".
        for (const wchar_t* caption : {L"Albanian", L"Belarusian", L"Bosnian", L"English", L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439"})
            picker->GetItems()->Add()->SetCaption(caption);
        picker->OnChange = [this](TObject*) { ++changes; };
        ShowForm();
        picker->SetFocus();
        Pump();
    }
    TImagePicker* picker = nullptr;
    int changes = 0;
};

TEST_F(TypingPicker, TypeAheadTable)
{
    // A step is a character typed, or a key pressed (written as its code in braces).
    const wchar_t er = L'\u0440'; // Cyrillic small er; its capital starts the fifth caption
    const struct {
        const char* what;
        int start;
        bool incr;
        // The type of a step decides how it is sent: wchar_t as a typed character, WORD as a key
        // press. The key codes are plain integer constants, so they need the cast to WORD to land
        // in the right alternative.
        std::vector<std::variant<wchar_t, WORD>> steps;
        int selected;
    } cases[] = {
        {"nothing selected: the first B", -1, false, {L'b'}, 1},
        {"b twice keeps the first B already selected", 1, false, {L'b', L'b'}, 1},
        {"from the selected item on", 2, false, {L'b'}, 2},
        {"round to the top when nothing follows", 3, false, {L'b'}, 1},
        {"each key starts anew without LookupIncr", -1, false, {L'b', L'o'}, 1},
        {"LookupIncr adds up", -1, true, {L'b', L'o'}, 2},
        {"LookupIncr from the selection", 0, true, {L'b', L'e'}, 1},
        {"Backspace takes the last character off", -1, true, {L'b', L'o', WORD(VK_BACK), L'e'}, 1},
        {"Escape clears the text", -1, true, {L'b', WORD(VK_ESCAPE), L'e'}, 3},
        {"an arrow clears the text", -1, true, {L'b', WORD(VK_DOWN), L'e'}, 3},
        {"no match: starts again with the key alone", 1, true, {L'b', L'e', L'e'}, 3},
        {"Cyrillic with the locale's upper-casing", 0, false, {er}, 4},
        {"Cyrillic by LookupIncr with nothing selected", -1, true, {er}, 4},
        {"not on the a-to-z path", -1, false, {er}, -1},
    };
    for (const auto& c : cases) {
        picker->SetLookupIncr(c.incr);
        picker->SetItemIndex(c.start);
        PressKey(VK_HOME); // clears the text looked up
        // Home has also moved the selection to the first item, so the start index is set again.
        // The count is cleared afterwards, because that move may have fired OnChange.
        picker->SetItemIndex(c.start);
        changes = 0;
        for (const auto& step : c.steps) {
            if (std::holds_alternative<wchar_t>(step))
                TypeChars(std::wstring(1, std::get<wchar_t>(step)));
            else
                PressKey(std::get<WORD>(step));
        }
        EXPECT_EQ(picker->GetItemIndex(), c.selected) << c.what;
        // The row that ends with nothing selected has no item to compare with.
        if (c.selected >= 0)
            EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(c.selected)) << c.what;
        // Only asks whether OnChange came, not how often: b, Escape, e passes through item 1 on
        // its way to 3 and changes the selection twice.
        EXPECT_EQ(changes > 0, c.selected != c.start) << c.what << ": the user's choice is a change";
    }
}

TEST_F(TypingPicker, SortedByCaptionWithSelectionStillRight)
{
    // Renaming the first item makes sorting move it, so row and item number differ afterwards.
    picker->GetItems()->Items(0)->SetCaption(L"Zulu");
    picker->SelectByCaption(L"English");
    TImagePickerItem* english = picker->Selection();
    ASSERT_NE(english, nullptr);
    picker->SetSorted(true);
    std::vector<String> order;
    for (int i = 0; i < picker->TCustomComboBox::GetItems()->Count(); ++i)
        order.push_back(picker->TCustomComboBox::GetItems()->Get(i));
    // The last field is still the place in the collection: Zulu is item 0 but stands in row 3.
    EXPECT_EQ(order, (std::vector<String>{L"-1|Belarusian|1", L"-1|Bosnian|2", L"-1|English|3", L"-1|Zulu|0",
                                          L"-1|\u0420\u0443\u0441\u0441\u043a\u0438\u0439|4"}));
    EXPECT_EQ(picker->Selection(), english);
    // Row 2 in the sorted list, although the item is number 3 in the collection; ItemIndex counts
    // rows.
    EXPECT_EQ(picker->GetItemIndex(), 2);
    EXPECT_EQ(picker->GetItems()->Items(0)->GetCaption(), L"Zulu") << "the items keep their order";

    // A rebuild keeps the order and the selected item.
    picker->GetItems()->Add()->SetCaption(L"Albanian");
    // The new item is number 5 and sorts to the top, which pushes English from row 2 to row 3. The
    // selection must follow the item, not the row number.
    EXPECT_EQ(picker->TCustomComboBox::GetItems()->Get(0), L"-1|Albanian|5");
    EXPECT_EQ(picker->Selection(), english);
    picker->SelectByCaption(L"Zulu");
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(0));
}

TEST_F(TypingPicker, CaptionHoldingTheDelimiterIsFoundBothWays)
{
    picker->GetItems()->Items(2)->SetCaption(L"Bosnian|Latin");
    picker->GetItems()->Items(2)->SetImageIndex(7);
    // Cutting at every delimiter would give four parts here. The number 7 in front and the item
    // number 2 at the end are still unambiguous, with the caption between them.
    EXPECT_EQ(picker->TCustomComboBox::GetItems()->Get(2), L"7|Bosnian|Latin|2") << "the entry stays as built";
    picker->SelectByCaption(L"Bosnian|Latin");
    EXPECT_EQ(picker->GetItemIndex(), 2);
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(2));
    // Moves the selection away first, so the search that follows has to find the item again.
    picker->SetItemIndex(0);
    picker->SelectByImageIdx(7);
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(2));
    picker->SetItemIndex(0);
    picker->SetLookupIncr(true);
    PressKey(VK_HOME);
    // Every character typed extends the text looked up: b finds Belarusian, "bo" already Bosnian,
    // and the delimiter must be taken as an ordinary letter for the rest to match.
    TypeChars(L"bosnian|l");
    EXPECT_EQ(picker->Selection(), picker->GetItems()->Items(2)) << "typed";
}

TEST(ImagePickerHeights, ListItemsAreMeasuredUntilEditHeightIsSet)
{
    TOwned<TForm> form(New<TForm>(nullptr));
    auto* picker = New<TImagePicker>(form.get());
    picker->SetParent(form.get());
    picker->GetItems()->Add()->SetCaption(L"English");
    form->Show();
    Pump();
    TOwned<TCanvas> measure(New<TCanvas>());
    HDC screen = GetDC(nullptr);
    measure->SetHandle(screen);
    // The expected row height is that of a line of text plus 4 pixels, measured on the screen's
    // device context.
    const int measured = measure->TextHeight(L"gh") + 4;
    // The canvas lets go of the device context before it is released, so it keeps no handle that
    // is no longer valid.
    measure->SetHandle(nullptr);
    ReleaseDC(nullptr, screen);
    // The platform reports a field's height with its frame: compare with a
    // plain owner-drawn combo box given the height directly.
    auto* plain = New<TComboBox>(form.get());
    plain->SetStyle(csOwnerDrawFixed);
    plain->SetParent(form.get());
    // Sets the height on the plain box and returns what Windows reports for it, so both boxes are
    // compared by the same measure; -1 means the selection field.
    auto fieldOf = [&](int Height) {
        SendMessageW(plain->Handle(), CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), Height);
        return SendMessageW(plain->Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
    };
    // No EditHeight was set here, so 18 is what the picker arrived at itself, while its list rows
    // follow the measured text.
    EXPECT_EQ(picker->GetEditHeight(), 18);
    EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), fieldOf(18));
    EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, 0, 0), measured);

    // Once set, EditHeight rules both, also in a window made anew.
    picker->SetEditHeight(32);
    // The first round checks the window as it stands, the second the one made by RecreateWnd. A
    // new window starts with the platform's own heights, so the picker has to apply its 32 again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), fieldOf(32)) << round;
        EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, 0, 0), 32) << round;
        picker->RecreateWnd();
        Pump();
    }
    // A larger font would raise a measured row height; with EditHeight set, the rows must stay at
    // 32.
    picker->GetFont()->SetSize(16);
    EXPECT_EQ(SendMessageW(picker->Handle(), CB_GETITEMHEIGHT, 0, 0), 32) << "a new font";
}

} // namespace
