// Named pictures of image tags in cells and hints come from the grid's
// picture container, and the grid forgets a container that is freed.
#include "AdvGridHints.h"
#include "DataGridSupport.h"
#include "PaintedPixels.h"
#include "PictureContainer.h"
#include <gtest/gtest.h>

using namespace datagrid_test;

namespace {

constexpr DWORD Red = 0xFF0000; // the test GIF's first frame: red in its top-left 8 x 6

int RedPixelsIn(TAdvStringGrid* grid, const TRect& r)
{
    const std::vector<DWORD> pixels = testing_support::PaintedPixels(grid);
    int red = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            red += pixels[static_cast<size_t>(y * grid->GetWidth() + x)] == Red;
    return red;
}

TPictureContainer* NewContainer()
{
    TPictureContainer* container = New<TPictureContainer>(nullptr);
    TPictureItem* item = container->GetItems()->Add();
    item->SetName(L"anim");
    static_cast<THTMLPicture*>(item->GetPicture())->LoadFromResourceName(HInstance(), L"TAVELIN_TEST_GIF");
    return container;
}

} // namespace

TEST(GridPictures, ImageTagsFindTheGridsNamedPicturesUntilTheContainerGoes)
{
    TShownGrid<> g(4, 4);
    g->SetCells(2, 2, L"<IMG SRC=\"anim\">");
    const TRect cell = g->CellRect(2, 2);
    EXPECT_EQ(RedPixelsIn(g.grid, cell), 0) << "no container";

    TPictureContainer* container = NewContainer();
    g->SetPictureContainer(container);
    EXPECT_EQ(RedPixelsIn(g.grid, cell), 8 * 6);

    // The hint window takes the container with the grid's images.
    THTMLHintWindow* hint = New<THTMLHintWindow>(nullptr);
    hint->ActivateHintData(RECT{0, 0, 0, 0}, L"", static_cast<TObject*>(g.grid));
    EXPECT_EQ(hint->GetPictureContainer(), container);

    // Both forget it when it goes; the hint window outlives the hint.
    container->Free();
    EXPECT_EQ(hint->GetPictureContainer(), nullptr);
    hint->Free();
    EXPECT_EQ(g->GetPictureContainer(), nullptr);
    EXPECT_EQ(RedPixelsIn(g.grid, cell), 0) << "container freed";
}
