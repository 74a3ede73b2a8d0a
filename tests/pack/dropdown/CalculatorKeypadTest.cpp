// The calculator keypad on its own on a form: the 28 keys laid out in their
// pad, hits on shared pixels, presses and releases as mouse messages, and
// the glossy faces and the hot glow in the pixels the keypad paints.
#include "AdvCalculatorDropdown.h"
#include "DropDownInput.h"

#include <cstdlib>

using namespace pack_test;

namespace {

// Holds a bare keypad without the drop-down around it. Mouse messages go to its window through
// Send, and clicks collects the index of each key the keypad reports, in order, until a test
// clears it.
class CalculatorKeypadTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        pad = New<TCustomButtonPanel>(form);
        pad->SetBounds(10, 10, 230, 150);
        // White serves as the reference for the painting test, which takes a pixel beside a key
        // that is not white as part of the glow.
        pad->SetColor(clWhite);
        pad->SetParent(form);
        pad->CreateButtons();
        pad->OnButtonClick = [this](TObject*, int Index) { clicks.push_back(Index); };
        ShowForm();
    }
    // Looks for Name and not for Caption, since the "BTN_ON" key has an empty caption. Gives -1
    // when there is no such key.
    int IndexOf(const wchar_t* Name) const
    {
        for (int i = 0; i < pad->GetButtons()->Count(); ++i)
            if (pad->GetButtons()->GetItem(i)->Name == Name)
                return i;
        return -1;
    }
    POINT CentreOf(int Index) const
    {
        const TRect r = pad->GetButtonRect(Index);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // SendMessageW returns only when the keypad has handled the message; Pump then lets queued
    // work such as painting run before the test looks at the result.
    void Send(UINT Msg, WPARAM Keys, POINT P)
    {
        SendMessageW(pad->Handle(), Msg, Keys, MAKELPARAM(P.x, P.y));
        Pump();
    }

    TCustomButtonPanel* pad = nullptr;
    std::vector<int> clicks;
};

// Inside a vertical gradient from From to To, in its lower part: each
// channel between the two, nearer To.
bool InLowerGradient(TColor Pixel, TColor From, TColor To)
{
    auto channel = [](int p, int f, int t) {
        // The 3 allows for rounding at either end. With 100 as the start and 200 as the end, a
        // channel passes from 150, where both are equally far, up to 203.
        const int lo = std::min(f, t) - 3, hi = std::max(f, t) + 3;
        return p >= lo && p <= hi && std::abs(p - t) <= std::abs(p - f);
    };
    return channel(GetRValue(Pixel), GetRValue(From), GetRValue(To)) &&
           channel(GetGValue(Pixel), GetGValue(From), GetGValue(To)) &&
           channel(GetBValue(Pixel), GetBValue(From), GetBValue(To));
}

TEST_F(CalculatorKeypadTest, TheKeysFillTheirPadInOrder)
{
    // The rectangles below hold for exactly this client size, so another size stops the test here
    // instead of failing on every key.
    ASSERT_EQ(pad->GetClientWidth(), 230);
    ASSERT_EQ(pad->GetClientHeight(), 150);
    TRect area;
    pad->GetButtonArea(area);
    // The area keeps 8 pixels free on each side: 230 - 8 = 222 and 150 - 8 = 142.
    EXPECT_EQ(area, TRect(8, 8, 222, 142));
    struct Expected {
        const wchar_t* name;
        const wchar_t* caption;
        int tag;
        TRect rect;
    };
    // A sample of the 28 keys, looked up by name, so the order of the rows does not matter. Within
    // a group neighbours overlap by one pixel: "7" ends before column 80 and "8" starts at 79.
    // Between groups 4 pixels stay free, as from 42 to 46.
    const Expected keys[] = {
        {L"BTN_ON", L"", 30, TRect(8, 8, 42, 34)},          {L"BTN_BACK", L"Back", 31, TRect(46, 8, 100, 34)},
        {L"BTN_CE", L"CE", 32, TRect(104, 8, 158, 34)},     {L"BTN_C", L"C", 16, TRect(162, 8, 217, 34)},
        {L"BTN_MC", L"MC", 33, TRect(8, 38, 42, 64)},       {L"BTN_M+", L"M+", 36, TRect(8, 113, 42, 139)},
        {L"BTN_7", L"7", 7, TRect(46, 38, 80, 64)},         {L"BTN_8", L"8", 8, TRect(79, 38, 113, 64)},
        {L"BTN_.", L".", 15, TRect(112, 113, 146, 139)},    {L"BTN_/", L"/", 13, TRect(150, 38, 184, 64)},
        {L"BTN_sqrt", L"sqrt", 37, TRect(183, 38, 217, 64)}, {L"BTN_=", L"=", 17, TRect(183, 113, 217, 139)},
        {L"BTN_1/x", L"1/x", 38, TRect(183, 88, 217, 114)}, {L"BTN_+/-", L"+/-", 14, TRect(79, 113, 113, 139)},
    };
    ASSERT_EQ(pad->GetButtons()->Count(), 28);
    for (const Expected& key : keys) {
        const int i = IndexOf(key.name);
        ASSERT_GE(i, 0) << key.name;
        const TCalcButtonItem* item = pad->GetButtons()->GetItem(i);
        EXPECT_EQ(item->Caption, key.caption) << key.name;
        EXPECT_EQ(item->Tag, key.tag) << key.name;
        EXPECT_EQ(pad->GetButtonRect(i), key.rect) << key.name;
    }
    EXPECT_TRUE(pad->GetButtons()->GetItem(IndexOf(L"BTN_C"))->Special);
    EXPECT_EQ(pad->GetButtons()->GetItem(IndexOf(L"BTN_C"))->CaptionColor, RGB(128, 0, 0));
    EXPECT_FALSE(pad->GetButtons()->GetItem(IndexOf(L"BTN_7"))->Special);
    // The indexes run from 0 to 27, so 28 is the first one past the end; it gives a rectangle of
    // -1 instead of failing.
    EXPECT_EQ(pad->GetButtonRect(28), TRect(-1, -1, -1, -1));

    // Shared pixels go to the lower index: "4" below "7", "7" beside "8".
    const TRect seven = pad->GetButtonRect(IndexOf(L"BTN_7"));
    // Right and bottom lie just outside a rectangle, so row 63 is the last of "7" and also the
    // first of "4".
    EXPECT_EQ(pad->ButtonAtPos(60, seven.bottom - 1), IndexOf(L"BTN_4"));
    // Column 79 belongs to both "7" and "8".
    EXPECT_EQ(pad->ButtonAtPos(seven.right - 1, 50), IndexOf(L"BTN_7"));
    EXPECT_EQ(pad->ButtonAtPos(44, 50), -1) << "the gap between the groups";

    // Buttons already there are left alone, geometry included.
    pad->GetButtons()->GetItem(0)->Left = 100;
    pad->CreateButtons();
    EXPECT_EQ(pad->GetButtons()->Count(), 28);
    EXPECT_EQ(pad->GetButtons()->GetItem(0)->Left, 100);
    // A new size lays the pad out again.
    pad->SetBounds(10, 10, 260, 170);
    Pump();
    // The Left of 100 set by hand is gone, which shows that the new size recomputed the places of
    // the buttons already there.
    EXPECT_EQ(pad->GetButtonRect(0).left, 8);
    EXPECT_GT(pad->GetButtonRect(IndexOf(L"BTN_=")).right, 217);
}

TEST_F(CalculatorKeypadTest, AClickIsAPressAndAReleaseOverTheSameKey)
{
    const int seven = IndexOf(L"BTN_7"), eight = IndexOf(L"BTN_8");
    Send(WM_MOUSEMOVE, 0, CentreOf(seven));
    EXPECT_EQ(pad->GetButtonHot(), seven);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(seven));
    EXPECT_EQ(pad->GetButtonDown(), seven);
    // The button is still held while the mouse moves to "8". The release there must report neither
    // key, yet still end the press.
    Send(WM_MOUSEMOVE, MK_LBUTTON, CentreOf(eight));
    Send(WM_LBUTTONUP, 0, CentreOf(eight));
    EXPECT_TRUE(clicks.empty()) << "released over another key";
    EXPECT_EQ(pad->GetButtonDown(), -1);

    struct Buttons {
        UINT down, up;
        WPARAM keys;
    };
    // The right and middle buttons click a key just as the left one does.
    for (const Buttons& b : {Buttons{WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON},
                             Buttons{WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON},
                             Buttons{WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON}}) {
        clicks.clear();
        Send(b.down, b.keys, CentreOf(eight));
        Send(b.up, 0, CentreOf(eight));
        // An ASSERT, because the next line reads the first element and an empty vector has none.
        ASSERT_EQ(clicks.size(), 1u) << b.down;
        EXPECT_EQ(clicks[0], eight);
        EXPECT_EQ(pad->GetButtonDown(), -1);
    }

    // A disabled key is never hot, pressed or clicked.
    clicks.clear();
    pad->GetButtons()->GetItem(seven)->Enabled = false;
    Send(WM_MOUSEMOVE, 0, CentreOf(seven));
    EXPECT_EQ(pad->GetButtonHot(), -1);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(seven));
    Send(WM_LBUTTONUP, 0, CentreOf(seven));
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(pad->GetButtonDown(), -1);
}

TEST_F(CalculatorKeypadTest, FacesGlowAndItsErasureArePainted)
{
    TButtonAppearance* a = pad->GetButtonAppearance();
    // The index is that of "M+", whose rectangle is (8, 113)-(42, 139). It stands at the left edge
    // of the pad and in the bottom row, so there is free white ground on its left and below it
    // where a glow can be seen.
    const int seven = IndexOf(L"BTN_M+");
    const TRect r = pad->GetButtonRect(seven);
    const int midX = (r.left + r.right) / 2;
    const int lowerY = r.bottom - 4;
    {
        // A snapshot shows one moment, so each state of the key, plain, hot, pressed and left,
        // gets its own.
        TSnapshot picture(pad);
        EXPECT_EQ(picture.Pixel(0, 75), clBlack) << "a stand-alone keypad is outlined";
        EXPECT_EQ(picture.Pixel(4, 75), clWhite);
        // Lower half: the gradient from Color towards ColorTo near its end.
        EXPECT_TRUE(InLowerGradient(picture.Pixel(midX, lowerY), a->GetColor(), a->GetColorTo()))
            << std::hex << picture.Pixel(midX, lowerY);
        // Upper half: Color under the white shine, lighter than Color.
        const TColor upper = picture.Pixel(midX, r.top + 5);
        EXPECT_GT(GetRValue(upper), 95 + 40);
        EXPECT_EQ(picture.Pixel(midX, r.top + 1), clWhite) << "the white line below the top border";
        EXPECT_EQ(picture.Pixel(midX, r.top), a->GetBorderColor());
    }
    // Hot: the hot colours, and a glow in GlowColorHot outside the key.
    SendMessageW(pad->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(midX, (r.top + r.bottom) / 2));
    Pump();
    ASSERT_EQ(pad->GetButtonHot(), seven);
    {
        TSnapshot picture(pad);
        EXPECT_TRUE(InLowerGradient(picture.Pixel(midX, lowerY), a->GetColorHot(), a->GetColorHotTo()))
            << std::hex << picture.Pixel(midX, lowerY);
        // Three pixels outside the key, at column 5: beyond the key's own face and still clear of
        // the outline at column 0.
        const TColor glow = picture.Pixel(r.left - 3, (r.top + r.bottom) / 2);
        EXPECT_NE(glow, clWhite) << "the glow left of the key";
        EXPECT_LT(GetRValue(glow), GetBValue(glow)) << std::hex << glow;
        const TColor below = picture.Pixel(midX, r.bottom + 3);
        EXPECT_NE(below, clWhite) << "the glow below the key";
    }
    // Pressed wins over hot.
    SendMessageW(pad->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(midX, (r.top + r.bottom) / 2));
    Pump();
    {
        TSnapshot picture(pad);
        // The mouse has not moved since the key became hot, so hot and pressed hold together here
        // and the face has to show the pressed colours.
        EXPECT_TRUE(InLowerGradient(picture.Pixel(midX, lowerY), a->GetColorDown(), a->GetColorDownTo()))
            << std::hex << picture.Pixel(midX, lowerY);
    }
    SendMessageW(pad->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(midX, (r.top + r.bottom) / 2));
    // Leaving clears the hot key; the glow is gone from the window's pixels.
    Pump();
    // Empties the update region, so that what GetUpdateRect reports below comes from the leave
    // message alone. There is no Pump between the two, because painting would empty the region
    // again.
    ValidateRect(pad->Handle(), nullptr);
    SendMessageW(pad->Handle(), WM_MOUSELEAVE, 0, 0);
    RECT pending{};
    ASSERT_TRUE(GetUpdateRect(pad->Handle(), &pending, FALSE));
    // The glow reaches outside the key, so repainting the key's rectangle alone would leave its
    // traces on the pad. The region has to go 8 pixels beyond the key on each side, which on the
    // left is column 0.
    EXPECT_LE(pending.left, r.left - 8);
    EXPECT_LE(pending.top, r.top - 8);
    EXPECT_GE(pending.right, r.right + 8);
    // An update region ends at the client area, so the wanted bottom is capped there. Here 139 + 8
    // = 147 still fits into 150.
    EXPECT_GE(pending.bottom, std::min<LONG>(r.bottom + 8, pad->GetClientHeight()));
    Pump();
    EXPECT_EQ(pad->GetButtonHot(), -1);
    TSnapshot after(pad);
    // Stops at 7, which is column 1; one further left is column 0 with the black outline.
    for (int d = 1; d <= 7; ++d)
        EXPECT_EQ(after.Pixel(r.left - d, (r.top + r.bottom) / 2), clWhite) << d;
    EXPECT_EQ(after.Pixel(midX, r.bottom + 6), clWhite);
}

// One custom button of plain grey, a red or blue caption and a green
// picture, in each layout: where the picture and the caption's ink land.
TEST_F(CalculatorKeypadTest, CaptionsAndPicturesTakeTheirLayoutsPlaces)
{
    TButtonAppearance* a = pad->GetButtonAppearance();
    const TColor grey = RGB(128, 128, 128);
    // Face, gradient end and shine share one grey, so the face is flat and coloured pixels can
    // only come from the caption or the picture.
    a->SetColor(grey);
    a->SetColorTo(grey);
    a->SetShineColor(grey);
    a->SetTextColor(clBlue);
    a->SetSpecialTextColor(clRed);
    pad->ClearButtons();
    pad->SetButtonPanelType(plCustom);
    TCalcButtonItem* item = pad->GetButtons()->Add();
    item->Left = 10;
    item->Top = 10;
    item->Width = 200;
    item->Height = 60;
    item->Caption = L"W";
    TOwned<TBitmap> green(New<TBitmap>());
    green->SetSize(16, 16);
    green->GetCanvas()->GetBrush()->SetColor(clLime);
    green->GetCanvas()->FillRect(TRect(0, 0, 16, 16));
    TSize text{};
    {
        // The caption is measured in the font the button uses, so the places that depend on its
        // size are computed and not tied to one font.
        TOwned<TBitmap> measure(New<TBitmap>());
        measure->GetCanvas()->GetFont()->Assign(a->GetFont());
        text = MeasureTextSize(measure->GetCanvas(), L"W");
    }
    // The content rectangle is the button less 4 on each side: (14, 14)-(206, 66).
    constexpr int none = -1000;
    struct Case {
        TItemLayout layout;
        bool image, special;
        int gap;
        int imageX, imageY;      // the picture's top left
        int inkLeft, inkCentreX;  // one of them given, the other none
        int inkCentreY;
    };
    // With the picture on the left it starts at 14 and is centred in height, 14 + (52 - 16) / 2 =
    // 32, and the caption follows at 14 + 16 + 6 = 36. Without a picture ilCaptionRight still
    // leaves the gap free: with 40 the caption is centred between 54 and 206, at 130. Under a
    // picture the caption has the rows from 36 to 66, centre 51.
    const Case cases[] = {
        {ilCaptionRight, true, true, 6, 14, 32, 36, none, 40},
        {ilCaptionRight, false, true, 0, none, none, none, 110, 40},
        {ilCaptionRight, false, false, 40, none, none, none, 130, 40},
        {ilCaptionLeft, true, false, 6, 14 + int(text.cx) + 6, 32, 14, none, 40},
        {ilCaptionLeft, false, true, 6, none, none, none, 110, 40},
        {ilCaptionTop, true, true, 6, 14, 14 + int(text.cy) + 6, none, 110, 32},
        {ilCaptionTop, false, true, 6, none, none, none, 110, 40},
        {ilCaptionBottom, true, false, 6, 14, 14, none, 110, 51},
        {ilCaptionBottom, false, true, 6, none, none, none, 110, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.image << " gap " << c.gap);
        pad->SetButtonLayout(c.layout);
        pad->CaptionGap = c.gap;
        item->Special = c.special;
        if (c.image)
            item->GetImage()->Assign(green.get());
        else
            item->GetImage()->Assign(nullptr);
        TSnapshot picture(pad);
        const COLORREF ink = c.special ? RGB(255, 0, 0) : RGB(0, 0, 255);
        const COLORREF other = c.special ? RGB(0, 0, 255) : RGB(255, 0, 0);
        // Smoothed edges mix the text colour with the grey, so a clear lead of one channel is
        // enough. Half red and half grey is about (191, 64, 64) and counts as red; plain grey has
        // equal channels and counts as neither.
        auto leans = [](COLORREF p, COLORREF towards) {
            const int r = GetRValue(p), g = GetGValue(p), b = GetBValue(p);
            return towards == RGB(255, 0, 0) ? r > g + 60 && r > b + 60 : b > r + 60 && b > g + 60;
        };
        // Start values outside the scanned range: a left or top still at 1000, or a right still at
        // -1, means that no such pixel was found.
        int inkL = 1000, inkR = -1, inkT = 1000, inkB = -1, otherInk = 0;
        int imgL = 1000, imgT = 1000;
        // The button covers (10, 10)-(210, 70); the scan stays 2 pixels inside it and so leaves
        // out the border.
        for (int y = 12; y < 68; ++y)
            for (int x = 12; x < 208; ++x) {
                const COLORREF p = picture.Pixel(x, y);
                if (p == RGB(0, 255, 0)) {
                    imgL = std::min(imgL, x);
                    imgT = std::min(imgT, y);
                } else if (leans(p, ink)) {
                    inkL = std::min(inkL, x);
                    inkR = std::max(inkR, x);
                    inkT = std::min(inkT, y);
                    inkB = std::max(inkB, y);
                } else if (leans(p, other)) {
                    ++otherInk;
                }
            }
        ASSERT_GE(inkR, 0) << "the caption in its colour";
        EXPECT_EQ(otherInk, 0) << "no ink of the other text colour";
        if (c.image) {
            EXPECT_EQ(imgL, c.imageX);
            EXPECT_EQ(imgT, c.imageY);
        } else {
            EXPECT_EQ(imgL, 1000);
        }
        if (c.inkLeft != none) {
            // A glyph may start slightly to the right of its text position, so the ink has up to 2
            // pixels of play there but none to the left.
            EXPECT_GE(inkL, c.inkLeft);
            EXPECT_LE(inkL, c.inkLeft + 2);
        } else {
            EXPECT_NEAR((inkL + inkR) / 2.0, c.inkCentreX, 2.5);
        }
        // The ink of a "W" does not fill the height of its text line, as it has no descender, so
        // its centre may lie a little off the line's; hence the wider tolerance.
        EXPECT_NEAR((inkT + inkB) / 2.0, c.inkCentreY, 3.5);
    }
}

} // namespace
