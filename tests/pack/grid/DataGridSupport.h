// Grids for the data grid's tests: every cell holds the name of the cell it
// was written to, so that any move of a text shows.
#pragma once

#include "AdvGrid.h"
#include "Forms.h"
#include "StreamBytes.h"
#include "TestSupport.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

// The size of a long random run asked for by an environment variable:
// "200x400" runs 200 seeds of 400 steps, "200x400+51" from seed 51; a
// number left out keeps its default. Nothing when the variable is not set.
struct TLongRun {
    int seeds = 0, steps = 0;
    unsigned first = 1;
};

inline std::optional<TLongRun> AskedLongRun(const char* Variable, int Seeds, int Steps)
{
    const char* asked = std::getenv(Variable);
    if (!asked || !*asked)
        return std::nullopt;
    TLongRun run{Seeds, Steps, 1};
    std::sscanf(asked, "%dx%d+%u", &run.seeds, &run.steps, &run.first);
    return run;
}

} // namespace datagrid_test
