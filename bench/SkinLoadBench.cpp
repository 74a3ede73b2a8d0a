// Loading a large generated skin (hundreds of sections, a 1024 x 1024
// master bitmap, dozens of external PNG files) against its floor: reading
// its files and decoding its images with the same readers; the packed form
// against the same floor plus a plain zlib inflate of its entries. Prints
// the times and the ratios the loader is held to (each within 1.5).
#include <windows.h>
#include <zlib.h>
#include <cstdio>
#include <algorithm>
#include <vector>
#include "BenchClock.h"
#include "BenchSkin.h"
#include "Forms.h"
#include "SkinWriter.h"
#include "SysUtils.h"
#include "TestSupport.h"
#include "acGraphicsStartup.h"
#include "sSkinManager.h"
#include "sSkinText.h"

namespace {

constexpr int LargeSectionCount = 400;
constexpr int PngCount = 48;

// Describes 401 sections and 448 images: one bordered image for each numbered section, all in the
// master bitmap, and 48 glyphs in files of their own.
skindesc::Skin LargeSkin()
{
    skindesc::Skin skin;
    skin.Name = "Large";
    skin.Author = "bench";
    skin.MasterWidth = 1024;
    skin.MasterHeight = 1024;
    skin.Palette = {{"COLOR", 0x808080}, {"FONTCOLOR", 0x101010}};
    skin.Sections.push_back({"GLOBALINFO", "", 3, {}, {}, 0});
    for (int i = 0; i < LargeSectionCount; ++i) {
        skindesc::Section s;
        s.Name = "SECTION" + std::to_string(i);
        // Sections form groups of three, with the first as parent of the other two: SECTION7 gets
        // SECTION6, and SECTION6 gets none. A parent is therefore always added before its
        // children.
        s.Parent = i % 3 ? "SECTION" + std::to_string(i - i % 3) : "";
        s.Colors = {uint32_t(0x100000 + i), uint32_t(0x200000 + i), uint32_t(0x300000 + i)};
        s.Fonts = {uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)};
        skin.Sections.push_back(s);
    }
    // Border images of the master bitmap in rows of 48 x 32 cells.
    for (int i = 0; i < LargeSectionCount; ++i) {
        skindesc::Image im;
        im.Section = "SECTION" + std::to_string(i);
        im.Key = "BORDERSMASK";
        im.ImgKind = skindesc::Border;
        im.Frames = 3;
        im.Width = 16;
        im.Height = 16;
        // The mask takes another 16 rows under the frames, which makes the cell 3 * 16 = 48 wide
        // and 2 * 16 = 32 high.
        im.Mask = 1;
        im.Margins = 4;
        im.Color = uint32_t(0x102030 + i * 0x10);
        im.KeyCorner = i % 2;
        // 21 cells take 1008 of the 1024 pixels in a row. Image 50 lands at left 8 * 48 = 384, top
        // 2 * 32 = 64; the last one, 399, at left 0, top 608, so all fit. More sections or larger
        // frames need this checked again.
        im.Left = (i % 21) * 48;
        im.Top = (i / 21) * 32;
        skin.Images.push_back(im);
    }
    for (int i = 0; i < PngCount; ++i) {
        skindesc::Image im;
        // Every fifth section gets a glyph. The highest is 47 * 5 = 235, which must stay below
        // LargeSectionCount for the section to exist.
        im.Section = "SECTION" + std::to_string(i * 5);
        im.Key = "GLYPHMASK";
        im.ImgKind = skindesc::Glyph;
        im.Frames = 2;
        im.Width = 48;
        im.Height = 48;
        im.Color = uint32_t(0x405060 + i);
        // The upper-case extension matters: DecodeImages looks for ".PNG" with a case-sensitive
        // search.
        im.File = "GLYPH" + std::to_string(i) + ".PNG";
        skin.Images.push_back(im);
    }
    return skin;
}

TOwned<TMemoryStream> ReadFile(const std::wstring& path)
{
    TOwned<TMemoryStream> data(New<TMemoryStream>());
    data->LoadFromFile(path);
    return data;
}

// The floor's image work: the master bitmap and every PNG through the
// loader's readers.
void DecodeImages(const std::vector<std::pair<std::string, TMemoryStream*>>& files)
{
    // Files that are neither PNG nor BMP cost only an empty bitmap here; their text is read by the
    // floor but not parsed.
    for (const auto& [name, data] : files) {
        TOwned<TBitmap> bmp(New<TBitmap>());
        // The packed floor has just written its streams, which leaves them at their end, so each
        // is rewound before decoding.
        data->SetPosition(0);
        if (name.find(".PNG") != std::string::npos)
            LoadPngStreamToBitmap(bmp.get(), data);
        else if (name.find(".BMP") != std::string::npos)
            bmp->LoadFromStream(data);
    }
}

} // namespace

int wmain()
{
    const bench::TStartedUnits units(bench::SkinUnits());
    {
        testing_support::TempDir dir;
        const auto files = skinwriter::SkinFiles(LargeSkin());
        const std::wstring folder = dir.File(L"Large");
        CreateDirectoryW(folder.c_str(), nullptr);
        // Widening the name character by character is enough because the generated names are plain
        // ASCII.
        for (const auto& [name, bytes] : files)
            testing_support::WriteBytes(folder + L"\\" + std::wstring(name.begin(), name.end()), bytes);
        const std::string packed = skinwriter::PackedSkin(files);
        // Lies beside the folder "Large" in the same skin directory, so that the manager can be
        // switched between the two forms by name alone.
        testing_support::WriteBytes(dir.File(L"Packed.asz"), packed);

        TOwned<TsSkinManager> manager(New<TsSkinManager>(nullptr));
        manager->SetSkinDirectory(dir.Path());
        constexpr int rounds = 9;
        auto folderFloorRound = [&] {
            // held owns the streams and read only points to them. Growth of held moves the owners,
            // not the streams, so the pointers stay good until the round ends.
            std::vector<TOwned<TMemoryStream>> held;
            std::vector<std::pair<std::string, TMemoryStream*>> read;
            for (const auto& [name, bytes] : files) {
                held.push_back(ReadFile(folder + L"\\" + std::wstring(name.begin(), name.end())));
                read.emplace_back(name, held.back().get());
            }
            DecodeImages(read);
        };
        // Compressed once, before any timing, so that the packed floor pays for inflating only.
        std::vector<std::string> deflated;
        for (const auto& [name, bytes] : files)
            deflated.push_back(skinwriter::Deflate(bytes));
        auto packedFloorRound = [&] {
            // Read for the cost of reading alone: the entries inflated below come from deflated,
            // not from this stream.
            TOwned<TMemoryStream> file = ReadFile(dir.File(L"Packed.asz"));
            std::vector<TOwned<TMemoryStream>> held;
            std::vector<std::pair<std::string, TMemoryStream*>> read;
            for (std::size_t i = 0; i < files.size(); ++i) {
                // A plain inflate of the entry into a buffer of its size.
                std::string out(files[i].second.size(), '\0');
                // Goes in as the room in the buffer and comes back as the number of bytes
                // inflated, which is what gets written to the stream.
                uLongf size = static_cast<uLongf>(out.size());
                uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                           reinterpret_cast<const Bytef*>(deflated[i].data()), static_cast<uLong>(deflated[i].size()));
                TOwned<TMemoryStream> entry(New<TMemoryStream>());
                entry->WriteBuffer(out.data(), static_cast<Int64>(size));
                held.push_back(std::move(entry));
                read.emplace_back(files[i].first, held.back().get());
            }
            DecodeImages(read);
        };
        // Each load beside its floor, round by round, so that both see the
        // same machine; the best of each counts.
        std::vector<double> folderLoads, folderFloors, packedLoads, packedFloors;
        // Seconds taken by a single call of f.
        auto time = [](auto&& f) {
            const double start = bench::Seconds();
            f();
            return bench::Seconds() - start;
        };
        // The two forms alternate, so no SetSkinName repeats the name that is already set.
        for (int i = 0; i < rounds; ++i) {
            folderLoads.push_back(time([&] { manager->SetSkinName(L"Large"); }));
            folderFloors.push_back(time(folderFloorRound));
            packedLoads.push_back(time([&] { manager->SetSkinName(L"Packed"); }));
            packedFloors.push_back(time(packedFloorRound));
        }
        // Each minimum is taken on its own, so a load and the floor it is divided by may come from
        // different rounds.
        const double folderLoad = *std::min_element(folderLoads.begin(), folderLoads.end());
        const double folderFloor = *std::min_element(folderFloors.begin(), folderFloors.end());
        const double packedLoad = *std::min_element(packedLoads.begin(), packedLoads.end());
        const double packedFloor = *std::min_element(packedFloors.begin(), packedFloors.end());

        // The image count is read from the manager after the last round, so it is that of the
        // packed form.
        std::printf("skin: %d sections, %zu images, master 1024 x 1024, %d PNG files, %zu bytes packed\n",
                    LargeSectionCount + 3, manager->ma.size(), PngCount, packed.size());
        std::printf("%-8s %10s %10s %7s\n", "form", "load ms", "floor ms", "ratio");
        std::printf("%-8s %10.2f %10.2f %7.2f\n", "folder", folderLoad * 1000, folderFloor * 1000, folderLoad / folderFloor);
        std::printf("%-8s %10.2f %10.2f %7.2f\n", "packed", packedLoad * 1000, packedFloor * 1000,
                    packedLoad / packedFloor);
        // The limit is only printed; the exit code is 0 whatever the ratios are.
        std::printf("held to: each ratio within 1.5\n");
    }
    return 0;
}
