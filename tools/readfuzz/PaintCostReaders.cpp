// Valid pictures near the pixel limit and what a paint of a shown picture
// costs. The skin library's PNG class reads pictures of nearly 4096 x 4096
// pixels and one row as wide as the limit allows, at 8 and 16 bits, so that
// the cost bounds see what a picture at the limit costs. A picture a file
// address names sits in a cell of a shown grid, once as a picture and once
// as a tiled BODY background over a cell far larger than the window: the
// first paint may decode it (or play a metafile), every later one must stay
// within a bound of its own, whatever the picture.
#include "ReadFuzz.h"
#include <cstdio>
#include <stdexcept>
#include "AdvGrid.h"
#include "Forms.h"
#include "OutsidePictureSeeds.h"
#include "PictureForms.h"
#include "PngWriter.h"

namespace readfuzz {

std::unique_ptr<TReader> MakeSkinPngReaderOf(std::vector<std::string> Seeds);

namespace {

// Near the limit: under it by a few percent, so that the bitmap itself
// (4 bytes a pixel) stays inside the memory bound of 64 MB.
constexpr uint32_t NearSide = 4000;
constexpr uint32_t NearWidth = 16'000'000;

std::vector<std::string> NearLimitPngs()
{
    std::string rgba16;
    for (uint32_t x = 0; x < NearSide; ++x)
        rgba16.append("\xFF\xFF\x80\x80\x00\x00\xFF\xFF", 8);
    pngwriter::Image small = pngwriter::MakeImage(7, 5, 6, 16, 3);
    return {
        // First the picture a target holds between inputs, small to restore.
        pngwriter::Encode(small),
        pngwriter::RepeatedRowFile(NearSide, NearSide, 16, 6, rgba16),
        pngwriter::RepeatedRowFile(NearSide, NearSide, 8, 0, std::string(NearSide, '\x40')),
        pngwriter::ZeroRowsFile(NearWidth, 1, 16, 6),
        pngwriter::ZeroRowsFile(NearWidth, 1, 16, 2),
        pngwriter::ZeroRowsFile(NearWidth, 1, 1, 0),
        pngwriter::ZeroRowsFile(NearWidth / 2, 2, 8, 6),
        // Forms whose bitmap narrows the file's values, two rows of half
        // the width: the first row is held for the second at the file's depth.
        pngwriter::ZeroRowsFile(NearWidth / 2, 2, 16, 6),
        pngwriter::ZeroRowsFile(NearWidth / 2, 2, 16, 4),
    };
}

// A paint of the grid after its first: its pictures are decoded, so it
// costs the pixels of the window, not those of a picture or of its tiles.
constexpr double PaintSecondsFloor = 0.1;
constexpr double PaintSecondsPerPixel = 50e-9;

class TCellPaintReader : public TReader {
public:
    explicit TCellPaintReader(const std::wstring& Folder) : FFolder(Folder)
    {
        for (const pictureforms::TForm& form : pictureforms::AllForms())
            if (form.What.find("RST") == std::string::npos || form.What.find("RST0") != std::string::npos)
                FSeeds.push_back(form.Make(pictureforms::BaseWidth, pictureforms::BaseHeight));
        pngwriter::Image dot = pngwriter::MakeImage(1, 1, 6, 8, 9);
        pngwriter::Image quad = pngwriter::MakeImage(2, 2, 6, 8, 4);
        FSeeds.push_back(pngwriter::Encode(dot));
        FSeeds.push_back(pngwriter::Encode(quad));
        // A large picture whose first paint (its decoding) stays well inside
        // the load's bound on a busy machine; limitpng reads larger ones.
        FSeeds.push_back(pngwriter::RepeatedRowFile(2048, 2048, 1, 0, std::string(256, '\x55')));
        FSeeds.push_back(pngwriter::ZeroRowsFile(NearWidth, 1, 1, 0));
        // Metafiles, played at their first paint and copied at the next.
        for (const std::string& metafile : MetafileSeeds())
            FSeeds.push_back(metafile);
        FForm = New<TForm>(nullptr);
        FForm->SetBounds(0, 0, 640, 400);
        FGrid = New<TAdvStringGrid>(FForm);
        FGrid->SetParent(FForm);
        FGrid->SetBounds(0, 0, 600, 300);
        FForm->Show();
        Application->ProcessMessages();
        Restore();
    }
    ~TCellPaintReader() override { FForm->Free(); }

    std::vector<std::string> Seeds() override { return FSeeds; }
    bool Load(const std::string& Bytes, std::string&) override
    {
        // A name of its own for each input: the grid keeps what an address loaded.
        DeleteFileW(FFile.c_str());
        FFile = FFolder + L"\\picture-" + std::to_wstring(++FLoads);
        testing_support::WriteBytes(FFile, Bytes);
        const String address = L"FILE://" + FFile;
        FGrid->SetCells(1, 1, L"<IMG SRC=\"" + address + L"\">");
        FGrid->SetCells(2, 1, L"<BODY BACKGROUND=\"" + address + L"\">tiled</BODY>");
        // The tiled cell reaches far past the window.
        FGrid->SetColWidths(2, 20000);
        FGrid->SetRowHeights(1, 20000);
        return true;
    }
    void Use() override
    {
        Paint();
        const double started = ThreadSeconds();
        Paint();
        const double seconds = ThreadSeconds() - started;
        const double bound = PaintSecondsFloor + PaintSecondsPerPixel * FGrid->GetWidth() * FGrid->GetHeight();
        if (seconds > bound) {
            char text[96];
            std::snprintf(text, sizeof text, "a paint after the first took %.3f s of %.3f s", seconds, bound);
            throw std::runtime_error(text);
        }
    }
    std::string Fingerprint() override { return Narrow(FGrid->GetCells(1, 1) + L"|" + FGrid->GetCells(2, 1)); }
    void Restore() override
    {
        FGrid->ClearAll();
        FGrid->SetColCount(4);
        FGrid->SetRowCount(4);
        FGrid->SetColWidths(2, 64);
        FGrid->SetRowHeights(1, 24);
    }

private:
    void Paint() { RedrawWindow(FGrid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN); }

    std::wstring FFolder;
    std::wstring FFile;
    long FLoads = 0;
    std::vector<std::string> FSeeds;
    TForm* FForm = nullptr;
    TAdvStringGrid* FGrid = nullptr;
};

} // namespace

std::unique_ptr<TReader> MakeNearLimitPngReader(const std::wstring&) { return MakeSkinPngReaderOf(NearLimitPngs()); }

std::unique_ptr<TReader> MakeCellPaintReader(const std::wstring& Folder)
{
    return std::make_unique<TCellPaintReader>(Folder);
}

} // namespace readfuzz
