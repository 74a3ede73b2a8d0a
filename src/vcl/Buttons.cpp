// Speed buttons.
#include "Buttons.h"
#include "StdCtrls.h"
#include <algorithm>

// Paints a windowless button and tracks whether it is up, pressed, held down or disabled. Mouse
// handlers and setters change down_ and state_, then request a repaint, and Paint draws whatever
// state_ says. down_ is the lasting setting of a group button, while state_ is the look of the
// moment, so code that changes one has to bring the other into line. Buttons sharing a parent and
// a group index coordinate through a broadcast message handled in Dispatch. TBitBtn, at the end,
// only stores a picture with its layout values and requests repaints.
TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    ControlStyle = {csCaptureMouse, csDoubleClicks};
    SetBounds(0, 0, 23, 22);
    SetParentFont(true);
    glyph_.reset(New<TBitmap>());
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TSpeedButton::~TSpeedButton() = default;

// Takes the image count from the strip's proportions: 64 by 16 gives 4, while 80 by 16 would give
// 5 and leaves numGlyphs_ as it was. A count set earlier can therefore be replaced here, so call
// SetNumGlyphs after SetGlyph where the two differ. The height test also keeps the division from
// meeting zero.
void TSpeedButton::SetGlyph(TBitmap* value)
{
    glyph_->Assign(value);
    // A strip of square images carries one image per state.
    if (value && value->GetHeight() > 0 && value->GetWidth() % value->GetHeight() == 0) {
        int n = value->GetWidth() / value->GetHeight();
        if (n >= 1 && n <= 4)
            numGlyphs_ = n;
    }
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value)
{
    // At least 1, because PaintGlyphAndCaption divides the strip's width by this count; at most 4,
    // one image for each TButtonState.
    numGlyphs_ = std::clamp(value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetDown(bool value)
{
    // Without a group a button cannot stay down; a pressed group button
    // stays down unless the group allows all up.
    if (groupIndex_ == 0)
        value = false;
    if (value == down_)
        return;
    // A down button in a group without allowAllUp_ ignores a request to go up. It is released only
    // by another button of the group, through CM_BUTTONPRESSED.
    if (down_ && !allowAllUp_)
        return;
    down_ = value;
    if (value) {
        // After a mouse press state_ is already bsDown, and MouseUp invalidates once this returns,
        // so only a change straight from bsUp needs a repaint here.
        if (state_ == bsUp)
            Invalidate();
        state_ = bsExclusive;
    } else {
        state_ = bsUp;
        Repaint();
    }
    // Going up is not broadcast, since receivers change their own down_ only when the sender is
    // down.
    if (value)
        UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int value)
{
    if (groupIndex_ == value)
        return;
    groupIndex_ = value;
    // A button that is down when it joins a group pushes up the one already down there. With index
    // 0 nothing is sent.
    UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool value)
{
    if (allowAllUp_ == value)
        return;
    allowAllUp_ = value;
    UpdateExclusive();
}

void TSpeedButton::SetFlat(bool value)
{
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout value)
{
    layout_ = value;
    Invalidate();
}

void TSpeedButton::SetSpacing(int value)
{
    spacing_ = value;
    Invalidate();
}

void TSpeedButton::SetMargin(int value)
{
    margin_ = value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool value)
{
    transparent_ = value;
    if (value)
        ControlStyle >> csOpaque;
    else
        ControlStyle << csOpaque;
    Invalidate();
}

void TSpeedButton::UpdateExclusive()
{
    // Tells the group's other buttons (CM_BUTTONPRESSED with the group index
    // and the sender) so that they go up and follow AllowAllUp.
    if (groupIndex_ == 0 || !GetParent())
        return;
    // The message goes through the parent, so equal group indexes under different parents do not
    // affect each other. The sender travels as a raw pointer that receivers read during the
    // broadcast.
    TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(groupIndex_), reinterpret_cast<LPARAM>(this), 0};
    GetParent()->Broadcast(m);
}

void TSpeedButton::Loaded()
{
    TGraphicControl::Loaded();
    // Derived again from down_ and the enabled flag after the base class has finished loading, so
    // the look does not depend on the order in which the properties were set.
    state_ = GetEnabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled;
}

void TSpeedButton::Click()
{
    TGraphicControl::Click();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled())
        return;
    // A button that is already down keeps its bsExclusive look while pressed. dragging_ is still
    // set, because MouseMove and MouseUp act only on a press that began here.
    if (!down_) {
        state_ = bsDown;
        Invalidate();
    }
    dragging_ = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!dragging_)
        return;
    // With the mouse captured, positions outside the button arrive too, negative ones included. At
    // a width of 23, X 22 is inside and 23 is outside; leaving shows an up button as bsUp, and
    // coming back shows it pressed again.
    bool inside = X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
    TButtonState newState = inside ? (down_ ? bsExclusive : bsDown) : (down_ ? bsExclusive : bsUp);
    if (newState != state_) {
        state_ = newState;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!dragging_)
        return;
    // Cleared before Click runs, so that a handler already finds the press finished.
    dragging_ = false;
    bool inside = X >= 0 && X < GetWidth() && Y >= 0 && Y < GetHeight();
    if (groupIndex_ == 0) {
        state_ = bsUp;
        Invalidate();
        if (inside)
            Click();
        return;
    }
    if (inside) {
        // A group button toggles; a down one goes up only if the group allows it.
        SetDown(!down_);
        // SetDown may have refused the change, so the look is taken from down_ as it now stands.
        // Click follows in either case, and its handler sees the new GetDown value.
        state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
        Click();
    } else {
        state_ = down_ ? bsExclusive : bsUp;
        Invalidate();
    }
}

void TSpeedButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_BUTTONPRESSED: {
        auto* sender = reinterpret_cast<TSpeedButton*>(Message.LParam);
        // The broadcast can come back to the sender, which must not release itself.
        if (static_cast<int>(Message.WParam) == groupIndex_ && sender != this && sender) {
            if (sender->down_ && down_) {
                // Written directly because SetDown would refuse to release the button while
                // allowAllUp_ is false. The same holds for allowAllUp_ below, whose setter would
                // start another broadcast.
                down_ = false;
                state_ = bsUp;
                Invalidate();
            }
            allowAllUp_ = sender->allowAllUp_;
        }
        return;
    }
    case CM_ENABLEDCHANGED:
        state_ = GetEnabled() ? (down_ ? bsExclusive : bsUp) : bsDisabled;
        break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        TGraphicControl::Dispatch(Message);
        // A flat button shows its frame only under the mouse.
        if (flat_ && GetEnabled())
            Invalidate();
        return;
    case CM_DIALOGCHAR:
        if (IsAccel(static_cast<Word>(Message.WParam), GetCaption()) && GetEnabled() && GetVisible() && GetParent() &&
            GetParent()->Showing()) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
        TGraphicControl::Dispatch(Message);
        Invalidate();
        return;
    default:
        break;
    }
    TGraphicControl::Dispatch(Message);
}

void TSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    TRect r(0, 0, GetWidth(), GetHeight());
    HDC dc = canvas->GetHandle();
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    // The background is left unpainted only when the button is both flat and transparent; a raised
    // button fills its face either way.
    if (!transparent_ || !flat_) {
        canvas->GetBrush()->SetColor(GetColor() == clWindow ? clBtnFace : GetColor());
        canvas->FillRect(r);
    }
    if (!flat_) {
        RECT edge = r;
        DrawEdge(dc, &edge, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    } else if (pressed || (MouseInClient() && GetEnabled())) {
        RECT edge = r;
        DrawEdge(dc, &edge, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    // Shifting the whole rectangle moves picture and caption together, which makes the content
    // appear to sink with the edge.
    if (pressed)
        OffsetRect(&r, 1, 1);
    PaintGlyphAndCaption(canvas, r, pressed);
}

// Measures picture and caption, places them as one block along the layout's axis and centres each
// across it. In a client 100 wide with a picture of 16, a caption of 40 and spacing 4, the block
// is 60 and starts at 20. blGlyphLeft then puts the picture at 20 and the caption at 40;
// blGlyphRight puts the caption at 20 and the picture at 64.
void TSpeedButton::PaintGlyphAndCaption(TCanvas* canvas, TRect client, bool)
{
    HDC dc = canvas->GetHandle();
    String caption = GetCaption();
    // Selected before measuring, so that the measured size matches the text drawn later.
    TSelectObject font(dc, GetFont()->GetHandle());
    RECT textRect{0, 0, client.Width(), 0};
    if (!caption.empty())
        DrawTextW(dc, caption.c_str(), -1, &textRect, DT_CALCRECT | DT_SINGLELINE);
    int gw = glyph_->GetEmpty() ? 0 : glyph_->GetWidth() / numGlyphs_;
    int gh = glyph_->GetEmpty() ? 0 : glyph_->GetHeight();
    int tw = textRect.right - textRect.left, th = textRect.bottom - textRect.top;
    // The gap counts only when both parts are present; otherwise a lone picture or caption would
    // sit off centre.
    int spacing = gw && tw ? spacing_ : 0;
    const bool horizontal = layout_ == blGlyphLeft || layout_ == blGlyphRight;
    int total = horizontal ? gw + spacing + tw : gh + spacing + th;
    int extent = horizontal ? client.Width() : client.Height();
    // A negative margin centres the block; zero or more fixes its distance from the left or top
    // edge.
    int start = margin_ >= 0 ? margin_ : (extent - total) / 2;
    POINT glyphAt{}, textAt{};
    if (horizontal) {
        int first = layout_ == blGlyphLeft ? gw : tw;
        glyphAt.x = client.left + (layout_ == blGlyphLeft ? start : start + first + spacing);
        textAt.x = client.left + (layout_ == blGlyphLeft ? start + gw + spacing : start);
        glyphAt.y = client.top + (client.Height() - gh) / 2;
        textAt.y = client.top + (client.Height() - th) / 2;
    } else {
        int first = layout_ == blGlyphTop ? gh : th;
        glyphAt.y = client.top + (layout_ == blGlyphTop ? start : start + first + spacing);
        textAt.y = client.top + (layout_ == blGlyphTop ? start + gh + spacing : start);
        glyphAt.x = client.left + (client.Width() - gw) / 2;
        textAt.x = client.left + (client.Width() - tw) / 2;
    }
    if (gw > 0) {
        // The image for the state, when the strip has one.
        static const int index[] = {0, 1, 2, 3};
        // Relies on the order of TButtonState. With two images a disabled button shows the second,
        // while bsDown and bsExclusive fall back to the first.
        int i = index[state_] < numGlyphs_ ? index[state_] : 0;
        TRect src(i * gw, 0, (i + 1) * gw, gh);
        TRect dst(glyphAt.x, glyphAt.y, glyphAt.x + gw, glyphAt.y + gh);
        canvas->CopyRect(dst, glyph_->GetCanvas(), src);
    }
    if (tw > 0) {
        SetBkMode(dc, TRANSPARENT);
        RECT tr{textAt.x, textAt.y, textAt.x + tw, textAt.y + th};
        if (!GetEnabled()) {
            DrawDisabledText(dc, caption, tr, DT_SINGLELINE);
        } else {
            SetTextColor(dc, ColorToRGB(GetFont()->GetColor()));
            DrawTextW(dc, caption.c_str(), -1, &tr, DT_SINGLELINE);
        }
    }
}

// ---------------------------------------------------------------------------
TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner)
{
    glyph_.reset(New<TBitmap>());
    // The button owns the bitmap, and edits made directly on the object from GetGlyph reach the
    // button through this handler.
    glyph_->OnChange = [this](TObject*) { Invalidate(); };
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap* value)
{
    glyph_->Assign(value);
    // A strip of square images carries one image per state.
    if (value && value->GetHeight() > 0 && value->GetWidth() % value->GetHeight() == 0) {
        // The same derivation as in TSpeedButton: a count outside 1 to 4 leaves numGlyphs_
        // unchanged.
        const int n = value->GetWidth() / value->GetHeight();
        if (n >= 1 && n <= 4)
            numGlyphs_ = n;
    }
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int value)
{
    numGlyphs_ = std::clamp(value, 1, 4);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value)
{
    layout_ = value;
    Invalidate();
}

void TBitBtn::SetMargin(int value)
{
    // Every negative value is stored as -1, the field's initial value.
    margin_ = std::max(value, -1);
    Invalidate();
}

void TBitBtn::SetSpacing(int value)
{
    spacing_ = value;
    Invalidate();
}
