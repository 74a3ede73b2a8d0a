// The standard controls over the system's windows: text, items and state
// kept across windows, notifications turned into events, dialog keys.
#include <gtest/gtest.h>
#include "StdCtrls.h"
#include "TestSupport.h"
#include "UniqueHandle.h"
#include "VclTestSupport.h"
#include "ExtCtrls.h"
#include "GdiHandles.h"
#include "PaintedPixels.h"
#include "PaintedText.h"
#include <atomic>
#include <thread>

using namespace vcl_test;

namespace {

struct StdCtrlsFixture : testing::Test {
    TForm* form = nullptr;
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(60, 60, 420, 320);
    }
    void TearDown() override
    {
        form->Free();
        Pump();
    }
    template <class T>
    T* Make(int left, int top)
    {
        auto* c = New<T>(form);
        c->SetLeft(left);
        c->SetTop(top);
        c->SetParent(form);
        return c;
    }
};

TEST_F(StdCtrlsFixture, EditTextAndStateSurviveTheWindowAndTypingRaisesOnChange)
{
    auto* edit = Make<TEdit>(10, 10);
    edit->SetText(L"before window");
    edit->SetMaxLength(20);
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    wchar_t buf[64];
    GetWindowTextW(edit->Handle(), buf, 64);
    EXPECT_STREQ(buf, L"before window");

    edit->SetSelStart(0);
    edit->SetSelLength(6);
    EXPECT_EQ(edit->GetSelText(), L"before");
    edit->SetSelStart(static_cast<int>(edit->GetText().size()));
    SendMessageW(edit->Handle(), WM_CHAR, L'!', 1);
    EXPECT_EQ(edit->GetText(), L"before window!");
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(edit->GetModified());
    // The limit holds for typing.
    for (int i = 0; i < 10; ++i)
        SendMessageW(edit->Handle(), WM_CHAR, L'x', 1);
    EXPECT_EQ(edit->GetText().size(), 20u);

    // A new window keeps the text and applies the new style.
    HWND old = edit->Handle();
    edit->SetCharCase(ecUpperCase);
    EXPECT_NE(edit->Handle(), old);
    EXPECT_FALSE(IsWindow(old));
    EXPECT_EQ(edit->GetText(), L"BEFORE WINDOW!XXXXXX");
    EXPECT_TRUE(GetWindowLongW(edit->Handle(), GWL_STYLE) & ES_UPPERCASE);
    EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 20);
}

TEST_F(StdCtrlsFixture, MemoLinesAreTheWindowText)
{
    auto* memo = Make<TMemo>(10, 10);
    memo->SetScrollBars(ssBoth);
    memo->SetWordWrap(false);
    memo->GetLines()->Add(L"pc-01");
    memo->GetLines()->Add(L"pc-02");
    form->Show();
    EXPECT_EQ(memo->GetLines()->Count(), 2);
    memo->GetLines()->Insert(1, L"pc-1a");
    memo->GetLines()->Delete(0);
    EXPECT_EQ(memo->GetText(), L"pc-1a\r\npc-02\r\n");
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->GetLines()->SetText(L"a\nb\rc");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(memo->GetLines()->Count(), 3);
    EXPECT_EQ(memo->GetLines()->Get(2), L"c");
    EXPECT_EQ(SendMessageW(memo->Handle(), EM_GETLINECOUNT, 0, 0), 3);
    LONG style = GetWindowLongW(memo->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & ES_MULTILINE);
    EXPECT_TRUE(style & WS_VSCROLL);
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_THROW(memo->GetLines()->Get(5), EStringListError);
}

// Every line of a text is a line of the memo, an empty last one included:
// only the break that ends the text adds no line. The text keeps its breaks,
// as CR LF.
TEST_F(StdCtrlsFixture, MemoTextKeepsItsEmptyLastLine)
{
    auto* memo = Make<TMemo>(10, 10);
    form->Show();
    struct TCase {
        const wchar_t* Text;
        std::vector<String> Lines;
        const wchar_t* Kept;
    };
    const TCase cases[] = {
        {L"a\r\n\r\n", {L"a", L""}, L"a\r\n\r\n"},
        {L"a\r\n\r\n\r\n", {L"a", L"", L""}, L"a\r\n\r\n\r\n"},
        {L"a\n\n", {L"a", L""}, L"a\r\n\r\n"},
        {L"a\r\n", {L"a"}, L"a\r\n"},
        {L"a", {L"a"}, L"a"},
        {L"\r\n", {L""}, L"\r\n"},
        {L"", {}, L""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.Text)));
        memo->GetLines()->SetText(c.Text);
        std::vector<String> lines;
        for (int i = 0; i < memo->GetLines()->Count(); ++i)
            lines.push_back(memo->GetLines()->Get(i));
        EXPECT_EQ(lines, c.Lines);
        EXPECT_EQ(memo->GetLines()->GetText(), c.Kept);
    }
}

// Walking a memo's lines (its count, then each line) reads the window's text
// once, not once per line; whatever changes the text, by hand, by another
// program or through the lines, the next walk reads the text as it is now.
TEST_F(StdCtrlsFixture, MemoLinesAreReadOnceAfterEachChangeOfTheText)
{
    auto* memo = Make<TMemo>(10, 10);
    memo->SetScrollBars(ssBoth);
    memo->SetWordWrap(false);
    memo->GetLines()->SetText(L"pc-01\r\npc-02\r\npc-03");
    form->Show();
    int reads = 0;
    const TWndMethod inner = memo->WindowProc;
    // A read of the text asks for its length first, an empty text too.
    memo->WindowProc = [&](TMessage& Message) {
        if (Message.Msg == WM_GETTEXTLENGTH)
            ++reads;
        inner(Message);
    };
    const auto type = [&](const wchar_t* keys) {
        for (const wchar_t* key = keys; *key; ++key)
            SendMessageW(memo->Handle(), WM_CHAR, *key, 1);
    };
    const auto selectLine = [&](int line) {
        const LRESULT start = SendMessageW(memo->Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0);
        const LRESULT length = SendMessageW(memo->Handle(), EM_LINELENGTH, static_cast<WPARAM>(start), 0);
        SendMessageW(memo->Handle(), EM_SETSEL, static_cast<WPARAM>(start), start + length + 2);
    };
    struct TChange {
        const char* Name;
        std::function<void()> Do;
        std::vector<String> Lines;
    };
    const TChange changes[] = {
        {"nothing yet", [] {}, {L"pc-01", L"pc-02", L"pc-03"}},
        {"a name typed at the end",
         [&] {
             const int end = GetWindowTextLengthW(memo->Handle());
             SendMessageW(memo->Handle(), EM_SETSEL, static_cast<WPARAM>(end), end);
             type(L"\rpc-04");
         },
         {L"pc-01", L"pc-02", L"pc-03", L"pc-04"}},
        {"a character rubbed out", [&] { type(L"\b5"); }, {L"pc-01", L"pc-02", L"pc-03", L"pc-05"}},
        {"a line cut",
         [&] {
             selectLine(1);
             SendMessageW(memo->Handle(), WM_CUT, 0, 0);
         },
         {L"pc-01", L"pc-03", L"pc-05"}},
        {"pasted at the start",
         [&] {
             SendMessageW(memo->Handle(), EM_SETSEL, 0, 0);
             SendMessageW(memo->Handle(), WM_PASTE, 0, 0);
         },
         {L"pc-02", L"pc-01", L"pc-03", L"pc-05"}},
        {"the paste undone", [&] { SendMessageW(memo->Handle(), WM_UNDO, 0, 0); }, {L"pc-01", L"pc-03", L"pc-05"}},
        {"a selection replaced",
         [&] {
             selectLine(0);
             SendMessageW(memo->Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"srv-1\r\nsrv-2\r\n"));
         },
         {L"srv-1", L"srv-2", L"pc-03", L"pc-05"}},
        {"a text set by another program", [&] { SetWindowTextW(memo->Handle(), L"a\r\n\r\nb\r\n"); }, {L"a", L"", L"b"}},
        {"a line changed through the lines", [&] { memo->GetLines()->Put(2, L"c"); }, {L"a", L"", L"c"}},
        {"a text set while the form has no window",
         [&] {
             form->DestroyHandle();
             memo->SetText(L"x\r\ny");
         },
         {L"x", L"y"}},
        {"cleared", [&] { memo->GetLines()->Clear(); }, {}},
    };
    for (const TChange& change : changes) {
        SCOPED_TRACE(change.Name);
        change.Do();
        reads = 0;
        std::vector<String> lines;
        for (int i = 0; i < memo->GetLines()->Count(); ++i)
            lines.push_back(memo->GetLines()->Get(i));
        EXPECT_EQ(lines, change.Lines);
        EXPECT_EQ(reads, 1);
        // A second walk finds the text unchanged and reads nothing.
        EXPECT_EQ(memo->GetLines()->Count(), static_cast<int>(change.Lines.size()));
        EXPECT_EQ(reads, 1);
    }
}

// A text of many lines goes into the window a piece at a time, and a message
// that another thread sends meanwhile is answered before the whole text is
// in. What the memo holds afterwards is what a text set whole gives: the
// same text and lines, one change, nothing to undo or modified, the caret
// and the view at the start.
TEST_F(StdCtrlsFixture, MemoOfManyLinesAnswersWhileItsTextGoesIn)
{
    auto* memo = Make<TMemo>(10, 10);
    memo->SetScrollBars(ssBoth);
    memo->SetWordWrap(false);
    form->Show();
    String text;
    for (int i = 1; i <= 5000; ++i)
        text += L"pc-" + IntToStr(i) + L"\r\n";
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };

    // Once a first part of the text is in, another thread asks the memo for
    // its length, and the text goes on once that question waits.
    const HWND wnd = memo->Handle();
    const TKernelHandle partIn(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<LRESULT> answered{-1};
    std::thread asker([&] {
        if (WaitForSingleObject(partIn.Get(), 10000) != WAIT_OBJECT_0)
            return;
        DWORD_PTR length = 0;
        if (SendMessageTimeoutW(wnd, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 10000, &length))
            answered = static_cast<LRESULT>(length);
    });
    const TWndMethod inner = memo->WindowProc;
    memo->WindowProc = [&](TMessage& Message) {
        if (Message.Msg == EM_REPLACESEL && WaitForSingleObject(partIn.Get(), 0) == WAIT_TIMEOUT) {
            SetEvent(partIn.Get());
            for (int i = 0; i < 10000 && !(HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE); ++i)
                Sleep(1);
        }
        inner(Message);
    };
    memo->GetLines()->SetText(text);
    SetEvent(partIn.Get());
    asker.join();
    memo->WindowProc = inner;

    EXPECT_GT(answered, 0);
    EXPECT_LT(answered, static_cast<LRESULT>(text.size()));
    EXPECT_EQ(memo->GetText(), text);
    EXPECT_EQ(memo->GetLines()->Count(), 5000);
    EXPECT_EQ(memo->GetLines()->Get(4999), L"pc-5000");
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(memo->CanUndo());
    EXPECT_FALSE(memo->GetModified());
    EXPECT_EQ(memo->GetSelStart(), 0);
    EXPECT_EQ(SendMessageW(wnd, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

// Entering a one-line edit from the keyboard selects its text so that typing
// replaces it; entering a memo must not, or typing would wipe every line.
TEST_F(StdCtrlsFixture, FocusFromTheKeyboardSelectsAnEditsTextButNotAMemos)
{
    auto* start = Make<TButton>(10, 10);
    auto* edit = Make<TEdit>(10, 50);
    auto* memo = Make<TMemo>(10, 90);
    edit->SetText(L"pc-01");
    memo->GetLines()->SetText(L"pc-01\r\npc-02");
    form->Show();
    start->SetFocus();
    Pump();

    struct TCase {
        const char* Name;
        TCustomEdit* Control;
        int Selected;
    };
    for (const TCase& c : {TCase{"edit", edit, 5}, TCase{"memo", memo, 0}}) {
        SCOPED_TRACE(c.Name);
        c.Control->SetFocus();
        Pump();
        ASSERT_EQ(GetFocus(), c.Control->Handle());
        EXPECT_EQ(c.Control->GetSelLength(), c.Selected);
    }
    SendMessageW(memo->Handle(), WM_CHAR, L'x', 1);
    EXPECT_EQ(memo->GetLines()->Count(), 2);
}

TEST_F(StdCtrlsFixture, ListBoxItemsSelectionAndClicks)
{
    auto* list = Make<TListBox>(10, 10);
    TObject* tag = form;
    list->GetItems()->AddObject(L"delta", tag);
    list->GetItems()->Add(L"alpha");
    list->GetItems()->Add(L"charlie");
    list->SetItemIndex(1);
    form->Show();
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_EQ(list->GetItems()->GetObject(0), tag);

    // Sorting makes a new window; items, objects and order come through.
    list->SetSorted(true);
    EXPECT_EQ(list->GetItems()->Get(0), L"alpha");
    EXPECT_EQ(list->GetItems()->Get(2), L"delta");
    EXPECT_EQ(list->GetItems()->GetObject(2), tag);
    EXPECT_EQ(list->GetItems()->IndexOf(L"CHARLIE"), 1);

    int clicks = 0;
    list->OnClick = [&](TObject*) { ++clicks; };
    TRect second = list->ItemRect(1);
    POINT at{second.left + 3, second.top + 2};
    SendMessageW(list->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(list->ItemAtPos(at, true), 1);
    EXPECT_EQ(list->ItemAtPos({5, 1000}, true), -1);
    EXPECT_THROW(list->GetItems()->Delete(7), EStringListError);
}

TEST_F(StdCtrlsFixture, OwnerDrawnListBoxDrawsThroughTheEvent)
{
    auto* list = Make<TListBox>(10, 10);
    list->SetStyle(lbOwnerDrawFixed);
    list->SetItemHeight(13);
    list->GetItems()->Add(L"one");
    list->GetItems()->Add(L"two");
    std::vector<int> drawn;
    list->OnDrawItem = [&](TWinControl* control, int index, TRect rect, UINT) {
        EXPECT_EQ(control, list);
        EXPECT_EQ(rect.Height(), 13);
        drawn.push_back(index);
        list->GetCanvas()->FillRect(rect);
    };
    form->Show();
    UpdateWindow(list->Handle());
    Pump();
    // Every item is drawn (some more than once, as focus and selection change).
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 0), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), 1), drawn.end());
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](int i) { return i < 0 || i > 1; }), 0);
    EXPECT_EQ(list->GetItemHeight(), 13);
}

TEST_F(StdCtrlsFixture, ComboBoxSelectionAndItsInnerEdit)
{
    auto* combo = Make<TComboBox>(10, 10);
    combo->GetItems()->Add(L"English");
    combo->GetItems()->Add(L"Russian");
    std::vector<String> events;
    combo->OnChange = [&](TObject*) { events.push_back(L"change " + combo->GetText()); };
    combo->OnSelect = [&](TObject*) { events.push_back(L"select " + combo->GetText()); };
    std::vector<wchar_t> keys;
    combo->OnKeyPress = [&](TObject*, wchar_t& key) {
        keys.push_back(key);
        if (key == L'#')
            key = 0;
    };
    form->Show();
    ASSERT_NE(combo->EditHandle(), nullptr);
    combo->SetItemIndex(1);
    EXPECT_EQ(combo->GetText(), L"Russian");

    // Typing goes into the inner edit; the combo hears the keys and the change.
    combo->SetText(L"");
    SendMessageW(combo->EditHandle(), WM_CHAR, L'E', 1);
    SendMessageW(combo->EditHandle(), WM_CHAR, L'#', 1);
    EXPECT_EQ(combo->GetText(), L"E");
    EXPECT_EQ(keys, (std::vector<wchar_t>{L'E', L'#'}));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), L"change E");

    // A list-only combo changes its selection with the arrow keys.
    combo->SetStyle(csDropDownList);
    EXPECT_EQ(combo->EditHandle(), nullptr);
    EXPECT_EQ(combo->GetItems()->Count(), 2);
    combo->SetItemIndex(0);
    events.clear();
    SendMessageW(combo->Handle(), WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(combo->GetItemIndex(), 1);
    EXPECT_EQ(events, (std::vector<String>{L"select Russian"}));
}

// A shutdown or a task manager sends a close to every top-level window of
// the program, the dropped lists of combo boxes among them, shown or not.
TEST_F(StdCtrlsFixture, AComboBoxKeepsItsListWhenEveryWindowIsClosed)
{
    for (const TComboBoxStyle style : {csDropDown, csDropDownList, csOwnerDrawFixed}) {
        SCOPED_TRACE(static_cast<int>(style));
        auto* combo = Make<TComboBox>(10, 10);
        combo->SetStyle(style);
        combo->GetItems()->Add(L"Russian");
        combo->GetItems()->Add(L"English");
        combo->SetVisible(false);
        form->Show();
        combo->HandleNeeded();
        combo->SetItemIndex(1);
        HWND list = combo->ListHandle();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(GetAncestor(list, GA_PARENT), GetDesktopWindow()) << "the list is a top-level window";
        SendMessageW(list, WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindow(list));
        EXPECT_EQ(combo->GetItemIndex(), 1);
        EXPECT_EQ(SendMessageW(combo->Handle(), CB_GETCOUNT, 0, 0), 2);
        combo->Free();
        EXPECT_FALSE(IsWindow(list));
    }
}

TEST_F(StdCtrlsFixture, CheckBoxesAndRadioButtons)
{
    auto* check = Make<TCheckBox>(10, 10);
    int clicks = 0;
    check->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    SendMessageW(check->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(check->GetChecked());
    EXPECT_EQ(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    check->SetAllowGrayed(true);
    SendMessageW(check->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(check->GetState(), cbUnchecked);
    SendMessageW(check->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(check->GetState(), cbGrayed);
    EXPECT_EQ(SendMessageW(check->Handle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // Setting the state in code is a click as well.
    check->SetChecked(true);
    EXPECT_EQ(clicks, 4);

    auto* a = Make<TRadioButton>(10, 40);
    auto* b = Make<TRadioButton>(10, 60);
    a->SetChecked(true);
    SendMessageW(b->Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(b->GetChecked());
    EXPECT_FALSE(a->GetChecked());
    EXPECT_EQ(SendMessageW(a->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(StdCtrlsFixture, EnterPressesTheDefaultButtonAndModalResultReachesTheForm)
{
    auto* edit = Make<TEdit>(10, 10);
    auto* ok = Make<TButton>(10, 50);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    int clicks = 0;
    ok->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    edit->SetFocus();
    Pump();
    ASSERT_TRUE(edit->Focused());
    PostMessageW(edit->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form->GetModalResult(), mrOk);
    SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(StdCtrlsFixture, ScrollBarFollowsItsNotifications)
{
    auto* bar = Make<TScrollBar>(10, 10);
    bar->SetParams(5, 0, 20);
    bar->SetLargeChange(10);
    std::vector<int> changes;
    bar->OnChange = [&](TObject*) { changes.push_back(bar->GetPosition()); };
    form->Show();
    SendMessageW(form->Handle(), WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(bar->Handle()));
    SendMessageW(form->Handle(), WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar->Handle()));
    SendMessageW(form->Handle(), WM_HSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(bar->Handle()));
    EXPECT_EQ(changes, (std::vector<int>{6, 16, 20}));
    EXPECT_EQ(GetScrollPos(bar->Handle(), SB_CTL), 20);
    EXPECT_THROW(bar->SetParams(0, 10, 5), EInvalidOperation);
}

TEST_F(StdCtrlsFixture, LabelSizesToItsTextAndItsAcceleratorFocusesItsControl)
{
    auto* label = Make<TLabel>(10, 10);
    auto* edit = Make<TEdit>(10, 40);
    auto* other = Make<TEdit>(10, 80);
    label->SetCaption(L"&Name");
    int shortWidth = label->GetWidth();
    label->SetCaption(L"&Name of the computer");
    EXPECT_GT(label->GetWidth(), shortWidth);
    EXPECT_GT(label->GetHeight(), 0);
    label->SetFocusControl(edit);
    form->Show();
    other->SetFocus();
    Pump();
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, L'n', 0), 1);
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(form->Perform(CM_DIALOGCHAR, L'z', 0), 0);
    edit->Free();
    EXPECT_EQ(label->GetFocusControl(), nullptr);
}

// The ink painted on white inside Bounds of Parent's client area.
int InkInside(TWinControl* Parent, const TRect& Bounds)
{
    const std::vector<DWORD> pixels = testing_support::PaintedPixels(Parent);
    int ink = 0;
    for (int y = Bounds.top; y < Bounds.bottom; ++y)
        for (int x = Bounds.left; x < Bounds.right; ++x)
            ink += pixels[y * Parent->GetWidth() + x] != 0xFFFFFF;
    return ink;
}

// An autosized label is as wide as its text paints, letters that reach out
// of their advance on either side included (slanted letters past its right
// end, the tail of a "j" before its start), and shows every pixel of it
// however it aligns it.
TEST_F(StdCtrlsFixture, AnAutosizedLabelShowsItsWholeTextInEachAlignment)
{
    const struct {
        const wchar_t* Caption;
        const wchar_t* Font;
        int Height;
        bool Italic;
    } texts[] = {
        {L"Self-test of the staff", L"Tahoma", -19, true},
        {L"jump", L"Tahoma", -19, true},
        {L"jump", L"Liberation Serif", -13, false},
        {L"jar of jam", L"Liberation Serif", -13, false},
        {L"joint", L"Liberation Serif", -16, true},
        {L"jj", L"DejaVu Serif", -15, false},
    };
    // On a panel of its own: its picture starts at the panel's client area.
    auto* panel = Make<TPanel>(0, 0);
    panel->SetBounds(0, 0, 400, 80);
    panel->SetBevelOuter(bvNone);
    panel->SetParentColor(false);
    panel->SetColor(clWhite);
    auto* label = New<TLabel>(form);
    label->SetLeft(40);
    label->SetTop(20);
    label->SetParent(panel);
    label->SetParentColor(false);
    label->SetColor(clWhite);
    label->GetFont()->SetColor(clBlack);
    form->Show();
    for (const auto& text : texts) {
        SCOPED_TRACE(testing::Message() << text.Caption << " in " << text.Font << " "
                                        << text.Height << (text.Italic ? " italic" : ""));
        label->GetFont()->SetName(text.Font);
        label->GetFont()->SetHeight(text.Height);
        label->GetFont()->SetStyle(text.Italic ? TFontStyles{fsItalic} : TFontStyles{});
        const int whole = testing_support::TextInk(label->GetFont()->GetHandle(), text.Caption);
        ASSERT_GT(whole, 20);
        for (TAlignment alignment : {taLeftJustify, taRightJustify, taCenter}) {
            SCOPED_TRACE(static_cast<int>(alignment));
            label->SetAlignment(alignment);
            label->SetCaption(String());
            label->SetCaption(text.Caption);
            Pump();
            EXPECT_EQ(InkInside(panel, TRect(label->GetBoundsRect())), whole);
        }
    }
}

// A disabled autosized label paints its text etched, a copy one pixel right
// of and below it: its bounds hold that copy too, and follow the label as it
// is disabled and enabled again.
TEST_F(StdCtrlsFixture, ADisabledAutosizedLabelHoldsItsEtchedText)
{
    const COLORREF back = RGB(0, 0, 128);
    auto* panel = Make<TPanel>(0, 0);
    panel->SetBounds(0, 0, 400, 80);
    panel->SetBevelOuter(bvNone);
    panel->SetParentColor(false);
    panel->SetColor(TColor(back));
    auto* label = New<TLabel>(form);
    label->SetLeft(40);
    label->SetTop(20);
    label->SetParent(panel);
    label->GetFont()->SetName(L"Tahoma");
    label->GetFont()->SetHeight(-11);
    form->Show();
    // Pixels other than the panel's colour within Bounds.
    const auto inkIn = [&](const TRect& Bounds) {
        const std::vector<DWORD> pixels = testing_support::PaintedPixels(panel);
        const DWORD backPixel = (GetRValue(back) << 16) | (GetGValue(back) << 8) | GetBValue(back);
        int ink = 0;
        for (int y = std::max<int>(0, Bounds.top); y < std::min<int>(panel->GetHeight(), Bounds.bottom); ++y)
            for (int x = std::max<int>(0, Bounds.left); x < std::min<int>(panel->GetWidth(), Bounds.right); ++x)
                ink += pixels[y * panel->GetWidth() + x] != backPixel;
        return ink;
    };
    // What the label shows against what it paints with room to spare (its
    // size no longer following the text), for texts whose last letter's ink
    // reaches the end of its advance.
    for (const wchar_t* caption : {L"Сделано разработчиками Тавелина", L"Made by the Tavelin developers"}) {
        SCOPED_TRACE(testing::Message() << String(caption).size() << " characters");
        label->SetCaption(caption);
        for (bool enabled : {false, true, false}) {
            label->SetAutoSize(true);
            label->SetEnabled(enabled);
            Pump();
            const TRect bounds(label->GetBoundsRect());
            const int shown = inkIn(bounds);
            label->SetAutoSize(false);
            label->SetWidth(bounds.Width() + 10);
            label->SetHeight(bounds.Height() + 10);
            Pump();
            EXPECT_GT(shown, 20);
            EXPECT_EQ(shown, inkIn(TRect(label->GetBoundsRect()))) << (enabled ? "enabled" : "disabled");
        }
    }
    label->SetAutoSize(true);
}

TEST_F(StdCtrlsFixture, GroupBoxPlacesChildrenBelowItsCaption)
{
    auto* group = Make<TGroupBox>(10, 10);
    group->SetCaption(L"Options");
    auto* inner = New<TCheckBox>(form);
    inner->SetAlign(alClient);
    inner->SetParent(group);
    form->Show();
    EXPECT_GT(inner->GetTop(), 5);
    EXPECT_LT(inner->GetHeight(), group->GetHeight());
}

} // namespace

// The text drawn by hand in place of hidden prefixes measures what the
// platform shows: a last "&" has no character to mark and stays.
TEST(PaintedText, WithoutPrefixesShowsWhatThePlatformShows)
{
    const TMemoryDC dc;
    const TSelectObject font(dc.Get(), GetStockObject(DEFAULT_GUI_FONT));
    const auto width = [&](const String& Text, UINT Flags) {
        RECT r{0, 0, 0, 0};
        DrawTextW(dc.Get(), Text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | Flags);
        return r.right;
    };
    for (const wchar_t* text : {L"", L"A", L"&A", L"A&B", L"A&&B", L"A&", L"A&&", L"A&&&", L"&", L"&&", L"&&&"})
        EXPECT_EQ(width(WithoutPrefixes(String(text)), DT_NOPREFIX), width(text, DT_HIDEPREFIX)) << "\"" << String(text) << "\"";
}
