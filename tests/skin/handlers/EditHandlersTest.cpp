// Edit handlers on real windows with the "Edits" (two states) and
// "EditsOne" (one state) test skins: a table of a TEdit, a TMemo, a
// TListBox and a bare "EDIT" window, each checked at frame and background
// pixels unfocused and focused, for the colours written to the control and
// given back when the skin goes; then the single behaviours: "FocusColor",
// a disabled single-line edit drawn from the cache and a disabled memo
// drawn natively, the thumb following EM_REPLACESEL, an empty list box's
// top index, children added under WM_SETREDRAW 0, and the commands.
#include "SkinnedControls.h"
#include "TacEditWnd.h"
#include "TypInfo.h"
#include "OwnMessages.h"

using namespace skinned_controls;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

struct TSkinColours {
    const char* Skin;
    int States;
    COLORREF Back[2];
    COLORREF Font[2];
    COLORREF Frame[2];   // the border image's frame by state
};
const TSkinColours TwoStates{"Edits", 2, {Rgb(0xF0E0D0), Rgb(0xD0E0F0)}, {Rgb(0x102030), Rgb(0x203040)},
                             {Rgb(0xC04000), Rgb(0xC04010)}};
const TSkinColours OneState{"EditsOne", 1, {Rgb(0xE0D0C0), Rgb(0xE0D0C0)}, {Rgb(0x302010), Rgb(0x302010)},
                            {Rgb(0xA03000), Rgb(0xA03000)}};

enum TEditKind { ekEdit, ekMemo, ekListBox, ekBare };

struct TEditCase {
    const char* Name;
    TEditKind Kind;
    const TSkinColours* Skin;
};

const TEditCase EditCases[] = {
    {"EditTwoStates", ekEdit, &TwoStates},     {"MemoTwoStates", ekMemo, &TwoStates},
    {"ListBoxTwoStates", ekListBox, &TwoStates}, {"BareEditTwoStates", ekBare, &TwoStates},
    {"EditOneState", ekEdit, &OneState},       {"MemoOneState", ekMemo, &OneState},
    {"ListBoxOneState", ekListBox, &OneState},  {"BareEditOneState", ekBare, &OneState},
};

const TColor AppColour = 0x00C0FFFF;   // the program's own colours before the skin
const TColor AppFontColour = 0x00000080;

// An edit-like window with its handler; the handler goes (giving back
// what it replaced) before the window.
struct TSkinnedEditWindow {
    TControlsScene& Scene;
    TWinControl* Control = nullptr;
    HWND Wnd = nullptr;
    TacMainWnd* Handler = nullptr;

    TSkinnedEditWindow(TControlsScene& AScene, TEditKind Kind, int W = 120, int H = 60) : Scene(AScene)
    {
        if (Kind == ekBare) {
            Wnd = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, W, H,
                                  Scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
        } else {
            if (Kind == ekEdit)
                Control = New<TEdit>(Scene.form.get());
            else if (Kind == ekMemo)
                Control = New<TMemo>(Scene.form.get());
            else
                Control = New<TListBox>(Scene.form.get());
            Control->SetParent(Scene.form.get());
            Control->SetBounds(10, 10, W, H);
            Control->SetColor(AppColour);
            Control->GetFont()->SetColor(AppFontColour);
            Control->HandleNeeded();
            Wnd = Control->GetHandle();
        }
        Attach();
    }
    void Attach()
    {
        TacSkinParams params;
        params.Control = Control;
        Handler = CreateThirdPartyHandler(0, Wnd, true, params, Scene.manager.get(), nullptr);
        SetWindowPos(Wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        testing_support::PumpMessages();
    }
    TacEditWnd* Edit() const { return static_cast<TacEditWnd*>(Handler); }
    int Width() const
    {
        RECT r{};
        GetWindowRect(Wnd, &r);
        return r.right - r.left;
    }
    int Height() const
    {
        RECT r{};
        GetWindowRect(Wnd, &r);
        return r.bottom - r.top;
    }
    void Unhook()
    {
        UnhookScrollWndHandler(Wnd, true, false, Handler);
    }
    ~TSkinnedEditWindow()
    {
        Unhook();
        if (Control)
            Control->Free();
        else
            DestroyWindow(Wnd);
    }
};

class EditHandlerTest : public testing::TestWithParam<TEditCase> {};

} // namespace

TEST_P(EditHandlerTest, FrameBackgroundAndColoursByFocus)
{
    const TEditCase& c = GetParam();
    const TSkinColours& skin = *c.Skin;
    TControlsScene scene(skin.Skin);
    SetCursorPos(0, 0);   // no hover
    TSkinnedEditWindow w(scene, c.Kind);
    ASSERT_NE(w.Handler, nullptr);
    EXPECT_EQ(w.Handler->ClassName(), L"TacEditWnd");
    EXPECT_EQ(w.Edit()->cxLeftEdge, 2);
    SetFocus(scene.form->GetHandle());
    testing_support::PumpMessages();

    // Unfocused: the state-0 colours, written to the control.
    if (w.Control) {
        EXPECT_EQ(ColorToRGB(w.Control->GetColor()), skin.Back[0]);
        EXPECT_EQ(ColorToRGB(w.Control->GetFont()->GetColor()), skin.Font[0]);
    } else {
        EXPECT_EQ(ColorToRGB(w.Edit()->Color), skin.Back[0]);
        EXPECT_EQ(w.Edit()->FrameColor, scene.manager->Palette[pcBorder]);
    }
    {
        TOwned<TBitmap> shot = Printed(w.Wnd);
        EXPECT_EQ(PixelAt(shot.get(), 1, 1), skin.Frame[0]);
        EXPECT_EQ(PixelAt(shot.get(), 0, w.Height() / 2), skin.Frame[0]);
        EXPECT_EQ(PixelAt(shot.get(), w.Width() - 2, w.Height() - 1), skin.Frame[0]);
        if (w.Control)
            EXPECT_EQ(PixelAt(shot.get(), w.Width() - 6, w.Height() - 4), skin.Back[0]);
    }

    // Focused: a two-state section switches to state 1; one state stays.
    SetFocus(w.Wnd);
    testing_support::PumpMessages();
    const int focused = skin.States > 1 && w.Control ? 1 : 0;
    if (w.Control) {
        EXPECT_EQ(ColorToRGB(w.Control->GetColor()), skin.Back[focused]);
        EXPECT_EQ(ColorToRGB(w.Control->GetFont()->GetColor()), skin.Font[focused]);
    }
    {
        TOwned<TBitmap> shot = Printed(w.Wnd);
        // Edit frames have no hover look of their own: the frame stays.
        EXPECT_EQ(PixelAt(shot.get(), 1, 1), skin.Frame[0]);
        if (w.Control)
            EXPECT_EQ(PixelAt(shot.get(), w.Width() - 6, w.Height() - 4), skin.Back[focused]);
    }

    // The skin goes: the program's own colours come back.
    SetFocus(scene.form->GetHandle());
    w.Unhook();
    if (w.Control) {
        EXPECT_EQ(w.Control->GetColor(), AppColour);
        EXPECT_EQ(w.Control->GetFont()->GetColor(), AppFontColour);
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EditHandlerTest, testing::ValuesIn(EditCases),
                         [](const testing::TestParamInfo<TEditCase>& Info) { return std::string(Info.param.Name); });

namespace {

// A test edit publishing "FocusColor", as some foreign edits do.
class TFocusColorEdit : public TEdit {
public:
    using TEdit::TEdit;
    TColor GetFocusColor() const { return focusColor_; }
    void SetFocusColor(TColor Value) { focusColor_ = Value; }

private:
    TColor focusColor_ = 0x00FFFF00;
};

struct TFocusColorRegistration {
    TFocusColorRegistration()
    {
        RegisterPublishedProperties<TFocusColorEdit>(
            {IntegerProperty(L"FocusColor", &TFocusColorEdit::GetFocusColor, &TFocusColorEdit::SetFocusColor)});
    }
    ~TFocusColorRegistration() { UnregisterPublishedProperties<TFocusColorEdit>(); }
};

} // namespace

TEST(EditHandler, FocusColorFollowsTheBackgroundAndComesBack)
{
    TFocusColorRegistration registration;
    TControlsScene scene("Edits");
    auto* edit = New<TFocusColorEdit>(scene.form.get());
    edit->SetParent(scene.form.get());
    edit->SetBounds(10, 10, 120, 24);
    edit->HandleNeeded();
    TacSkinParams params;
    params.Control = edit;
    TacMainWnd* handler = CreateThirdPartyHandler(0, edit->GetHandle(), true, params, scene.manager.get(), nullptr);
    ASSERT_NE(handler, nullptr);
    SendMessageW(edit->GetHandle(), WM_PAINT, 0, 0);
    EXPECT_EQ(ColorToRGB(edit->GetColor()), TwoStates.Back[0]);
    EXPECT_EQ(ColorToRGB(edit->GetFocusColor()), TwoStates.Back[0]);
    SetFocus(edit->GetHandle());
    testing_support::PumpMessages();
    EXPECT_EQ(ColorToRGB(edit->GetColor()), TwoStates.Back[1]);
    EXPECT_EQ(ColorToRGB(edit->GetFocusColor()), TwoStates.Back[1]);
    SetFocus(scene.form->GetHandle());
    UnhookScrollWndHandler(edit->GetHandle(), true, false, handler);
    EXPECT_EQ(edit->GetFocusColor(), 0x00FFFF00);
    edit->Free();
}

namespace {

// The cache's client part after a full repaint of the disabled control.
std::vector<COLORREF> CachedClient(TacEditWnd* Handler)
{
    RedrawWindow(Handler->CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
    testing_support::PumpMessages();
    std::vector<COLORREF> pixels;
    TBitmap* cache = Handler->SkinData->FCacheBmp;
    const TRect client = Handler->ClientRect();
    for (int y = client.top; y < client.bottom; ++y)
        for (int x = client.left; x < client.right; ++x)
            pixels.push_back(PixelAt(cache, x, y));
    return pixels;
}

} // namespace

TEST(EditHandler, DisabledSingleLineEditIsDrawnFromTheCacheAndAMemoNatively)
{
    TControlsScene scene("Edits");
    SetCursorPos(0, 0);
    for (TEditKind kind : {ekEdit, ekMemo}) {
        SCOPED_TRACE(kind == ekEdit ? "edit" : "memo");
        TSkinnedEditWindow w(scene, kind, 160, 26);
        // A spy under the handler: what reaches the control's own painting.
        UnhookScrollWndHandler(w.Wnd, true, false, w.Handler);
        int nativePaints = 0;
        TWndMethod own = w.Control->WindowProc;
        w.Control->WindowProc = [&nativePaints, own](TMessage& Message) {
            if (Message.Msg == WM_PAINT)
                ++nativePaints;
            own(Message);
        };
        w.Attach();
        if (kind == ekEdit)
            static_cast<TEdit*>(w.Control)->SetPasswordChar(L'*');
        w.Control->SetEnabled(false);
        EXPECT_EQ(w.Edit()->SingleLineEdit, kind == ekEdit);
        const std::vector<COLORREF> empty = CachedClient(w.Edit());
        w.Control->SetText(L"WWWWWW");
        nativePaints = 0;
        const std::vector<COLORREF> withText = CachedClient(w.Edit());
        // The window's paint left nothing to do.
        EXPECT_FALSE(GetUpdateRect(w.Wnd, nullptr, FALSE));
        ASSERT_EQ(empty.size(), withText.size());
        ASSERT_FALSE(empty.empty());
        size_t changed = 0;
        for (size_t i = 0; i < empty.size(); ++i)
            changed += empty[i] != withText[i];
        EXPECT_GT(changed, 10u) << "the text is in the cache";
        if (kind == ekEdit)
            EXPECT_EQ(nativePaints, 0) << "the edit is the cache";
        else
            EXPECT_GT(nativePaints, 0) << "a memo draws its own disabled text";
        UnhookScrollWndHandler(w.Wnd, true, false, w.Handler);
        w.Control->WindowProc = own;
    }
}

TEST(EditHandler, ReplacedTextMovesTheSkinnedThumb)
{
    TControlsScene scene("Edits");
    auto* memo = New<TMemo>(scene.form.get());
    memo->SetParent(scene.form.get());
    memo->SetBounds(10, 10, 160, 80);
    memo->SetScrollBars(ssVertical);
    memo->HandleNeeded();
    TacSkinParams params;
    params.Control = memo;
    TacMainWnd* handler = CreateThirdPartyHandler(0, memo->GetHandle(), true, params, scene.manager.get(), nullptr);
    auto* edit = static_cast<TacEditWnd*>(handler);
    SetWindowPos(memo->GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    ASSERT_TRUE(edit->sBarVert->fScrollVisible);
    edit->UpdateScrollBars(true);
    EXPECT_EQ(edit->sBarVert->ScrollInfo.nPos, 0);
    String lines;
    for (int i = 0; i < 40; ++i)
        lines += L"line\r\n";
    SendMessageW(memo->GetHandle(), EM_SETSEL, 0, 0);
    SendMessageW(memo->GetHandle(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(lines.c_str()));
    // Nothing else ran: the handler read the new position after the replace.
    EXPECT_GT(edit->sBarVert->ScrollInfo.nPos, 20);
    EXPECT_GT(edit->sBarVert->ScrollInfo.nMax, 30);
    UnhookScrollWndHandler(memo->GetHandle(), true, false, handler);
    memo->Free();
}

TEST(EditHandler, AnEmptyListBoxAnswersMinusOneForItsTopIndex)
{
    TControlsScene scene("Edits");
    TSkinnedEditWindow w(scene, ekListBox);
    EXPECT_EQ(SendMessageW(w.Wnd, LB_GETTOPINDEX, 0, 0), -1);
    SendMessageW(w.Wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"one"));
    EXPECT_EQ(SendMessageW(w.Wnd, LB_GETTOPINDEX, 0, 0), 0);
}

namespace {

std::vector<LPARAM> AdaptRequests;

} // namespace

TEST(EditHandler, AChildAddedWhileNotRedrawingIsAdaptedWhenRedrawingResumes)
{
    TControlsScene scene("Edits");
    TSkinnedEditWindow w(scene, ekMemo);
    AdaptRequests.clear();
    TWndMethod formProc = scene.form->WindowProc;
    const TControl* formControl = scene.form.get();
    scene.form->WindowProc = [formProc, formControl](TMessage& Message) {
        // The control the library's request names, not the serial it travels as.
        if (Message.Msg == SkinCommandMessage && HIWORD(Message.WParam) == SKC_ADAPT_CONTROL)
            AdaptRequests.push_back(reinterpret_cast<LPARAM>(LibraryArgument<TControl>(Message, formControl)));
        formProc(Message);
    };
    SendMessageW(w.Wnd, WM_SETREDRAW, 0, 0);
    auto* child = New<TButton>(scene.form.get());
    child->SetParent(w.Control);
    child->SetBounds(2, 2, 30, 20);
    EXPECT_TRUE(w.Edit()->CtrlListChanged);
    EXPECT_TRUE(AdaptRequests.empty());
    SendMessageW(w.Wnd, WM_SETREDRAW, 1, 0);
    ASSERT_EQ(AdaptRequests.size(), 1u);
    EXPECT_EQ(AdaptRequests[0], reinterpret_cast<LPARAM>(w.Control));
    EXPECT_FALSE(w.Edit()->CtrlListChanged);
    SendMessageW(w.Wnd, WM_SETREDRAW, 1, 0);
    EXPECT_EQ(AdaptRequests.size(), 1u);
    scene.form->WindowProc = formProc;
    child->Free();
}

TEST(EditHandler, CommandsOfEdits)
{
    TControlsScene scene("Edits");
    TSkinnedEditWindow w(scene, ekEdit, 120, 30);
    auto command = [&](int Cmd, LPARAM LParam = 0) {
        return SendOwnMessage(w.Wnd, SkinCommandMessage, SkinCommandWParam(Cmd), LParam);
    };
    EXPECT_EQ(command(SKC_QUERY_HANDLED), 1);
    EXPECT_EQ(command(SKC_QUERY_APPLICATION), reinterpret_cast<LRESULT>(Application));
    Integer record[2] = {-7, -7};
    SendWndRequest(w.Wnd, SKC_FILL_SKIN_INDEX, record);
    EXPECT_EQ(record[1], scene.Section(L"EDIT"));
    EXPECT_EQ(record[0], -7);

    // The cache is built at the window's size.
    w.Handler->SkinData->BGChanged = true;
    command(SKC_BUILD_CACHE);
    EXPECT_EQ(w.Handler->SkinData->FCacheBmp->GetWidth(), w.Width());
    EXPECT_EQ(w.Handler->SkinData->FCacheBmp->GetHeight(), w.Height());

    // A background request is answered at the client's offset.
    TacBGRequest request;
    SendWndRequest(w.Wnd, SKC_QUERY_BACKGROUND, &request);
    EXPECT_NE(request.BgKind, bgNone);
    EXPECT_GE(request.Offset.x, 2);
    EXPECT_GE(request.Offset.y, 2);
    // With its own colour the control answers that colour.
    w.Handler->SkinData->FCustomColor = true;
    w.Control->SetColor(0x00123456);
    TacBGRequest custom;
    SendWndRequest(w.Wnd, SKC_QUERY_BACKGROUND, &custom);
    EXPECT_EQ(custom.BgKind, bgColor);
    EXPECT_EQ(custom.Color, 0x00123456);
    w.Handler->SkinData->FCustomColor = false;
}

// A list box filled and shown before it is skinned has its system bar
// already: the skinned bar must take its place on the first paint, not
// leave an unpainted strip until the next frame change.
TEST(EditHandler, AListBoxFilledBeforeSkinningShowsItsSkinnedBarAtOnce)
{
    TControlsScene scene("Scrolls");
    auto* list = New<TListBox>(scene.form.get());
    list->SetParent(scene.form.get());
    list->SetBounds(10, 10, 140, 100);
    list->HandleNeeded();
    for (int i = 0; i < 40; ++i)
        SendMessageW(list->GetHandle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"item"));
    testing_support::PumpMessages();
    UpdateWindow(list->GetHandle());
    ASSERT_TRUE(GetWindowLongPtrW(list->GetHandle(), GWL_STYLE) & WS_VSCROLL);
    TacSkinParams params;
    params.Control = list;
    TacMainWnd* handler = CreateThirdPartyHandler(0, list->GetHandle(), true, params, scene.manager.get(), nullptr);
    ASSERT_NE(handler, nullptr);
    testing_support::PumpMessages();
    // The vertical bar's column as the screen shows it: the skin's down track
    // (the thumb is at the top) must be there.
    RECT w{};
    GetWindowRect(list->GetHandle(), &w);
    const int width = w.right - w.left, height = w.bottom - w.top;
    int track = 0;
    {
        const TWindowDC dc(list->GetHandle(), true);
        for (int y = 0; y < height; ++y)
            for (int x = width - 20; x < width; ++x)
                track += GetPixel(dc.Get(), x, y) == Rgb(0x00B000);
    }
    EXPECT_GT(track, 100);
    UnhookScrollWndHandler(list->GetHandle(), true, false, handler);
    list->Free();
}

// Around a skinned scroll bar's own scroll message an edit whose bar stands
// at the left switches its redraw off and on again; any other edit leaves
// its redraw alone.
TEST(EditHandler, OnlyALeftBarEditSwitchesRedrawAroundTheBarsScrolling)
{
    TControlsScene scene("Edits");
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "bar at the left" : "bar at the right");
        TSkinnedEditWindow w(scene, ekMemo);
        if (left)
            SetWindowLongPtrW(w.Wnd, GWL_EXSTYLE, GetWindowLongPtrW(w.Wnd, GWL_EXSTYLE) | WS_EX_LEFTSCROLLBAR);
        // What reaches the window, the handler's own sends included.
        std::vector<WPARAM> redraws;
        const TWndMethod old = w.Control->WindowProc;
        w.Control->WindowProc = [&redraws, old](TMessage& M) {
            if (M.Msg == WM_SETREDRAW)
                redraws.push_back(M.WParam);
            old(M);
        };
        const LPARAM scroll = MAKELPARAM(SB_LINEDOWN, WM_VSCROLL);
        SendOwnMessage(w.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_OFF), scroll);
        SendOwnMessage(w.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_ON), scroll);
        w.Control->WindowProc = old;
        const std::vector<WPARAM> expected = left ? std::vector<WPARAM>{0, 1} : std::vector<WPARAM>();
        EXPECT_EQ(redraws, expected);
    }
}
