// The virtual-tree handler on a tree control of the tests' own that
// publishes the names a virtual tree has ("Header", "Colors", the two
// header-draw events): the skin's events go in only where the program has
// none, the program's own stay through skinning and removal, and the
// header items are drawn from the column-header section by state and sort
// direction ("ListViews" test skin); a thumb drag sets the position first
// and scrolls with redraw off; printing moves the client past the frame and
// a visible header; the frame comes from the skinned picture.
#include "PublishedBag.h"
#include "SkinnedControls.h"
#include "TacVirtualTreeViewWnd.h"
#include "TacGridWnd.h"

using namespace skinned_controls;
using namespace published_bag;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

constexpr int VirtualTreeKind = 12;

class TTestVirtualTree : public TCustomControl, public THasBag {
public:
    using TCustomControl::TCustomControl;
    TVTAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TVTHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;
};
using THeaderBag = TBagOf<30>;
using TColorsBag = TBagOf<31>;

// A column publishes its "Text"; its display name is another string, which
// the header must not show.
class TTestColumn : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    String Text;
    String DisplayName;
    String GetText() const { return Text; }
    void SetText(const String& Value) { Text = Value; }
    String GetDisplayName() const override { return DisplayName; }
};

struct TRegistration {
    TRegistration()
    {
        using S = TSpec;
        Publish<TTestVirtualTree>(
            {{L"Header", S::Obj}, {L"Colors", S::Obj}},
            {MethodProperty(L"OnAdvancedHeaderDraw", &TTestVirtualTree::OnAdvancedHeaderDraw),
             MethodProperty(L"OnHeaderDrawQueryElements", &TTestVirtualTree::OnHeaderDrawQueryElements)});
        Publish<THeaderBag>({{L"Options", S::SetOf, {L"hoVisible", L"hoOwnerDraw"}},
                             {L"Color"},
                             {L"Font", S::Obj},
                             {L"Height"},
                             {L"SortDirection"}});
        Publish<TColorsBag>({{L"FocusedSelectionColor"}, {L"UnfocusedSelectionColor"}, {L"HotColor"}});
        RegisterPublishedProperties<TTestColumn>({StringProperty(L"Text", &TTestColumn::GetText, &TTestColumn::SetText)});
    }
    ~TRegistration()
    {
        UnregisterPublishedProperties<TTestVirtualTree>();
        UnregisterPublishedProperties<THeaderBag>();
        UnregisterPublishedProperties<TColorsBag>();
        UnregisterPublishedProperties<TTestColumn>();
    }
};

struct TTreeScene {
    TRegistration registration;
    TControlsScene scene{"ListViews"};
    TTestVirtualTree* Tree = nullptr;
    TacMainWnd* Handler = nullptr;

    TTreeScene()
    {
        Tree = New<TTestVirtualTree>(scene.form.get());
        Tree->SetParent(scene.form.get());
        Tree->SetBounds(10, 10, 200, 150);
        auto* header = Sub<THeaderBag>(Tree->Props, L"Header");
        header->Values[L"Options"] = 1;   // visible, not owner-drawn
        header->Values[L"Color"] = 0x000001;
        header->Values[L"Height"] = 20;
        auto* font = New<TFont>();
        font->SetColor(0x000002);
        header->Objects[L"Font"].reset(font);
        auto* colors = Sub<TColorsBag>(Tree->Props, L"Colors");
        colors->Values[L"FocusedSelectionColor"] = clHighlight;
        colors->Values[L"UnfocusedSelectionColor"] = 0x000003;   // the program's own: kept
        colors->Values[L"HotColor"] = 0x000004;
    }
    void Hook()
    {
        TacSkinParams params;
        params.Control = Tree;
        Handler = CreateThirdPartyHandler(VirtualTreeKind, Tree->GetHandle(), true, params, scene.manager.get(),
                                          nullptr);
        if (Handler)
            Handler->SetSkinParams();
    }
    void Unhook() { UnhookScrollWndHandler(Tree->GetHandle(), true, false, Handler); }
    ~TTreeScene()
    {
        if (Handler)
            Unhook();
    }
    int Ord(const wchar_t* Path) { return GetOrdPropPath(Tree, Path); }
};

// One header item drawn through the tree's events into a picture.
TOwned<TBitmap> DrawHeaderItem(TTestVirtualTree* Tree, TTestColumn* Column, bool Hover, bool Down, bool Sort)
{
    TOwned<TBitmap> bmp(MakeBitmap32(100, 24));
    THeaderPaintInfo info;
    info.TargetCanvas = bmp->GetCanvas();
    info.Column = Column;
    info.PaintRectangle = TRect(0, 0, 100, 24);
    info.TextRectangle = TRect(4, 2, 60, 22);
    info.IsHoverIndex = Hover;
    info.IsDownIndex = Down;
    info.ShowSortGlyph = Sort;
    info.SortGlyphPos = TPoint(80, 9);
    THeaderPaintElements elements;
    Tree->OnHeaderDrawQueryElements(Tree, info, elements);
    // The tree asks for the background first, then for what lies on it.
    Tree->OnAdvancedHeaderDraw(Tree, info, THeaderPaintElements{hpeBackground});
    elements.Exclude(hpeBackground);
    Tree->OnAdvancedHeaderDraw(Tree, info, elements);
    return bmp;
}

int Count(TBitmap* Bmp, COLORREF Colour)
{
    int n = 0;
    for (int y = 0; y < Bmp->GetHeight(); ++y)
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            n += PixelAt(Bmp, x, y) == Colour;
    return n;
}

} // namespace

TEST(VirtualTreeHandler, EventsGoInWhenEmptyAndComeOutAtRemoval)
{
    TTreeScene s;
    s.Hook();
    ASSERT_NE(s.Handler, nullptr);
    EXPECT_EQ(s.Handler->ClassName(), L"TacVirtualTreeViewWnd");
    EXPECT_TRUE(static_cast<bool>(s.Tree->OnAdvancedHeaderDraw));
    EXPECT_TRUE(static_cast<bool>(s.Tree->OnHeaderDrawQueryElements));
    EXPECT_EQ(s.Ord(L"Header.Options"), 3);   // owner-drawn while skinned
    // Colours: the highlight only where the program left the system's.
    EXPECT_EQ(static_cast<TColor>(s.Ord(L"Colors.FocusedSelectionColor")), s.scene.manager->GetHighLightColor(true));
    EXPECT_EQ(s.Ord(L"Colors.UnfocusedSelectionColor"), 0x000003);
    EXPECT_EQ(static_cast<TColor>(s.Ord(L"Colors.HotColor")), s.scene.manager->GetActiveEditFontColor());
    EXPECT_EQ(static_cast<TColor>(s.Ord(L"Header.Color")), s.scene.manager->GetActiveEditColor());
    s.Unhook();
    EXPECT_FALSE(static_cast<bool>(s.Tree->OnAdvancedHeaderDraw));
    EXPECT_FALSE(static_cast<bool>(s.Tree->OnHeaderDrawQueryElements));
    EXPECT_EQ(s.Ord(L"Header.Options"), 1);
    EXPECT_EQ(s.Ord(L"Colors.FocusedSelectionColor"), clHighlight);
    EXPECT_EQ(s.Ord(L"Colors.HotColor"), 0x000004);
    EXPECT_EQ(s.Ord(L"Header.Color"), 0x000001);
    EXPECT_EQ(s.Ord(L"Header.Font.Color"), 0x000002);
}

TEST(VirtualTreeHandler, TheProgramsOwnHeaderEventIsKeptThroughSkinAndRemoval)
{
    TTreeScene s;
    int ownCalls = 0;
    s.Tree->OnAdvancedHeaderDraw = [&ownCalls](TObject*, THeaderPaintInfo&, THeaderPaintElements) { ++ownCalls; };
    s.Hook();
    ASSERT_NE(s.Handler, nullptr);
    THeaderPaintInfo info;
    s.Tree->OnAdvancedHeaderDraw(s.Tree, info, {});
    EXPECT_EQ(ownCalls, 1);   // still the program's: the skin does not draw this header
    EXPECT_TRUE(static_cast<bool>(s.Tree->OnHeaderDrawQueryElements));
    s.Unhook();
    ASSERT_TRUE(static_cast<bool>(s.Tree->OnAdvancedHeaderDraw));
    s.Tree->OnAdvancedHeaderDraw(s.Tree, info, {});
    EXPECT_EQ(ownCalls, 2);
    EXPECT_FALSE(static_cast<bool>(s.Tree->OnHeaderDrawQueryElements));
}

TEST(VirtualTreeHandler, HeaderItemsByStateAndSortDirection)
{
    TTreeScene s;
    s.Hook();
    ASSERT_NE(s.Handler, nullptr);
    TOwned<TTestColumn> column(New<TTestColumn>(nullptr));
    column->Text = L"Name";
    // A glyph's frame f has its image colour with the blue byte raised by 16 x f.
    struct TCase {
        const char* Name;
        bool Hover, Down;
        int SortDirection;
        COLORREF Fill, Glyph, NotGlyph;
    } cases[] = {
        {"normal, ascending", false, false, 0, Rgb(0x30A060), Rgb(0x10E010), Rgb(0xE01010)},
        {"hover, descending", true, false, 1, Rgb(0x40B070), Rgb(0xE01020), Rgb(0x10E020)},
        {"down, ascending", false, true, 0, Rgb(0x50C080), Rgb(0x10E030), Rgb(0xE01030)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SetOrdPropPath(s.Tree, L"Header.SortDirection", c.SortDirection);
        TOwned<TBitmap> pic = DrawHeaderItem(s.Tree, column.get(), c.Hover, c.Down, true);
        EXPECT_EQ(PixelAt(pic.get(), 96, 3), c.Fill);
        EXPECT_GT(Count(pic.get(), c.Glyph), 0);
        EXPECT_EQ(Count(pic.get(), c.NotGlyph), 0);
    }
    // Without the sort glyph asked for, none is drawn.
    TOwned<TBitmap> plain = DrawHeaderItem(s.Tree, column.get(), false, false, false);
    EXPECT_EQ(Count(plain.get(), Rgb(0x10E010)) + Count(plain.get(), Rgb(0xE01010)), 0);
}

// The header item writes the column's "Text": a column whose text is empty
// looks like one with no text at all, whatever its display name.
TEST(VirtualTreeHandler, HeaderItemsWriteTheColumnsText)
{
    TTreeScene s;
    s.Hook();
    ASSERT_NE(s.Handler, nullptr);
    TOwned<TTestColumn> column(New<TTestColumn>(nullptr));
    TOwned<TBitmap> blank = DrawHeaderItem(s.Tree, column.get(), false, false, false);
    const auto differing = [&blank](TBitmap* Pic) {
        int n = 0;
        for (int y = 0; y < Pic->GetHeight(); ++y)
            for (int x = 0; x < Pic->GetWidth(); ++x)
                n += PixelAt(Pic, x, y) != PixelAt(blank.get(), x, y);
        return n;
    };
    column->Text = L"MMMM";
    TOwned<TBitmap> withText = DrawHeaderItem(s.Tree, column.get(), false, false, false);
    EXPECT_GT(differing(withText.get()), 20) << "the text is written";
    column->Text.clear();
    column->DisplayName = L"MMMM";
    TOwned<TBitmap> withName = DrawHeaderItem(s.Tree, column.get(), false, false, false);
    EXPECT_EQ(differing(withName.get()), 0) << "the display name is not";
}

// Dragging the thumb: the bar's track position becomes the position before
// the tree scrolls, and the tree scrolls with its redraw switched off.
TEST(VirtualTreeHandler, ThumbTrackingSetsThePositionFirstAndScrollsWithRedrawOff)
{
    TTreeScene s;
    const HWND wnd = s.Tree->GetHandle();
    SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) | WS_VSCROLL);
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 100, 10, 0, 0};
    SetScrollInfo(wnd, SB_VERT, &si, FALSE);
    std::vector<std::pair<UINT, int>> seen;   // WM_SETREDRAW with its flag, WM_VSCROLL with the position then
    const TWndMethod old = s.Tree->WindowProc;
    s.Tree->WindowProc = [&seen, old, wnd](TMessage& M) {
        if (M.Msg == WM_SETREDRAW)
            seen.emplace_back(M.Msg, static_cast<int>(M.WParam));
        else if (M.Msg == WM_VSCROLL)
            seen.emplace_back(M.Msg, GetScrollPos(wnd, SB_VERT));
        old(M);
    };
    s.Hook();
    auto* handler = dynamic_cast<TacScrollWnd*>(s.Handler);
    ASSERT_NE(handler, nullptr);
    handler->sBarVert->ScrollInfo.nTrackPos = 37;
    seen.clear();
    SendMessageW(wnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 37), 0);
    const std::vector<std::pair<UINT, int>> expected{{WM_SETREDRAW, 0}, {WM_VSCROLL, 37}, {WM_SETREDRAW, 1}};
    EXPECT_EQ(seen, expected);
    s.Unhook();
    s.Handler = nullptr;
    s.Tree->WindowProc = old;
}

// Printing: the tree prints its client below its visible header, inside the
// frame; with the header hidden, right inside the frame.
TEST(VirtualTreeHandler, PrintingMovesTheClientPastTheFrameAndAVisibleHeader)
{
    for (bool headerVisible : {true, false}) {
        SCOPED_TRACE(headerVisible ? "header visible" : "header hidden");
        TTreeScene s;
        const HWND wnd = s.Tree->GetHandle();
        SetWindowLongPtrW(wnd, GWL_EXSTYLE, GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        static_cast<THeaderBag*>(s.Tree->Props.Objects[L"Header"].get())->Values[L"Options"] = headerVisible ? 1 : 0;
        std::vector<POINT> clientOrigins;
        const TWndMethod old = s.Tree->WindowProc;
        s.Tree->WindowProc = [&clientOrigins, old](TMessage& M) {
            if (M.Msg == WM_PRINTCLIENT) {
                POINT origin{};
                GetViewportOrgEx(reinterpret_cast<HDC>(M.WParam), &origin);
                clientOrigins.push_back(origin);
            }
            old(M);
        };
        s.Hook();
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
        RECT window{};
        GetWindowRect(wnd, &window);
        POINT client{0, 0};
        ClientToScreen(wnd, &client);
        const int edge = client.x - window.left;
        ASSERT_GT(edge, 0);
        TOwned<TBitmap> bmp(MakeBitmap32(window.right - window.left, window.bottom - window.top));
        SendMessageW(wnd, WM_PRINT, reinterpret_cast<WPARAM>(bmp->GetCanvas()->GetHandle()), PRF_CLIENT);
        // The handler's own WM_PRINTCLIENT comes first; the tree's WM_PRINT may send another.
        ASSERT_GE(clientOrigins.size(), 1u);
        EXPECT_EQ(clientOrigins[0].x, edge);
        EXPECT_EQ(clientOrigins[0].y, edge + (headerVisible ? 20 : 0));
        s.Unhook();
        s.Handler = nullptr;
        s.Tree->WindowProc = old;
    }
}

// The frame of a tree with a client edge is the 2-pixel strip of its
// skinned picture.
TEST(VirtualTreeHandler, TheFrameIsPaintedFromTheSkinnedPicture)
{
    TTreeScene s;
    const HWND wnd = s.Tree->GetHandle();
    SetWindowLongPtrW(wnd, GWL_EXSTYLE, GetWindowLongPtrW(wnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    s.Hook();
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    SendMessageW(wnd, WM_NCPAINT, 1, 0);
    testing_support::PumpMessages();
    TsCommonData* data = s.Handler->SkinData;
    ASSERT_NE(data->FCacheBmp, nullptr);
    ASSERT_FALSE(data->BGChanged);
    const int h = data->FCacheBmp->GetHeight();
    SetPixel(data->FCacheBmp->GetCanvas()->GetHandle(), 1, h / 2, RGB(1, 2, 3));
    SendMessageW(wnd, WM_NCPAINT, 1, 0);
    const TWindowDC dc(wnd, true);
    EXPECT_EQ(GetPixel(dc.Get(), 1, h / 2), RGB(1, 2, 3));
}
