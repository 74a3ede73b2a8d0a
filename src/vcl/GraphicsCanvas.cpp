// TCanvas: the canvas's pen, brush and font selected into a device context.
#include "Graphics.h"

namespace {

// Keeps a device context in step with the canvas's pen, brush and font, and draws through it.
// Drawing methods name the state they need; RequiredState obtains a handle if there is none and
// selects just the objects whose flags are missing from state_. A change to the pen or brush, or
// to the font beyond its colour, puts a stock object back and drops that flag, so the next drawing
// call selects the new one. Methods that paint directly raise Changing before and Changed after.
constexpr int RasterOps[] = {
    R2_BLACK, R2_WHITE, R2_NOP, R2_NOT, R2_COPYPEN, R2_NOTCOPYPEN, R2_MERGEPENNOT,
    R2_MASKPENNOT, R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN, R2_NOTMERGEPEN,
    R2_MASKPEN, R2_NOTMASKPEN, R2_XORPEN, R2_NOTXORPEN,
};

} // namespace

TCanvas::TCanvas()
    : font_(New<TFont>()), pen_(New<TPen>()), brush_(New<TBrush>())
{
    // A changed object must leave the DC before its handle is replaced.
    font_->OnChange = [this](TObject*) {
        // A new colour alone keeps the font selected: selecting a font is the
        // dearest thing a canvas does.
        if (state_.Contains(csFontValid) && font_->HandleCurrent()) {
            SetTextColor(handle_, ColorToRGB(font_->GetColor()));
            return;
        }
        if (state_.Contains(csFontValid)) {
            SelectObject(handle_, GetStockObject(SYSTEM_FONT));
            state_.Exclude(csFontValid);
        }
    };
    pen_->OnChange = [this](TObject*) {
        if (state_.Contains(csPenValid)) {
            SelectObject(handle_, GetStockObject(BLACK_PEN));
            state_.Exclude(csPenValid);
        }
    };
    brush_->OnChange = [this](TObject*) {
        if (state_.Contains(csBrushValid)) {
            SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
            state_.Exclude(csBrushValid);
        }
    };
}

TCanvas::~TCanvas()
{
    // Derived canvases free their own DC before this runs; a lent one is
    // only given back its stock objects.
    SetHandle(nullptr);
}

HDC TCanvas::GetHandle()
{
    // Callers draw on the handle with the platform's own calls (DrawText and
    // the like), which must find the canvas's font, pen and brush selected.
    RequiredState({csHandleValid, csFontValid, csPenValid, csBrushValid});
    return handle_;
}

void TCanvas::SetHandle(HDC Value)
{
    // Setting the same handle again keeps the selections and flags as they are.
    if (Value == handle_)
        return;
    // The old context gets its stock objects back while handle_ still names it.
    if (handle_)
        DeselectHandles();
    handle_ = Value;
    // The flags described the old context. With a null handle they all stay clear, so the next
    // RequiredState goes through CreateHandle.
    state_.Clear();
    if (handle_)
        state_.Include(csHandleValid);
}

// Puts stock objects in place of the canvas's own, because GDI cannot properly delete an object
// that is still selected. csHandleValid stays set, so the context itself remains in use.
void TCanvas::DeselectHandles()
{
    if (!handle_)
        return;
    if (state_.Contains(csPenValid))
        SelectObject(handle_, GetStockObject(BLACK_PEN));
    if (state_.Contains(csBrushValid))
        SelectObject(handle_, GetStockObject(HOLLOW_BRUSH));
    if (state_.Contains(csFontValid))
        SelectObject(handle_, GetStockObject(SYSTEM_FONT));
    state_.Exclude(csPenValid).Exclude(csBrushValid).Exclude(csFontValid);
}

void TCanvas::Refresh() { DeselectHandles(); }

void TCanvas::RequiredState(TCanvasState ReqState)
{
    // Only the missing flags cost any work: with handle and font valid, a request for handle, font
    // and brush leaves just the brush, and only SelectBrush runs.
    TCanvasState needed = ReqState - state_;
    if (needed.Empty())
        return;
    // The handle comes first because the three selections below write to handle_.
    if (needed.Contains(csHandleValid)) {
        CreateHandle();
        if (!handle_)
            throw EInvalidOperation(L"Canvas does not allow drawing");
        state_.Include(csHandleValid);
    }
    if (needed.Contains(csFontValid))
        SelectFont();
    if (needed.Contains(csPenValid))
        SelectPen();
    if (needed.Contains(csBrushValid))
        SelectBrush();
}

void TCanvas::SelectFont()
{
    SelectObject(handle_, font_->GetHandle());
    SetTextColor(handle_, ColorToRGB(font_->GetColor()));
    state_.Include(csFontValid);
}

void TCanvas::SelectPen()
{
    SelectObject(handle_, pen_->GetHandle());
    // The pen's mode is an index into RasterOps, whose order differs from the numeric order of the
    // R2 constants: mode 4 gives R2_COPYPEN, which is 13.
    SetROP2(handle_, RasterOps[pen_->GetMode()]);
    state_.Include(csPenValid);
}

void TCanvas::SelectBrush()
{
    HBRUSH brush = brush_->GetHandle();
    UnrealizeObject(brush);
    SelectObject(handle_, brush);
    // Background colour and mode travel with the brush, which is why text output asks for
    // csBrushValid. Any style but bsSolid leaves the gaps behind text and hatching unpainted.
    SetBkColor(handle_, ColorToRGB(brush_->GetColor()));
    SetBkMode(handle_, brush_->GetStyle() == bsSolid ? OPAQUE : TRANSPARENT);
    state_.Include(csBrushValid);
}

// The drawing methods here do not take the lock; a caller sharing the canvas between threads holds
// it around them. lockCount_ changes only while the lock is held, hence the increment after
// locking and the decrement before unlocking.
void TCanvas::Lock()
{
    lock_.lock();
    ++lockCount_;
}

bool TCanvas::TryLock()
{
    if (!lock_.try_lock())
        return false;
    ++lockCount_;
    return true;
}

void TCanvas::Unlock()
{
    --lockCount_;
    lock_.unlock();
}

// Raised before RequiredState in the drawing methods, so a pen or brush altered by the handler is
// selected in time for the same call.
void TCanvas::Changing()
{
    FireEvent(OnChanging, this);
}

void TCanvas::Changed()
{
    FireEvent(OnChange, this);
}

// ---------------------------------------------------------------------------
void TCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    Changing();
    // An arc is an open line with nothing to fill, so no brush is requested, unlike Chord and Pie.
    RequiredState({csHandleValid, csPenValid});
    ::Arc(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Chord(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Chord(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Pie(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Pie(handle_, X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Ellipse(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Rectangle(handle_, X1, Y1, X2, Y2);
    Changed();
}

void TCanvas::RoundRect(int X1, int Y1, int X2, int Y2, int X3, int Y3)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::RoundRect(handle_, X1, Y1, X2, Y2, X3, Y3);
    Changed();
}

void TCanvas::Polygon(const TPoint* Points, int Count)
{
    // An empty list returns before Changing, so no event is raised for it.
    if (!Points || Count <= 0)
        return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polygon(handle_, Points, Count);
    Changed();
}

void TCanvas::Polyline(const TPoint* Points, int Count)
{
    if (!Points || Count <= 0)
        return;
    Changing();
    // The line has no interior, but the gaps of a dashed pen use the background colour and mode
    // that SelectBrush sets. LineTo asks for the brush too.
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::Polyline(handle_, Points, Count);
    Changed();
}

// Accepts 4, 7, 10 and so on points; 6 are ignored without events, since 5 % 3 is 2.
void TCanvas::PolyBezier(const std::vector<TPoint>& Points)
{
    // A Bezier chain is a start point and three points per segment.
    if (Points.size() < 4 || (Points.size() - 1) % 3 != 0)
        return;
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::PolyBezier(handle_, Points.data(), static_cast<DWORD>(Points.size()));
    Changed();
}

// Moves the position LineTo starts from; nothing is painted, so no events are raised.
void TCanvas::MoveTo(int X, int Y)
{
    RequiredState({csHandleValid});
    MoveToEx(handle_, X, Y, nullptr);
}

void TCanvas::LineTo(int X, int Y)
{
    Changing();
    RequiredState({csHandleValid, csPenValid, csBrushValid});
    ::LineTo(handle_, X, Y);
    Changed();
}

TPoint TCanvas::GetPenPos()
{
    RequiredState({csHandleValid});
    POINT p{};
    GetCurrentPositionEx(handle_, &p);
    return p;
}

// ---------------------------------------------------------------------------
void TCanvas::FillRect(const TRect& Rect)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FillRect(handle_, &Rect, brush_->GetHandle());
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    ::FrameRect(handle_, &Rect, brush_->GetHandle());
    Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect)
{
    Changing();
    // The focus rectangle is drawn by XOR, so a second call with the same rectangle removes it.
    RequiredState({csHandleValid, csBrushValid});
    ::DrawFocusRect(handle_, &Rect);
    Changed();
}

void TCanvas::FloodFill(int X, int Y, TColor Color, TFillStyle FillStyle)
{
    Changing();
    RequiredState({csHandleValid, csBrushValid});
    // With fsSurface the fill spreads over pixels of Color; otherwise it spreads until it meets
    // Color as a border.
    ExtFloodFill(handle_, X, Y, ColorToRGB(Color),
                 FillStyle == fsSurface ? FLOODFILLSURFACE : FLOODFILLBORDER);
    Changed();
}

// A point outside the clipping region yields CLR_INVALID, passed on through the cast.
TColor TCanvas::GetPixels(int X, int Y)
{
    RequiredState({csHandleValid});
    return static_cast<TColor>(GetPixel(handle_, X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Value)
{
    Changing();
    RequiredState({csHandleValid, csPenValid});
    SetPixel(handle_, X, Y, ColorToRGB(Value));
    Changed();
}

// ---------------------------------------------------------------------------
void TCanvas::TextOut(int X, int Y, const String& Text)
{
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    ExtTextOutW(handle_, X, Y, static_cast<UINT>(textFlags_), nullptr, Text.c_str(),
                static_cast<UINT>(Text.size()), nullptr);
    // The pen continues after the text, so that outputs can be chained.
    MoveTo(X + TextWidth(Text), Y);
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const String& Text)
{
    Changing();
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    UINT options = ETO_CLIPPED | static_cast<UINT>(textFlags_);
    // ETO_OPAQUE fills all of Rect with the brush colour, not just the area behind the characters;
    // bsClear leaves what was there.
    if (brush_->GetStyle() != bsClear)
        options |= ETO_OPAQUE;
    ExtTextOutW(handle_, X, Y, options, &Rect, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
    Changed();
}

TSize TCanvas::TextExtent(const String& Text)
{
    RequiredState({csHandleValid, csFontValid});
    // Stays 0 by 0 if the measurement fails.
    SIZE size{};
    GetTextExtentPoint32W(handle_, Text.c_str(), static_cast<int>(Text.size()), &size);
    return size;
}

// ---------------------------------------------------------------------------
void TCanvas::Draw(int X, int Y, TGraphic* Graphic)
{
    if (!Graphic || Graphic->GetEmpty())
        return;
    // No events are raised here because the graphic may do so itself, as TIcon::Draw does; adding
    // them would double the notifications.
    RequiredState({csHandleValid});
    Graphic->Draw(this, Bounds(X, Y, Graphic->GetWidth(), Graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic)
{
    if (!Graphic || Graphic->GetEmpty())
        return;
    RequiredState({csHandleValid});
    Graphic->Draw(this, Rect);
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source)
{
    if (!Canvas)
        return;
    Changing();
    // Copying a monochrome source to a colour target uses the target's text and background
    // colours, which SelectFont and SelectBrush set. In the opposite direction the source's
    // background colour decides which pixels turn white, so the source canvas needs its brush as
    // well.
    RequiredState({csHandleValid, csFontValid, csBrushValid});
    Canvas->RequiredState({csHandleValid, csBrushValid});
    int oldMode = SetStretchBltMode(handle_, COLORONCOLOR);
    StretchBlt(handle_, Dest.left, Dest.top, Dest.Width(), Dest.Height(), Canvas->handle_,
               Source.left, Source.top, Source.Width(), Source.Height(), copyMode_);
    // The stretch mode belongs to the context, so the previous one is put back for other users of
    // the handle.
    SetStretchBltMode(handle_, oldMode);
    Changed();
}

TRect TCanvas::GetClipRect()
{
    RequiredState({csHandleValid});
    RECT r{};
    GetClipBox(handle_, &r);
    return r;
}
