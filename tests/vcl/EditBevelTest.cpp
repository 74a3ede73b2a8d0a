// An edit's bevel: its frame gives the bevel's room to no text, inside the
// system's own border, and draws the lines of the kind and cuts asked for,
// in the system's 3-D colours, on the shown window.
#include <gtest/gtest.h>
#include "StdCtrls.h"
#include "TestSupport.h"
#include "VclTestSupport.h"

using namespace vcl_test;

namespace {

// What the shown window shows, frame included, read from its window DC.
class TWindowPicture {
public:
    explicit TWindowPicture(HWND Shown)
    {
        RedrawWindow(Shown, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW);
        RECT r{};
        GetWindowRect(Shown, &r);
        bitmap_->SetPixelFormat(pf32bit);
        bitmap_->SetSize(r.right - r.left, r.bottom - r.top);
        const TWindowDC window(Shown, true);
        BitBlt(bitmap_->GetCanvas()->GetHandle(), 0, 0, r.right - r.left, r.bottom - r.top, window.Get(), 0, 0,
               SRCCOPY);
        GdiFlush();
    }
    COLORREF Pixel(int X, int Y) const { return GetPixel(bitmap_->GetCanvas()->GetHandle(), X, Y); }

private:
    TOwned<TBitmap> bitmap_{New<TBitmap>()};
};

COLORREF Sys(int Index)
{
    return GetSysColor(Index);
}

constexpr COLORREF Body = RGB(255, 255, 0); // the edit's own colour

// A 150 x 21 edit with a bevel: the client area it keeps and, on its middle
// row, the colours from the left side inwards and from the right side
// inwards, as the platform's 3-D edges have them: a sunken cut is shadow
// over highlight, a raised one highlight over shadow (light and dark shadow
// on the outer line), soft swaps the two top-left colours of a raised
// edge, flat draws the outer line in shadow and the inner one in the face
// colour, and without Ctl3D in the frame and window colours.
struct BevelCase {
    const char* Name;
    TBorderStyle Border;
    bool Ctl3D;
    TBevelKind Kind;
    TBevelCut Inner, Outer;
    TBevelEdges Edges;
    int Width;
    SIZE Client;
    std::vector<COLORREF> FromLeft, FromRight;
};

const TBevelEdges allEdges{beLeft, beTop, beRight, beBottom};

std::vector<BevelCase> Cases()
{
    return {
        {"none", bsNone, true, bkNone, bvRaised, bvLowered, allEdges, 1, {150, 21}, {Body}, {Body}},
        {"tile, etched", bsNone, true, bkTile, bvRaised, bvLowered, allEdges, 1, {146, 17},
         {Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT), Body},
         {Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW), Body}},
        {"tile, raised", bsNone, true, bkTile, bvRaised, bvRaised, allEdges, 1, {146, 17},
         {Sys(COLOR_3DLIGHT), Sys(COLOR_BTNHIGHLIGHT), Body},
         {Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW), Body}},
        {"soft, raised", bsNone, true, bkSoft, bvRaised, bvRaised, allEdges, 1, {146, 17},
         {Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DLIGHT), Body},
         {Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW), Body}},
        {"flat", bsNone, true, bkFlat, bvRaised, bvLowered, allEdges, 1, {146, 17},
         {Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), Body},
         {Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), Body}},
        {"flat without Ctl3D", bsNone, false, bkFlat, bvRaised, bvLowered, allEdges, 1, {146, 17},
         {Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW), Body},
         {Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOW), Body}},
        // A wide cut draws its line outermost; the rest is the edit's colour.
        {"wide outer cut only", bsNone, true, bkTile, bvNone, bvRaised, allEdges, 3, {144, 15},
         {Sys(COLOR_3DLIGHT), Body, Body, Body}, {Sys(COLOR_3DDKSHADOW), Body, Body, Body}},
        // A space cut takes room and draws nothing.
        {"space cuts", bsNone, true, bkTile, bvSpace, bvSpace, allEdges, 1, {146, 17}, {Body, Body, Body},
         {Body, Body, Body}},
        {"top and bottom only", bsNone, true, bkFlat, bvNone, bvLowered, TBevelEdges{beTop, beBottom}, 1,
         {150, 19}, {Body}, {Body}},
        // Inside the sunken edge of a bordered edit.
        {"flat inside the border", bsSingle, true, bkFlat, bvRaised, bvLowered, allEdges, 1, {142, 13},
         {Sys(COLOR_BTNSHADOW), Sys(COLOR_3DDKSHADOW), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), Body},
         {Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNFACE), Body}},
    };
}

struct EditBevelFixture : testing::Test {
    TForm* form = nullptr;
    DWORD gdiBefore = 0;
    void SetUp() override
    {
        form = New<TForm>(nullptr);
        form->SetBounds(60, 60, 420, 320);
        form->Show();
        Pump();
        gdiBefore = testing_support::GdiObjectCount();
    }
    void TearDown() override
    {
        form->Free();
        Pump();
    }
    TEdit* NewEdit(const BevelCase& c)
    {
        auto* edit = New<TEdit>(form);
        edit->SetBorderStyle(c.Border);
        edit->SetCtl3D(c.Ctl3D);
        edit->SetBevelKind(c.Kind);
        edit->SetBevelInner(c.Inner);
        edit->SetBevelOuter(c.Outer);
        edit->SetBevelEdges(c.Edges);
        edit->SetBevelWidth(c.Width);
        edit->SetAutoSize(false);
        edit->SetColor(static_cast<TColor>(Body));
        edit->SetBounds(10, 10, 150, 21);
        return edit;
    }
};

void ExpectBevel(TEdit* Edit, const BevelCase& c)
{
    const RECT client = Edit->GetClientRect();
    EXPECT_EQ(client.right - client.left, c.Client.cx);
    EXPECT_EQ(client.bottom - client.top, c.Client.cy);
    if (!Edit->HandleAllocated())
        return;
    TWindowPicture shown(Edit->Handle());
    const int y = 10;
    for (size_t i = 0; i < c.FromLeft.size(); ++i)
        EXPECT_EQ(shown.Pixel(static_cast<int>(i), y), c.FromLeft[i]) << "left, pixel " << i;
    for (size_t i = 0; i < c.FromRight.size(); ++i)
        EXPECT_EQ(shown.Pixel(149 - static_cast<int>(i), y), c.FromRight[i]) << "right, pixel " << i;
}

TEST_F(EditBevelFixture, TheBevelTakesItsRoomFromTheClientAreaAndDrawsItsLines)
{
    for (const BevelCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TEdit* edit = NewEdit(c);
        // Measured before the window exists as well.
        ExpectBevel(edit, c);
        edit->SetParent(form);
        Pump();
        ExpectBevel(edit, c);
        edit->Free();
    }
    Pump();
    EXPECT_EQ(testing_support::GdiObjectCount(), gdiBefore) << "GDI objects left behind";
}

TEST_F(EditBevelFixture, ABevelSetOnAShownEditReshapesItsFrameAtOnce)
{
    const std::vector<BevelCase> cases = Cases();
    auto* edit = NewEdit(cases[0]);
    edit->SetParent(form);
    Pump();
    // The top and bottom lines of a flat bevel, then none again.
    const BevelCase& lines = cases[8];
    edit->SetBevelKind(lines.Kind);
    edit->SetBevelInner(lines.Inner);
    edit->SetBevelOuter(lines.Outer);
    edit->SetBevelEdges(lines.Edges);
    EXPECT_EQ(edit->GetClientHeight(), 19);
    {
        TWindowPicture shown(edit->Handle());
        EXPECT_EQ(shown.Pixel(75, 0), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(shown.Pixel(75, 20), Sys(COLOR_BTNSHADOW));
        EXPECT_EQ(shown.Pixel(0, 10), Body);
    }
    edit->SetBevelKind(bkNone);
    EXPECT_EQ(edit->GetClientHeight(), 21);
    TWindowPicture shown(edit->Handle());
    EXPECT_EQ(shown.Pixel(75, 0), Body);
    // Typing still reaches the text inside the bevel.
    edit->SetText(L"inside");
    EXPECT_EQ(edit->GetText(), L"inside");
}

} // namespace
