// Cell streams carrying pictures as another program could write them, and
// another program's clipboard contents.
#pragma once

#include "DataGridSupport.h"
#include "GlobalBlocks.h"
#include "Jpeg.h"
#include "PictureForms.h"
#include "PngImage.h"
#include "PngWriter.h"
#include <algorithm>
#include <functional>
#include <cstring>

namespace datagrid_test {

// The bytes of a binary value in a cell stream: Original, after Head (the
// value's own fields before the picture's bytes), replaced by Head and
// Replacement, and the value's length made right.
inline std::string ReplacedBinary(std::string Cells, const std::string& Head, const std::string& Original,
                                  const std::string& NewHead, const std::string& Replacement)
{
    const auto length = static_cast<uint32_t>(Head.size() + Original.size());
    const std::size_t at = Cells.find(std::string(reinterpret_cast<const char*>(&length), 4) + Head + Original);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the picture's bytes are not in its cell stream";
        return Cells;
    }
    const auto newLength = static_cast<uint32_t>(NewHead.size() + Replacement.size());
    Cells.replace(at, 4 + Head.size() + Original.size(),
                  std::string(reinterpret_cast<const char*>(&newLength), 4) + NewHead + Replacement);
    return Cells;
}

// The cell stream of one cell carrying Picture, a file of the kind Extension
// names, as another program could write it: a JPEG or PNG file in a picture
// cell, an icon in an icon cell, a bitmap in a bitmap cell; or, InPicture,
// an icon or bitmap in a picture cell.
inline std::string CellsWithPicture(const std::string& Picture, const std::wstring& Extension, bool InPicture = false)
{
    const String fixtures = testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\";
    TFilledGrid<> grid(1, 1);
    TCellGraphic* g = grid->CreateCellGraphic(0, 0);
    TOwned<TGraphic> graphic;
    String className;
    const auto inPicture = [&]() {
        auto* picture = New<TPicture>();
        picture->SetGraphic(graphic.get());
        g->SetPicture(picture, false, 0, 0, haFull, vaFull);
    };
    if (Extension == L".jpg" || Extension == L".png") {
        const bool jpeg = Extension == L".jpg";
        className = jpeg ? L"TJPEGImage" : L"TPngImage";
        graphic.reset(jpeg ? static_cast<TGraphic*>(New<TJPEGImage>()) : New<TPngImage>());
        // Known by its name to the picture that reads it.
        jpeg ? static_cast<void>(GraphicClass<TJPEGImage>()) : static_cast<void>(GraphicClass<TPngImage>());
        graphic->LoadFromFile(fixtures + (jpeg ? L"photo.jpg" : L"alpha.png"));
        inPicture();
    } else if (Extension == L".ico") {
        auto* icon = New<TIcon>();
        icon->LoadFromFile(fixtures + L"two-sizes.ico");
        graphic.reset(New<TIcon>());
        graphic->Assign(icon);
        if (InPicture) {
            className = L"TIcon";
            GraphicClass<TIcon>();
            delete icon;
            inPicture();
        } else {
            g->SetIcon(icon, haBeforeText, vaCenter);
        }
    } else {
        auto* bitmap = New<TBitmap>(5, 3);
        graphic.reset(New<TBitmap>());
        graphic->Assign(bitmap);
        if (InPicture) {
            className = L"TBitmap";
            GraphicClass<TBitmap>();
            delete bitmap;
            inPicture();
        } else {
            g->SetBitmap(bitmap, true, haLeft, vaTop);
        }
    }
    g->SetCellCreated(true);
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    graphic->SaveToStream(saved.get());
    const std::string original = testing_support::BytesOf(saved.get());
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    grid->SaveRectToBinStream(TRect(0, 0, 0, 0), stream.get());
    const std::string cells = testing_support::BytesOf(stream.get());
    // A bitmap's data starts with its file's length; a picture's with the
    // name of its graphic's class.
    const auto lengthOf = [&Extension](const std::string& bytes) {
        const auto size = static_cast<uint32_t>(bytes.size());
        return Extension == L".bmp" ? std::string(reinterpret_cast<const char*>(&size), 4) : std::string();
    };
    const std::string name(className.begin(), className.end());
    const std::string head = name.empty() ? std::string() : std::string(1, static_cast<char>(name.size())) + name;
    return ReplacedBinary(cells, head + lengthOf(original), original, head + lengthOf(Picture), Picture);
}

inline const std::pair<uint32_t, uint32_t> OverTheLimit[] = {{4097, 4096}, {4096, 4097}, {4200, 4200}, {65535, 65535}};

// The forms of the formats a grid's cells carry.
inline std::vector<pictureforms::TForm> CellForms()
{
    std::vector<pictureforms::TForm> forms;
    for (auto part : {pictureforms::JpegForms(), pictureforms::PngForms(), pictureforms::IconForms(),
                      pictureforms::BmpForms()})
        forms.insert(forms.end(), part.begin(), part.end());
    return forms;
}

// Whole pictures that cost little to make at any size: each decodes at the
// size it states, so that nothing but the pixel limit refuses one over it.
inline std::string WholeRunLengthBmp(uint32_t Width, uint32_t Height)
{
    using pictureforms::PutLE;
    std::string rows;
    for (uint32_t y = 0; y < Height; ++y) {
        for (uint32_t x = 0; x < Width; x += 255) {
            rows.push_back(static_cast<char>(std::min<uint32_t>(255, Width - x)));
            rows.push_back(static_cast<char>(y & 1));
        }
        rows += std::string("\0\0", 2);
    }
    rows += std::string("\0\1", 2);
    std::string s = "BM";
    const uint32_t offset = 14 + 40 + 2 * 4;
    PutLE(s, offset + static_cast<uint32_t>(rows.size()), 4);
    PutLE(s, 0, 4);
    PutLE(s, offset, 4);
    PutLE(s, 40, 4);
    PutLE(s, Width, 4);
    PutLE(s, Height, 4);
    PutLE(s, 1, 2);
    PutLE(s, 8, 2);
    PutLE(s, BI_RLE8, 4);
    PutLE(s, static_cast<uint32_t>(rows.size()), 4);
    PutLE(s, 0, 4);
    PutLE(s, 0, 4);
    PutLE(s, 2, 4);
    PutLE(s, 0, 4);
    s += std::string("\x20\x40\x80\0\xF0\xE0\xD0\0", 8);
    return s + rows;
}

inline std::string WholePng(uint32_t Width, uint32_t Height)
{
    return pngwriter::RepeatedRowFile(Width, Height, 1, 0, std::string((Width + 7) / 8, '\x5A'));
}

inline std::vector<pictureforms::TForm> WholeForms()
{
    return {
        {"whole 1-bit PNG", L".png", WholePng},
        {"whole run-length BMP", L".bmp", WholeRunLengthBmp},
        {"icon holding a whole PNG", L".ico",
         [](uint32_t W, uint32_t H) { return pictureforms::IconHolding(WholePng(W, H), W, H); }},
    };
}

// The sizes over the limit that whole pictures are made at.
inline const std::pair<uint32_t, uint32_t> WholeOverTheLimit[] = {{4097, 4096}, {4096, 4097}, {4200, 4200}};

// Each form at its own size, which reads, and at the sizes over the limit,
// which are refused.
struct TSizedForm {
    std::string What;
    const wchar_t* Extension;
    uint32_t Width, Height;
    bool Within;
    // An icon or bitmap carried in a picture cell rather than a cell of its
    // own kind.
    bool InPicture;
    std::string Picture() const;
    std::function<std::string(uint32_t, uint32_t)> Make;
};

inline std::string TSizedForm::Picture() const { return Make(Width, Height); }

inline std::vector<TSizedForm> CellPictureCases()
{
    std::vector<TSizedForm> cases;
    const auto add = [&cases](const std::vector<pictureforms::TForm>& Forms, const auto& Over) {
        for (const pictureforms::TForm& form : Forms) {
            const bool ownKind = String(form.Extension) == L".ico" || String(form.Extension) == L".bmp";
            for (bool inPicture : {false, true}) {
                if (inPicture && !ownKind)
                    continue;
                const std::string what = form.What + (inPicture ? " in a picture cell" : "");
                cases.push_back({what, form.Extension, pictureforms::BaseWidth, pictureforms::BaseHeight, true,
                                 inPicture, form.Make});
                for (const auto& [w, h] : Over)
                    cases.push_back({what + ", " + std::to_string(w) + " x " + std::to_string(h), form.Extension, w,
                                     h, false, inPicture, form.Make});
            }
        }
    };
    add(CellForms(), OverTheLimit);
    add(WholeForms(), WholeOverTheLimit);
    return cases;
}

// The size of the picture a cell carries; 0 x 0 without one.
inline std::pair<int, int> CellPictureSize(TAdvStringGrid* grid, int c, int r)
{
    const TCellGraphic* g = grid->GetCellGraphic(c, r);
    if (!g)
        return {0, 0};
    if (TIcon* icon = g->GetCellIcon())
        return {icon->GetWidth(), icon->GetHeight()};
    if (auto* picture = dynamic_cast<TPicture*>(g->GetCellBitmap()))
        return {picture->GetWidth(), picture->GetHeight()};
    if (auto* bitmap = dynamic_cast<TBitmap*>(g->GetCellBitmap()))
        return {bitmap->GetWidth(), bitmap->GetHeight()};
    return {0, 0};
}

// Another program's clipboard contents: each format with its bytes.
inline void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& Formats)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, bytes] : Formats)
        EXPECT_TRUE(GiveToClipboard(format, GlobalBlockOf(bytes)));
    CloseClipboard();
}

} // namespace datagrid_test
