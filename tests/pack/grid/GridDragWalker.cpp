// The walk of the real mouse for the drag tests, and the grids they drag between.
#include "GridDragWalker.h"
#include "GridKeyInput.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>

namespace datagrid_test {

void Key(WORD Vk, bool Down)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = Vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(Vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = Down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &in, sizeof in);
}

void Escape()
{
    Key(VK_ESCAPE, true);
    Key(VK_ESCAPE, false);
}

TWalker* TWalker::walking_ = nullptr;

TWalker::TWalker(TDragSignals& Signals, const TWalk& W, POINT Start)
    : signals_(Signals)
{
    TDragSignals& s = Signals;
    const auto at = [Start](POINT D) { return POINT{Start.x + D.x, Start.y + D.y}; };
    steps_.push_back({[] { SendMouseButton(MOUSEEVENTF_LEFTDOWN); }, [&s] { return s.pressed; }});
    // Each nudge waits for the source to see that very point: any earlier
    // move counted instead would let the next nudge merge with this one.
    for (const POINT& d : W.nudges)
        steps_.push_back({[at, d] { MoveMouseTo(at(d)); },
                          [&s, d] { return s.started || (s.lastMove.x == d.x && s.lastMove.y == d.y); }});
    steps_.push_back({[&s, at, away = W.away] {
                          s.startedByNudges = s.started;
                          MoveMouseTo(at(away));
                      },
                      [&s] { return s.started; }});
    for (const POINT& p : W.path)
        steps_.push_back({[this, p] {
                              MoveMouseTo(POINT{p.x - 2, p.y});
                              MoveMouseTo(p);
                              oversAtMove_ = signals_.overs;
                          },
                          [this] { return signals_.overs >= oversAtMove_ + 2 || signals_.ended; }});
    if (W.awaitAtEnd)
        steps_.push_back({[] {}, W.awaitAtEnd});
    steps_.push_back({[W] {
                          if (W.escape)
                              Escape();
                          if (!W.ctrl) {
                              SendMouseButton(MOUSEEVENTF_LEFTUP);
                              return;
                          }
                          // Ctrl and the release in one batch: the drag loop
                          // reads the keyboard's state as the release comes.
                          INPUT in[2]{};
                          in[0].type = INPUT_KEYBOARD;
                          in[0].ki.wVk = VK_CONTROL;
                          in[0].ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_CONTROL, MAPVK_VK_TO_VSC));
                          in[1].type = INPUT_MOUSE;
                          in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
                          SendInput(2, in, sizeof(INPUT));
                      },
                      [&s] { return s.ended; }});
    if (W.ctrl)
        steps_.push_back({[] { Key(VK_CONTROL, false); }, [] { return true; }});
}

void TWalker::Run()
{
    walking_ = this;
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, Tick);
    while (!over_) {
        Application->ProcessMessages();
        if (!over_)
            WaitMessage();
    }
    KillTimer(nullptr, timer);
    walking_ = nullptr;
    Application->ProcessMessages();
}

void CALLBACK TWalker::Tick(HWND, UINT, UINT_PTR, DWORD)
{
    if (walking_)
        walking_->Step();
}

void TWalker::Step()
{
    if (over_)
        return;
    if (taken_ > 0 && !steps_[taken_ - 1].seen()) {
        if (GetTickCount64() - takenAt_ > 30000)
            GiveUp();
        return;
    }
    if (taken_ == steps_.size()) {
        over_ = true;
        return;
    }
    steps_[taken_++].act();
    takenAt_ = GetTickCount64();
}

void TWalker::GiveUp()
{
    ADD_FAILURE() << "the walk saw nothing for 30 s after step " << taken_ << " of " << steps_.size();
    signals_.gaveUp = true;
    over_ = true;
    Escape();
    SendMouseButton(MOUSEEVENTF_LEFTUP);
}

// Presses the real left button at Start and walks from there. A press
// where the walk before pressed, within the platform's double-click time,
// is a double click, which starts no drag: rather than wait for that time
// to pass, the press goes a few pixels aside, out of the double click's reach.
void Drag(TDragSignals& Signals, POINT Start, const TWalk& W)
{
    static POINT lastPress{INT_MIN / 2, INT_MIN / 2};
    const int reachX = GetSystemMetrics(SM_CXDOUBLECLK), reachY = GetSystemMetrics(SM_CYDOUBLECLK);
    if (std::abs(Start.x - lastPress.x) <= reachX && std::abs(Start.y - lastPress.y) <= reachY)
        Start.x = lastPress.x + (Start.x > lastPress.x ? 1 : -1) * (reachX + 1);
    lastPress = Start;
    SetCursorPos(Start.x, Start.y);
    MoveMouseTo(Start);
    Application->ProcessMessages();
    TWalker(Signals, W, Start).Run();
}

POINT CellCentre(TAdvStringGrid* g, int c, int r)
{
    const TRect cell = g->CellRect(c, r);
    return g->ClientToScreen(POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
}

// Watches a source grid and its targets.
void Watch(TDragSignals& s, TAdvStringGrid* Source, std::vector<TAdvStringGrid*> Targets, int& StopEffect)
{
    Source->OnMouseDown = [&s](TObject*, TMouseButton, TShiftState, int, int) { s.pressed = true; };
    Source->OnOleDragStart = [&s](TObject*, int, int) { s.started = true; };
    Source->OnEndBlockFocus = [&s](TObject*) {
        if (s.started)
            s.ended = true;
    };
    Source->OnOleDragStop = [&StopEffect](TObject*, int Effect) { StopEffect = Effect; };
    for (TAdvStringGrid* t : Targets)
        t->OnOleDragOver = [&s, Source](TObject*, int, int, bool&) {
            ++s.overs;
            if (TForm* image = Source->GetDragImage())
                if (image->HandleAllocated())
                    s.image = image->GetHandle();
        };
}

// A grid of four columns whose whole rows drag out and drop in.
TAdvStringGrid* AddRowGrid(TDragForm& f, int Left, int Rows)
{
    TAdvStringGrid* g = f.AddGrid(Left, 4, Rows);
    g->SetOptions(g->GetOptions() + goRowSelect);
    TDragDropSettings* dd = g->GetDragDropSettings();
    dd->SetOleDropSource(true);
    dd->SetOleDropTarget(true);
    dd->SetOleEntireRows(true);
    // Dropped text is pasted, which a grid without editing takes only so.
    g->GetNavigation()->SetAllowClipboardAlways(true);
    return g;
}

// A grid of five columns and six rows whose columns are reordered by
// dragging their headers over OLE (not by the grid's own column move).
TAdvStringGrid* AddColumnGrid(TDragForm& f)
{
    TAdvStringGrid* g = f.AddGrid(10, 5, 6);
    g->SetEnhRowColMove(false);
    TDragDropSettings* dd = g->GetDragDropSettings();
    dd->SetOleDropSource(true);
    dd->SetOleDropTarget(true);
    dd->SetOleColumnDragDrop(true);
    dd->SetOleColumnReorder(true);
    return g;
}

} // namespace datagrid_test
