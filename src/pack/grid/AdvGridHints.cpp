// The grid's hint window (marked-up or packed wide text, kept on its
// monitor) and the answers to its balloon tooltip's text requests.
#include "AdvGrid.h"
#include <richedit.h>
#include "AdvUtil.h"
#include "ComCtrls.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "GridHTML.h"
#include "HTMLUtils.h"
#include "PlatformProbe.h"
#include <commctrl.h>
#include <algorithm>

namespace {

// The name sits in a function-local static, so it is built on first use and shared by every hint
// window. Both accessors below go through this reference, so a change affects the next hint
// measured or painted, whichever window shows it.
String& HintFont()
{
    static String name = L"Tahoma";
    return name;
}

// The width ActivateHint offers the text when it measures. CalcHintRect uses its caller's MaxWidth
// instead, so the two can arrive at different sizes for the same hint.
constexpr int HintMeasureWidth = 1008;
// Both limits count characters and include the "..." that marks a cut.
constexpr size_t BalloonTextLimit = 2048;
constexpr size_t BalloonTitleLimit = 100;

// Measures or draws Text as the hint's mini-HTML.
SIZE HintHTML(TCanvas* Canvas, const String& Text, const TRect& R, bool Measure, TCustomImageList* Images,
              TPictureContainer* Container)
{
    // The drawing routine fills all of these, but only xsize and ysize are wanted here. The rest
    // exist because it takes them by reference.
    String anchor, strip, focusAnchor, hint, controlID, controlValue, controlType;
    int xsize = 0, ysize = 0, links = 0, mouseLink = 0;
    TRect hoverRect, controlRect;
    GridHTMLDraw(Canvas, Text, R, Images, 0, 0, -1, -1, 1, false, Measure, false, false, false, false, Measure,
                 false, L"", 0.0, 0xFF0000, clNone, clNone, 0x808080, anchor, strip, focusAnchor, hint, xsize, ysize,
                 links, mouseLink, hoverRect, controlRect, controlID, controlValue, controlType, nullptr, Container,
                 nullptr, bdLeftToRight);
    return {xsize, ysize};
}

// The balloon's text: tabs read as spaces (but one at the very end), line
// breaks and tabs in front dropped, a long text cut with "...".
String BalloonReady(const String& Text)
{
    String text = Text;
    // Comparing i + 1 with the size, rather than i with size() - 1, keeps the loop from running on
    // an empty text, where the unsigned subtraction would wrap around.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == L'\t')
            text[i] = L' ';
    size_t first = 0;
    while (first < text.size() && (text[first] == L'\t' || text[first] == L'\n' || text[first] == L'\r'))
        ++first;
    text.erase(0, first);
    // A text of 3000 characters keeps its first 2045 and gains three dots, which makes exactly
    // 2048.
    if (text.size() > BalloonTextLimit)
        text = text.substr(0, BalloonTextLimit - 3) + L"...";
    return text;
}

} // namespace

void SetHintFontName(const String& Name) { HintFont() = Name; }
const String& HintFontName() { return HintFont(); }

// --- the hint window ------------------------------------------------------------------------

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

void THTMLHintWindow::CreateParams(TCreateParams& Params)
{
    // The base class fills Params first; the changes below adjust what it set and would be lost if
    // made earlier.
    THintWindow::CreateParams(Params);
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    const TPlatformProbe& probe = PlatformProbe();
    // The drop shadow class style exists from Windows XP on, which is version 5.1: 5.0 fails the
    // test, while 5.1 and 6.0 pass.
    if (probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor >= 1))
        Params.WindowClass.style |= CS_DROPSHADOW;
    else
        Params.WindowClass.style &= ~static_cast<UINT>(CS_DROPSHADOW);
}

// Besides returning the size, this leaves state behind for packed wide text: the canvas font takes
// the shared hint font's name, and FWideCaption holds the unpacked text that Paint later draws.
// Paint does not unpack again, so the hint on show must be the last one measured.
SIZE THTMLHintWindow::MeasureHint(const String& AHint, int Width, bool& Wide)
{
    TCanvas* canvas = GetCanvas();
    Wide = ClassifyCellText(AHint, true) == ctkPackedWide;
    if (Wide) {
        canvas->GetFont()->SetName(HintFontName());
        FWideCaption = UnpackWideText(AHint);
        RECT r{0, 0, Width, 0};
        TMemoryDC dc;
        // Declared after dc, so it is destroyed first, while the device context still exists.
        const TSelectObject font(dc.Get(), canvas->GetFont()->GetHandle());
        DRAWTEXTPARAMS params{};
        params.cbSize = sizeof(params);
        // With DT_CALCRECT nothing is drawn; r is resized to fit the text. As it is a single line,
        // Width does not wrap it and the result may be wider.
        DrawTextExW(dc.Get(), FWideCaption.data(), static_cast<int>(FWideCaption.size()), &r,
                    DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE, &params);
        return {r.right - r.left, r.bottom - r.top};
    }
    // Measured on a memory bitmap: the window may not exist yet.
    TOwned<TBitmap> bitmap(New<TBitmap>());
    bitmap->SetSize(1, 1);
    // Markup is measured in the window's own font, so that the size agrees with what Paint draws
    // on the window's canvas.
    bitmap->GetCanvas()->GetFont()->Assign(canvas->GetFont());
    return HintHTML(bitmap->GetCanvas(), AHint, TRect(0, 0, Width, 0), true, FImages, FPictureContainer);
}

RECT THTMLHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void*)
{
    bool wide = false;
    const SIZE size = MeasureHint(AHint, MaxWidth, wide);
    return {0, 0, size.cx, size.cy};
}

// Only the top left corner of Rect matters: right and bottom are worked out again from a fresh
// measurement. The measured size is kept in FTextWidth and FTextHeight, and Paint needs that
// height to centre the text.
void THTMLHintWindow::ActivateHint(RECT Rect, const String& AHint)
{
    SetCaption(AHint);
    bool wide = false;
    const SIZE size = MeasureHint(AHint, HintMeasureWidth, wide);
    // Paint insets the text by 4 pixels on either side. Wide text gets just those 8, and markup
    // gets 8 more to spare.
    const int extra = wide ? 8 : 16;
    FTextWidth = size.cx;
    FTextHeight = size.cy;
    Rect.right = Rect.left + FTextWidth + extra;
    Rect.bottom = Rect.top + FTextHeight + 4;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    // If the monitor cannot be queried, the hint stays where the caller asked for it.
    if (GetMonitorInfoW(MonitorFromPoint({Rect.left, Rect.top}, MONITOR_DEFAULTTONEAREST), &monitor)) {
        if (Rect.right > monitor.rcMonitor.right) {
            // The width must be read from the old edges before left changes, and right is then set
            // anew. Markup 100 wide at left 1850 ends at 1966; on a monitor ending at 1920 left
            // becomes 1920 - 116 - 2 = 1802 and right 1918.
            Rect.left = monitor.rcMonitor.right - (Rect.right - Rect.left) - 2;
            Rect.right = Rect.left + extra + FTextWidth;
        }
        if (Rect.bottom > monitor.rcMonitor.bottom) {
            Rect.bottom = monitor.rcMonitor.bottom - 2;
            Rect.top = Rect.bottom - FTextHeight - 4;
        }
    }
    SetBounds(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
    // SetBounds has already set the size, so this call only raises, places and shows the window,
    // without taking the focus from the control being worked in.
    SetWindowPos(GetHandle(), HWND_TOPMOST, Rect.left, Rect.top, 0, 0,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
    Invalidate();
}

void THTMLHintWindow::ActivateHintData(RECT Rect, const String& AHint, void* AData)
{
    // AData must be null or have been made from a TObject pointer, since the cast from void cannot
    // check it. For null or any other object, whatever was lent before stays in place.
    if (auto* grid = dynamic_cast<TAdvStringGrid*>(static_cast<TObject*>(AData))) {
        // Lent before the base class takes over, because both measuring and painting read these
        // fields.
        SetImages(grid->GetGridImages());
        SetPictureContainer(grid->GetPictureContainer());
    }
    THintWindow::ActivateHintData(Rect, AHint, AData);
}

namespace {

template <class T>
void Lend(THTMLHintWindow* Window, T*& Field, T* Value)
{
    // The old lender is released before the field is overwritten, as its pointer is lost
    // afterwards. Null is accepted on either side, and lending the same object again simply
    // registers it anew.
    if (Field)
        Field->RemoveFreeNotification(Window);
    Field = Value;
    if (Field)
        Field->FreeNotification(Window);
}

} // namespace

void THTMLHintWindow::SetImages(TCustomImageList* Value) { Lend(this, FImages, Value); }

void THTMLHintWindow::SetPictureContainer(TPictureContainer* Value) { Lend(this, FPictureContainer, Value); }

void THTMLHintWindow::Notification(TComponent* AComponent, TOperation Operation)
{
    THintWindow::Notification(AComponent, Operation);
    // The lender is being destroyed, so the pointer is dropped; otherwise the next measurement or
    // paint would use a dead object.
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
    if (Operation == opRemove && AComponent == FPictureContainer)
        FPictureContainer = nullptr;
}

void THTMLHintWindow::Paint()
{
    TCanvas* canvas = GetCanvas();
    const RECT client = GetClientRect();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(client);
    TPen* pen = canvas->GetPen();
    pen->SetColor(cl3DLight);
    // LineTo leaves out its end point. In a client area of 100 by 20 the light line covers the
    // left and top edges but not pixel (99, 0). The dark line then runs up to y = -1 so that this
    // corner is painted too.
    canvas->MoveTo(client.left, client.bottom - 2);
    canvas->LineTo(client.left, client.top);
    canvas->LineTo(client.right - 1, client.top);
    pen->SetColor(cl3DDkShadow);
    canvas->MoveTo(client.left, client.bottom - 1);
    canvas->LineTo(client.right - 1, client.bottom - 1);
    canvas->LineTo(client.right - 1, client.top - 1);

    TRect text(client.left + 4, 0, client.right - 4, 0);
    // ActivateHint made the window 4 pixels taller than the text, so at that size the text starts
    // 2 pixels down.
    text.top = client.top + (client.bottom - client.top - FTextHeight) / 2;
    text.bottom = text.top + FTextHeight + 8;
    canvas->GetBrush()->SetColor(GetColor());
    const String caption = GetCaption();
    if (ClassifyCellText(caption, true) == ctkPackedWide) {
        canvas->GetFont()->SetName(HintFontName());
        HDC dc = canvas->GetHandle();
        const TSelectObject font(dc, canvas->GetFont()->GetHandle());
        SetBkMode(dc, TRANSPARENT);
        // This branch draws with GDI directly on the handle, so font, background mode and colour
        // are set here by hand.
        SetTextColor(dc, ColorToRGB(canvas->GetFont()->GetColor()));
        RECT r = text;
        DrawTextW(dc, FWideCaption.c_str(), static_cast<int>(FWideCaption.size()), &r, DT_NOPREFIX | DT_SINGLELINE);
        return;
    }
    HintHTML(canvas, caption, text, false, FImages, FPictureContainer);
}

void THTMLHintWindow::Dispatch(TMessage& Message)
{
    THintWindow::Dispatch(Message);
    // Done after the base class has handled the change, so that the repaint shows the new caption.
    if (Message.Msg == CM_TEXTCHANGED)
        Invalidate();
}

// The hint window class is the application's, not the grid's: the grid
// that writes last decides how every control's hints are drawn.
void TAdvStringGrid::SetUseHTMLHints(bool Value)
{
    FUseHTMLHints = Value;
    if (Value)
        HintWindowClass = [](TComponent* AOwner) -> THintWindow* { return New<THTMLHintWindow>(AOwner); };
    else
        HintWindowClass = [](TComponent* AOwner) -> THintWindow* { return New<THintWindow>(AOwner); };
}

// --- the balloon tooltip's requests -----------------------------------------------------------

void TAdvStringGrid::HandleWMNotify(TMessage& Message)
{
    auto* header = reinterpret_cast<NMHDR*>(Message.LParam);
    if (!header) {
        TBaseGrid::WndProc(Message);
        return;
    }
    // There is no return here: the message goes on through the tests below and reaches the base
    // class as well.
    if (header->code == EN_REQUESTRESIZE)
        RichRequestResize(Message);
    if (header->code == DTN_DATETIMECHANGE) {
        if (OnDateTimeChange) {
            const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(Message.LParam);
            const SYSTEMTIME& st = change->st;
            // A date without a year, month or day is reported as 0.0 instead of being converted.
            const double value =
                st.wYear == 0 || st.wMonth == 0 || st.wDay == 0 ? 0.0 : SystemTimeToDateTime(st);
            OnDateTimeChange(this, GetCol(), GetRow(), value);
        }
        TBaseGrid::WndProc(Message);
        return;
    }
    if (header->code == TTN_SHOW || header->code == TTN_POP) {
        Message.Result = 0;
        return;
    }
    if (header->code != TTN_NEEDTEXTW || !FBalloonSettings->GetEnable()) {
        TBaseGrid::WndProc(Message);
        return;
    }

    POINT cursor{};
    GetCursorPos(&cursor);
    ::ScreenToClient(GetHandle(), &cursor);
    int col = -1, row = -1;
    MouseToCell(cursor.x, cursor.y, col, row);
    const bool inGrid = col >= 0 && row >= 0 && col < GetColCount() && row < GetRowCount();
    // The column becomes a real index, while the row stays a display row. Outside the grid both
    // keep what MouseToCell gave, and the handler below receives them like that.
    int realCol = inGrid ? RealColIndex(col) : col;
    if (inGrid) {
        // A covered cell of a merged block answers with its base cell's balloon.
        const TPoint base = BaseCell(realCol, row);
        realCol = base.x;
        row = base.y;
    }

    String text;
    if (inGrid) {
        const String cell = GetCellText(realCol, row);
        switch (ClassifyCellText(cell, true)) {
        case ctkHTML: text = GridHTMLToText(cell); break;
        case ctkRTF: {
            // Without a rich edit to convert with, the text stays empty.
            if (TRichEdit* rich = PaintRichEdit()) {
                CellToRich(realCol, row, rich);
                text = rich->GetText();
            }
            break;
        }
        case ctkPackedWide: text = UnpackWideText(cell); break;
        default: text = cell; break;
        }
    }
    text = BalloonReady(text);

    TBalloonIcon icon = biInfo;
    String title;
    if (inGrid) {
        String balloonTitle, balloonText;
        TBalloonIcon balloonIcon = biInfo;
        if (IsBalloon(realCol, row, balloonTitle, balloonText, balloonIcon)) {
            title = balloonTitle;
            // A balloon defined for the cell replaces the cell's text entirely, even when its own
            // text is empty.
            text = BalloonReady(balloonText);
            icon = balloonIcon;
        }
    }
    // A tooltip shows its icon only together with a title, so a blank one stands in for none.
    if (title.empty())
        title = L" ";
    if (OnCellBalloon)
        OnCellBalloon(this, realCol, row, icon, text, title);
    // Checked again because the handler may have put in a longer text or title.
    if (text.size() > BalloonTextLimit)
        text = text.substr(0, BalloonTextLimit - 3) + L"...";
    if (title.size() > BalloonTitleLimit)
        title = title.substr(0, BalloonTitleLimit - 3) + L"...";

    FLastBalloon = TPoint(realCol, row);
    // The tooltip receives a pointer, not a copy, so the text is held in a member that outlives
    // this call.
    FBalloonText = text;
    FBalloonTitle = title;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(Message.LParam);
    info->lpszText = FBalloonText.data();
    info->hinst = nullptr;

    HWND tip = header->hwndFrom;
    // Setting a maximum width is also what lets a tooltip break its text into several lines.
    SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 300);
    // clNone sends nothing, so the tooltip keeps the colour it has.
    if (FBalloonSettings->GetTextColor() != clNone)
        SendMessageW(tip, TTM_SETTIPTEXTCOLOR, ColorToRGB(FBalloonSettings->GetTextColor()), 0);
    if (FBalloonSettings->GetBackgroundColor() != clNone)
        SendMessageW(tip, TTM_SETTIPBKCOLOR, ColorToRGB(FBalloonSettings->GetBackgroundColor()), 0);
    SendMessageW(tip, TTM_SETTITLEW, static_cast<WPARAM>(icon), reinterpret_cast<LPARAM>(FBalloonTitle.c_str()));
    Message.Result = 0;
}
