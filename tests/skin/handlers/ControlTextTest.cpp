// Captions of skinned controls in their section's colours: a control of a
// standard section that shows its parent (a transparent one) writes in the
// parent's font colour, whatever place the skin gives its sections; one of a
// section of its own keeps its own colour. The skin puts ten sections of no
// interest first, so that no section the test uses has an index below ten.
#include <sstream>
#include "SkinnedControls.h"
#include "sSkinText.h"

namespace {

using skinned_controls::PixelAt;
using skinned_controls::TSkinnedBox;

constexpr const char* LateSectionsSkin = R"(skin LateSections version=13.0 author=Tavelin-tests
palette COLOR=#506070 FONTCOLOR=#101010
section GLOBALINFO
section FILLER1 states=1 colors=#010101 fonts=#020202
section FILLER2 states=1 colors=#010101 fonts=#020202
section FILLER3 states=1 colors=#010101 fonts=#020202
section FILLER4 states=1 colors=#010101 fonts=#020202
section FILLER5 states=1 colors=#010101 fonts=#020202
section FILLER6 states=1 colors=#010101 fonts=#020202
section FILLER7 states=1 colors=#010101 fonts=#020202
section FILLER8 states=1 colors=#010101 fonts=#020202
section FILLER9 states=1 colors=#010101 fonts=#020202
section HOST states=1 colors=#304050 fonts=#800000
section TRANSPARENT states=1 colors=#FFFFFF fonts=#700000 transparency=100
section CLEARBOX states=1 colors=#FFFFFF fonts=#600000 transparency=100
)";

struct TLateSectionsScene {
    testing_support::TempDir dir;
    TOwned<TsSkinManager> manager;
    TOwned<TForm> form;
    TSkinnedBox* host = nullptr;

    TLateSectionsScene()
    {
        std::istringstream in(LateSectionsSkin);
        const skindesc::Skin skin = skindesc::Parse(in);
        CreateDirectoryW(dir.File(L"LateSections").c_str(), nullptr);
        for (const auto& [file, bytes] : skinwriter::SkinFiles(skin))
            testing_support::WriteBytes(dir.File(L"LateSections\\" + std::wstring(file.begin(), file.end())), bytes);
        manager.reset(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        manager->SetSkinName(L"LateSections");
        form.reset(New<TForm>(nullptr));
        form->SetBounds(100, 100, 320, 240);
        form->Show();
        host = Add(form.get(), L"HOST", 0, 0, 300, 200);
    }

    TSkinnedBox* Add(TWinControl* Parent, const wchar_t* Section, int X, int Y, int W, int H)
    {
        auto* c = New<TSkinnedBox>(form.get());
        c->SetParent(Parent);
        c->SetBounds(X, Y, W, H);
        c->HandleNeeded();
        c->Data->FSkinManager = manager.get();
        c->Data->SetSkinSection(Section);
        c->Data->Loaded(false);
        testing_support::PumpMessages();
        return c;
    }
};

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
    TLateSectionsScene scene;
    ASSERT_GE(scene.manager->ConstData.Sections[ssTransparent], 10);
    for (const TCaptionCase& c : CaptionCases) {
        TSkinnedBox* box = scene.Add(scene.host, c.Section, 10, 10, 200, 60);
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
