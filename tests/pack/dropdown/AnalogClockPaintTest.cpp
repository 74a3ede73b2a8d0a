// What the analog clock paints, read back from a 32-bit DIB at pixels inside
// lines and fills: marks and their radii, numbers, hands, tails, shadows,
// the second hand, the AM/PM box, the twelve looks and the component styles.
#include "AdvTimePickerDropDown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

using namespace pack_test;

namespace {

// Seconds are zero, so the angles of the hands follow from the hour and the minute alone.
TDateTime HM(int H, int M)
{
    return EncodeTime(H, M, 0, 0);
}

// ColorToRGB comes first so that system colours such as clBtnFace can be compared with painted
// pixels. In the result red sits at shift 0, green at 8 and blue at 16.
int Channel(TColor C, int Shift)
{
    return static_cast<int>((ColorToRGB(C) >> Shift) & 0xFF);
}

// Every channel of Pixel between those of A and B, give or take 2.
bool Between(TColor Pixel, TColor A, TColor B)
{
    for (int shift : {0, 8, 16}) {
        // The bounds are sorted per channel, so A and B may come in either order. For green
        // running from 232 down to 0, values from -2 to 234 pass. With A equal to B this becomes a
        // plain comparison with a tolerance of 2.
        const int p = Channel(Pixel, shift), a = Channel(A, shift), b = Channel(B, shift);
        if (p < std::min(a, b) - 2 || p > std::max(a, b) + 2)
            return false;
    }
    return true;
}

// The tolerance applies to each channel separately and is inclusive: a difference of exactly 3
// still passes by default.
bool Near(TColor Pixel, TColor Expected, int Tolerance = 3)
{
    for (int shift : {0, 8, 16})
        if (std::abs(Channel(Pixel, shift) - Channel(Expected, shift)) > Tolerance)
            return false;
    return true;
}

// Used in failure messages. The digits come out in the order blue, green, red, so clRed reads
// 0000FF.
std::string Hex(TColor C)
{
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%06X", static_cast<unsigned>(ColorToRGB(C)));
    return buffer;
}

// The clock is 180 x 180, which puts its centre at (90, 90). The tests derive their pixels from
// there, with marks and hands measured against a radius R of 78.
class AnalogClockPaintTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        watch = New<TAdvWatch>(form);
        watch->SetParent(form);
        watch->SetBounds(20, 20, 180, 180);
        watch->SetAnimation(false);
        ShowForm();
    }
    // Pending messages are handled first, so property changes have taken effect before the
    // snapshot. Each picture is separate, and later changes to the clock do not alter it.
    std::unique_ptr<TSnapshot> Paint()
    {
        Pump();
        return std::make_unique<TSnapshot>(watch);
    }
    TAdvWatch* watch = nullptr;
};

TEST_F(AnalogClockPaintTest, MarksRunBetweenTheirRadii)
{
    TWatchAppearance* a = watch->GetAppearance();
    a->SetHourMarkWidth(3);
    a->SetMinuteMarkWidth(3);
    watch->SetShowNumbers(false);
    watch->SetShowAMPM(false);
    // Midnight puts both hands at twelve, clear of the pixels read at one and three o'clock.
    watch->SetTime(HM(0, 0));
    auto picture = Paint();
    // Three o'clock: the hour mark from 78 to 70.2 along y = 90.
    EXPECT_EQ(picture->Pixel(90 + 74, 90), clBlack);
    // This pixel is 67 from the centre, short of the 70.2 (0.9 R) where the hour mark begins.
    EXPECT_EQ(picture->Pixel(90 + 67, 90), clWhite) << "inside the hour mark's inner radius";
    // The first minute mark after three, from 78 to 74.1 at 6 degrees.
    EXPECT_EQ(picture->Pixel(165, 98), clGray);
    // At (70, 7) from the centre the distance is about 70.3, still inside the minute mark's inner
    // radius of 74.1.
    EXPECT_EQ(picture->Pixel(160, 97), clWhite) << "inside the minute mark's inner radius";

    // The three colours are read on the axis at three o'clock, two pixels above it, and at one
    // o'clock. A double line leaves the axis white and paints beside it, while one o'clock, being
    // no quarter, keeps its single line.
    struct Case {
        const char* what;
        TTickMarks marks;
        THourMarkStyle style;
        TColor atThree, aboveThree, atOne;
    } cases[] = {
        {"all marks", tmAll, hmsLine, clBlack, clWhite, clBlack},
        {"double quarter lines", tmAll, hmsQuartDblLine, clWhite, clBlack, clBlack},
        {"quarters only", tmQuartHours, hmsLine, clBlack, clWhite, clWhite},
        {"no marks", tmNone, hmsLine, clWhite, clWhite, clWhite},
    };
    // Two pixels wide, a single line along y = 90 stays clear of y = 88, which must turn black for
    // the double line alone.
    a->SetHourMarkWidth(2);
    for (const Case& c : cases) {
        a->SetTickMarks(c.marks);
        a->SetHourMarkStyle(c.style);
        picture = Paint();
        EXPECT_EQ(picture->Pixel(164, 90), c.atThree) << c.what;
        EXPECT_EQ(picture->Pixel(164, 88), c.aboveThree) << c.what;
        // One o'clock: angle 30 degrees from twelve, radius 74.
        EXPECT_EQ(picture->Pixel(90 + 37, 90 - 64), c.atOne) << c.what;
    }
}

TEST_F(AnalogClockPaintTest, NumbersSitInsideTheMarks)
{
    watch->SetShowAMPM(false);
    watch->SetTime(HM(0, 0));
    // The right edge at 160 stops where the hour mark begins (90 + 70.2), so black pixels counted
    // here belong to the digit.
    const TRect three(148, 82, 160, 100);  // around radius 61 at three o'clock
    const TRect four(130, 116, 142, 128);  // around radius 61 at four o'clock
    auto picture = Paint();
    EXPECT_GT(picture->Count(clBlack, three), 0);
    EXPECT_EQ(picture->Count(clBlack, TRect(112, 84, 124, 96)), 0) << "nothing at radius 28";
    watch->GetAppearance()->SetTickMarks(tmQuartHours);
    picture = Paint();
    EXPECT_GT(picture->Count(clBlack, three), 0);
    EXPECT_EQ(picture->Count(clBlack, four), 0) << "only 3, 6, 9 and 12 with quarter marks";
    // The quarter marks stay on, so a count of 0 also confirms that neither marks nor hands reach
    // into the rectangle.
    watch->SetShowNumbers(false);
    picture = Paint();
    EXPECT_EQ(picture->Count(clBlack, three), 0);
}

TEST_F(AnalogClockPaintTest, HandsAtHalfPastThree)
{
    TWatchAppearance* a = watch->GetAppearance();
    // Shadows and the centre point are left out so that the pixels close to the centre show the
    // hands or the bare face.
    a->SetHourPointerShadow(clNone);
    a->SetMinutePointerShadow(clNone);
    a->SetCenterPointSize(0);
    watch->SetShowAMPM(false);
    watch->SetShowNumbers(false);
    watch->SetTime(HM(3, 30));
    auto picture = Paint();
    // The minute hand points down (180 degrees) to 0.7 R.
    EXPECT_EQ(picture->Pixel(90, 120), clBlack);
    // 0.7 * 78 = 54.6, so the hand ends near y = 144.6: 143 is still on it and 150 is past it.
    EXPECT_EQ(picture->Pixel(90, 143), clBlack);
    EXPECT_EQ(picture->Pixel(90, 150), clWhite) << "past 0.7 R";
    // The hour hand at 105 degrees, half a degree a minute past three.
    EXPECT_EQ(picture->Pixel(114, 96), clBlack);
    // The hour hand stands at 3 * 30 + 30 * 0.5 = 105 degrees. The black pixel above lies 6 below
    // the axis; this one mirrors it, 6 above.
    EXPECT_EQ(picture->Pixel(114, 84), clWhite) << "not at three o'clock itself";
    // The tail of 0.1 R behind the centre.
    EXPECT_EQ(picture->Pixel(90, 84), clBlack);
    // The tail reached 0.1 * 78 = 7.8 above the centre, to about y = 82, which is why y = 84 was
    // black until this style removed it.
    a->SetPointerStyle(psShortLine);
    picture = Paint();
    EXPECT_EQ(picture->Pixel(90, 84), clWhite) << "short hands start at the centre";
    EXPECT_EQ(picture->Pixel(90, 120), clBlack);
}

// The expected shadow is a blend: 255 * 175 / 255 = 175 from the white face, plus 16 * 80 / 255 =
// 5 in the red channel, giving RGB(180, 175, 175).
TEST_F(AnalogClockPaintTest, ShadowsFallThreePixelsBelowTheHands)
{
    watch->SetShowAMPM(false);
    watch->SetShowNumbers(false);
    // The hour hand is at 9 * 30 + 15 * 0.5 = 277.5 degrees, so neither it nor its shadow comes
    // near x = 120.
    watch->SetTime(HM(9, 15));  // minute hand to the right, hour hand to the left
    auto picture = Paint();
    EXPECT_EQ(picture->Pixel(120, 90), clBlack) << "the minute hand";
    // clBtnShadow's raw bytes, RGB(16, 0, 0), at alpha 80 over white.
    EXPECT_TRUE(Near(picture->Pixel(120, 93), RGB(180, 175, 175))) << Hex(picture->Pixel(120, 93));
    // With the shadow gone the same pixel is white, so its earlier colour was not the edge of the
    // hand itself.
    watch->GetAppearance()->SetMinutePointerShadow(clNone);
    picture = Paint();
    EXPECT_EQ(picture->Pixel(120, 93), clWhite);
}

TEST_F(AnalogClockPaintTest, TheSecondHandShowsOnlyInAutomaticModeWithSeconds)
{
    watch->SetShowAMPM(false);
    // In automatic mode the second hand's angle is not known in advance, so red is counted over
    // the whole control. The first count of 0 shows that nothing else there is pure red.
    const TRect all(0, 0, 180, 180);
    auto picture = Paint();
    EXPECT_EQ(picture->Count(clRed, all), 0);
    watch->GetSettings()->SetAuto(true);
    picture = Paint();
    EXPECT_GT(picture->Count(clRed, all), 20);
    // Automatic mode stays on here, which shows that both switches are needed for the hand to
    // appear.
    watch->GetSettings()->SetSecond(false);
    picture = Paint();
    EXPECT_EQ(picture->Count(clRed, all), 0);
}

TEST_F(AnalogClockPaintTest, TheAMPMBoxIsFilledOutlinedAndLabelled)
{
    TWatchAppearance* a = watch->GetAppearance();
    a->SetAMPMColor(clYellow);
    // A face GDI+ does not have still draws its text.
    TOwned<TFont> font(New<TFont>());
    font->SetName(L"No Such Face");
    font->SetSize(10);
    a->SetAMPMFont(font.get());
    watch->SetTime(HM(9, 0));
    // The box is asked of the control, so the check follows wherever the layout puts it.
    const TRect box = watch->GetAMPMRect();
    auto picture = Paint();
    EXPECT_EQ(picture->Pixel(box.left, box.top + 3), clBlack) << "outline";
    EXPECT_EQ(picture->Pixel(box.left + 2, box.top + 2), clYellow) << "fill";
    TRect inner = box;
    // Negative amounts shrink the rectangle, which keeps the outline out of the yellow count.
    // Fewer yellow pixels than its area then means that text was drawn, even with the unknown font
    // name.
    InflateRect(&inner, -2, -2);
    EXPECT_GT(picture->Count(clYellow, inner), 0);
    const int yellow = picture->Count(clYellow, inner);
    EXPECT_LT(yellow, inner.Width() * inner.Height()) << "the text covers part of the box";
    a->SetAMPMColor(clNone);
    picture = Paint();
    EXPECT_EQ(picture->Count(clYellow, inner), 0);
    EXPECT_EQ(picture->Pixel(box.left, box.top + 3), clBlack) << "still outlined";
}

// One pixel is compared with the two gradient ends of each look; a look with a plain face lists
// the same colour twice.
TEST_F(AnalogClockPaintTest, EachLookFillsItsFace)
{
    struct Case {
        TWatchStyle style;
        TColor from, to;
    } cases[] = {
        {wsClassic, clWhite, clWhite},
        {wsTower, RGB(254, 240, 177), RGB(232, 204, 91)},
        {wsFluorescent, clBlack, clBlack},
        {wsEmerald, RGB(0, 232, 58), clBlack},
        {wsBlueStar, RGB(213, 213, 255), RGB(0, 0, 160)},
        {wsFuchsia, clBlack, clBlack},
        {wsBlack, RGB(32, 32, 32), RGB(32, 32, 32)},
        {wsBlackWhite, clWhite, clWhite},
        {wsGray, RGB(209, 209, 209), RGB(108, 108, 108)},
        {wsSuperNova, clWhite, RGB(211, 211, 209)},
        {wsSports, clBlack, clBlack},
        {wsSmooth, clWhite, RGB(177, 176, 171)},
    };
    watch->SetTime(HM(0, 0));
    for (const Case& c : cases) {
        watch->SetStyle(c.style);
        auto picture = Paint();
        // The pixel is 30 left of and 20 below the centre, about 36 away: inside the ring of
        // numbers and clear of the hands, which point to twelve.
        const TColor p = picture->Pixel(60, 110);
        EXPECT_TRUE(Between(p, c.from, c.to)) << "style " << c.style << ": " << Hex(p);
        EXPECT_NE(p, ColorToRGB(clBtnFace)) << "style " << c.style;
    }
}

TEST_F(AnalogClockPaintTest, EachComponentStyleColoursTheFace)
{
    watch->SetTime(HM(0, 0));
    // The loop relies on the style values being consecutive from tsOffice2003Blue to
    // tsOffice2010Black.
    for (int s = tsOffice2003Blue; s <= tsOffice2010Black; ++s) {
        const auto style = static_cast<TPackStyle>(s);
        if (style == tsCustom)
            continue;
        watch->SetComponentStyle(style);
        TWatchAppearance* a = watch->GetAppearance();
        EXPECT_EQ(a->GetHourColor(), a->GetMinuteColor()) << s;
        EXPECT_EQ(a->GetHourPointer(), a->GetMinutePointer()) << s;
        EXPECT_EQ(a->GetCenterPointOuterBorderColor(), clBlack) << s;
        auto picture = Paint();
        const TColor p = picture->Pixel(60, 110);
        // The bounds come from the appearance the style has just set, so this checks that painting
        // agrees with the properties, not that the properties hold particular colours.
        EXPECT_TRUE(Between(p, a->GetBackgroundColor(), a->GetBackgroundColorTo())) << "style " << s << ": " << Hex(p);
    }
    // The styles after the table change only the first step.
    watch->GetAppearance()->SetBackgroundColor(clAqua);
    // clAqua serves as a marker: it would be gone if tsWindows10 set BackgroundColor.
    watch->SetComponentStyle(tsWindows10);
    EXPECT_EQ(watch->GetAppearance()->GetBackgroundColor(), clAqua);
    watch->SetComponentStyle(tsOffice2007Obsidian);
    EXPECT_EQ(watch->GetAppearance()->GetHourFont()->GetColor(), RGB(240, 241, 242));
}

TEST_F(AnalogClockPaintTest, ARadialFaceResolvesASystemColourRim)
{
    TWatchAppearance* a = watch->GetAppearance();
    a->SetBackgroundGradient(wgRadial);
    a->SetBackgroundColor(clWhite);
    a->SetBackgroundColorTo(clBtnFace);
    watch->SetShowNumbers(false);
    watch->SetShowAMPM(false);
    watch->SetTime(HM(6, 0));
    auto picture = Paint();
    // Near the rim at the top, away from marks and hands.
    const TColor rim = picture->Pixel(60, 28);
    // The pixel is about 69 from the centre, just inside the marks, where the gradient is close to
    // its outer colour. Taken as raw bytes, clBtnFace would be RGB(15, 0, 0), almost black and far
    // outside these bounds.
    EXPECT_TRUE(Between(rim, clWhite, ColorToRGB(clBtnFace))) << Hex(rim);
}

TEST_F(AnalogClockPaintTest, HandsRepaintWithoutLeavingGdiObjects)
{
    watch->GetSettings()->SetAuto(true);
    Pump();
    // One repaint before counting lets objects that are created once and then kept exist already.
    // After that, a single object left behind per repaint would raise the count by 200.
    watch->RepaintHands();
    const DWORD before = testing_support::GdiObjectCount();
    for (int i = 0; i < 200; ++i)
        watch->RepaintHands();
    EXPECT_EQ(testing_support::GdiObjectCount(), before);
}

TEST_F(AnalogClockPaintTest, APictureReplacesTheFillUnderTheOutline)
{
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetSize(180, 180);
    bitmap->GetCanvas()->GetBrush()->SetColor(clLime);
    bitmap->GetCanvas()->FillRect(TRect(0, 0, 180, 180));
    // The top-left pixel is the colour left out.
    ::SetPixel(bitmap->GetCanvas()->GetHandle(), 0, 0, RGB(255, 0, 0));
    watch->GetAppearance()->GetPicture()->SetGraphic(bitmap.get());
    watch->SetShowNumbers(false);
    watch->SetShowAMPM(false);
    auto picture = Paint();
    // The threshold is far below the 32400 pixels of the control, since the test asks whether the
    // picture is there and not exactly which area it covers.
    EXPECT_GT(picture->Count(clLime, TRect(0, 0, 180, 180)), 1000) << "the picture replaces the fill";
    EXPECT_EQ(picture->Pixel(90, 12), clBlack) << "the outline over it";
}

// The face is laid over what erasing the control left, as a skin or a
// parent may paint it, and its outline is drawn in any border colour.
TEST_F(AnalogClockPaintTest, TheFaceSitsOnTheErasedBackgroundWithItsOutline)
{
    watch->SetShowNumbers(false);
    watch->SetShowAMPM(false);
    watch->GetAppearance()->SetBackgroundColor(clBlack);
    watch->GetAppearance()->SetBackgroundColorTo(clNone);
    watch->GetAppearance()->SetBorderColor(clNone);
    watch->GetAppearance()->SetBorderWidth(3);
    watch->GetAppearance()->SetTickMarks(tmNone);
    // The replacement handles WM_ERASEBKGND alone and passes every other message to the saved
    // procedure, without which the clock could not paint itself.
    const TWndMethod inherited = watch->WindowProc;
    watch->WindowProc = [inherited](TMessage& M) {
        if (M.Msg != WM_ERASEBKGND) {
            inherited(M);
            return;
        }
        RECT r{0, 0, 180, 180};
        TBrushHandle lime(CreateSolidBrush(RGB(0, 255, 0)));
        FillRect(reinterpret_cast<HDC>(M.WParam), &r, lime.Get());
        // A nonzero result tells Windows that the background has been erased.
        M.Result = 1;
    };
    auto picture = Paint();
    watch->WindowProc = inherited;
    // The corner is 87 away from the centre in both directions, about 123 in all, well beyond the
    // face's radius of 80.
    EXPECT_EQ(picture->Pixel(3, 3), clLime) << "the corner outside the round face keeps the erased background";
    EXPECT_EQ(picture->Pixel(176, 176), clLime);
    EXPECT_EQ(picture->Pixel(60, 90), clBlack) << "the face";
    // clNone as a colour is white to the pen.
    // The face's circle has radius 80 round (90, 90); clNone as a colour is
    // white to the pen.
    EXPECT_EQ(picture->Pixel(90, 10), clWhite) << "the outline, though its colour is clNone";
    // This pixel lies exactly 80 left of the centre, in the middle of the outline three pixels
    // wide, so smoothing at its edges does not affect it.
    EXPECT_EQ(picture->Pixel(10, 90), clWhite);
}

// A picture as the face can bring it: bytes no decoder reads, or a save
// that fails for want of memory.
class TBrokenGraphic : public TGraphic {
public:
    explicit TBrokenGraphic(bool Throws) : throws_(Throws) {}
    // Not being empty and having a size of 20 x 20 makes the graphic look drawable, so the failure
    // comes from its data.
    bool GetEmpty() const override { return false; }
    int GetWidth() const override { return 20; }
    void SetWidth(int) override {}
    int GetHeight() const override { return 20; }
    void SetHeight(int) override {}
    void LoadFromStream(TStream*) override {}
    // The flag picks the failure: an exception while saving, or a save that succeeds but writes
    // bytes that are no picture.
    void SaveToStream(TStream* Stream) override
    {
        if (throws_)
            throw Exception(L"Could not allocate memory for image");
        const char junk[] = "no picture format starts like this";
        Stream->WriteBuffer(junk, sizeof junk);
    }
    void Draw(TCanvas*, const TRect&) override {}

private:
    bool throws_;
};

TEST(DrawGraphicGDIPTest, APictureThatCannotBeDrawnDrawsNothing)
{
    for (bool throws : {false, true}) {
        TOwned<TBitmap> target(New<TBitmap>());
        target->SetPixelFormat(pf32bit);
        target->SetSize(30, 30);
        target->GetCanvas()->GetBrush()->SetColor(clWhite);
        target->GetCanvas()->FillRect(TRect(0, 0, 30, 30));
        TOwned<TBrokenGraphic> graphic(New<TBrokenGraphic>(throws));
        // Neither failure may reach the caller: painting goes on as though there were no picture.
        EXPECT_NO_THROW(DrawGraphicGDIP(nullptr, target->GetCanvas(), TRect(0, 0, 30, 30), graphic.get(), true, true))
            << throws;
        // (10, 10) would be covered whether a 20 x 20 picture were drawn at its own size from the
        // corner or stretched over the target, so white means that nothing was drawn.
        EXPECT_EQ(GetPixel(target->GetCanvas()->GetHandle(), 10, 10), clWhite) << throws;
    }
}

} // namespace
