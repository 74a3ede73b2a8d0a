// A computer list of many lines going into the list. The platform's edit
// takes tens of microseconds for each line it is given, seconds for a list
// of a hundred thousand names: the list goes in a piece at a time from a
// timer, so that between the pieces the window answers, paints and takes
// clicks, and the count beside the list shows how far it is. Every command
// that reads the list reads the whole list it will be; every command that
// replaces it stops the pieces first.
#include "Unit1.h"
#include "MemoLines.h"
#include <algorithm>
#include <chrono>

namespace {

// A list of up to this many lines goes in at once, as any text does.
constexpr int LinesAtOnce = 2000;
// A piece should cost the window about this long; the pieces' size follows
// the pace of the last one. Fewer, larger pieces cost the edit less in all:
// it walks its lines for each.
constexpr double PieceSeconds = 0.25;
constexpr int FirstPieceLines = 1000;
constexpr int FewestPieceLines = 200;
constexpr int MostPieceLines = 100000;

int CountLines(const String& Text)
{
    return static_cast<int>(std::count(Text.begin(), Text.end(), L'\n'));
}

double SecondsNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

String TForm1::TListFill::NextPiece()
{
    const int lines = pieceLines_ > 0 ? pieceLines_ : FirstPieceLines;
    std::size_t end = at_;
    int taken = 0;
    while (taken < lines && end < text_.size()) {
        const std::size_t lineEnd = text_.find(L'\n', end);
        end = lineEnd == String::npos ? text_.size() : lineEnd + 1;
        ++taken;
    }
    String piece = text_.substr(at_, end - at_);
    at_ = end;
    linesIn_ += taken;
    lastLines_ = taken;
    return piece;
}

void TForm1::TListFill::PieceTook(double Seconds)
{
    if (lastLines_ <= 0)
        return;
    const double perLine = std::max(Seconds, 1e-6) / lastLines_;
    pieceLines_ = static_cast<int>(std::clamp(PieceSeconds / perLine, double(FewestPieceLines), double(MostPieceLines)));
}

void TForm1::FillComputerList(String Text)
{
    StopFillingComputerList();
    if (CountLines(Text) <= LinesAtOnce) {
        Memo2->GetLines()->SetText(Text);
        return;
    }
    // Typing would land between the pieces; the list takes keys again once whole.
    Memo2->SetReadOnly(true);
    Memo2->GetLines()->Clear();
    listFill_ = std::make_unique<TListFill>(std::move(Text));
    FillComputerListStep();
    if (listFill_)
        SetTimer(Handle(), FillTimer, USER_TIMER_MINIMUM, nullptr);
}

// A timer's message comes only when no input, posted message or painting
// waits: a click between two pieces acts before the next one.
void TForm1::FillComputerListStep()
{
    if (!listFill_)
        return;
    const String piece = listFill_->NextPiece();
    const double start = SecondsNow();
    AppendMemoLines(Memo2, piece);
    listFill_->PieceTook(SecondsNow() - start);
    if (!listFill_->Done()) {
        Label2->SetCaption(IntToStr(listFill_->LinesIn()));
        return;
    }
    StopFillingComputerList();
    // The list's change, told once: the count shows its lines.
    EndAppendingMemoLines(Memo2);
}

void TForm1::StopFillingComputerList()
{
    if (!listFill_)
        return;
    if (HandleAllocated())
        KillTimer(Handle(), FillTimer);
    listFill_.reset();
    Memo2->SetReadOnly(false);
}

String TForm1::ComputerListText() const
{
    return listFill_ ? listFill_->Text() : Memo2->GetText();
}
