// Real OLE drags of the mouse between grids for the tests: the walk of the
// real mouse, taken on the test's own thread one step per tick of a thread
// timer, each step once the drag loop has seen the one before (see
// GridDragDropTest.cpp), and grids at known places on a shown form.
#pragma once

#include "DataGridSupport.h"
#include <functional>
#include <vector>

namespace datagrid_test {

// A key pressed or let go, as real input.
void Key(WORD Vk, bool Down);
void Escape();

// What the grids report to the walk.
struct TDragSignals {
    bool pressed = false;
    bool started = false;
    bool ended = false;
    int overs = 0;
    HWND image = nullptr;
    // Where the source saw the mouse last, as an offset from the press
    // (recorded by a test that nudges), and whether the drag had started once
    // the nudges were seen.
    POINT lastMove{0, 0};
    bool startedByNudges = false;
    // The walk saw nothing for 30 s and gave up with Escape.
    bool gaveUp = false;
};

// One walk of the real mouse: pressed, then away from the press so that the
// drag starts, then over each point (each seen by two drag-over calls), then
// released there (with Ctrl held, or Escape first).
struct TWalk {
    std::vector<POINT> path;
    bool ctrl = false;
    bool escape = false;
    // At the last point, before the release: a state the walk waits for
    // while the drag loop goes on.
    std::function<bool()> awaitAtEnd;
    // Moves from the press point before the drag is started, each seen by
    // the source before the next; then the move that starts it.
    std::vector<POINT> nudges;
    POINT away{8, 4};
};

// Takes the steps of a walk on the test's thread, one per timer tick, each
// once the one before was seen.
class TWalker {
public:
    TWalker(TDragSignals& Signals, const TWalk& W, POINT Start);
    // Runs the messages, and with them the drag loop, until the walk is over.
    void Run();

private:
    struct TStep {
        std::function<void()> act;
        std::function<bool()> seen;
    };
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Step();
    void GiveUp();

    static TWalker* walking_;
    TDragSignals& signals_;
    std::vector<TStep> steps_;
    size_t taken_ = 0;
    ULONGLONG takenAt_ = 0;
    int oversAtMove_ = 0;
    bool over_ = false;
};

// Presses the real left button at Start and walks from there.
void Drag(TDragSignals& Signals, POINT Start, const TWalk& W);

// A form with grids at known places on the screen.
struct TDragForm {
    TOwned<TForm> form{New<TForm>(nullptr)};
    TDragForm()
    {
        form->SetBounds(20, 20, 760, 520);
        form->Show();
    }
    TAdvStringGrid* AddGrid(int Left, int Cols, int Rows)
    {
        auto* g = New<TAdvStringGrid>(form.get());
        g->SetParent(form.get());
        g->SetBounds(Left, 10, 330, 400);
        g->SetColCount(Cols);
        g->SetRowCount(Rows);
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->SetDefaultColWidth(60);
        Fill(g);
        return g;
    }
    void Ready()
    {
        form->Show();
        SetForegroundWindow(form->Handle());
        Application->ProcessMessages();
    }
};

POINT CellCentre(TAdvStringGrid* g, int c, int r);

// Watches a source grid and its targets.
void Watch(TDragSignals& s, TAdvStringGrid* Source, std::vector<TAdvStringGrid*> Targets, int& StopEffect);

// A grid of four columns whose whole rows drag out and drop in.
TAdvStringGrid* AddRowGrid(TDragForm& f, int Left, int Rows);

// A grid of five columns and six rows whose columns are reordered by
// dragging their headers over OLE (not by the grid's own column move).
TAdvStringGrid* AddColumnGrid(TDragForm& f);

// One drag of the real mouse out of Source, watched there and at Targets.
struct TWatchedDrag {
    TDragSignals signals;
    int stop = -1; // the effect OnOleDragStop gave; -1: it did not come
    TWatchedDrag(TAdvStringGrid* Source, std::vector<TAdvStringGrid*> Targets)
    {
        Watch(signals, Source, std::move(Targets), stop);
    }
    TWatchedDrag(const TWatchedDrag&) = delete;
    TWatchedDrag& operator=(const TWatchedDrag&) = delete;
    void Run(POINT Start, const TWalk& W) { Drag(signals, Start, W); }
};


} // namespace datagrid_test
