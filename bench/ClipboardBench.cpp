// What the grid's clipboard costs on the inventory window's table width:
// 100,000 rows of 28 columns copied as a text block to the real clipboard
// (CopySelectionToClipboard) and pasted back into an empty grid of the same
// size (PasteSelectionFromClipboard), against a plain join of the same texts
// with tabs and CR LF, and a plain split of that block into vectors of
// strings. The grid takes every cell through its save rules and quoting,
// then the platform's clipboard takes its own copy of the block; the text
// block alone is timed too, and the joined block put on the clipboard by
// itself, which is as fast as a copy can be here. Pasting goes through the
// cell store with its paste events. The ratios say how far it stays behind
// the bare loops. A copy that adds the grid's private cell format is timed
// in turns with the text copy alone.
//
// Run: scripts/build x86_64 bench_ClipboardBench, then under the project's
// Wine prefix: wine build/x86_64/bench/bench_ClipboardBench.exe
#include <cstdio>
#include <string>
#include <vector>
#include "AdvGrid.h"
#include "BenchClock.h"
#include "Clipbrd.h"
#include "Forms.h"

namespace {

using bench::Best;
using bench::Seconds;

constexpr int Rows = 100000;
constexpr int Cols = 28;

String CellText(int col, int row) { return L"v" + std::to_wstring(row) + L"_" + std::to_wstring(col); }

volatile std::size_t sink = 0;

TAdvStringGrid* NewGrid()
{
    TAdvStringGrid* grid = New<TAdvStringGrid>(nullptr);
    grid->SetColCount(Cols);
    grid->SetRowCount(Rows);
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetOptions(grid->GetOptions() + goEditing + goRangeSelect);
    return grid;
}

} // namespace

int wmain()
{
    Controls_Initialize();
    Forms_Initialize();
    Application->Initialize();
    // Registers the grid's private clipboard format.
    AdvGrid_Initialize();
    {
        TAdvStringGrid* source = NewGrid();
        std::vector<std::vector<String>> texts(Rows, std::vector<String>(Cols));
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                texts[r][c] = CellText(c, r);
                source->SetCells(c, r, texts[r][c]);
            }
        source->SetSelection({0, 0, Cols - 1, Rows - 1});
        TAdvStringGrid* target = NewGrid();
        target->SetSelection({0, 0, 0, 0});

        // The copy, its text block alone and the plain join alternately, the
        // best of each: the machine may be busy with other work.
        double copy = 1e9, textBlock = 1e9, join = 1e9, platform = 1e9;
        String joined;
        for (int round = 0; round < 3; ++round) {
            double start = Seconds();
            source->CopySelectionToClipboard();
            copy = std::min(copy, Seconds() - start);
            start = Seconds();
            sink = sink + source->GetSelectionAsText().size();
            textBlock = std::min(textBlock, Seconds() - start);
            start = Seconds();
            String text;
            for (int r = 0; r < Rows; ++r) {
                for (int c = 0; c < Cols; ++c) {
                    text += texts[r][c];
                    if (c + 1 < Cols)
                        text += L'\t';
                }
                text += L"\r\n";
            }
            join = std::min(join, Seconds() - start);
            sink = sink + text.size();
            // The platform's part: the same block put on the clipboard as it is.
            start = Seconds();
            Clipboard()->SetAsText(text);
            platform = std::min(platform, Seconds() - start);
            joined = std::move(text);
        }
        const double paste = Best(3, [&] {
            const double start = Seconds();
            target->PasteSelectionFromClipboard();
            return Seconds() - start;
        });
        // With the private cell format the copy adds the cells' binary
        // stream (text, properties and graphics of every cell) to the text;
        // its records address rows in 16 bits, so the copy takes 60,000 rows.
        constexpr int FormattedRows = 60000;
        source->SetSelection({0, 0, Cols - 1, FormattedRows - 1});
        source->GetNavigation()->SetAllowFmtClipboard(true);
        double formatted = 1e9, plainCopy = 1e9;
        for (int round = 0; round < 3; ++round) {
            double start = Seconds();
            source->CopySelectionToClipboard();
            formatted = std::min(formatted, Seconds() - start);
            source->GetNavigation()->SetAllowFmtClipboard(false);
            start = Seconds();
            source->CopySelectionToClipboard();
            plainCopy = std::min(plainCopy, Seconds() - start);
            source->GetNavigation()->SetAllowFmtClipboard(true);
        }
        source->GetNavigation()->SetAllowFmtClipboard(false);
        // The platform's part: the same cells' stream put on the clipboard by itself.
        // Writing the stream alone, into memory grown beforehand.
        double cellsPut = 1e9, cellsWrite = 1e9;
        std::size_t cellsBytes = 0;
        {
            TOwned<TMemoryStream> cells(New<TMemoryStream>());
            for (int round = 0; round < 3; ++round) {
                cells->SetPosition(0);
                const double start = Seconds();
                source->SaveRectToBinStream(TRect(0, 0, Cols - 1, FormattedRows - 1), cells.get());
                cellsWrite = std::min(cellsWrite, Seconds() - start);
            }
            cellsBytes = static_cast<std::size_t>(cells->GetSize());
            for (int round = 0; round < 3; ++round) {
                const double start = Seconds();
                Clipboard()->SetBuffer(static_cast<Word>(AdvGrid_CellsClipboardFormat()), cells->Memory(),
                                       static_cast<int>(cellsBytes));
                cellsPut = std::min(cellsPut, Seconds() - start);
            }
        }

        bool same = true;
        for (int r = 0; r < Rows && same; r += 997)
            for (int c = 0; c < Cols; ++c)
                same = same && target->GetCells(c, r) == texts[r][c];

        const String& block = joined;
        const double split = Best(3, [&] {
            const double start = Seconds();
            std::vector<std::vector<String>> cells;
            cells.reserve(Rows);
            std::size_t lineStart = 0;
            while (lineStart < block.size()) {
                std::size_t lineEnd = block.find(L"\r\n", lineStart);
                if (lineEnd == String::npos)
                    lineEnd = block.size();
                std::vector<String> row;
                std::size_t fieldStart = lineStart;
                for (;;) {
                    const std::size_t tab = block.find(L'\t', fieldStart);
                    if (tab == String::npos || tab > lineEnd) {
                        row.push_back(block.substr(fieldStart, lineEnd - fieldStart));
                        break;
                    }
                    row.push_back(block.substr(fieldStart, tab - fieldStart));
                    fieldStart = tab + 1;
                }
                cells.push_back(std::move(row));
                lineStart = lineEnd + 2;
            }
            sink = sink + cells.size();
            return Seconds() - start;
        });

        std::printf("cells: %d rows x %d columns, %zu characters of text\n", Rows, Cols, block.size());
        std::printf("copy to the clipboard: %.3f s; plain join: %.3f s; ratio %.1f\n", copy, join, copy / join);
        std::printf("  of which the text block (GetSelectionAsText): %.3f s; ratio %.1f\n", textBlock, textBlock / join);
        std::printf("  the joined block put on the clipboard by itself: %.3f s; the copy is %.2f of join and that\n",
                    platform, copy / (join + platform));
        std::printf("copy of %d rows with the cell format: %.3f s; their text copy: %.3f s; ratio %.1f\n",
                    FormattedRows, formatted, plainCopy, formatted / plainCopy);
        std::printf("  the cells' stream (%zu bytes) written by itself: %.3f s; put on the clipboard by itself: %.3f s\n",
                    cellsBytes, cellsWrite, cellsPut);
        std::printf("paste from the clipboard: %.3f s; plain split: %.3f s; ratio %.1f\n", paste, split,
                    paste / split);
        std::printf("pasted cells equal the copied ones: %s\n", same ? "yes" : "NO");
        target->Free();
        source->Free();
    }
    AdvGrid_Finalize();
    Clipbrd_Finalize();
    Forms_Finalize();
    Controls_Finalize();
    return 0;
}
