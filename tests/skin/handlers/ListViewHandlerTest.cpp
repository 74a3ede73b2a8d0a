// The list-view handler on a real "SysListView32" in report view with the
// "ListViews" test skin: the list's colours follow the skin and come back
// on removal; the "SysHeader32" child is painted from the column-header
// section per item state, with sort glyphs and item images; a header made
// after hooking is caught and a second notice lets it go; a thumb drag
// scrolls by whole rows.
#include "ButtonHandlerScene.h"
#include "SkinnedControls.h"
#include "TacListViewWnd.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"
#include <atomic>
#include <commctrl.h>
#include <thread>

using namespace skinned_controls;
using namespace button_scene;

namespace {

// The kind number passed to CreateThirdPartyHandler; the tests expect a TacListViewWnd back for
// it.
constexpr int ListViewKind = 7;

// A hooked list with three columns, 40 rows and two images. The destructor body takes the handler
// off and frees the list before the Images member is destroyed, so the list is gone before the
// pictures it points to.
struct TSkinnedList {
    TListView* List = nullptr;
    TacMainWnd* Handler = nullptr;
    TOwned<TCustomImageList> Images;

    // The list's own colours are set before Hook, because they are what the handler must give back
    // later. In report view 40 rows overflow the 180-pixel height and give a vertical bar, while
    // the columns, 80 + 70 + 60 = 210 pixels, fit the width of 280.
    TSkinnedList(TControlsScene& Scene, TViewStyle Style = vsReport)
    {
        Images.reset(New<TCustomImageList>(nullptr, 16, 16));
        // Two plain colours, one per image index, so that a test can tell by counting pixels which
        // image was drawn.
        for (COLORREF c : {RGB(0x20, 0x20, 0xF0), RGB(0xF0, 0x20, 0xF0)}) {
            TOwned<TBitmap> picture = SolidBitmap(16, 16, c);
            Images->Add(picture.get(), nullptr);
        }
        List = New<TListView>(Scene.form.get());
        List->SetParent(Scene.form.get());
        List->SetBounds(10, 10, 280, 180);
        List->SetViewStyle(Style);
        List->SetColor(0x00C0FFFF);
        List->GetFont()->SetColor(0x00000080);
        List->SetSmallImages(Images.get());
        List->AddColumn(L"Name", 80);
        List->AddColumn(L"Size", 70, taRightJustify);
        List->AddColumn(L"", 60);
        List->UpdateColumns();
        for (int i = 0; i < 40; ++i)
            List->AddItem(L"row " + IntToStr(i), {IntToStr(i * 10)});
        Hook(Scene);
    }
    // Also called a second time by the test that makes the handler again. Handler is simply
    // overwritten, so the earlier one must be unhooked first. Pumping lets posted messages run
    // before the test looks at the result.
    void Hook(TControlsScene& Scene)
    {
        TacSkinParams params;
        params.Control = List;
        Handler = CreateThirdPartyHandler(ListViewKind, List->GetHandle(), true, params, Scene.manager.get(), nullptr);
        testing_support::PumpMessages();
    }
    ~TSkinnedList()
    {
        if (Handler)
            UnhookScrollWndHandler(List->GetHandle(), true, false, Handler);
        List->Free();
    }
    // Null when the handler is of another class, which is why the tests assert on it before they
    // reach into its fields.
    TacListViewWnd* Lv() const { return dynamic_cast<TacListViewWnd*>(Handler); }
    // Asked of the list on each call and not kept, so the answer stays right if the list makes its
    // header late.
    HWND Header() const { return reinterpret_cast<HWND>(SendMessageW(List->GetHandle(), LVM_GETHEADER, 0, 0)); }
    RECT ItemRect(int Index) const
    {
        RECT r{};
        SendMessageW(Header(), HDM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // The header as it paints itself into a 32-bit picture.
    TOwned<TBitmap> HeaderPicture() const
    {
        RECT r{};
        GetClientRect(Header(), &r);
        TOwned<TBitmap> bmp(MakeBitmap32(r.right, r.bottom));
        // A device context in wParam makes the header paint there at once, over its whole area,
        // without needing an invalid region or a visible window.
        SendMessageW(Header(), WM_PAINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), 0);
        return bmp;
    }
    // A fill pixel of item Index (right of any caption, glyph or image).
    COLORREF ItemFill(TBitmap* Bmp, int Index) const
    {
        const RECT r = ItemRect(Index);
        // Three pixels in from the right edge, at mid-height: an item spanning 0 to 80 is sampled
        // at x = 77.
        return PixelAt(Bmp, r.right - 3, (r.top + r.bottom) / 2);
    }
};

// How many pixels of Colour item Index of the header shows.
int CountInItem(TBitmap* Bmp, const RECT& R, COLORREF Colour)
{
    // Only exact matches count, so blended edge pixels are left out. The right and bottom edges of
    // R are exclusive, as usual for a RECT.
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
        for (int x = R.left; x < R.right; ++x)
            n += PixelAt(Bmp, x, y) == Colour;
    return n;
}

} // namespace

TEST(ListViewHandler, ColoursFollowTheSkinAndComeBack)
{
    TControlsScene scene("ListViews");
    // The real cursor is parked in the screen corner so that it cannot hover over a header item
    // and change its state.
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    EXPECT_EQ(t.Handler->SkinData->COC, 10);
    const HWND wnd = t.List->GetHandle();
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(wnd, LVM_GETBKCOLOR, 0, 0)), Rgb(0xF0E0D0));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(wnd, LVM_GETTEXTBKCOLOR, 0, 0)), Rgb(0xF0E0D0));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(wnd, LVM_GETTEXTCOLOR, 0, 0)), Rgb(0x102030));
    // The skin colours were seen above; from here the list must answer with the colours given to
    // it in the TSkinnedList constructor.
    UnhookScrollWndHandler(wnd, true, false, t.Handler);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(wnd, LVM_GETBKCOLOR, 0, 0)), ColorToRGB(0x00C0FFFF));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(wnd, LVM_GETTEXTCOLOR, 0, 0)), ColorToRGB(0x00000080));
    // The messages above ask the native window, while this asks the control object; both have to
    // agree on the old colour.
    EXPECT_EQ(t.List->GetColor(), 0x00C0FFFF);
}

TEST(ListViewHandler, BareListGetsItsOwnColoursBack)
{
    TControlsScene scene("ListViews");
    TBareWnd bare(WC_LISTVIEWW, L"", LVS_REPORT, WS_EX_CLIENTEDGE, scene.form->GetHandle(), 10, 10, 200, 120);
    // No Control is put in params below, so the window itself is the only place these colours can
    // be read from. They must therefore be set before the handler is made.
    SendMessageW(bare.Wnd, LVM_SETBKCOLOR, 0, RGB(1, 2, 3));
    SendMessageW(bare.Wnd, LVM_SETTEXTCOLOR, 0, RGB(4, 5, 6));
    TacSkinParams params;
    TacMainWnd* handler = CreateThirdPartyHandler(ListViewKind, bare.Wnd, true, params, scene.manager.get(), nullptr);
    ASSERT_NE(handler, nullptr);
    SendMessageW(bare.Wnd, WM_PAINT, 0, 0);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bare.Wnd, LVM_GETBKCOLOR, 0, 0)), Rgb(0xF0E0D0));
    // The manager's skin goes: the list's own colours come back.
    SendOwnMessage(bare.Wnd, SkinCommandMessage, SkinCommandWParam(SKC_SKIN_REMOVED),
                 reinterpret_cast<LPARAM>(scene.manager.get()));
    // Checked while the handler is still attached, so the colours came back through the
    // skin-removed command and not through unhooking.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bare.Wnd, LVM_GETBKCOLOR, 0, 0)), RGB(1, 2, 3));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(bare.Wnd, LVM_GETTEXTCOLOR, 0, 0)), RGB(4, 5, 6));
    UnhookScrollWndHandler(bare.Wnd, true, false, handler);
}

TEST(ListViewHandler, HeaderItemsTakeTheSectionStateOfHoverAndPress)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    // The list already had its header when it was hooked, so the handler must have found it
    // without any creation notice.
    ASSERT_EQ(t.Lv()->FhWndHeader, t.Header());
    const COLORREF normal = Rgb(0x30A060), hot = Rgb(0x40B070), pressed = Rgb(0x50C080);
    struct TCase {
        const char* Name;
        int HoverItem;   // -1: none
        int PressItem;   // -1: none
        COLORREF Item0, Item1;
    } cases[] = {
        {"normal", -1, -1, normal, normal},
        {"hover on the second", 1, -1, normal, hot},
        {"press on the first", -1, 0, pressed, normal},
        {"press wins over hover", 1, 0, pressed, normal},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one list, so the hover left by the row before would otherwise show up in
        // the next row's picture.
        t.Lv()->HoverColIndex = -1;
        t.Lv()->FPressedColumn = -1;
        if (c.HoverItem >= 0) {
            const RECT r = t.ItemRect(c.HoverItem);
            POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(t.Header(), &p);
            // Hover is driven through the hit test, not by moving the real cursor. WM_NCHITTEST
            // carries screen coordinates, hence the conversion; the button messages below take
            // client coordinates.
            SendMessageW(t.Header(), WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
        }
        if (c.PressItem >= 0) {
            const RECT r = t.ItemRect(c.PressItem);
            SendMessageW(t.Header(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, 5));
        }
        // Taken between button down and button up, since the pressed state lasts only that long.
        TOwned<TBitmap> pic = t.HeaderPicture();
        EXPECT_EQ(t.ItemFill(pic.get(), 0), c.Item0);
        EXPECT_EQ(t.ItemFill(pic.get(), 1), c.Item1);
        if (c.PressItem >= 0) {
            const RECT r = t.ItemRect(c.PressItem);
            SendMessageW(t.Header(), WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, 5));
            // The release must clear the pressed column, or the item would go on being painted as
            // pressed.
            EXPECT_EQ(t.Lv()->FPressedColumn, -1);
        }
    }
    // The header is printed with the list, at its place inside the frame.
    t.Lv()->HoverColIndex = -1;
    // The picture covers the whole window with its frame, so the header's offset inside the window
    // is added to the item's own coordinates. If the header starts 2 pixels in and item 0 ends at
    // 80, the sample is at x = 2 + 80 - 3 = 79.
    TOwned<TBitmap> printed = Printed(t.List->GetHandle());
    RECT frame{}, header{};
    GetWindowRect(t.List->GetHandle(), &frame);
    GetWindowRect(t.Header(), &header);
    const RECT item0 = t.ItemRect(0);
    EXPECT_EQ(PixelAt(printed.get(), header.left - frame.left + item0.right - 3,
                      header.top - frame.top + (item0.top + item0.bottom) / 2),
              normal);
}

TEST(ListViewHandler, SortGlyphsAndImagesByItem)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    // Column 0 gets an up arrow and image 0, column 1 only a down arrow, column 2 only image 1.
    // Each item can then be checked both for what it must show and for what it must not.
    t.List->Column(0)->SortArrow = lsaUp;
    t.List->Column(1)->SortArrow = lsaDown;
    t.List->Column(0)->ImageIndex = 0;
    t.List->Column(2)->ImageIndex = 1;
    t.List->UpdateColumns();
    TOwned<TBitmap> pic = t.HeaderPicture();
    const COLORREF upGlyph = Rgb(0x10E010), downGlyph = Rgb(0xE01010);
    const COLORREF image0 = RGB(0x20, 0x20, 0xF0), image1 = RGB(0xF0, 0x20, 0xF0);
    EXPECT_GT(CountInItem(pic.get(), t.ItemRect(0), upGlyph), 0);
    EXPECT_EQ(CountInItem(pic.get(), t.ItemRect(0), downGlyph), 0);
    EXPECT_GT(CountInItem(pic.get(), t.ItemRect(1), downGlyph), 0);
    EXPECT_EQ(CountInItem(pic.get(), t.ItemRect(1), upGlyph), 0);
    // Image index 0 is not drawn; index 1 is.
    EXPECT_EQ(CountInItem(pic.get(), t.ItemRect(0), image0), 0);
    // The picture has 16 x 16 = 256 pixels and more than 240 must match, so a picture that is
    // clipped or overlaid by a full row or column fails.
    EXPECT_GT(CountInItem(pic.get(), t.ItemRect(2), image1), 16 * 15);   // the whole picture, its marker pixel aside
    EXPECT_EQ(CountInItem(pic.get(), t.ItemRect(2), downGlyph) + CountInItem(pic.get(), t.ItemRect(2), upGlyph), 0);
}

TEST(ListViewHandler, WithoutAHeaderSectionTheButtonPaintsAndArrowsAreDrawn)
{
    TControlsScene scene("ListViewsPlain");
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    // With no caption in this item, the pixels counted below must belong to the arrow and not to
    // text.
    t.List->Column(2)->SortArrow = lsaDown;   // the column without a caption
    t.List->UpdateColumns();
    TOwned<TBitmap> pic = t.HeaderPicture();
    EXPECT_EQ(t.ItemFill(pic.get(), 0), Rgb(0x808000));
    EXPECT_GT(CountInItem(pic.get(), t.ItemRect(2), Rgb(0x000001)), 0);
}

TEST(ListViewHandler, AHeaderMadeAfterHookingIsSkinnedAndASecondNoticeLetsItGo)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    // Created in icon view, where the header may not exist yet. The two branches below cover both
    // cases and end alike, with the header made and hooked.
    TBareWnd bare(WC_LISTVIEWW, L"", LVS_ICON, WS_EX_CLIENTEDGE, scene.form->GetHandle(), 10, 10, 200, 120);
    TacSkinParams params;
    TacMainWnd* handler = CreateThirdPartyHandler(ListViewKind, bare.Wnd, true, params, scene.manager.get(), nullptr);
    auto* lv = dynamic_cast<TacListViewWnd*>(handler);
    ASSERT_NE(lv, nullptr);
    HWND header = reinterpret_cast<HWND>(SendMessageW(bare.Wnd, LVM_GETHEADER, 0, 0));
    if (!header) {
        // The list makes its header only for the report view.
        SendMessageW(bare.Wnd, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
        LVCOLUMNW column{LVCF_TEXT | LVCF_WIDTH, 0, 80, const_cast<wchar_t*>(L"A")};
        SendMessageW(bare.Wnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
        header = reinterpret_cast<HWND>(SendMessageW(bare.Wnd, LVM_GETHEADER, 0, 0));
    } else {
        // Already made: the hook found it at creation; the notice path is
        // driven below as the list would drive it.
        ASSERT_EQ(lv->FhWndHeader, header);
        // A creation notice works as a switch: the first one for a header already hooked lets it
        // go, and the next one for the same window takes it again.
        SendMessageW(bare.Wnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(header));
        ASSERT_EQ(lv->FhWndHeader, nullptr);
        SendMessageW(bare.Wnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(header));
        SendMessageW(bare.Wnd, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    }
    ASSERT_NE(header, nullptr);
    // Holds on both paths: either the list's own notice brought the header in, or the second of
    // the two sent above did.
    EXPECT_EQ(lv->FhWndHeader, header);
    // Kept so that the end of the test can tell whether the procedure was really replaced.
    const WNDPROC hooked = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(header, GWLP_WNDPROC));
    RECT r{};
    GetClientRect(header, &r);
    TOwned<TBitmap> pic(MakeBitmap32(r.right, r.bottom));
    SendMessageW(header, WM_PAINT, reinterpret_cast<WPARAM>(pic->GetCanvas()->GetHandle()), 0);
    // The column is 80 wide, so x = 70 lies inside it and well to the right of its one-letter
    // caption.
    EXPECT_EQ(PixelAt(pic.get(), 70, r.bottom / 2), Rgb(0x30A060));
    // A second notice: the hooked header gets its own procedure back.
    SendMessageW(bare.Wnd, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), reinterpret_cast<LPARAM>(header));
    EXPECT_EQ(lv->FhWndHeader, nullptr);
    EXPECT_NE(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(header, GWLP_WNDPROC)), hooked);
    UnhookScrollWndHandler(bare.Wnd, true, false, handler);
}

TEST(ListViewHandler, UnhookingUnderALaterSubclassForwardsTheHeader)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    // Held by pointer so that the list can be destroyed inside the test, with the messages that
    // follow its end pumped while the scene still stands.
    auto* t = new TSkinnedList(scene);
    const HWND header = t->Header();
    // A later subclass on top of the handler's header procedure.
    static WNDPROC below = nullptr;
    struct TOnTop {
        static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP) { return CallWindowProcW(below, W, M, WP, LP); }
    };
    // The call returns the procedure it replaces, here the handler's own, and TOnTop passes
    // everything on to that. The variable is static because a window procedure cannot capture
    // locals.
    below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TOnTop::Proc)));
    UnhookScrollWndHandler(t->List->GetHandle(), true, false, t->Handler);
    // Writing the header's old procedure back at this point would cut TOnTop out of the chain. It
    // has to stay on top, and the procedure it calls must go on forwarding to the header.
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(header, GWLP_WNDPROC)), &TOnTop::Proc);
    // The header still works, painted by itself, and dies cleanly.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    TOwned<TBitmap> pic = t->HeaderPicture();
    // The section's normal colour must be missing, which shows that the released handler no longer
    // paints although its procedure is still being called.
    EXPECT_NE(t->ItemFill(pic.get(), 0), Rgb(0x30A060));
    delete t;
    testing_support::PumpMessages();
}

// The handler let go under a subclass of its header and a handler made
// again (as a skin change does): the new handler's header hook sits over
// the subclass, which gets each header message once, and the header is
// painted by the new handler.
TEST(ListViewHandler, AHandlerMadeAgainOverAHeaderSubclassGetsEachMessageOnce)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    static WNDPROC below = nullptr;
    // seen counts every call, depth tells whether a message is still being passed down, and
    // cameRound counts the messages that arrived during that time.
    static int seen = 0, depth = 0, cameRound = 0;
    struct TOnTop {
        static LRESULT CALLBACK Proc(HWND W, UINT M, WPARAM WP, LPARAM LP)
        {
            ++seen;
            // If the chain led back to this procedure, the message would circle until the stack
            // ran out, so a nested one is counted and answered with 0. The destroy messages are
            // let through even when nested, so that the procedures below still learn of the
            // window's end.
            if (depth > 0 && M != WM_NCDESTROY && M != WM_DESTROY) {
                ++cameRound;
                return 0;
            }
            ++depth;
            const LRESULT result = CallWindowProcW(below, W, M, WP, LP);
            --depth;
            return result;
        }
    };
    TSkinnedList t(scene);
    const HWND header = t.Header();
    // From here the order matters: subclass first, then unhook, then hook again. That leaves the
    // old handler's procedure below TOnTop and the new handler's above it, the arrangement in
    // which a loop could form.
    below = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TOnTop::Proc)));
    UnhookScrollWndHandler(t.List->GetHandle(), true, false, t.Handler);
    t.Hook(scene);
    ASSERT_EQ(t.Lv()->FhWndHeader, header);
    // Hooking sends the header messages of its own, so the counts start afresh just before the
    // single message that is measured.
    seen = cameRound = 0;
    // The answer 3, one per column, shows that the message went all the way down to the real
    // header.
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(cameRound, 0);
    TOwned<TBitmap> pic = t.HeaderPicture();
    EXPECT_EQ(t.ItemFill(pic.get(), 0), Rgb(0x30A060));
}

TEST(ListViewHandler, ThumbTrackingScrollsWholeRows)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    const HWND wnd = t.List->GetHandle();
    // LastTrackPos is shared state that a real drag keeps up to date; here the test plays that
    // part and sets the previous position before each message.
    ScrollTracking.LastTrackPos = 0;
    // The position travels in lParam here, not in the high word of wParam as in a plain
    // WM_VSCROLL.
    SendMessageW(wnd, WM_VSCROLL, SB_THUMBTRACK, 5);
    EXPECT_EQ(SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0), 5);
    ScrollTracking.LastTrackPos = 5;
    // Going from 5 to 2 is three rows back, so the top row moves from 5 to 2.
    SendMessageW(wnd, WM_VSCROLL, SB_THUMBTRACK, 2);
    EXPECT_EQ(SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0), 2);
    // The same position again scrolls nothing.
    ScrollTracking.LastTrackPos = 2;
    SendMessageW(wnd, WM_VSCROLL, SB_THUMBTRACK, 2);
    EXPECT_EQ(SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0), 2);
    // Put back to -1 because the value outlives this test, and a drag test that waits for a
    // position above 0 would take a leftover for its own.
    ScrollTracking.LastTrackPos = -1;
    // The bars take thumb positions in lParam.
    EXPECT_EQ(SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_REDRAW_OFF), 0), 1);
}

namespace {

// Absolute mouse input runs from 0 to 65535 over the primary screen, so the last pixel maps to
// 65535. On a screen 1920 wide, x = 960 becomes 960 * 65535 / 1919, rounded to 32785. The move
// flag is added on each call, so a button event takes place at the given point.
void SendMouseAt(DWORD Flags, POINT Screen)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(Screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(Screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = Flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof(in));
}

// Runs the message loop until the condition holds, or returns false after 15 seconds. The dragged
// window belongs to this thread, so nothing would progress if the test merely slept.
template <class F>
bool PumpUntil(F Condition)
{
    const DWORD start = GetTickCount();
    while (!Condition()) {
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 milliseconds.
        if (GetTickCount() - start > 15000)
            return false;
        // Sleeps until input arrives but for 5 milliseconds at most, so that a condition that
        // changes without a message is noticed too.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    return true;
}

} // namespace

TEST(ListViewHandler, ARealThumbDragLeavesWholeRowsAtTheTop)
{
    TControlsScene scene("ListViews");
    TSkinnedList t(scene);
    const HWND wnd = t.List->GetHandle();
    SetForegroundWindow(scene.form->GetHandle());
    // Nothing is moved or sized; the frame-changed flag makes the window work out its frame again,
    // so the bars are laid out before they are measured.
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    testing_support::PumpMessages();
    auto* handler = GetWndScrollHandler(wnd);
    ASSERT_NE(handler, nullptr);
    ASSERT_TRUE(handler->sBarVert && handler->sBarVert->fScrollVisible);
    TacScrollBar* bar = handler->sBarVert;
    // GetScrollInfo needs the size and mask filled in beforehand. The bar's numbers are refreshed
    // so that GetThumbPos works from the list's current range.
    bar->ScrollInfo.cbSize = sizeof(SCROLLINFO);
    bar->ScrollInfo.fMask = SIF_ALL;
    GetScrollInfo(wnd, SB_VERT, &bar->ScrollInfo);
    TRect r;
    handler->GetBarRect(SB_VERT, wnd, r);
    Integer size = 0, pos = 0;
    GetThumbPos(bar, r, size, pos);
    // The middle of the thumb in screen coordinates: pos is where it starts along the bar, so a
    // start of 300 and a size of 40 give 320.
    const POINT thumb{(r.left + r.right) / 2, pos + size / 2};
    SendMouseAt(0, thumb);
    // Sent input is handled later, so each step of the drag waits for its effect before the next
    // one is sent. Without this the press could come before the cursor has reached the thumb.
    ASSERT_TRUE(PumpUntil([&] {
        POINT c{};
        GetCursorPos(&c);
        return c.x == thumb.x && c.y == thumb.y;
    }));
    SendMouseAt(MOUSEEVENTF_LEFTDOWN, thumb);
    ASSERT_TRUE(PumpUntil([&] { return handler->fThumbTracking; }));
    SendMouseAt(0, {thumb.x, thumb.y + 37});
    // The button is released only after the list has scrolled, so the drag cannot end before it
    // has done anything.
    ASSERT_TRUE(PumpUntil([&] { return SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0) > 0; }));
    SendMouseAt(MOUSEEVENTF_LEFTUP, {thumb.x, thumb.y + 37});
    ASSERT_TRUE(PumpUntil([&] { return !handler->fThumbTracking; }));
    const int top = static_cast<int>(SendMessageW(wnd, LVM_GETTOPINDEX, 0, 0));
    EXPECT_GT(top, 0);
    // The top row starts right under the header: the list moved by rows.
    RECT header{}, item{LVIR_BOUNDS, 0, 0, 0};
    GetClientRect(t.Header(), &header);
    // On entry the left member of the rectangle says which part of the item is wanted; LVIR_BOUNDS
    // asks for the whole row.
    SendMessageW(wnd, LVM_GETITEMRECT, static_cast<WPARAM>(top), reinterpret_cast<LPARAM>(&item));
    // The header's client height is also where the rows begin in the list. A scroll by a part of a
    // row would leave the top item above or below that line.
    EXPECT_EQ(item.top, header.bottom);
}

// A real drag of the horizontal thumb moves the list as far as the thumb
// went: the list's horizontal position counts columns in list view and
// pixels in report and icon views, and so does its own scroll by position.
// Item 0 moves left by the thumb's last position in those units.
TEST(ListViewHandler, ARealHorizontalThumbDragMovesTheListAsFarAsTheThumb)
{
    const struct {
        const char* Name;
        TViewStyle Style;
    } rows[] = {{"list", vsList}, {"report", vsReport}, {"icon", vsIcon}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        TControlsScene scene("ListViews");
        TSkinnedList t(scene, row.Style);
        const HWND wnd = t.List->GetHandle();
        // Each view is made wider than its window so that a horizontal bar appears: 120 rows flow
        // into more columns in list view, and in report view the columns come to 80 + 70 + 700 =
        // 850 pixels.
        if (row.Style == vsList)
            for (int i = 40; i < 120; ++i)
                t.List->AddItem(L"row " + IntToStr(i), {});
        else if (row.Style == vsReport)
            SendMessageW(wnd, LVM_SETCOLUMNWIDTH, 2, 700);
        else {
            // Icons in columns from the left: the list grows to the right.
            SetWindowLongW(wnd, GWL_STYLE, GetWindowLongW(wnd, GWL_STYLE) | LVS_ALIGNLEFT);
            SendMessageW(wnd, LVM_ARRANGE, LVA_DEFAULT, 0);
        }
        SetForegroundWindow(scene.form->GetHandle());
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
        testing_support::PumpMessages();
        auto* handler = GetWndScrollHandler(wnd);
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(handler->sBarHorz && handler->sBarHorz->fScrollVisible);
        TacScrollBar* bar = handler->sBarHorz;
        bar->ScrollInfo.cbSize = sizeof(SCROLLINFO);
        bar->ScrollInfo.fMask = SIF_ALL;
        GetScrollInfo(wnd, SB_HORZ, &bar->ScrollInfo);
        // The highest position the thumb can reach, which is less than nMax because a full page
        // stays visible: nMax 849 and a page of 276 give 574.
        const int last = bar->ScrollInfo.nMax - static_cast<int>(bar->ScrollInfo.nPage) + 1;
        ASSERT_GT(last, 2) << "room to scroll";
        TRect r;
        handler->GetBarRect(SB_HORZ, wnd, r);
        Integer size = 0, pos = 0;
        GetThumbPos(bar, r, size, pos);
        // Item 0 is measured before and after the drag, so the check rests on what the list really
        // did and not only on its scroll position.
        RECT before{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(wnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&before));
        // About a position and a half of the track.
        const int step = std::max<int>(1, (r.right - r.left - 2 * (r.bottom - r.top) - size) * 3 / (2 * last));
        const POINT thumb{pos + size / 2, (r.top + r.bottom) / 2};
        SendMouseAt(0, thumb);
        ASSERT_TRUE(PumpUntil([&] {
            POINT c{};
            GetCursorPos(&c);
            return c.x == thumb.x && c.y == thumb.y;
        }));
        SendMouseAt(MOUSEEVENTF_LEFTDOWN, thumb);
        ASSERT_TRUE(PumpUntil([&] { return handler->fThumbTracking; }));
        // A track of 162 pixels with last at 5 gives a step of 162 * 3 / 10 = 48, about one and a
        // half positions of 32 pixels. Where last is large the division can come to 0, and the
        // lower limit of 1 keeps the thumb moving.
        SendMouseAt(0, {thumb.x + step, thumb.y});
        ASSERT_TRUE(PumpUntil([&] { return ScrollTracking.LastTrackPos > 0; }));
        SendMouseAt(MOUSEEVENTF_LEFTUP, {thumb.x + step, thumb.y});
        ASSERT_TRUE(PumpUntil([&] { return !handler->fThumbTracking; }));
        // Takes the cursor off the list, so that the next view does not start with it resting
        // there.
        SendMouseAt(0, {0, 0});
        // The last position outlives the release and is read before it is reset. The reset matters
        // to the next view, whose wait for a position above 0 would otherwise end at once.
        const int moved = ScrollTracking.LastTrackPos;
        ScrollTracking.LastTrackPos = -1;
        EXPECT_GT(moved, 0);
        EXPECT_LT(moved, last) << "not to the end";
        EXPECT_EQ(GetScrollPos(wnd, SB_HORZ), moved);
        RECT after{LVIR_BOUNDS, 0, 0, 0};
        SendMessageW(wnd, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&after));
        // One position is a whole column in list view, so one step with columns 90 wide moves item
        // 0 by 90 pixels. In the other views 30 positions are 30 pixels.
        const int unit = row.Style == vsList ? static_cast<int>(SendMessageW(wnd, LVM_GETCOLUMNWIDTH, 0, 0)) : 1;
        EXPECT_EQ(before.left - after.left, moved * unit);
    }
}

// Hovering a header repaints it, so a long-running list repaints it without
// end: each paint must give back every GDI object it made.
TEST(ListViewHandler, RepaintingTheHeaderHoldsTheGdiObjectCount)
{
    TControlsScene scene("ListViews");
    SetCursorPos(0, 0);
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    RECT r{};
    GetClientRect(t.Header(), &r);
    TOwned<TBitmap> bmp(MakeBitmap32(r.right, r.bottom));
    // One context serves all the paints, so the picture itself adds nothing to the count between
    // the two readings.
    const HDC dc = bmp->GetCanvas()->GetHandle();
    // One paint comes before the first reading, so that objects made once and then kept are
    // already included.
    SendMessageW(t.Header(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    const DWORD before = testing_support::GdiObjectCount();
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 1000; ++i)
        SendMessageW(t.Header(), WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    // One object lost per paint would add 1000, so an allowance of 2 takes up stray changes
    // without hiding a leak.
    EXPECT_LE(testing_support::GdiObjectCount(), before + 2);
}

// Any program can send the command; only the library's own request is written.
TEST(ListViewHandler, FillSkinIndexFromAnotherThreadWritesNothing)
{
    TControlsScene scene("ListViews");
    TSkinnedList t(scene);
    ASSERT_NE(t.Lv(), nullptr);
    const HWND wnd = t.List->GetHandle();
    // No skin index is negative when a skin is found, so -7 left in place shows that nothing was
    // written.
    Integer fromThread[2] = {-7, -7};
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        SendOwnMessage(wnd, SkinCommandMessage, SkinCommandWParam(SKC_FILL_SKIN_INDEX),
                     reinterpret_cast<LPARAM>(fromThread));
        sent = true;
    });
    // The window belongs to this thread, so the sender may have to wait until messages are handled
    // here. Joining first could leave each thread waiting for the other.
    while (!sent) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        testing_support::PumpMessages();
    }
    sender.join();
    EXPECT_EQ(fromThread[1], -7);
    Integer own[2] = {-7, -7};
    SendWndRequest(wnd, SKC_FILL_SKIN_INDEX, own);
    // The same command sent through SendWndRequest is answered, so the untouched array above comes
    // from the refusal and not from a command that does nothing.
    EXPECT_EQ(own[1], t.Handler->SkinData->SkinIndex);
    EXPECT_GE(own[1], 0);
}
