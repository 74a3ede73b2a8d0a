// Captions of skinned controls in their section's colours: a control of a
// standard section that shows its parent (a transparent one) writes in the
// parent's font colour, whatever place the skin gives its sections; one of a
// section of its own keeps its own colour. The skin (fixtures/skins/
// LateSections.skin) puts ten sections of no interest first, so that no
// section the test uses has an index below ten.
#include "SkinnedControls.h"
#include "sSkinText.h"

namespace {

using skinned_controls::PixelAt;
using skinned_controls::TSkinnedBox;

struct TCaptionCase {
    const wchar_t* Section;
    COLORREF Drawn;    // the font colour the caption takes
    COLORREF Absent;   // the one it must not take
};

const TCaptionCase CaptionCases[] = {
    // A standard section resolved through the parent: the host's font.
    {L"TRANSPARENT", RGB(0x80, 0, 0), RGB(0x70, 0, 0)},
    // A section of its own is not resolved: its own font.
    {L"CLEARBOX", RGB(0x60, 0, 0), RGB(0x80, 0, 0)},
};

int CountColour(TBitmap* Bmp, COLORREF Colour)
{
    int n = 0;
    for (int y = 0; y < Bmp->GetHeight(); ++y)
        for (int x = 0; x < Bmp->GetWidth(); ++x)
            if (PixelAt(Bmp, x, y) == Colour)
                ++n;
    return n;
}

} // namespace

TEST(ControlText, StandardSectionsTakeTheParentsColoursWhereverTheSkinPlacesThem)
{
    skinned_controls::TControlsScene scene("LateSections");
    ASSERT_GE(scene.manager->ConstData.Sections[ssTransparent], 10);
    TSkinnedBox* host = scene.Add<TSkinnedBox>(scene.form.get(), L"HOST", 0, 0, 300, 200);
    for (const TCaptionCase& c : CaptionCases) {
        TSkinnedBox* box = scene.Add<TSkinnedBox>(host, c.Section, 10, 10, 200, 60);
        ASSERT_GE(box->Data->SkinIndex, 10);
        TOwned<TBitmap> bmp(MakeBitmap32(200, 60));
        PaintSolidRect(bmp->GetCanvas()->GetHandle(), TRect(0, 0, 200, 60), clWhite);
        bmp->GetCanvas()->GetFont()->SetName(L"Tahoma");
        bmp->GetCanvas()->GetFont()->SetSize(24);
        bmp->GetCanvas()->GetFont()->SetStyle(TFontStyles() << fsBold);
        WriteControlText(bmp->GetCanvas(), L"HIH", true, TRect(0, 0, 200, 60), DT_SINGLELINE, box->Data.get(), 0,
                         false);
        EXPECT_GT(CountColour(bmp.get(), c.Drawn), 20) << testing::PrintToString(std::wstring(c.Section));
        EXPECT_EQ(CountColour(bmp.get(), c.Absent), 0) << testing::PrintToString(std::wstring(c.Section));
        box->Free();
    }
}
