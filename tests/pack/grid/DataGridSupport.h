// Grids for the data grid's tests: every cell holds the name of the cell it
// was written to, so that any move of a text shows.
#pragma once

#include "AdvGrid.h"
#include "Forms.h"
#include "Jpeg.h"
#include "PngImage.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace datagrid_test {

// One value of a table of settings: a number (flags, colours, kinds) or a text.
using Value = std::variant<Int64, String>;

template <class T>
Value V(T v)
{
    if constexpr (std::is_convertible_v<T, String>)
        return String(v);
    else
        return static_cast<Int64>(v);
}

inline String CellName(int col, int row)
{
    return L"r" + std::to_wstring(row) + L"c" + std::to_wstring(col);
}

template <class Grid>
void Fill(Grid* grid)
{
    for (int r = 0; r < grid->GetRowCount(); ++r)
        for (int c = 0; c < grid->GetColCount(); ++c)
            grid->SetCells(c, r, CellName(c, r));
}

// A descendant may read its cells its own way: a writer or a copy takes each
// of its cells through every save rule, so it shows what the rules give.
struct TDescendantGrid : TAdvStringGrid {
    using TAdvStringGrid::TAdvStringGrid;
};

// A grid of the given size filled with cell names, freed at the end of the test.
template <class Grid = TAdvStringGrid>
struct TFilledGrid {
    Grid* grid = nullptr;
    TFilledGrid(int cols, int rows)
    {
        grid = New<Grid>(nullptr);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        Fill(grid);
    }
    ~TFilledGrid() { grid->Free(); }
    TFilledGrid(const TFilledGrid&) = delete;
    TFilledGrid& operator=(const TFilledGrid&) = delete;
    Grid* operator->() const { return grid; }
};

// The same grid on a shown form, for geometry, keys and scrolling.
template <class Grid = TAdvStringGrid, class Form = TForm>
struct TShownGrid {
    Form* form = nullptr;
    Grid* grid = nullptr;
    TShownGrid(int cols, int rows)
    {
        form = New<Form>(nullptr);
        form->SetBounds(0, 0, 640, 400);
        grid = New<Grid>(form);
        grid->SetParent(form);
        grid->SetBounds(0, 0, 600, 300);
        grid->SetColCount(cols);
        grid->SetRowCount(rows);
        Fill(grid);
        form->Show();
        Application->ProcessMessages();
    }
    ~TShownGrid() { form->Free(); }
    TShownGrid(const TShownGrid&) = delete;
    TShownGrid& operator=(const TShownGrid&) = delete;
    Grid* operator->() const { return grid; }
};

// The texts of one storage column down the displayed rows.
inline std::vector<String> ColumnTexts(TStringGrid* grid, int col)
{
    std::vector<String> texts;
    for (int r = 0; r < grid->GetRowCount(); ++r)
        texts.push_back(grid->GetCells(col, r));
    return texts;
}

// The names of column c's cells for the given rows.
inline std::vector<String> Names(int col, const std::vector<int>& rows)
{
    std::vector<String> names;
    for (int r : rows)
        names.push_back(r < 0 ? String() : CellName(col, r));
    return names;
}

// The cell stream of one cell whose icon is the .ico file Icon, as another
// program could write it: the stream of a cell with the project's icon, the
// icon's bytes and their length replaced.
inline std::string CellsWithIconFile(const std::string& Icon)
{
    const String fixture = testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\two-sizes.ico";
    TFilledGrid<> grid(1, 1);
    auto* icon = New<TIcon>();
    icon->LoadFromFile(fixture);
    TCellGraphic* g = grid->CreateCellGraphic(0, 0);
    g->SetIcon(icon, haBeforeText, vaCenter);
    g->SetCellCreated(true);
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    grid->SaveRectToBinStream(TRect(0, 0, 0, 0), stream.get());
    std::string cells = testing_support::BytesOf(stream.get());
    const std::string original = testing_support::FileBytes(fixture);
    const auto length = static_cast<uint32_t>(original.size());
    const size_t at = cells.find(std::string(reinterpret_cast<const char*>(&length), 4) + original);
    if (at == std::string::npos) {
        ADD_FAILURE() << "the icon's bytes are not in its cell stream";
        return cells;
    }
    const auto newLength = static_cast<uint32_t>(Icon.size());
    cells.replace(at, 4 + original.size(), std::string(reinterpret_cast<const char*>(&newLength), 4) + Icon);
    return cells;
}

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
// cell, an icon in an icon cell, a bitmap in a bitmap cell.
inline std::string CellsWithPicture(const std::string& Picture, const std::wstring& Extension)
{
    const String fixtures = testing_support::SourceDir() + L"\\tests\\fixtures\\vcl\\";
    TFilledGrid<> grid(1, 1);
    TCellGraphic* g = grid->CreateCellGraphic(0, 0);
    TOwned<TGraphic> graphic;
    String className;
    if (Extension == L".jpg" || Extension == L".png") {
        const bool jpeg = Extension == L".jpg";
        className = jpeg ? L"TJPEGImage" : L"TPngImage";
        graphic.reset(jpeg ? static_cast<TGraphic*>(New<TJPEGImage>()) : New<TPngImage>());
        // Known by its name to the picture that reads it.
        jpeg ? static_cast<void>(GraphicClass<TJPEGImage>()) : static_cast<void>(GraphicClass<TPngImage>());
        graphic->LoadFromFile(fixtures + (jpeg ? L"photo.jpg" : L"alpha.png"));
        auto* picture = New<TPicture>();
        picture->SetGraphic(graphic.get());
        g->SetPicture(picture, false, 0, 0, haFull, vaFull);
    } else if (Extension == L".ico") {
        auto* icon = New<TIcon>();
        icon->LoadFromFile(fixtures + L"two-sizes.ico");
        graphic.reset(New<TIcon>());
        graphic->Assign(icon);
        g->SetIcon(icon, haBeforeText, vaCenter);
    } else {
        auto* bitmap = New<TBitmap>(5, 3);
        graphic.reset(New<TBitmap>());
        graphic->Assign(bitmap);
        g->SetBitmap(bitmap, true, haLeft, vaTop);
    }
    g->SetCellCreated(true);
    TOwned<TMemoryStream> saved(New<TMemoryStream>());
    graphic->SaveToStream(saved.get());
    const std::string original = testing_support::BytesOf(saved.get());
    TOwned<TMemoryStream> stream(New<TMemoryStream>());
    grid->SaveRectToBinStream(TRect(0, 0, 0, 0), stream.get());
    const std::string cells = testing_support::BytesOf(stream.get());
    const auto sized = [](const std::string& bytes) {
        const auto size = static_cast<uint32_t>(bytes.size());
        return std::string(reinterpret_cast<const char*>(&size), 4);
    };
    if (!className.empty()) {
        const std::string name(className.begin(), className.end());
        const std::string head = std::string(1, static_cast<char>(name.size())) + name;
        return ReplacedBinary(cells, head, original, head, Picture);
    }
    if (Extension == L".ico")
        return ReplacedBinary(cells, "", original, "", Picture);
    return ReplacedBinary(cells, sized(original), original, sized(Picture), Picture);
}

// Another program's clipboard contents: each format with its bytes.
inline void PutOnClipboard(const std::vector<std::pair<UINT, std::string>>& Formats)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    for (const auto& [format, bytes] : Formats) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        SetClipboardData(format, block);
    }
    CloseClipboard();
}

} // namespace datagrid_test
