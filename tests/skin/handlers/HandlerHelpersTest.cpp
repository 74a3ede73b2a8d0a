// The helpers every handler kind shares: non-client fonts against the
// system's, the skin face name cut to fit, a disabled edit's cache (password
// dots, the hint in a faded colour), the disabled effect chosen by
// "DisabledKind", border corners keyed to the parent in each state, the
// background mirrored under a right-to-left parent, and GDI
// objects that do not grow over many paints.
#include "SkinnedControls.h"
#include "TypInfo.h"
#include "acLibraryGlobals.h"
#include "acSBUtils.h"
#include "acntUtils.h"
#include "sGraphUtils.h"
#include "OwnMessages.h"

using namespace skinned_controls;

namespace {

COLORREF Rgb(DWORD rrggbb) { return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

// An edit of a skinned library: it publishes the set "DisabledKind".
enum TDisabledKindItem { dkBlended, dkGrayed };
using TDisabledKind = Set<TDisabledKindItem, 2>;

class TKindEdit : public TEdit {
public:
    using TEdit::TEdit;
    TDisabledKind Kind;
};

struct TKindEditRegistration {
    TKindEditRegistration()
    {
        TPropInfo info;
        info.Name = L"DisabledKind";
        info.Kind = tkSet;
        info.ValueNames = {L"dkBlended", L"dkGrayed"};
        info.MinValue = 0;
        info.MaxValue = 3;
        info.GetOrd = [](TObject* o) {
            const TDisabledKind& k = static_cast<TKindEdit*>(o)->Kind;
            return static_cast<Int64>((k.Contains(dkBlended) ? 1 : 0) | (k.Contains(dkGrayed) ? 2 : 0));
        };
        info.SetOrd = [](TObject* o, Int64 v) {
            TDisabledKind k;
            if (v & 1)
                k.Include(dkBlended);
            if (v & 2)
                k.Include(dkGrayed);
            static_cast<TKindEdit*>(o)->Kind = k;
        };
        RegisterPublishedProperties<TKindEdit>({info});
    }
    ~TKindEditRegistration() { UnregisterPublishedProperties<TKindEdit>(); }
};

// An edit hooked by a base handler with its own skin data in a section.
struct THookedEdit {
    TEdit* Edit;
    TacMainWnd* Handler = nullptr;

    THookedEdit(TControlsScene& Scene, TEdit* E, const wchar_t* Section, int X = 10, int Y = 10) : Edit(E)
    {
        Edit->SetParent(Scene.form.get());
        Edit->SetBounds(X, Y, 120, 30);
        Edit->HandleNeeded();
        TacSkinParams params;
        params.Control = Edit;
        params.SkinSection = Section;
        params.UseSkinColor = true;
        params.UseSkinFontColor = true;
        Handler = new TacMainWnd();
        Handler->Create(Edit->GetHandle(), true, params, Scene.manager.get(), nullptr);
    }
    ~THookedEdit()
    {
        UnhookWndHandler(Edit->GetHandle(), true, false, Handler);
        Edit->Free();
    }
    TBitmap* Cache()
    {
        Handler->SkinData->BGChanged = true;
        SendOwnMessage(Edit->GetHandle(), SkinCommandMessage, SkinCommandWParam(SKC_BUILD_CACHE), 0);
        return Handler->SkinData->FCacheBmp;
    }
};

bool SameBitmaps(TBitmap* A, TBitmap* B)
{
    if (A->GetWidth() != B->GetWidth() || A->GetHeight() != B->GetHeight())
        return false;
    for (int y = 0; y < A->GetHeight(); ++y)
        if (memcmp(A->GetScanLine(y), B->GetScanLine(y), static_cast<size_t>(A->GetWidth()) * 4) != 0)
            return false;
    return true;
}

TOwned<TBitmap> CopyOf(TBitmap* Source)
{
    TOwned<TBitmap> copy(MakeBitmap32(Source->GetWidth(), Source->GetHeight()));
    BitBlt(copy->GetCanvas()->GetHandle(), 0, 0, Source->GetWidth(), Source->GetHeight(),
           Source->GetCanvas()->GetHandle(), 0, 0, SRCCOPY);
    return copy;
}

int CountPixels(TBitmap* Bmp, COLORREF Color)
{
    int count = 0;
    for (int y = 0; y < Bmp->GetHeight(); ++y)
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            count += PixelAt(Bmp, x, y) == Color;
    return count;
}

} // namespace

TEST(HandlerFonts, NonClientFontKindsAreTheSystemsFonts)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const struct {
        int Kind;
        const LOGFONTW* Want;
    } cases[] = {{1, &metrics.lfCaptionFont}, {2, &metrics.lfSmCaptionFont}, {3, &metrics.lfMenuFont},
                 {4, &metrics.lfStatusFont},  {0, &metrics.lfMessageFont},   {9, &metrics.lfMessageFont}};
    for (const auto& c : cases) {
        LOGFONTW font{};
        GetNonClientFont(c.Kind, font);
        EXPECT_EQ(font.lfHeight, c.Want->lfHeight) << c.Kind;
        EXPECT_EQ(font.lfWeight, c.Want->lfWeight) << c.Kind;
        EXPECT_STREQ(font.lfFaceName, c.Want->lfFaceName) << c.Kind;
    }
}

TEST(HandlerFonts, SkinFaceNameIsCutTo31Characters)
{
    TControlsScene scene("Scrolls");
    ASSERT_EQ(DefaultManager, scene.manager.get());
    const String longName(40, L'F');
    scene.manager->Fonts()->SetMainMode(fmCustom);
    scene.manager->Fonts()->SetMainFont(longName);
    LOGFONTW font{};
    wcscpy(font.lfFaceName, L"Tahoma");
    ApplySkinFontName(font);
    EXPECT_EQ(String(font.lfFaceName), longName.substr(0, 31));
    EXPECT_EQ(font.lfFaceName[31], L'\0');
    // A short name replaces the old one entirely.
    scene.manager->Fonts()->SetMainFont(L"Tahoma");
    ApplySkinFontName(font);
    EXPECT_STREQ(font.lfFaceName, L"Tahoma");
    // Without a skin font the name stays.
    scene.manager->Fonts()->SetMainMode(fmDefault);
    wcscpy(font.lfFaceName, L"Courier New");
    ApplySkinFontName(font);
    EXPECT_STREQ(font.lfFaceName, L"Courier New");
}

TEST(DisabledEditCache, PasswordCharactersShowAsDots)
{
    TControlsScene scene("Controls");
    auto* masked = New<TEdit>(scene.form.get());
    auto* dots = New<TEdit>(scene.form.get());
    auto* stars = New<TEdit>(scene.form.get());
    THookedEdit a(scene, masked, L"SOLID", 10, 10), b(scene, dots, L"SOLID", 10, 50), c(scene, stars, L"SOLID", 10, 90);
    masked->SetPasswordChar(L'*');
    masked->SetText(L"abcd");
    dots->SetText(L"\x25CF\x25CF\x25CF\x25CF");
    stars->SetText(L"****");
    for (TEdit* e : {masked, dots, stars})
        e->SetEnabled(false);
    TOwned<TBitmap> maskedCache = CopyOf(a.Cache());
    TOwned<TBitmap> dotsCache = CopyOf(b.Cache());
    TOwned<TBitmap> starsCache = CopyOf(c.Cache());
    // The cache shows four dots, not the text and not the star itself.
    EXPECT_TRUE(SameBitmaps(maskedCache.get(), dotsCache.get()));
    EXPECT_FALSE(SameBitmaps(maskedCache.get(), starsCache.get()));
    // An enabled edit draws its own text: the cache has none.
    masked->SetEnabled(true);
    auto* empty = New<TEdit>(scene.form.get());
    THookedEdit d(scene, empty, L"SOLID", 10, 130);
    TOwned<TBitmap> enabledCache = CopyOf(a.Cache());
    TOwned<TBitmap> emptyCache = CopyOf(d.Cache());
    EXPECT_TRUE(SameBitmaps(enabledCache.get(), emptyCache.get()));
}

TEST(DisabledEditCache, EmptyEditShowsItsHintInTheMixedColour)
{
    TKindEditRegistration registration;
    TControlsScene scene("Controls");
    // No disabled effect, so that the hint's colour is seen as written.
    auto* edit = New<TKindEdit>(scene.form.get());
    THookedEdit h(scene, edit, L"SOLID");
    edit->GetFont()->SetHeight(-20);
    edit->GetFont()->SetStyle(TFontStyles{fsBold});
    edit->GetFont()->SetColor(clBlack);
    edit->SetTextHint(L"HHHH");
    edit->SetEnabled(false);
    TBitmap* cache = h.Cache();
    // Black mixed with the section's 0xC03030 at 180 of 255.
    const COLORREF mixed = static_cast<COLORREF>(MixColors(0x000000, 0x3030C0, 180));
    EXPECT_GT(CountPixels(cache, mixed), 20);
    EXPECT_EQ(CountPixels(cache, RGB(0, 0, 0)), 0);
    // A text replaces the hint.
    edit->SetText(L"x");
    cache = h.Cache();
    EXPECT_EQ(CountPixels(cache, mixed), 0);
}

// The disabled edit's text starts inside the frame by the 3-D edge and, with
// a bevel kind, by each bevel cut: its first text column and row move with
// that inset (the single border adds the same 1 to every case).
TEST(DisabledEditCache, TextInsetByTheEdgeAndTheBevels)
{
    TKindEditRegistration registration;
    TControlsScene scene("Controls");
    const struct {
        const char* Name;
        bool Ctl3D;
        TBevelKind Kind;
        TBevelCut Outer, Inner;
        int Inset;
    } cases[] = {
        {"flat", false, bkNone, bvLowered, bvRaised, 1},
        {"3-D", true, bkNone, bvLowered, bvRaised, 2},
        {"3-D, both bevels", true, bkTile, bvLowered, bvRaised, 4},
        {"3-D, outer bevel", true, bkFlat, bvLowered, bvNone, 3},
        {"flat, inner bevel", false, bkSoft, bvNone, bvRaised, 2},
    };
    // The section's font colour of state 0 (#000021), in which the text is written.
    const COLORREF text = RGB(0, 0, 0x21);
    TPoint first[std::size(cases)];
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.Name);
        // No disabled effect: the text keeps its colour.
        auto* edit = New<TKindEdit>(scene.form.get());
        edit->SetCtl3D(c.Ctl3D);
        edit->SetBevelKind(c.Kind);
        edit->SetBevelOuter(c.Outer);
        edit->SetBevelInner(c.Inner);
        edit->GetFont()->SetHeight(-20);
        edit->GetFont()->SetStyle(TFontStyles{fsBold});
        THookedEdit h(scene, edit, L"SOLID");
        edit->SetText(L"HHH");
        edit->SetEnabled(false);
        TBitmap* cache = h.Cache();
        first[i] = TPoint(cache->GetWidth(), cache->GetHeight());
        for (int y = 0; y < cache->GetHeight(); ++y)
            for (int x = 0; x < cache->GetWidth(); ++x)
                if (PixelAt(cache, x, y) == text) {
                    first[i].x = std::min<LONG>(first[i].x, x);
                    first[i].y = std::min<LONG>(first[i].y, y);
                }
        ASSERT_LT(first[i].x, cache->GetWidth()) << "no text";
    }
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Name);
        EXPECT_EQ(first[i].x - first[0].x, cases[i].Inset - cases[0].Inset);
        EXPECT_EQ(first[i].y - first[0].y, cases[i].Inset - cases[0].Inset);
    }
}

// Edit-like kinds (codes 2..18, 76..85, 132..140, 231) have a hover look only
// while the library's HoverEditColors is on; other kinds always, and the
// focus look never depends on it.
TEST(HotLook, EditKindsHoverOnlyWithTheLibrarysSwitch)
{
    TControlsScene scene("Edits");
    auto* box = scene.Add<TSkinnedBox>(scene.form.get(), L"EDIT", 10, 10, 100, 30);
    ASSERT_GE(box->Data->BorderIndex, 0);
    const struct {
        Byte Kind;
        bool Switch;
        bool Hover;
    } cases[] = {
        {1, false, true},  {2, false, false},  {10, false, false}, {10, true, true},  {18, false, false},
        {19, false, true}, {76, false, false}, {85, false, false}, {85, true, true},  {86, false, true},
        {132, false, false}, {140, false, false}, {141, false, true}, {231, false, false}, {231, true, true},
    };
    const bool saved = HoverEditColors;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.Kind) << (c.Switch ? ", switch on" : ""));
        HoverEditColors = c.Switch;
        box->Data->COC = c.Kind;
        EXPECT_EQ(HasHotLook(box->Data.get(), true), c.Hover);
        EXPECT_TRUE(HasHotLook(box->Data.get(), false));
    }
    HoverEditColors = saved;
}

TEST(DisabledEditCache, DisabledKindChoosesBlendedOrGrayed)
{
    TKindEditRegistration registration;
    TControlsScene scene("Controls");
    const COLORREF solid = Rgb(0xC03030);
    auto centre = [](TBitmap* Bmp) { return PixelAt(Bmp, Bmp->GetWidth() / 2, Bmp->GetHeight() / 2); };

    // Without the property: blended with what lies under the control.
    auto* plain = New<TEdit>(scene.form.get());
    THookedEdit p(scene, plain, L"SOLID", 10, 10);
    EXPECT_EQ(centre(p.Cache()), solid);
    plain->SetEnabled(false);
    const COLORREF blended = centre(p.Cache());
    EXPECT_NE(blended, solid);

    struct TKindCase {
        const char* Name;
        int Kind;
        bool Blended;
        bool Gray;
    } cases[] = {{"none", 0, false, false}, {"blended", 1, true, false}, {"grayed", 2, false, true}};
    int y = 50;
    for (const TKindCase& c : cases) {
        auto* edit = New<TKindEdit>(scene.form.get());
        THookedEdit k(scene, edit, L"SOLID", 10, y);
        y += 35;
        SetOrdPropByName(edit, L"DisabledKind", c.Kind);
        edit->SetEnabled(false);
        const COLORREF got = centre(k.Cache());
        if (c.Blended)
            EXPECT_EQ(got, blended) << c.Name;
        else if (c.Gray) {
            EXPECT_NE(got, solid) << c.Name;
            EXPECT_NE(got, blended) << c.Name;
            // Less colourful than the section's colour.
            const int spread = std::max({GetRValue(got), GetGValue(got), GetBValue(got)}) -
                               std::min({GetRValue(got), GetGValue(got), GetBValue(got)});
            EXPECT_LT(spread, 0xC0 - 0x30) << c.Name;
        } else
            EXPECT_EQ(got, solid) << c.Name;
    }
}

namespace {

// A skinned parent whose image is red on its left half and blue on its
// right, mirrored by the window layout when RightToLeft.
TSkinnedBox* AddHalvedParent(TControlsScene& scene, const wchar_t* Section, int Top, bool RightToLeft)
{
    auto* box = scene.Add<TSkinnedBox>(scene.form.get(), Section, 5, Top, 200, 60);
    box->Building = false;
    if (RightToLeft)
        SetWindowLongPtrW(box->GetHandle(), GWL_EXSTYLE,
                          GetWindowLongPtrW(box->GetHandle(), GWL_EXSTYLE) | WS_EX_LAYOUTRTL);
    box->Data->EnsureCacheBmp();
    TBitmap* image = box->Data->FCacheBmp;
    image->SetPixelFormat(pf32bit);
    image->SetSize(200, 60);
    const RECT left{0, 0, 100, 60}, right{100, 0, 200, 60};
    TBrushHandle red(CreateSolidBrush(RGB(200, 0, 0))), blue(CreateSolidBrush(RGB(0, 0, 200)));
    FillRect(image->GetCanvas()->GetHandle(), &left, red.Get());
    FillRect(image->GetCanvas()->GetHandle(), &right, blue.Get());
    box->Data->BGChanged = false;
    return box;
}

// A 40x30 static child near the parent's logical left edge, skinned from Section.
TacMainWnd* HookStaticChild(TControlsScene& scene, TSkinnedBox* Parent, const wchar_t* Section, HWND& Wnd)
{
    Wnd = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, Parent->GetHandle(), nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    auto* handler = new TacMainWnd();
    TacSkinParams params;
    params.SkinSection = Section;
    handler->Create(Wnd, true, params, scene.manager.get(), nullptr);
    return handler;
}

} // namespace

TEST(BorderCorners, KeyedCornersShowTheParentInTheirStatesFrame)
{
    TControlsScene scene("Scrolls");
    // A skinned parent that answers its background in one colour.
    auto* box = scene.Add<TSkinnedBox>(scene.form.get(), L"EDIT", 5, 5, 150, 100);
    HWND wnd = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 20, 20, 60, 40, box->GetHandle(),
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    auto* handler = new TacMainWnd();
    TacSkinParams params;
    params.SkinSection = L"KEYED";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    ASSERT_TRUE(scene.manager->IsValidImgIndex(handler->SkinData->BorderIndex));
    const COLORREF parentColour = Rgb(0xF0F0F0);

    struct TStateCase {
        int State;
        int Keyed;   // the keyed square of the state's frame
    } cases[] = {{0, 1}, {1, 2}, {2, 3}, {5, 3}};
    for (const TStateCase& c : cases) {
        handler->SkinData->BGChanged = true;
        TPoint size;
        GetWindowGeometry(wnd, handler->ParentWnd, handler->WndRect, handler->WndPos, size, handler->ParentRect);
        PrepareCtrlCache(handler->SkinData, wnd, false);
        TBitmap* cache = handler->SkinData->FCacheBmp;
        ASSERT_EQ(cache->GetWidth(), 60);
        const COLORREF border = PixelAt(cache, 0, cache->GetHeight() / 2);
        ASSERT_NE(border, parentColour);
        PaintBorderCorners(handler->SkinData, c.State, handler);
        const int w = cache->GetWidth(), h = cache->GetHeight(), n = c.Keyed;
        for (const POINT corner : {POINT{0, 0}, POINT{w - 1, 0}, POINT{0, h - 1}, POINT{w - 1, h - 1}}) {
            const int dx = corner.x == 0 ? 1 : -1, dy = corner.y == 0 ? 1 : -1;
            // Inside the keyed square: the parent; just beyond it: the border.
            EXPECT_EQ(PixelAt(cache, corner.x + dx * (n - 1), corner.y + dy * (n - 1)), parentColour)
                << c.State << " " << corner.x << "," << corner.y;
            EXPECT_EQ(PixelAt(cache, corner.x + dx * n, corner.y + dy * n), border)
                << c.State << " " << corner.x << "," << corner.y;
        }
    }
    TacMainWnd* h = handler;
    UnhookWndHandler(wnd, true, false, h);
    DestroyWindow(wnd);
}

TEST(BorderCorners, KeyedCornerShowsTheMirroredParentUnderRightToLeft)
{
    TControlsScene scene("Scrolls");
    struct TDirCase {
        const char* Name;
        bool RightToLeft;
        COLORREF Through;   // the parent seen through the keyed top-left corner
    } cases[] = {{"left to right", false, RGB(200, 0, 0)}, {"right to left", true, RGB(0, 0, 200)}};
    int y = 5;
    for (const TDirCase& c : cases) {
        TSkinnedBox* box = AddHalvedParent(scene, L"EDIT", y, c.RightToLeft);
        y += 70;
        // Near the parent's logical left edge: on its right half when mirrored.
        HWND wnd = nullptr;
        TacMainWnd* handler = HookStaticChild(scene, box, L"KEYEDLEFT", wnd);
        ASSERT_TRUE(scene.manager->IsValidImgIndex(handler->SkinData->BorderIndex)) << c.Name;
        handler->SkinData->BGChanged = true;
        TPoint size;
        GetWindowGeometry(wnd, handler->ParentWnd, handler->WndRect, handler->WndPos, size, handler->ParentRect);
        PrepareCtrlCache(handler->SkinData, wnd, false);
        TBitmap* cache = handler->SkinData->FCacheBmp;
        ASSERT_EQ(cache->GetWidth(), 40) << c.Name;
        const COLORREF border = PixelAt(cache, 0, cache->GetHeight() / 2);
        PaintBorderCorners(handler->SkinData, 0, handler);
        const int w = cache->GetWidth(), h = cache->GetHeight();
        // Only the top-left corner is keyed, and it shows the parent at the window's mirrored place.
        EXPECT_EQ(PixelAt(cache, 1, 1), c.Through) << c.Name;
        EXPECT_EQ(PixelAt(cache, 3, 3), border) << c.Name;
        for (const POINT other : {POINT{w - 2, 1}, POINT{1, h - 2}, POINT{w - 2, h - 2}})
            EXPECT_EQ(PixelAt(cache, other.x, other.y), border) << c.Name << " " << other.x << "," << other.y;
        TacMainWnd* hd = handler;
        UnhookWndHandler(wnd, true, false, hd);
        DestroyWindow(wnd);
    }
}

TEST(HandlerResources, ManyPaintsLeaveNoGdiObjects)
{
    TControlsScene scene("Scrolls");
    HWND wnd = CreateWindowExW(0, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 150, 100,
                               scene.form->GetHandle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int i = 0; i < 40; ++i)
        SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"a line of the list that is long enough"));
    SendMessageW(wnd, LB_SETHORIZONTALEXTENT, 600, 0);
    const auto own = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SendMessageW(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(own), 0);
    auto* handler = new TacScrollWnd();
    TacSkinParams params;
    params.SkinSection = L"EDIT";
    handler->Create(wnd, true, params, scene.manager.get(), nullptr);
    SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
    RECT wr;
    GetWindowRect(wnd, &wr);
    TOwned<TBitmap> bmp(MakeBitmap32(wr.right - wr.left, wr.bottom - wr.top));
    auto paint = [&] {
        handler->SkinData->BGChanged = true;
        handler->PaintScrollBars(wnd, -1, bmp->GetCanvas()->GetHandle());
        InitCacheFont(handler, true);
        SendMessageW(wnd, WM_NCPAINT, 1, 0);
    };
    paint();
    testing_support::PumpMessages();
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 200; ++i)
        paint();
    testing_support::PumpMessages();
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
    // The window uses the handler's one font; its own comes back when the
    // handler lets go.
    ASSERT_NE(HandlerCacheFont(handler), nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0)), HandlerCacheFont(handler));
    TacMainWnd* h = handler;
    UnhookScrollWndHandler(wnd, true, false, h);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0)), own);
    DestroyWindow(wnd);
}

TEST(ControlCache, RightToLeftParentMirrorsTheBackground)
{
    TControlsScene scene("Controls");
    struct TDirCase {
        const char* Name;
        bool RightToLeft;
        COLORREF Want;
    } cases[] = {{"left to right", false, RGB(200, 0, 0)}, {"right to left", true, RGB(0, 0, 200)}};
    int y = 5;
    for (const TDirCase& c : cases) {
        TSkinnedBox* box = AddHalvedParent(scene, L"PANEL", y, c.RightToLeft);
        y += 70;
        // A see-through child near the parent's logical left edge.
        HWND wnd = nullptr;
        TacMainWnd* handler = HookStaticChild(scene, box, L"CLEAR", wnd);
        handler->SkinData->BGChanged = true;
        PrepareCtrlCache(handler->SkinData, wnd, false);
        TBitmap* cache = handler->SkinData->FCacheBmp;
        ASSERT_EQ(cache->GetWidth(), 40) << c.Name;
        EXPECT_EQ(PixelAt(cache, 20, 15), c.Want) << c.Name;
        TacMainWnd* h = handler;
        UnhookWndHandler(wnd, true, false, h);
        DestroyWindow(wnd);
    }
}
