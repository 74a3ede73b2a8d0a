// The calculator keypad: 28 glossy keys in a six-column pad (or any custom
// set of buttons), hot and pressed tracking, and clicks reported by index.
// Overlapping keys share a pixel row or column; the lower index wins a hit.
#include "AdvCalculatorDropdown.h"

#include "AdvGDIP.h"
#include "ImgList.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Buttons and appearance.

TCalcButtonItem::TCalcButtonItem(TCollection* Collection) : TCollectionItem(Collection), Image(New<TPicture>()) {}

// A null Source and a source of another class both make the cast yield null, and both are left to
// the inherited Assign.
void TCalcButtonItem::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TCalcButtonItem*>(Source);
    if (!source) {
        TCollectionItem::Assign(Source);
        return;
    }
    SetCaption(source->Caption);
    SetCaptionColor(source->CaptionColor);
    Tag = source->Tag;
    ImageIndex = source->ImageIndex;
    // Copies the picture into this item's own TPicture, so source and copy keep separate image
    // objects.
    Image->Assign(source->Image.get());
    Enabled = source->Enabled;
    Name = source->Name;
}

// The font is set up without calling Changed(), since no handler can be attached to OnChange
// before the constructor ends.
TButtonAppearance::TButtonAppearance() : FFont(New<TFont>())
{
    FFont->SetSize(10);
    FFont->SetStyle(TFontStyles() << fsBold);
}

// Takes the field by reference, so one routine can serve many colour properties. Storing the value
// a field already has raises no OnChange and so costs no repaint.
void TButtonAppearance::Store(TColor& Field, TColor Value)
{
    if (Field == Value)
        return;
    Field = Value;
    Changed();
}

void TButtonAppearance::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Copies through the setters instead of writing the fields, so that whatever notification a setter
// makes also reaches the owner of this appearance.
void TButtonAppearance::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TButtonAppearance*>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    SetColor(s->FColor);
    SetColorTo(s->FColorTo);
    SetShineColor(s->FShineColor);
    SetColorHot(s->FColorHot);
    SetColorHotTo(s->FColorHotTo);
    SetGlowColorHot(s->FGlowColorHot);
    SetColorDown(s->FColorDown);
    SetColorDownTo(s->FColorDownTo);
    SetGlowColorDown(s->FGlowColorDown);
    SetColorChecked(s->FColorChecked);
    SetColorCheckedTo(s->FColorCheckedTo);
    SetColorDisabled(s->FColorDisabled);
    SetColorDisabledTo(s->FColorDisabledTo);
    SetBorderColor(s->FBorderColor);
    SetBorderColorHot(s->FBorderColorHot);
    SetBorderColorDown(s->FBorderColorDown);
    SetBorderColorChecked(s->FBorderColorChecked);
    SetFont(s->FFont.get());
    SetTextColor(s->FTextColor);
    SetSpecialTextColor(s->FSpecialTextColor);
}

// ---------------------------------------------------------------------------
// The glossy painter.

namespace {

ARGB WithAlpha(Byte Alpha, TColor Color) { return ColorToGPColorAlpha(Alpha, Color); }

// Uses the same rectangle for the brush and the fill, so the gradient runs through exactly once
// and does not repeat. GDI+ cannot build a linear gradient on a rectangle without width or height,
// so such a strip is skipped; tiny buttons do produce them.
void FillGradient(TGPGraphics& g, float x, float y, float w, float h, ARGB from, ARGB to, LinearGradientMode mode)
{
    if (w <= 0 || h <= 0)
        return;
    TGPLinearGradientBrush brush(MakeGPRectF(x, y, w, h), from, to, mode);
    g.FillRectangle(&brush, x, y, w, h);
}

} // namespace

// Paints in layers, back to front: the body, the shine over its upper half, the white top line,
// the inner line, the border and last the glow. The glow lies outside R, up to 8 pixels away, so
// whoever erases a button has to include that margin. A GlowColor of clNone leaves it out.
void DrawGlossyButton(TCanvas* Canvas, const TRect& R, TColor BorderColor, TColor InnerLineColor, TColor Color,
                      TColor ColorTo, TColor GlowColor, TColor ShineColor)
{
    const float l = static_cast<float>(R.left), t = static_cast<float>(R.top);
    const float r = static_cast<float>(R.right), b = static_cast<float>(R.bottom);
    const float w = r - l;
    // Whole-pixel middle: a button from 0 to 25 gets 12, so the upper part covers 12 rows and the
    // lower gradient the next 12, which leaves the last row to the border.
    const float mid = static_cast<float>(R.top + (R.bottom - R.top) / 2);
    TGPGraphics g(Canvas->GetHandle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);

    FillGradient(g, l, mid, w - 1, b - mid - 1, ColorToGPColor(Color), ColorToGPColor(ColorTo),
                 LinearGradientModeVertical);
    {
        TGPSolidBrush upper(ColorToGPColor(Color));
        g.FillRectangle(&upper, l, t, w - 1, mid - t);
    }
    // A translucent layer over the plain upper half, from about 63% opacity (160 of 255) at the
    // top to 35% (90 of 255) at the middle. The button's own colour shows through, so one shine
    // colour suits the normal, hot and pressed states.
    FillGradient(g, l, t, w - 1, mid - t, WithAlpha(160, ShineColor), WithAlpha(90, ShineColor),
                 LinearGradientModeVertical);
    {
        TGPPen white(ColorToGPColor(clWhite), 1.0f);
        g.DrawLine(&white, l, t + 1, r, t + 1);
    }
    {
        // The path runs down the left side, along the bottom and up the right side, and is not
        // closed, so the white line at the top is not crossed by the inner colour.
        TGPGraphicsPath path;
        path.AddLine(l + 1, t + 2, l + 1, b - 2);
        path.AddLine(l + 1, b - 2, r - 1, b - 2);
        path.AddLine(r - 1, b - 2, r - 1, t + 1);
        TGPPen inner(ColorToGPColor(InnerLineColor), 1.0f);
        g.DrawPath(&inner, &path);
    }
    {
        TGPPen border(ColorToGPColor(BorderColor), 1.0f);
        g.DrawRectangle(&border, l, t, w, b - t - 1);
    }
    if (GlowColor == clNone)
        return;
    {
        // Drawn over the border at about 39% opacity (100 of 255), so it tints the border colour
        // instead of replacing it.
        TGPPen glow(WithAlpha(100, GlowColor), 1.0f);
        g.DrawRectangle(&glow, l, t, w, b - t - 1);
    }
    // Strong at the button, fading out away from it; the diagonal modes run
    // from the upper left (forward) or upper right (backward) corner.
    const ARGB atButton = WithAlpha(130, GlowColor), away = WithAlpha(0, GlowColor);
    // Four strips along the sides, then four small corner squares. With l = 50 the left strip
    // covers 42 to 50. The right and bottom strips start one pixel inside the button, so that no
    // gap shows beside the border.
    FillGradient(g, l - 8, t, 8, b - t, away, atButton, LinearGradientModeHorizontal);
    FillGradient(g, r - 1, t, 9, b - t, atButton, away, LinearGradientModeHorizontal);
    FillGradient(g, l, t - 8, w, 8, away, atButton, LinearGradientModeVertical);
    FillGradient(g, l, b - 1, w, 8, atButton, away, LinearGradientModeVertical);
    // Seen from the lower left corner square, the button is at the upper right, where a backward
    // diagonal begins, so atButton comes first. For the upper right square the button is at the
    // far end of the same diagonal, and the two colours change places.
    FillGradient(g, l - 6, b - 1, 6, 6, atButton, away, LinearGradientModeBackwardDiagonal);
    FillGradient(g, r, t - 6, 5, 6, away, atButton, LinearGradientModeBackwardDiagonal);
    FillGradient(g, r, b, 5, 5, atButton, away, LinearGradientModeForwardDiagonal);
    FillGradient(g, l - 6, t - 6, 6, 6, away, atButton, LinearGradientModeForwardDiagonal);
}

// ---------------------------------------------------------------------------
// The keypad.

namespace {

// One row of the key table. The tag of a digit key is the digit itself, and special selects the
// second text colour in DrawButton.
struct KeyDef {
    const wchar_t* caption;
    const wchar_t* name;
    int tag;
    bool special;
};

// The position in this table is the button index that OnButtonClick reports, and PadColumns and
// ArrangeButtons place keys by it. Moving a row therefore moves the key on the pad and changes the
// index its click reports, unless those are changed along with it.
constexpr KeyDef CalculatorKeys[] = {
    {L"", L"BTN_ON", 30, false},        {L"Back", L"BTN_BACK", 31, true}, {L"CE", L"BTN_CE", 32, true},
    {L"C", L"BTN_C", 16, true},         {L"MC", L"BTN_MC", 33, true},     {L"MR", L"BTN_MR", 34, true},
    {L"MS", L"BTN_MS", 35, true},       {L"M+", L"BTN_M+", 36, true},     {L"0", L"BTN_0", 0, false},
    {L"1", L"BTN_1", 1, false},         {L"4", L"BTN_4", 4, false},       {L"7", L"BTN_7", 7, false},
    {L"8", L"BTN_8", 8, false},         {L"5", L"BTN_5", 5, false},       {L"2", L"BTN_2", 2, false},
    {L"+/-", L"BTN_+/-", 14, false},    {L".", L"BTN_.", 15, false},      {L"3", L"BTN_3", 3, false},
    {L"6", L"BTN_6", 6, false},         {L"9", L"BTN_9", 9, false},       {L"/", L"BTN_/", 13, true},
    {L"*", L"BTN_*", 12, true},         {L"-", L"BTN_-", 11, true},       {L"+", L"BTN_+", 10, true},
    {L"=", L"BTN_=", 17, true},         {L"1/x", L"BTN_1/x", 38, false},  {L"%", L"BTN_%", 18, false},
    {L"sqrt", L"BTN_sqrt", 37, true},
};

// Keys of the four lower rows by column, top to bottom.
constexpr int PadColumns[6][4] = {
    {4, 5, 6, 7}, {11, 10, 9, 8}, {12, 13, 14, 15}, {19, 18, 17, 16}, {20, 21, 22, 23}, {27, 26, 25, 24},
};

} // namespace

TCustomButtonPanel::TCustomButtonPanel(TComponent* AOwner)
    : TCustomControl(AOwner), Buttons(New<TCalcButtonItems>(this)), ButtonAppearance(New<TButtonAppearance>())
{
    // Both objects are owned by the panel, so the handlers may hold a plain this.
    Buttons->OnChange = [this](TObject* s) { ButtonsChanged(s); };
    ButtonAppearance->OnChange = [this](TObject* s) { AppearanceChanged(s); };
    OSVERSIONINFOW version{sizeof(version)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // GetVersionExW fills the structure only if its size field is set beforehand, which the
    // initialiser above does.
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    // True from version 5.1 on: 5.0 fails, 5.1 and 6.0 pass. The lower number that newer systems
    // report to programs without a matching manifest still passes.
    IsWinXP = version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion >= 1);
    // Paint clears the whole client area before it draws the keys; without the buffer that would
    // flicker.
    SetDoubleBuffered(true);
}

// With AdvDropDown set the change is not repainted from here, so the new look shows at the next
// repaint that something else causes. AppearanceChanged follows the same rule.
void TCustomButtonPanel::ButtonsChanged(TObject*)
{
    if (!AdvDropDown)
        Invalidate();
}

void TCustomButtonPanel::AppearanceChanged(TObject*)
{
    if (!AdvDropDown)
        Invalidate();
}

// Runs after the inherited Loaded, when streamed buttons are already in the collection.
// CreateButtons leaves a filled collection alone, so a stored set of keys is kept and the standard
// keys appear only where none was stored.
void TCustomButtonPanel::Loaded()
{
    TCustomControl::Loaded();
    if (!AdvDropDown)
        CreateButtons();
}

// Drops the pointer to an image list or edit that is being removed, which would otherwise dangle.
// While the panel itself is being destroyed this is skipped, because SetImages would start to
// arrange buttons again.
void TCustomButtonPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove || ComponentState().Contains(csDestroying))
        return;
    if (AComponent == Images)
        SetImages(nullptr);
    if (AComponent == Edit)
        SetEdit(nullptr);
}

void TCustomButtonPanel::SetImages(TCustomImageList* Value)
{
    if (Value == Images)
        return;
    Images = Value;
    ArrangeButtons();
}

void TCustomButtonPanel::SetEdit(TCustomEdit* Value) { Edit = Value; }

void TCustomButtonPanel::SetButtonPanelType(TButtonPanelType Value)
{
    if (Value == ButtonPanelType)
        return;
    ButtonPanelType = Value;
    ArrangeButtons();
}

// The client area less a margin on both sides: a client width of 200 with an OffSetX of 5 gives 5
// to 195.
void TCustomButtonPanel::GetButtonArea(TRect& Rect)
{
    Rect = GetClientRect();
    Rect.left += OffSetX;
    Rect.right -= OffSetX;
    Rect.top += OffSetY;
    Rect.bottom -= OffSetY;
}

void TCustomButtonPanel::ClearButtons() { Buttons->Clear(); }

// The collection has to be emptied first, since CreateButtons does nothing while it holds a
// button. With a type other than plCalculator the panel stays empty.
void TCustomButtonPanel::ResetButtons()
{
    ClearButtons();
    CreateButtons();
}

void TCustomButtonPanel::CreateButtons()
{
    if (Buttons->Count() > 0)
        return;
    if (ButtonPanelType == plCalculator)
        for (const KeyDef& key : CalculatorKeys) {
            TCalcButtonItem* item = Buttons->Add();
            item->Caption = key.caption;
            item->Name = key.name;
            item->Tag = key.tag;
            item->Special = key.special;
            if (key.special)
                item->CaptionColor = RGB(128, 0, 0);
        }
    ArrangeButtons();
}

// Lays out a top row with key 0 and three wide keys above four rows in six columns. A gap of 4
// sets off the first column, the last two columns and the top row. Custom panels return at once
// and keep the bounds their buttons were given.
void TCustomButtonPanel::ArrangeButtons()
{
    if (Buttons->Count() == 0 || ButtonPanelType == plCustom)
        return;
    TRect area;
    GetButtonArea(area);
    constexpr int gap = 4;
    // Two gaps divide the width and one the height. An area of 210 by 150 gives w = 202 / 6 = 33
    // and h = 146 / 5 = 29.
    const int w = (area.right - area.left - 2 * gap) / 6;
    const int h = (area.bottom - area.top - gap) / 5;
    // Indexes past the end are ignored, so a stored set with fewer than 28 buttons is laid out as
    // far as it goes.
    auto place = [&](int index, int x, int y, int width) {
        if (index >= Buttons->Count())
            return;
        TCalcButtonItem* item = Buttons->GetItem(index);
        item->Left = x;
        item->Top = y;
        item->Width = width;
        item->Height = h;
    };
    int x[6];
    x[0] = area.left;
    x[1] = x[0] + w + gap;
    // One pixel less than the width, so that neighbouring borders fall on the same column and do
    // not look double. With w = 33 the columns start at 0, 37, 69, 101, 138 and 170.
    x[2] = x[1] + w - 1;
    x[3] = x[2] + w - 1;
    x[4] = x[3] + w + gap;
    x[5] = x[4] + w - 1;
    const int y1 = area.top + h + gap;
    for (int column = 0; column < 6; ++column)
        for (int row = 0; row < 4; ++row)
            place(PadColumns[column][row], x[column], y1 + row * (h - 1), w);
    place(0, x[0], area.top, w);
    const int right = x[5] + w;
    const int x0 = x[0] + w + gap;
    // The wide keys share the space from the second column to the right edge of the pad. In the
    // example that is 37 to 203, so w2 = 158 / 3 = 52; the last key takes the rounding rest and
    // becomes 54 wide.
    const int w2 = (right - x0 - 2 * gap) / 3;
    place(1, x0, area.top, w2);
    place(2, x0 + w2 + gap, area.top, w2);
    place(3, x0 + 2 * (w2 + gap), area.top, right - (x0 + 2 * (w2 + gap)));
}

// An invalid index gives a rectangle of -1 on all sides, which lies outside the client area.
TRect TCustomButtonPanel::GetButtonRect(int Index) const
{
    if (!IsValid(Index))
        return TRect(-1, -1, -1, -1);
    return Buttons->GetItem(Index)->GetBoundsRect();
}

// Right and bottom edges do not belong to a button. Disabled buttons are found as well, so the
// mouse handlers test Enabled themselves.
int TCustomButtonPanel::ButtonAtPos(int X, int Y) const
{
    for (int i = 0; i < Buttons->Count(); ++i) {
        const TRect r = Buttons->GetItem(i)->GetBoundsRect();
        if (X >= r.left && X < r.right && Y >= r.top && Y < r.bottom)
            return i;
    }
    return -1;
}

// Finds one size that fits every button. The largest image and the largest caption are taken
// separately, even if they belong to different buttons. An image of 16 by 16, a caption of 30 by
// 13, offsets of 3 and a gap of 2, side by side, give 6 + 16 + 2 + 30 = 54 by 6 + 16 = 22.
void TCustomButtonPanel::MeasureButtonSize(TSize& Size)
{
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    int imageW = 0, imageH = 0, captionW = 0, captionH = 0;
    for (int i = 0; i < Buttons->Count(); ++i) {
        TCalcButtonItem* item = Buttons->GetItem(i);
        TGraphic* graphic = item->GetImage()->GetGraphic();
        // The button's own picture comes before the image list, in the same order as in
        // DrawButton, so that the measured image is the one drawn.
        if (graphic && !graphic->GetEmpty()) {
            imageW = std::max(imageW, graphic->GetWidth());
            imageH = std::max(imageH, graphic->GetHeight());
        } else if (Images && item->ImageIndex >= 0) {
            imageW = std::max(imageW, Images->GetWidth());
            imageH = std::max(imageH, Images->GetHeight());
        }
        const TSize text = MeasureTextSize(canvas, item->Caption);
        captionW = std::max<int>(captionW, text.cx);
        captionH = std::max<int>(captionH, text.cy);
    }
    const int gap = imageW > 0 && captionW > 0 ? CaptionGap : 0;
    if (ButtonLayout == ilCaptionLeft || ButtonLayout == ilCaptionRight) {
        Size.cx = 2 * ButtonOffSetX + imageW + gap + captionW;
        Size.cy = 2 * ButtonOffSetY + std::max(captionH, imageH);
    } else {
        Size.cx = 2 * ButtonOffSetX + std::max(captionW, imageW);
        Size.cy = 2 * ButtonOffSetY + imageH + (imageH > 0 && captionH > 0 ? CaptionGap : 0) + captionH;
    }
}

// Draws straight onto the given canvas, from Paint as well as from the hot and down setters, so it
// depends on no state left behind by an earlier button.
void TCustomButtonPanel::DrawButton(int Index, TCanvas* Canvas)
{
    if (!IsValid(Index) || !Canvas)
        return;
    TCalcButtonItem* item = Buttons->GetItem(Index);
    const TRect r = item->GetBoundsRect();
    // Skips a button that lies wholly to the left of the client area, as one with bounds of -1
    // does.
    if (r.left < 0 && r.right < 0)
        return;
    TButtonAppearance* a = ButtonAppearance.get();
    TColor border = a->GetBorderColor(), color = a->GetColor(), colorTo = a->GetColorTo(), glow = clNone;
    // Pressed is tested before hot, because a key under the mouse is usually both while it is held
    // down.
    if (Index == ButtonDown) {
        border = a->GetBorderColorDown();
        color = a->GetColorDown();
        colorTo = a->GetColorDownTo();
        glow = a->GetGlowColorDown();
    } else if (Index == ButtonHot) {
        border = a->GetBorderColorHot();
        color = a->GetColorHot();
        colorTo = a->GetColorHotTo();
        glow = a->GetGlowColorHot();
    }
    DrawGlossyButton(Canvas, r, border, RGB(199, 224, 231), color, colorTo, glow, a->GetShineColor());

    TGraphic* picture = item->GetImage()->GetGraphic();
    // An empty picture counts as none, so that the image list gets its turn.
    if (picture && picture->GetEmpty())
        picture = nullptr;
    const bool listImage = !picture && Images && item->ImageIndex >= 0;
    const int imageW = picture ? picture->GetWidth() : listImage ? Images->GetWidth() : 0;
    const int imageH = picture ? picture->GetHeight() : listImage ? Images->GetHeight() : 0;
    const bool hasImage = picture || listImage;
    auto drawImage = [&](int x, int y) {
        if (picture)
            Canvas->Draw(x, y, picture);
        else if (listImage)
            Images->Draw(Canvas, x, y, item->ImageIndex, item->Enabled);
    };
    TRect c = r;
    c.left += ButtonOffSetX;
    c.right -= ButtonOffSetX;
    c.top += ButtonOffSetY;
    c.bottom -= ButtonOffSetY;
    Canvas->GetFont()->Assign(a->GetFont());
    Canvas->GetFont()->SetColor(item->Special ? a->GetSpecialTextColor() : a->GetTextColor());
    // A clear brush keeps the text background transparent; otherwise the caption would cut a plain
    // box into the gradient. The style goes back to solid at the end for whatever is filled next.
    Canvas->GetBrush()->SetStyle(bsClear);
    const String& caption = item->Caption;
    auto drawCaption = [&](TRect cr, UINT flags) {
        // DT_NOPREFIX draws an ampersand in a caption as it is, instead of underlining the
        // character after it.
        DrawTextW(Canvas->GetHandle(), caption.c_str(), static_cast<int>(caption.size()), &cr, flags | DT_NOPREFIX);
    };
    const int centredY = c.top + (c.Height() - imageH) / 2;
    switch (ButtonLayout) {
    case ilCaptionLeft: {
        int imageX = c.left;
        if (!caption.empty()) {
            TRect cr = c;
            cr.right -= imageW;
            drawCaption(cr, DT_VCENTER | DT_SINGLELINE | (hasImage ? 0 : DT_CENTER));
            // The image follows the measured end of the caption, not the right edge of the button.
            // Without a caption it starts at the left offset.
            imageX = c.left + MeasureTextSize(Canvas, caption).cx + CaptionGap;
        }
        if (hasImage)
            drawImage(imageX, centredY);
        break;
    }
    case ilCaptionRight: {
        // The gap is kept before the caption with or without an image.
        TRect cr = c;
        if (hasImage)
            drawImage(c.left, centredY);
        cr.left = c.left + imageW + CaptionGap;
        drawCaption(cr, DT_VCENTER | DT_SINGLELINE | (hasImage ? 0 : DT_CENTER));
        break;
    }
    case ilCaptionTop: {
        int imageY = centredY;
        if (!caption.empty()) {
            TRect cr = c;
            cr.bottom -= imageH;
            drawCaption(cr, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
            imageY = c.top + MeasureTextSize(Canvas, caption).cy + CaptionGap;
        }
        if (hasImage)
            drawImage(c.left, imageY);
        break;
    }
    case ilCaptionBottom: {
        TRect cr = c;
        if (hasImage) {
            // Without a caption the image is centred vertically; with one it moves to the top and
            // the caption is centred in what is left below it.
            const int imageY = caption.empty() ? centredY : c.top;
            drawImage(c.left, imageY);
            cr.top = imageY + imageH + CaptionGap;
        }
        drawCaption(cr, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        break;
    }
    }
    Canvas->GetBrush()->SetStyle(bsSolid);
}

void TCustomButtonPanel::DrawButtons(TCanvas* Canvas, bool IncludeHot)
{
    for (int i = 0; i < Buttons->Count(); ++i)
        if (IncludeHot || i != ButtonHot)
            DrawButton(i, Canvas);
}

// The hot button is left out of the first pass and drawn last, since its glow reaches over its
// neighbours and they would paint over it.
void TCustomButtonPanel::Paint()
{
    TCustomControl::Paint();
    TCanvas* canvas = GetCanvas();
    canvas->GetBrush()->SetColor(GetColor());
    canvas->FillRect(GetClientRect());
    if (!AdvDropDown) {
        canvas->GetPen()->SetColor(clBlack);
        canvas->GetBrush()->SetStyle(bsClear);
        canvas->Rectangle(GetClientRect());
        canvas->GetBrush()->SetStyle(bsSolid);
    }
    DrawButtons(canvas, false);
    if (ButtonHot >= 0)
        DrawButton(ButtonHot, canvas);
}

// The margin of 8 matches the reach of the glow in DrawGlossyButton; a smaller one would leave
// traces of it around the key. The handle is tested first because asking for Handle() can create
// the window.
void TCustomButtonPanel::InvalidateButton(int Index)
{
    if (!IsValid(Index) || !HandleAllocated())
        return;
    TRect r = GetButtonRect(Index);
    InflateRect(&r, 8, 8);
    InvalidateRect(Handle(), &r, TRUE);
}

// An index of -1 clears the hot state, and a disabled button leaves it as it was. The old key is
// erased through an invalidation, because its glow has to be removed from the background too,
// while the new one only adds paint and is drawn at once.
void TCustomButtonPanel::SetHotButton(int Index)
{
    if (Index == ButtonHot || (IsValid(Index) && !Buttons->GetItem(Index)->Enabled))
        return;
    if (ButtonHot >= 0) {
        const int old = ButtonHot;
        ButtonHot = -1;
        InvalidateButton(old);
    }
    ButtonHot = Index;
    if (Index >= 0 && HandleAllocated())
        DrawButton(Index, GetCanvas());
}

// Works like SetHotButton. ButtonHot is untouched, so a key released under the mouse goes back to
// its hot look.
void TCustomButtonPanel::SetDownButton(int Index)
{
    if (Index == ButtonDown || (IsValid(Index) && !Buttons->GetItem(Index)->Enabled))
        return;
    if (ButtonDown >= 0) {
        const int old = ButtonDown;
        ButtonDown = -1;
        InvalidateButton(old);
    }
    ButtonDown = Index;
    if (Index >= 0 && HandleAllocated())
        DrawButton(Index, GetCanvas());
}

void TCustomButtonPanel::DoButtonClick(int Index)
{
    if (OnButtonClick)
        OnButtonClick(this, Index);
}

// A disabled key counts as empty space here: moving onto it takes the hot look from the previous
// key.
void TCustomButtonPanel::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    const int i = ButtonAtPos(X, Y);
    if (i >= 0 && Buttons->GetItem(i)->Enabled)
        SetHotButton(i);
    else if (ButtonHot >= 0)
        SetHotButton(-1);
}

void TCustomButtonPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    const int i = ButtonAtPos(X, Y);
    if (i >= 0 && Buttons->GetItem(i)->Enabled)
        SetDownButton(i);
}

// A click needs press and release on the same key; a release elsewhere just lets the key up. The
// index is saved and the key released before the event, so a handler finds no button down and may
// change the buttons.
void TCustomButtonPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (ButtonDown < 0)
        return;
    const int pressed = ButtonDown;
    const int at = ButtonAtPos(X, Y);
    SetDownButton(-1);
    if (at == pressed)
        DoButtonClick(pressed);
}

// Clears the hot key but not the pressed one, so the mouse can leave a held key, come back and
// still complete the click.
void TCustomButtonPanel::MouseLeave()
{
    TCustomControl::MouseLeave();
    SetHotButton(-1);
}

// The inherited handling comes first, so that the client rectangle already has its new size when
// the keys are laid out.
void TCustomButtonPanel::Dispatch(TMessage& Message)
{
    TCustomControl::Dispatch(Message);
    if (Message.Msg == WM_SIZE)
        ArrangeButtons();
}
