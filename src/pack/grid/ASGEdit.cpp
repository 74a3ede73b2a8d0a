/*
 * Builds a masked edit with a push button inside it, a variant that shows a unit after the text,
 * and a speed button that carries an image. A left-button release travels from TAdvSpeedButton to
 * its holder's ButtonReleased, through OnClick to the edit's DoClickBtn; F4 in the edit ends there
 * too. The unit edit answers with a popup menu, whose choice comes back as a WM_COMMAND to its
 * Dispatch. The width of the button and FUnitSize together decide how much room the text keeps, so
 * a change of either must be followed by SetEditRect.
 */
#include "ASGEdit.h"
#include "OwnMessages.h"

#include "AdvXPVS.h"
#include "GdiHandles.h"
#include "PlatformProbe.h"
#include "ScopeExit.h"
#include <vssym32.h>

namespace {

// GetKeyState gives a negative value while a key is down; its toggle bit alone leaves the value
// non-negative.
bool AltKeyDown()
{
    return GetKeyState(VK_MENU) < 0 || GetKeyState(VK_LMENU) < 0 || GetKeyState(VK_RMENU) < 0;
}

} // namespace

// --- the push button ---------------------------------------------------------------

TAdvSpeedButton::TAdvSpeedButton(TComponent* AOwner)
    : TSpeedButton(AOwner)
{
}

// Null when the owner is some other component; Paint and MouseUp then do without the holder's
// colours and its click.
TAsgEditButton* TAdvSpeedButton::Holder() const { return dynamic_cast<TAsgEditButton*>(GetOwner()); }

void TAdvSpeedButton::SetIsWinXP(bool Value)
{
    FIsWinXP = Value;
    Invalidate();
}

void TAdvSpeedButton::SetFlat(bool Value)
{
    FFlat = Value;
    Invalidate();
}

// The face comes from the first source that applies: the holder's colour, the visual style, or the
// classic look. Glyph and caption are then drawn on top of any of them.
void TAdvSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    RECT r{0, 0, GetWidth(), GetHeight()};
    const bool pressed = State() == bsDown || State() == bsExclusive;
    TAsgEditButton* holder = Holder();

    bool drawn = false;
    if (holder && holder->GetButtonColor() != clNone) {
        FFlat = true;
        TColor fill = holder->GetButtonColor();
        // Pressed goes before hot, and a state colour of clNone is passed over: a pressed button
        // under the mouse without a down colour takes the hot colour, and without that the plain
        // one.
        if (pressed && holder->GetButtonColorDown() != clNone)
            fill = holder->GetButtonColorDown();
        else if (FHot && holder->GetButtonColorHot() != clNone)
            fill = holder->GetButtonColorHot();
        canvas->GetBrush()->SetColor(fill);
        canvas->FillRect(TRect(r));
        drawn = true;
    } else if (FIsWinXP && GetParent()) {
        // Draw returns false when there is no theme to draw with, which leaves drawn false and
        // leads to the classic face below.
        AdvXPVS::TThemeData theme(PlatformProbe().ThemeActive, GetParent()->GetHandle(), L"button");
        const int state = pressed ? PBS_PRESSED : FHot ? PBS_HOT : PBS_NORMAL;
        drawn = theme.Draw(dc, BP_PUSHBUTTON, state, r);
    }
    // Both classic calls also shrink r to the inside of the edge, and the caption is centred in
    // what remains. After a coloured or themed face r is still the whole button.
    if (!drawn) {
        if (FFlat) {
            DrawEdge(dc, &r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
            InflateRect(&r, -1, -1);
        } else {
            DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
        }
    }

    TBitmap* glyph = GetGlyph();
    if (glyph && !glyph->GetEmpty()) {
        // The bitmap is a strip of equal images and only the first is drawn: 64 pixels with 4
        // glyphs give a width of 16, which starts at x = 2 in a button 20 wide. A glyph as large
        // as the button or larger starts at 0.
        const int glyphWidth = glyph->GetWidth() / std::max(1, GetNumGlyphs());
        const int glyphHeight = glyph->GetHeight();
        int x = glyphWidth < GetWidth() ? (GetWidth() - glyphWidth) / 2 : 0;
        int y = glyphHeight < GetHeight() ? (GetHeight() - glyphHeight) / 2 : 0;
        if (pressed) {
            ++x;
            ++y;
        }
        // The bottom left pixel of the glyph names the colour that is left out.
        const TColor transparent = glyph->GetCanvas()->GetPixels(0, glyphHeight - 1);
        TransparentBlt(dc, x, y, glyphWidth, glyphHeight, glyph->GetCanvas()->GetHandle(), 0, 0, glyphWidth,
                       glyphHeight, ColorToRGB(transparent));
    }

    const String caption = GetCaption();
    if (!caption.empty()) {
        if (pressed)
            OffsetRect(&r, 1, 1);
        TSelectObject font(dc, GetFont()->GetHandle());
        // The caption is black whatever colour the font has.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
        // DT_VCENTER has an effect only together with DT_SINGLELINE.
        DrawTextW(dc, caption.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void TAdvSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft)
        FPressedHere = true;
    TSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TAdvSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Read before the flag is cleared, so that only a press that began on this button counts. X
    // and Y are not tested, so letting go outside the button still clicks. ButtonReleased comes
    // last, after the inherited release handling is complete.
    const bool release = Button == mbLeft && FPressedHere;
    if (Button == mbLeft)
        FPressedHere = false;
    TSpeedButton::MouseUp(Button, Shift, X, Y);
    if (release)
        if (TAsgEditButton* holder = Holder())
            holder->ButtonReleased();
}

void TAdvSpeedButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        // Set before the inherited handling, so that whatever runs there already sees the new
        // state; the repaint follows.
        FHot = Message.Msg == CM_MOUSEENTER;
        TSpeedButton::Dispatch(Message);
        Invalidate();
        return;
    default:
        TSpeedButton::Dispatch(Message);
    }
}

// --- the button control ------------------------------------------------------------

TAsgEditButton::TAsgEditButton(TComponent* AOwner)
    : TWinControl(AOwner)
{
    ControlStyle = ControlStyle - csAcceptsControls - csSetCaption + csOpaque;
    // This already runs FitButton while there is no inner button yet, which its null test allows
    // for; the call at the end does the real fitting.
    SetBounds(0, 0, 20, 25);
    FButton = New<TAdvSpeedButton>(this);
    FButton->SetParent(this);
    FitButton();
}

// Keeps the inner button as large as the control. Nothing is done while the component is being
// loaded; Loaded catches up once that is over.
void TAsgEditButton::FitButton()
{
    if (FButton && !ComponentState().Contains(csLoading))
        FButton->SetBounds(0, 0, GetWidth(), GetHeight());
}

void TAsgEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    FitButton();
}

void TAsgEditButton::Loaded()
{
    TWinControl::Loaded();
    FitButton();
}

void TAsgEditButton::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
    // Catches size changes that reach the window without passing through SetBounds.
    if (Message.Msg == WM_SIZE)
        FitButton();
}

void TAsgEditButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Both pointers are dropped as soon as their component goes. This is why the methods that
    // forward to FButton test it first.
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (Operation == opRemove && AComponent == FButton)
        FButton = nullptr;
}

void TAsgEditButton::SetFocusControl(TWinControl* Value)
{
    FFocusControl = Value;
    // Asks for the removal notice even when the control has another owner, so that Notification
    // can clear the pointer.
    if (Value)
        Value->FreeNotification(this);
}

void TAsgEditButton::ButtonReleased()
{
    // The handler runs first and FFocusControl is read after it, so a focus control destroyed by
    // the handler is passed on as null.
    if (OnClick)
        OnClick(this);
    FocusAfterButtonClick(this, FFocusControl);
}

// The properties of the inner button are passed through. Once it is gone the getters give neutral
// values (empty, null, 1) and the setters do nothing.
String TAsgEditButton::GetButtonCaption() const { return FButton ? FButton->GetCaption() : String(); }

void TAsgEditButton::SetButtonCaption(const String& Value)
{
    if (FButton)
        FButton->SetCaption(Value);
}

TBitmap* TAsgEditButton::GetGlyph() const { return FButton ? FButton->GetGlyph() : nullptr; }

void TAsgEditButton::SetGlyph(TBitmap* Value)
{
    if (FButton)
        FButton->SetGlyph(Value);
}

int TAsgEditButton::GetNumGlyphs() const { return FButton ? FButton->GetNumGlyphs() : 1; }

void TAsgEditButton::SetNumGlyphs(int Value)
{
    if (FButton)
        FButton->SetNumGlyphs(Value);
}

void TAsgEditButton::SetFlat(bool Value)
{
    FFlat = Value;
    if (FButton)
        FButton->SetFlat(Value);
}

void TAsgEditButton::SetButtonColor(TColor Value)
{
    // The colour is kept here and fetched by the inner button each time it paints, so only that
    // button needs a repaint.
    FButtonColor = Value;
    if (FButton)
        FButton->Invalidate();
}

// --- the edit ----------------------------------------------------------------------

TAsgEditBtn::TAsgEditBtn(TComponent* AOwner)
    : TCustomMaskEdit(AOwner)
{
    // Without csSetCaption the component's name is not taken over as the text.
    ControlStyle = ControlStyle - csSetCaption;
    SetText(L"0");
    FButton = New<TAsgEditButton>(this);
    FButton->SetBounds(0, 0, 18, 18);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    FButton->SetFocusControl(this);
    // Going through DoClickBtn gives the mouse and F4 the same path.
    FButton->OnClick = [this](TObject* Sender) { DoClickBtn(Sender); };
}

void TAsgEditBtn::BeforeDestruction()
{
    // The owned button goes with the components; nothing may reach it then.
    FButton = nullptr;
    TCustomMaskEdit::BeforeDestruction();
}

void TAsgEditBtn::DoClickBtn(TObject* Sender)
{
    if (OnClickBtn)
        OnClickBtn(Sender);
}

void TAsgEditBtn::SetButtonCaption(const String& Value)
{
    if (FButton)
        FButton->SetButtonCaption(Value);
}

void TAsgEditBtn::SetGlyph(TBitmap* Value)
{
    if (FButton)
        FButton->SetGlyph(Value);
}

void TAsgEditBtn::SetButtonWidth(int Value)
{
    FButtonWidth = Value;
    if (FButton)
        FButton->SetWidth(Value);
    // The edit's own size has not changed, so no WM_SIZE will come to move the button and narrow
    // the text area; it is done here.
    Resized();
}

void TAsgEditBtn::SetRightAlign(bool Value)
{
    if (FRightAlign == Value)
        return;
    FRightAlign = Value;
    // Alignment is a window style that CreateParams sets, so an existing window must be made
    // again. Without one, the next creation picks it up.
    if (HandleAllocated())
        RecreateWnd();
}

void TAsgEditBtn::SetIsWinXP(bool Value)
{
    FIsWinXP = Value;
    if (FButton && FButton->GetButton())
        FButton->GetButton()->SetIsWinXP(Value);
}

void TAsgEditBtn::CreateParams(TCreateParams& Params)
{
    TCustomMaskEdit::CreateParams(Params);
    // The multiline style is needed because single-line edits ignore EM_SETRECTNP, which
    // SetEditRect relies on. WS_CLIPCHILDREN keeps the edit from painting over its button.
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
    if (FRightAlign)
        Params.Style |= ES_RIGHT;
}

void TAsgEditBtn::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    // A new window starts with the default text area, so the narrowed one is set again after each
    // creation.
    SetEditRect();
}

// Keeps the text clear of the unit and the button. With a client width of 100 and a button of 18,
// the right limit is 100 - (18 + 0 + 5) = 77; a unit space of 20 makes it 57, less 3 more is 54.
// Does nothing until there is a window, as CreateWnd calls it then.
void TAsgEditBtn::SetEditRect()
{
    if (!HandleAllocated() || !FButton)
        return;
    const int margin = GetBorderStyle() == bsSingle ? 1 : 3;
    RECT r{margin, margin, GetClientWidth() - (FButton->GetWidth() + FUnitSize + 5), GetClientHeight() + 1};
    if (FUnitSize > 0)
        r.right -= 3;
    // This message does not redraw the edit; a caller that needs the change to show must
    // invalidate, as SetUnitSpace does.
    SendMessageW(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
}

int TAsgEditBtn::MinHeight()
{
    return EditorTextHeight(GetFont());
}

void TAsgEditBtn::Resized()
{
    if (!FButton)
        return;
    const int minHeight = MinHeight();
    // Raising the height of an existing window brings a WM_SIZE, which enters Resized again with a
    // sufficient height; the button is placed in that pass.
    if (GetHeight() < minHeight) {
        SetHeight(minHeight);
        return;
    }
    PlaceEditorButton(FButton, this);
    SetEditRect();
}

void TAsgEditBtn::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // With the editor disabled the message is swallowed, while the button and F4 go on working.
    case WM_CHAR:
        if (FEditorEnabled)
            TCustomMaskEdit::Dispatch(Message);
        return;
    case WM_PASTE:
    case WM_CUT:
        if (FEditorEnabled && !GetReadOnly())
            TCustomMaskEdit::Dispatch(Message);
        return;
    case CM_ENTER:
        // Selects everything on entry by keyboard. While the left mouse button is down the entry
        // comes from a click, which should place the caret instead.
        if (GetAutoSelect() && !(GetKeyState(VK_LBUTTON) < 0))
            SelectAll();
        TCustomMaskEdit::Dispatch(Message);
        return;
    case WM_SIZE:
        TCustomMaskEdit::Dispatch(Message);
        Resized();
        return;
    default:
        TCustomMaskEdit::Dispatch(Message);
    }
}

void TAsgEditBtn::KeyDown(Word& Key, TShiftState Shift)
{
    // Runs first because a key handler may set Key to 0, and F4 then no longer clicks.
    TCustomMaskEdit::KeyDown(Key, Shift);
    // AltGr arrives as Ctrl with the right Alt: either rules the key out.
    if (Key == VK_F4 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !AltKeyDown())
        DoClickBtn(this);
}

// --- the unit edit -----------------------------------------------------------------

TAsgUnitEditBtn::TAsgUnitEditBtn(TComponent* AOwner)
    : TAsgEditBtn(AOwner), FUnits(New<TStringList>())
{
    FUnitSize = 20;
    SetRightAlign(true);
}

void TAsgUnitEditBtn::SetUnits(TStrings* Value)
{
    // Null leaves the present list as it is.
    if (Value)
        FUnits->Assign(Value);
}

void TAsgUnitEditBtn::SetUnitID(const String& Value)
{
    // Any text is accepted, listed or not, and OnUnitChanged is not raised; only a choice from the
    // menu raises it.
    FUnitID = Value;
    Invalidate();
}

void TAsgUnitEditBtn::SetUnitSpace(int Value)
{
    FUnitSize = Value;
    SetEditRect();
    Invalidate();
}

String TAsgUnitEditBtn::GetTextAndUnit() const { return GetText() + FUnitID; }

// Splits a value such as "12kg" into text and unit. The first listed unit that fits wins, so "cm"
// must stand before "m" for "5cm" to become "5" and "cm". When none fits, text and unit stay
// unchanged.
void TAsgUnitEditBtn::SetTextAndUnit(const String& Value)
{
    for (int i = 0; i < FUnits->Count(); ++i) {
        const String unit = FUnits->Get(i);
        // The length test also protects the comparison below: for a unit one character longer than
        // the value the subtraction would wrap round to npos, which is just what a failed find
        // returns.
        if (unit.empty() || unit.size() > Value.size())
            continue;
        // The unit must end the value and appear nowhere before that.
        if (Value.find(unit) == Value.size() - unit.size()) {
            SetText(Value.substr(0, Value.size() - unit.size()));
            SetUnitID(unit);
            return;
        }
    }
}

void TAsgUnitEditBtn::DoClickBtn(TObject*)
{
    // Comes before the menu is filled, so a handler can still change the list of units.
    if (OnClickBtn)
        OnClickBtn(this);
    TMenuHandle menu(CreatePopupMenu());
    if (!menu)
        return;
    // Identifiers start at 1, so the unit at index 0 has number 1.
    for (int i = 0; i < FUnits->Count(); ++i)
        AppendMenuW(menu.Get(), MF_STRING, static_cast<UINT_PTR>(i + 1), FUnits->Get(i).c_str());
    const POINT origin = GetClientOrigin();
    const TForeignPostWatch watch;
    // Takes screen coordinates. The choice is delivered as a WM_COMMAND holding just the
    // identifier, so Dispatch needs the list of units but not the menu.
    TrackPopupMenu(menu.Get(), TPM_LEFTBUTTON, origin.x + GetClientWidth() - 15, origin.y + GetClientHeight(), 0,
                   GetHandle(), nullptr);
}

void TAsgUnitEditBtn::Dispatch(TMessage& Message)
{
    // LParam is 0 for menu commands, while a child control's notification carries its window
    // handle and goes on to the inherited handling.
    if (Message.Msg == WM_COMMAND && Message.LParam == 0) {
        const int id = LOWORD(Message.WParam);
        // Only the menu's own identifiers choose: 0 would select no unit.
        if (HIWORD(Message.WParam) != 768 && id >= 1 && id <= FUnits->Count()) {
            const String previous = FUnitID;
            SetUnitID(FUnits->Get(id - 1));
            // Choosing the unit that is already set raises no event.
            if (FUnitID != previous && OnUnitChanged)
                OnUnitChanged(this, FUnitID);
        }
        return;
    }
    TAsgEditBtn::Dispatch(Message);
    // The edit has to paint first, or it would cover the unit; its paint cycle is over by then, so
    // PaintUnit works with a device context of its own.
    if (Message.Msg == WM_PAINT)
        PaintUnit();
}

void TAsgUnitEditBtn::PaintUnit()
{
    if (!HandleAllocated() || !FButton)
        return;
    TWindowDC dc(GetHandle());
    TSelectObject font(dc.Get(), GetFont()->GetHandle());
    // Uses the strip that SetEditRect left free: with a client width of 100, a button of 18 and a
    // unit space of 20 it runs from 59 to 79, 5 pixels right of the text's limit at 54.
    RECT r{0, 2, GetClientWidth() - (FButton->GetWidth() + 3), GetClientHeight()};
    r.left = r.right - FUnitSize;
    DrawTextW(dc.Get(), FUnitID.c_str(), -1, &r, DT_EDITCONTROL);
}

// --- the image button --------------------------------------------------------------

TAsgSpeedButton::TAsgSpeedButton(TComponent* AOwner)
    : TSpeedButton(AOwner), FPicture(New<TPicture>())
{
}

void TAsgSpeedButton::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
    Invalidate();
}

void TAsgSpeedButton::SetImages(TCustomImageList* Value)
{
    FImages = Value;
    // Has Notification called when the list is destroyed, so that Paint never meets a stale
    // pointer.
    if (Value)
        Value->FreeNotification(this);
}

void TAsgSpeedButton::SetImageIndex(int Value)
{
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Invalidate();
}

void TAsgSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TSpeedButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

// Layers the button: the inherited face, then the image from the list, then the picture over both.
// An index outside the list, such as -1, draws no image. Each is centred, so 16 pixels in a button
// of 30 start at 7, and one larger than the button starts at a negative offset and overhangs both
// sides.
void TAsgSpeedButton::Paint()
{
    TSpeedButton::Paint();
    TCanvas* canvas = GetCanvas();
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->Count())
        FImages->Draw(canvas, (GetWidth() - FImages->GetWidth()) / 2, (GetHeight() - FImages->GetHeight()) / 2,
                      FImageIndex, true);
    if (TGraphic* graphic = FPicture->GetGraphic(); graphic && !graphic->GetEmpty())
        canvas->Draw((GetWidth() - FPicture->GetWidth()) / 2, (GetHeight() - FPicture->GetHeight()) / 2, graphic);
}
