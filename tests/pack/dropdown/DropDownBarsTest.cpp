// The popup's header and footer bars as they paint and behave: background,
// border, image, caption, the footer's size grip, the buttons' places and
// their colours per state, clicks that rebuild the bar under the clicked
// button, and the pointer list the bars keep their buttons in.
#include "AdvDropDown.h"
#include "../controls/PackControlsTestSupport.h"

using namespace pack_test;

namespace {

// Moves the real pointer to a point in the control's client coordinates. SetCursorPos places it;
// the injected move has zero distance, so the pointer stays put while a genuine mouse input still
// goes through the queue. The pumps let enter, leave and hover handling finish before the caller
// looks.
void MoveTo(TControl* Control, POINT P)
{
    const POINT screen = Control->ClientToScreen(P);
    SetCursorPos(screen.x, screen.y);
    Pump();
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &move, sizeof(move));
    Pump();
}

// Sends one button transition at the pointer's present place, so the caller has to move there
// first. Press and release are separate calls, which lets a test look at the pressed state in
// between.
void MouseButton(DWORD Flags)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = Flags;
    SendInput(1, &in, sizeof(in));
    Pump();
}

// Control is used for the move and not touched afterwards, so a click may free it. The press is
// handled completely before the release is sent.
void ClickAt(TControl* Control, POINT P)
{
    MoveTo(Control, P);
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    MouseButton(MOUSEEVENTF_LEFTUP);
}

// Watches a component and notes when it is freed.
class TFreeWatch : public TComponent {
public:
    // FreeNotification makes the watched component call Notification here when it is destroyed.
    // The watcher has no owner, so its lifetime is that of the local variable.
    explicit TFreeWatch(TComponent* Watched) : TComponent(nullptr), watched_(Watched) { Watched->FreeNotification(this); }
    ~TFreeWatch() override
    {
        // Deregisters while the watched component still lives; otherwise that component would
        // later notify a watcher that is gone. After its removal the pointer is null and must not
        // be used.
        if (watched_)
            watched_->RemoveFreeNotification(this);
    }
    bool Freed() const { return watched_ == nullptr; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // A removal can concern other components too, so the pointer is compared before it is
        // cleared.
        if (Operation == opRemove && AComponent == watched_)
            watched_ = nullptr;
    }

private:
    // Not owned. Null means the component has been destroyed, and Freed rests on that alone.
    TComponent* watched_;
};

// Fixture with an editor on a shown form and its popup still closed. Tests change the bars'
// settings first and then call Open, because the header and footer are reached through the popup's
// form.
class DropDownBarsTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        edit = New<TAdvDropDown>(form);
        edit->SetBounds(20, 20, 150, 21);
        edit->SetParent(form);
        edit->SetDropDownWidth(PopupWidth);
        edit->SetDropDownHeight(120);
        // Plain colours, so that every pixel has one expected value.
        TDropDownBarAppearance* const bars[] = {edit->GetDropDownHeader(), edit->GetDropDownFooter()};
        for (TDropDownBarAppearance* bar : bars) {
            bar->SetColor(clYellow);
            // No second colour means no gradient, so one flat colour can be compared and counted
            // pixel by pixel.
            bar->SetColorTo(clNone);
            bar->SetBorderColor(clBlue);
            bar->GetFont()->SetColor(clNavy);
        }
        TAdvButtonAppearance* buttons = edit->GetButtonAppearance();
        buttons->SetColor(clSilver);
        buttons->SetColorTo(clNone);
        buttons->SetBorderColor(clMaroon);
        ShowForm();
    }
    void Open()
    {
        edit->ShowDropDown();
        Pump();
        ASSERT_TRUE(edit->GetDroppedDown());
    }
    // Read through the popup's form, so call it after Open. Several tests keep the returned bar
    // across a close and a new opening.
    TAdvHeader* Header() const { return edit->GetDropDownForm()->GetHeader(); }
    TAdvFooter* Footer() const { return edit->GetDropDownForm()->GetFooter(); }
    // The list holds untyped pointers, hence the cast. Fetch the button again after any change to
    // the bar's items, since a rebuild replaces the button objects.
    static TAdvButton* ButtonOf(TAdvBar* Bar, int Index)
    {
        return static_cast<TAdvButton*>(Bar->GetButtonList()->GetItem(Index));
    }

    static constexpr int PopupWidth = 200;
    TAdvDropDown* edit = nullptr;
};

TEST_F(DropDownBarsTest, HeaderPaintsBackgroundBorderImageAndCentredCaption)
{
    edit->SetImages(NewImageList(form, 16, 16, {clLime}));
    edit->GetDropDownHeader()->SetImageIndex(0);
    Open();
    TAdvHeader* header = Header();
    ASSERT_NE(header, nullptr);
    const int w = header->GetWidth(), h = header->GetHeight();
    ASSERT_EQ(h, 22);
    // The same blend of border colour and white that the outline is expected to have, turned into
    // a plain RGB value so that it compares with a pixel.
    const TColor light = ColorToRGB(BlendColor(clBlue, clWhite, 20));
    {
        // Without a caption: background, border and image only.
        TSnapshot bare(header);
        EXPECT_EQ(bare.Pixel(w / 2, h - 1), clBlue) << "the line along the bottom";
        EXPECT_EQ(bare.Pixel(w / 2, 0), light) << "the light outline";
        EXPECT_EQ(bare.Pixel(0, h / 2), light);
        EXPECT_EQ(bare.Pixel(w - 1, h / 2), light);
        EXPECT_EQ(bare.Pixel(w / 2, h - 2), light) << "raised by the border's width";
        // Left is 1 for the border plus 4, so 5, and 5 + 16 = 21. Top is (22 - 16) / 2 = 3, and 3
        // + 16 = 19.
        EXPECT_EQ(bare.Extent(clLime, TRect(0, 0, w, h)), TRect(5, 3, 21, 19)) << "4 from the border, centred";
        // The rows between the top outline and the one above the bottom line number h - 3 = 19. At
        // a width of 200 that is 198 * 19 = 3762 pixels, less 256 for the image, so 3506 in
        // yellow. One stray pixel would fail it.
        EXPECT_EQ(bare.Count(clYellow, TRect(1, 1, w - 1, h - 2)), (w - 2) * (h - 3) - 16 * 16);
    }
    edit->GetDropDownHeader()->SetCaption(L"<b>Wide header caption</b>");
    edit->HideDropDown(false);
    Open();
    TSnapshot captioned(header);
    const TRect text = captioned.Extent(clNavy, TRect(0, 0, w, h));
    ASSERT_FALSE(text.IsEmpty()) << "the caption in the appearance's font colour";
    EXPECT_GE(text.left, 1 + 16 + 8) << "8 after the image";
    // Centred in the bar: as much room above as below, give or take the
    // font's descent.
    EXPECT_LE(std::abs((text.top - 1) - (h - 2 - text.bottom)), 4) << text.top << ".." << text.bottom;
}

TEST_F(DropDownBarsTest, TextEventAndBackgroundEventTakeOver)
{
    edit->GetDropDownFooter()->SetCaption(L"ignored");
    // The handler gets the text by reference and overwrites it; the caption set before must not be
    // needed for anything to appear.
    edit->OnGetFooterText = [](TObject* Sender, String& Text) {
        EXPECT_NE(dynamic_cast<TAdvFooter*>(Sender), nullptr);
        Text = L"<b>Replaced</b>";
    };
    Open();
    TAdvFooter* footer = Footer();
    const int w = footer->GetWidth(), h = footer->GetHeight();
    {
        TSnapshot replaced(footer);
        EXPECT_GT(replaced.Count(clNavy, TRect(0, 0, w, h)), 0);
    }
    // Declared before the handler that fills it by reference, and checked after the snapshot has
    // made the footer paint.
    std::vector<TRect> asked;
    edit->OnDrawFooter = [&](TObject* Sender, TCanvas* ACanvas, TRect ARect) {
        EXPECT_EQ(Sender, footer);
        asked.push_back(ARect);
        ACanvas->GetBrush()->SetColor(clFuchsia);
        ACanvas->FillRect(ARect);
    };
    edit->HideDropDown(false);
    Open();
    TSnapshot drawn(footer);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), TRect(0, 0, w, h));
    // All w * h pixels keep the handler's colour, so nothing is painted over it afterwards, not
    // even the replaced text, whose handler is still set.
    EXPECT_EQ(drawn.Count(clFuchsia, TRect(0, 0, w, h)), w * h) << "no caption, border or size grip of the bar's";
}

TEST_F(DropDownBarsTest, FooterGripShowsOnlyForASizeablePopupAndSetsTheCursor)
{
    struct Case {
        bool sizeable;
        bool grip;
    };
    const Case cases[] = {{true, true}, {false, false}};
    edit->GetDropDownFooter()->GetButtons()->Add()->SetCaption(L"OK");
    // A sizing drag elsewhere may have left the screen cursor turned.
    Screen->SetCursor(crDefault);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeable);
        // Changed while the popup is closed, so that the opening below lays out the footer with or
        // without the grip.
        edit->SetDropDownSizeable(c.sizeable);
        Open();
        TAdvFooter* footer = Footer();
        const int w = footer->GetWidth(), h = footer->GetHeight();
        EXPECT_EQ(footer->SizeGripActive(), c.grip);
        {
            TSnapshot painted(footer);
            EXPECT_EQ(painted.Pixel(w / 2, 0), clBlue) << "the line along the top";
            EXPECT_EQ(painted.Pixel(w / 2, 1), ColorToRGB(BlendColor(clBlue, clWhite, 20)));
            // Six dots, each three white pixels beside its shadow.
            const TRect grip(w - 1 - 16, 1, w - 2, h);
            EXPECT_EQ(painted.Count(clWhite, grip), c.grip ? 18 : 0);
            if (c.grip) {
                EXPECT_EQ(painted.Pixel(grip.left + 6, h - 3), clWhite);
                EXPECT_EQ(painted.Pixel(grip.left + 4, h - 5), clBlue) << "the dot's shadow";
            }
        }
        // The buttons end where the grip begins, or 2 from the edge.
        TAdvButton* ok = ButtonOf(footer, 0);
        // With a grip the buttons give up 14 pixels at the right, without one just the 2 of the
        // margin, so OK never covers the dots.
        EXPECT_EQ(ok->GetLeft() + ok->GetWidth(), w - (c.grip ? 14 : 2));
        // Only an active grip turns the cursor.
        const TCursor before = Screen->GetCursor();
        MoveTo(footer, {w / 2 - 30, h / 2});
        MoveTo(footer, {w - 4, h - 4});
        EXPECT_EQ(Screen->GetCursor(), c.grip ? crSizeNWSE : before);
        MoveTo(footer, {w / 2 - 30, h / 2});
        EXPECT_EQ(Screen->GetCursor(), before) << "and back";
        // Parks the pointer in the screen's corner, so the next round does not start with it over
        // the grip.
        SetCursorPos(0, 0);
        edit->HideDropDown(false);
        Pump();
    }
}

TEST_F(DropDownBarsTest, ButtonsLineUpAtTheirEdgeWithinTheBar)
{
    THeaderButtons* items = edit->GetDropDownHeader()->GetButtons();
    items->Add()->SetCaption(L"First");
    items->Add()->SetCaption(L"A much longer second");
    THeaderButton* tall = items->Add();
    tall->SetCaption(L"Tall");
    // Asks for 40, far more than the bar offers. The button is cut to 17 and starts at 2, so it
    // ends at 19, inside the bar.
    tall->SetHeight(40);
    THeaderButton* wide = items->Add();
    wide->SetCaption(L"W");
    wide->SetWidth(50);
    edit->SetDropDownWidth(400);
    Open();
    TAdvHeader* header = Header();
    const int w = header->GetWidth();
    ASSERT_EQ(header->GetButtonList()->Count(), 4);
    TAdvButton* first = ButtonOf(header, 0);
    TAdvButton* second = ButtonOf(header, 1);
    // Right-aligned items are laid out from the right edge inwards, 2 from the edge, so a higher
    // index stands further left.
    EXPECT_EQ(first->GetLeft() + first->GetWidth(), w - 2) << "the first item rightmost";
    EXPECT_EQ(second->GetLeft() + second->GetWidth(), first->GetLeft()) << "no gap";
    EXPECT_GT(second->GetWidth(), first->GetWidth()) << "sized to the caption";
    EXPECT_EQ(ButtonOf(header, 2)->GetHeight(), 17) << "no higher than the button area";
    EXPECT_EQ(ButtonOf(header, 2)->GetTop(), 2);
    // A width set on the item wins over the one measured from its caption.
    EXPECT_EQ(ButtonOf(header, 3)->GetWidth(), 50);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ButtonOf(header, i)->GetTag(), i);
    // Left-aligned they run the other way from the left edge.
    edit->HideDropDown(false);
    edit->GetDropDownHeader()->SetButtonAlignment(baLeft);
    Open();
    EXPECT_EQ(ButtonOf(header, 0)->GetLeft(), 2);
    // Now the second button starts where the first ends: the margin of 2 plus the first one's
    // width.
    EXPECT_EQ(ButtonOf(header, 1)->GetLeft(), ButtonOf(header, 0)->GetWidth() + 2);
    // The caption stops before the buttons.
    edit->GetDropDownHeader()->SetCaption(L"<b>A caption long enough to run under the buttons of the bar</b>");
    edit->GetDropDownHeader()->SetButtonAlignment(baRight);
    edit->HideDropDown(false);
    Open();
    TSnapshot painted(header);
    // Right-aligned again, item 3 is the leftmost button, so it is the one that limits the
    // caption, with 2 pixels kept free.
    const TAdvButton* last = ButtonOf(header, 3);
    const TRect text = painted.Extent(clNavy, TRect(0, 0, last->GetLeft(), header->GetHeight()));
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_LE(text.right, last->GetLeft() - 2);
}

TEST_F(DropDownBarsTest, ButtonFacesFollowTheirState)
{
    TAdvButtonAppearance* a = edit->GetButtonAppearance();
    // A different fill and border for the states under test, so that the pair of colours read
    // below names the state that was painted.
    a->SetColorHot(clLime);
    a->SetBorderColorHot(clGreen);
    a->SetColorDown(clAqua);
    a->SetBorderColorDown(clTeal);
    a->SetColorChecked(clRed);
    a->SetBorderColorChecked(clPurple);
    a->SetColorDisabled(clGray);
    a->SetColorDisabledTo(clNone);
    a->SetBorderColorDisabled(clBlack);
    TFooterButtons* items = edit->GetDropDownFooter()->GetButtons();
    items->Add()->SetCaption(L"Normal");
    items->Add()->SetEnabled(false);
    Open();
    TAdvButton* normal = ButtonOf(Footer(), 0);
    TAdvButton* disabled = ButtonOf(Footer(), 1);
    // Gives the face's fill at (1, 1) and its border at the corner (0, 0), each time from a new
    // snapshot, so the pair shows the state at the moment of the call.
    auto face = [](TAdvButton* B) {
        TSnapshot s(B);
        return std::make_pair(s.Pixel(1, 1), s.Pixel(0, 0));
    };
    EXPECT_EQ(face(normal), std::make_pair(TColor(clSilver), TColor(clMaroon)));
    EXPECT_EQ(face(disabled), std::make_pair(TColor(clGray), TColor(clBlack)));
    MoveTo(normal, {3, 3});
    EXPECT_TRUE(normal->MouseInControl);
    EXPECT_EQ(face(normal), std::make_pair(TColor(clLime), TColor(clGreen))) << "hot";
    MouseButton(MOUSEEVENTF_LEFTDOWN);
    EXPECT_EQ(face(normal), std::make_pair(TColor(clAqua), TColor(clTeal))) << "pressed";
    MouseButton(MOUSEEVENTF_LEFTUP);
    // Released over it, the button is hot again without another move.
    EXPECT_TRUE(normal->MouseInControl);
    EXPECT_EQ(face(normal), std::make_pair(TColor(clLime), TColor(clGreen))) << "hot after the release";
    // A check button latches on each release inside it and shows it.
    normal->Style = tasCheck;
    // An odd number of clicks leaves the button latched, which the check of the latched face below
    // depends on.
    for (bool down : {true, false, true}) {
        ClickAt(normal, {3, 3});
        EXPECT_EQ(normal->GetDown(), down);
    }
    // The pointer has to leave first, so that the face read is that of the latched state and not
    // of a button under the mouse.
    MoveTo(Header(), {2, 2});
    EXPECT_EQ(face(normal), std::make_pair(TColor(clRed), TColor(clPurple))) << "checked";
    SetCursorPos(0, 0);
}

// A wide border frames the bar on its other three sides only where the popup
// draws no border of its own.
TEST_F(DropDownBarsTest, AWideBorderFramesTheBarOnlyWithoutThePopupsBorder)
{
    struct Case {
        int popupBorderWidth;
        TColor popupBorderColor;
        bool frame;
    };
    // The popup has a border of its own only with a width above 0 and a colour other than clNone.
    // Where either is lacking, as in the first two cases, the bar draws the frame.
    const Case cases[] = {{0, clBlack, true}, {1, clNone, true}, {1, clBlack, false}, {2, clRed, false}};
    // 3 pixels wide, so the line at the left reaches past the one-pixel light outline and shows at
    // x = 1.
    for (TDropDownBarAppearance* bar : {static_cast<TDropDownBarAppearance*>(edit->GetDropDownHeader()),
                                        static_cast<TDropDownBarAppearance*>(edit->GetDropDownFooter())})
        bar->SetBorderWidth(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.popupBorderWidth << " " << c.popupBorderColor);
        edit->SetDropDownBorderWidth(c.popupBorderWidth);
        edit->SetDropDownBorderColor(c.popupBorderColor);
        Open();
        for (TAdvBar* bar : {static_cast<TAdvBar*>(Header()), static_cast<TAdvBar*>(Footer())}) {
            const int h = bar->GetHeight();
            TSnapshot painted(bar);
            // Inside the light outline, on the left line's inner half.
            EXPECT_EQ(painted.Pixel(1, h / 2), c.frame ? TColor(clBlue) : TColor(clYellow)) << bar->ClassName();
        }
        edit->HideDropDown(false);
        Pump();
    }
}

TEST_F(DropDownBarsTest, AButtonReportsEachEnterAndLeaveOnceAfterItsState)
{
    edit->GetDropDownFooter()->GetButtons()->Add()->SetCaption(L"OK");
    Open();
    TAdvButton* button = ButtonOf(Footer(), 0);
    std::vector<std::pair<char, bool>> events;
    button->OnMouseEnter = [&](TObject* Sender) {
        EXPECT_EQ(Sender, button);
        // Stores the state as it is during the event: true on entering and false on leaving proves
        // that MouseInControl changes before the handler runs.
        events.emplace_back('E', button->MouseInControl);
    };
    button->OnMouseLeave = [&](TObject* Sender) {
        EXPECT_EQ(Sender, button);
        events.emplace_back('L', button->MouseInControl);
    };
    // Starts from outside the button, so the first move onto it is a real entry.
    MoveTo(Header(), {2, 2});
    MoveTo(button, {3, 3});
    // A move inside the button must not report a second entry.
    MoveTo(button, {4, 4});
    MoveTo(Header(), {2, 2});
    const std::vector<std::pair<char, bool>> expected{{'E', true}, {'L', false}};
    EXPECT_EQ(events, expected);
    SetCursorPos(0, 0);
}

// Buttons of one group latch one at a time; a latched one comes up again by
// a click only where AllowAllUp lets it, and the group shares that setting.
TEST_F(DropDownBarsTest, GroupedButtonsLatchExclusively)
{
    // Both buttons get the same parent as well as the same GroupIndex, and clicking one is
    // expected to affect the other.
    auto* parent = New<TWinCtrl>(form);
    parent->SetBounds(10, 150, 200, 40);
    parent->SetParent(form);
    auto* a = New<TAdvButton>(form);
    auto* b = New<TAdvButton>(form);
    a->SetBounds(0, 0, 50, 22);
    b->SetBounds(60, 0, 50, 22);
    for (TAdvButton* button : {a, b}) {
        button->GroupIndex = 1;
        button->SetParent(parent);
    }
    Pump();
    struct Step {
        TAdvButton* clicked;
        bool allowAllUpFirst;
        bool aDown, bDown;
    };
    // The steps build on each other and must keep their order: a goes down, b takes over, b stays,
    // a takes over with AllowAllUp set, and a second click then releases a and leaves none down.
    const Step steps[] = {
        {a, false, true, false},
        {b, false, false, true},
        {b, false, false, true},  // a latched button stays down
        {a, true, true, false},
        {a, false, false, false}, // AllowAllUp releases it
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        // Set on the clicked button alone; the check after the loop shows that the other one has
        // taken it over.
        if (step.allowAllUpFirst)
            step.clicked->AllowAllUp = true;
        ClickAt(step.clicked, {5, 5});
        EXPECT_EQ(a->GetDown(), step.aDown);
        EXPECT_EQ(b->GetDown(), step.bDown);
    }
    EXPECT_TRUE(b->AllowAllUp) << "taken over from the button that went down";
    SetCursorPos(0, 0);
    a->Free();
    b->Free();
}

// A freed image list leaves no bar or button pointing at it.
TEST_F(DropDownBarsTest, AFreedImageListIsForgottenByTheBarsAndTheirButtons)
{
    TImageList* images = NewImageList(form, 16, 16, {clLime});
    edit->SetImages(images);
    edit->GetDropDownHeader()->SetImageIndex(0);
    THeaderButton* item = edit->GetDropDownHeader()->GetButtons()->Add();
    item->SetCaption(L"B");
    item->SetImageIndex(0);
    Open();
    TAdvHeader* header = Header();
    TAdvButton* button = ButtonOf(header, 0);
    // These assertions make sure the pointers were really set, so that the nulls after the free
    // mean something.
    ASSERT_EQ(header->GetImages(), images);
    ASSERT_EQ(button->Images, images);
    // Freed while the popup is open, so live bars and buttons have to drop the pointer. The
    // snapshot below then paints without the list, and a pointer left behind would be used there.
    images->Free();
    EXPECT_EQ(header->GetImages(), nullptr);
    EXPECT_EQ(Footer()->GetImages(), nullptr);
    EXPECT_EQ(button->Images, nullptr);
    TSnapshot painted(header);
    EXPECT_EQ(painted.Count(clLime, TRect(0, 0, header->GetWidth(), header->GetHeight())), 0);
}

// The caption's accelerator clicks the button; "&&" is a plain ampersand.
TEST_F(DropDownBarsTest, AButtonAnswersTheAcceleratorOfItsCaption)
{
    struct Case {
        const wchar_t* caption;
        wchar_t key;
        bool enabled;
        bool clicks;
    };
    // The character is compared without regard to case. In "Save && &Close" the doubled sign is
    // skipped and C is the accelerator, so the & key clicks nothing; a disabled button does not
    // answer even to its own letter.
    const Case cases[] = {
        {L"&Close", L'c', true, true},          {L"&Close", L'C', true, true},
        {L"&Close", L'x', true, false},         {L"&Close", L'C', false, false},
        {L"Save && &Close", L'C', true, true},  {L"Save && &Close", L'&', true, false},
        {L"Save && Close", L'&', true, false},  {L"Save && Close", L'C', true, false},
        {L"No accelerator", L'N', true, false},
    };
    auto* button = New<TAdvButton>(form);
    button->SetBounds(10, 150, 60, 22);
    button->SetParent(form);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << String(c.caption) << " " << static_cast<int>(c.key));
        button->SetCaption(c.caption);
        button->SetEnabled(c.enabled);
        clicks = 0;
        // The message is sent straight to the button with the character as its parameter, so
        // neither focus nor keyboard layout matters. A result other than 0 means handled, and it
        // must agree with whether a click took place.
        const LRESULT handled = button->Perform(CM_DIALOGCHAR, c.key, 0);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(handled != 0, c.clicks);
    }
    button->Free();
}

// A button whose appearance fills nothing shows what its parent paints
// beneath it, the parent's graphic children included.
TEST_F(DropDownBarsTest, AButtonShowsItsParentsGraphicChildrenBeneathIt)
{
    auto* parent = New<TWinCtrl>(form);
    parent->SetBounds(10, 150, 120, 40);
    parent->SetParent(form);
    auto* box = New<TPaintBox>(form);
    // The box covers x from 0 to 60 and the button 40 to 80, so they overlap in the button's left
    // 20 pixels. Pixel 5 of the button is 45 in the parent, inside the box; pixel 35 is 75,
    // outside it.
    box->SetBounds(0, 0, 60, 40);
    box->SetParent(parent);
    box->OnPaint = [box](TObject*) {
        box->GetCanvas()->GetBrush()->SetColor(clLime);
        box->GetCanvas()->FillRect(TRect(0, 0, 60, 40));
    };
    // A local object the button merely points at, so the button has to be freed before this goes
    // out of scope, as the last line of the test does.
    TAdvButtonAppearance clear;
    clear.SetColor(clNone);
    clear.SetColorTo(clNone);
    clear.SetBorderColor(clNone);
    auto* button = New<TAdvButton>(form);
    button->Appearance = &clear;
    button->SetBounds(40, 10, 40, 20);
    button->SetParent(parent);
    Pump();
    TSnapshot shown(button);
    EXPECT_EQ(shown.Pixel(5, 10), clLime) << "the paint box lies under the button's left half";
    EXPECT_NE(shown.Pixel(35, 10), clLime);
    button->Free();
}

TEST_F(DropDownBarsTest, AClickThatRebuildsTheBarFreesTheClickedButtonAfterwards)
{
    struct Case {
        const char* change;
        std::function<void(TDropDownBarButton*)> apply;
    };
    // Each change alters the bar's items during the click and so forces a rebuild. The changes add
    // up over the rounds, separately for header and footer, so the checks compare with the items'
    // present values and not with fixed ones.
    const Case cases[] = {
        {"caption", [](TDropDownBarButton* b) { b->SetCaption(b->GetCaption() + L"+"); }},
        {"width", [](TDropDownBarButton* b) { b->SetWidth(b->GetWidth() + 10); }},
        {"enabled", [](TDropDownBarButton* b) {
             // The clicked one stays enabled; its neighbour changes.
             auto* other = static_cast<TDropDownBarButton*>(b->GetCollection()->GetItem(1));
             // A clicked button has to be enabled for the next round's click to work, so the
             // neighbour at index 1 is toggled instead.
             other->SetEnabled(!other->GetEnabled());
         }},
    };
    THeaderButtons* items = edit->GetDropDownHeader()->GetButtons();
    items->Add()->SetCaption(L"Click");
    items->Add()->SetCaption(L"Other");
    TFooterButtons* footerItems = edit->GetDropDownFooter()->GetButtons();
    footerItems->Add()->SetCaption(L"Stay");  // no modal result: the popup stays open
    footerItems->Add()->SetCaption(L"Other");
    Open();
    for (const Case& c : cases) {
        for (bool footer : {false, true}) {
            SCOPED_TRACE(std::string(c.change) + (footer ? " in the footer" : " in the header"));
            TAdvBar* bar = footer ? static_cast<TAdvBar*>(Footer()) : Header();
            TDropDownBarButtons* barItems =
                footer ? static_cast<TDropDownBarButtons*>(footerItems) : static_cast<TDropDownBarButtons*>(items);
            // Fetched again in each round, since the round before may have replaced the button.
            TAdvButton* clicked = ButtonOf(bar, 0);
            // The pointer alone cannot tell whether the button still exists; the watch learns of
            // its destruction without touching it later.
            const TFreeWatch watch(clicked);
            int clicks = 0;
            TDropDownButtonItemClick handler = [&](TObject*, int Index) {
                ++clicks;
                EXPECT_EQ(Index, 0);
                c.apply(static_cast<TDropDownBarButton*>(barItems->GetItem(Index)));
                // The old button is still running its click here and so still exists, which means
                // a new one cannot share its address. A different pointer therefore proves that
                // the rebuild has already happened.
                EXPECT_NE(ButtonOf(bar, 0), clicked) << "rebuilt inside the click";
            };
            // Just the bar under test has a handler in this round. It refers to variables of this
            // round, so it is replaced before the next click.
            edit->OnDropDownHeaderButtonClick = footer ? nullptr : handler;
            edit->OnDropDownFooterButtonClick = footer ? handler : nullptr;
            ClickAt(clicked, {3, 3});
            // The old button is freed after its click has returned, so messages are run once more
            // before the watch is asked.
            Pump();
            EXPECT_EQ(clicks, 1);
            EXPECT_TRUE(watch.Freed()) << "freed once the click has returned";
            EXPECT_TRUE(edit->GetDroppedDown());
            ASSERT_EQ(bar->GetButtonList()->Count(), 2);
            // The list could have the right count while a replaced button was still owned by the
            // bar; counting the components rules that out.
            EXPECT_EQ(bar->ComponentCount(), 2) << "no button left over";
            TAdvButton* rebuilt = ButtonOf(bar, 0);
            EXPECT_EQ(rebuilt->GetCaption(), static_cast<TDropDownBarButton*>(barItems->GetItem(0))->GetCaption());
            EXPECT_EQ(ButtonOf(bar, 1)->GetEnabled(),
                      static_cast<TDropDownBarButton*>(barItems->GetItem(1))->GetEnabled());
        }
    }
    SetCursorPos(0, 0);
}

TEST(DbgListTest, ReadsPastTheEndRaiseAndAssignCopiesInOrder)
{
    int a = 1, b = 2, c = 3;
    TList source;
    source.Add(&a);
    source.Add(&b);
    source.Add(&c);
    TDbgList list;
    // An entry from before, so that a count of 3 after AssignList shows the old content was
    // replaced and not extended to 4.
    list.Add(&c);
    list.AssignList(&source);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0), &a);
    EXPECT_EQ(list.GetItem(2), &c);
    try {
        // Valid indices are 0 to 2, so 3 is the first one past the end. The line after it is
        // reached only if no exception is thrown, and reports that as a failure.
        list.GetItem(3);
        ADD_FAILURE() << "no error past the end";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), L"Index out of bounds in list read access");
    }
}

} // namespace
