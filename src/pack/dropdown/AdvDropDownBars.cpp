// The popup's header and footer bars and their small flat buttons.
#include "AdvDropDown.h"
#include "GdiHandles.h"
#include "ImgList.h"
#include "OwnMessages.h"
#include <algorithm>

namespace {

// Posted to a bar to free the buttons a rebuild took off it.
constexpr UINT CM_FREERETIREDBUTTONS = WM_APP + 0x4A1;

} // namespace

// ---------------------------------------------------------------------------
// The pointer list.

void* TDbgList::GetItem(int Index) const
{
    if (Index >= Count())
        throw EListError(L"Index out of bounds in list read access");
    return Get(Index);
}

// Replaces the contents with the other list's pointers in the same order. The objects themselves
// are shared, not copied. ListA must be a different list, since Clear runs first.
void TDbgList::AssignList(TList* ListA)
{
    Clear();
    for (int i = 0; i < ListA->Count(); ++i)
        Add(ListA->Get(i));
}

// ---------------------------------------------------------------------------
// The bar button.

TAdvButton::TAdvButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(0, 0, 23, 22);
    ControlStyle = TControlStyle{csCaptureMouse, csClickEvents, csDoubleClicks};
    SetParentFont(true);
    GetFont()->SetName(L"Tahoma");
    SetShowHint(false);
    SetDoubleBuffered(true);
    // The timer starts disabled. MouseEnter turns it on, and MouseLeave or UnHotTick turns it off
    // once the pointer has gone.
    UnHotTimer = New<TTimer>(this);
    UnHotTimer->SetInterval(1);
    UnHotTimer->SetEnabled(false);
    UnHotTimer->OnTimer = [this](TObject* s) { UnHotTick(s); };
}

void TAdvButton::Loaded()
{
    TCustomControl::Loaded();
    // The inherited call must come first: it ends the loading state, and until then SetDown only
    // stores its value in InitialDown.
    if (InitialDown != Down)
        SetDown(InitialDown);
}

void TAdvButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Images)
        Images = nullptr;
}

void TAdvButton::Paint()
{
    // State catches up with Enabled here, at paint time. Clearing Dragging means that a button
    // disabled in mid-press does not toggle on release. Once enabled again, a latched group button
    // goes back to absExclusive and any other to absUp.
    if (!GetEnabled()) {
        State = absDisabled;
        Dragging = false;
    } else if (State == absDisabled) {
        State = Down && GroupIndex != 0 ? absExclusive : absUp;
    }
    if (Style == tasCheck && Down)
        State = absDown;
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    // The parent's background beneath the button, so that it looks transparent.
    if (TWinControl* parent = GetParent()) {
        const TSavedDC saved(dc);
        IntersectClipRect(dc, 0, 0, GetClientWidth(), GetClientHeight());
        POINT origin{};
        GetWindowOrgEx(dc, &origin);
        // Moves the origin so that the parent's coordinates line up with the button. For a button
        // at left 50 and top 2, an origin of 0, 0 becomes 50, 2, and the parent's pixel at 50, 2
        // lands in the button's top left corner. The saved DC undoes this before DrawButton runs.
        SetWindowOrgEx(dc, origin.x + GetLeft(), origin.y + GetTop(), nullptr);
        parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // A paint request that brings its DC paints the parent's graphic
        // children into it as well, so they need no call of their own.
        parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
    }
    DrawButton(canvas);
}

// Picks the look from the flags, not from State, and the first match wins: disabled, pressed with
// the pointer over it, latched down, then hot or focused. Without an appearance nothing is drawn
// over the parent's background.
void TAdvButton::DrawButton(TCanvas* ACanvas)
{
    if (!Appearance)
        return;
    TColor color = Appearance->GetColor(), colorTo = Appearance->GetColorTo();
    TColor border = Appearance->GetBorderColor();
    if (!GetEnabled()) {
        color = Appearance->GetColorDisabled();
        colorTo = Appearance->GetColorDisabledTo();
        border = Appearance->GetBorderColorDisabled();
    } else if (MouseDownInControl && MouseInControl) {
        color = colorTo = Appearance->GetColorDown();
        border = Appearance->GetBorderColorDown();
    } else if (Down) {
        color = colorTo = Appearance->GetColorChecked();
        border = Appearance->GetBorderColorChecked();
    } else if (MouseInControl || Focused()) {
        color = colorTo = Appearance->GetColorHot();
        border = Appearance->GetBorderColorHot();
    }
    const TRect client(0, 0, GetClientWidth(), GetClientHeight());
    FillGradientRect(ACanvas, client, color, colorTo, border, 1, Appearance->GetGradient());
    ACanvas->GetBrush()->SetStyle(bsClear);
    ACanvas->GetFont()->Assign(Appearance->GetFont());
    DrawImageAndText(ACanvas, client, GetCaption(), ImageIndex, Images);
}

bool TAdvButton::Inside(int X, int Y)
{
    return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TAdvButton::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ERASEBKGND:
        Message.Result = 1;
        return;
    case CM_ENABLEDCHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        TCustomControl::Dispatch(Message);
        Invalidate();
        return;
    case CM_DIALOGCHAR:
        // Click is called directly, without MouseDown or MouseUp, so an accelerator does not
        // toggle Down. The result of 1 tells the sender that the key was used.
        if (GetEnabled() && IsAccel(static_cast<Word>(Message.WParam), GetCaption())) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_BUTTONPRESSED: {
        auto* other = reinterpret_cast<TAdvButton*>(Message.LParam);
        // SetDown sends this to the parent's controls, with the group in WParam and the button
        // that went down in LParam. If B goes down while A of the same group is down, A rises
        // here. The sender receives its own message too, and the comparison with this skips it.
        if (static_cast<int>(Message.WParam) == GroupIndex && other && other != this) {
            if (other->Down && Down) {
                Down = false;
                State = absUp;
                Repaint();
            }
            AllowAllUp = other->AllowAllUp;
        }
        return;
    }
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

// The events fire here, once and after the state they report, rather than
// from the base class's handler.
void TAdvButton::MouseEnter()
{
    if (ComponentState().Contains(csDesigning))
        return;
    MouseInControl = true;
    if (GetEnabled())
        Invalidate();
    UnHotTimer->SetEnabled(true);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TAdvButton::MouseLeave()
{
    if (ComponentState().Contains(csDesigning))
        return;
    UnHotTimer->SetEnabled(false);
    MouseInControl = false;
    Hot = false;
    if (GetEnabled())
        Invalidate();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// Clears the hot look when the pointer has gone although MouseLeave was not called. It compares
// the cursor position with the client area itself, and it does not raise OnMouseLeave.
void TAdvButton::UnHotTick(TObject*)
{
    POINT p{};
    GetCursorPos(&p);
    p = ScreenToClient(p);
    if (p.x >= 0 && p.y >= 0 && p.x < GetClientWidth() && p.y < GetClientHeight())
        return;
    UnHotTimer->SetEnabled(false);
    MouseInControl = false;
    Hot = false;
    if (GetEnabled())
        Invalidate();
}

// MouseUp clears MouseInControl on an ungrouped button even if the pointer is still over it. The
// next mouse move comes here and restores the hot look through MouseEnter, which raises
// OnMouseEnter again. The window test keeps a button covered by another window from turning hot.
void TAdvButton::CheckMouseOver()
{
    if (Dragging || MouseInControl)
        return;
    POINT p{};
    GetCursorPos(&p);
    if (FindVCLWindow(p) == this)
        MouseEnter();
}

void TAdvButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (ComponentState().Contains(csDesigning) || Button != mbLeft || !GetEnabled())
        return;
    MouseDownInControl = true;
    if (!Down || Style == tasCheck) {
        State = absDown;
        Invalidate();
    }
    Dragging = true;
}

void TAdvButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (ComponentState().Contains(csDesigning))
        return;
    if (Dragging) {
        // The state follows the pointer while the button is held: an unlatched one is absDown
        // inside and absUp outside, a latched one stays absExclusive, and a checked one stays
        // absDown.
        TAdvButtonState next = Down ? absExclusive : absUp;
        if (Inside(X, Y))
            next = Down ? absExclusive : absDown;
        if (Style == tasCheck && Down)
            next = absDown;
        if (next != State) {
            State = next;
            Invalidate();
        }
    } else if (!MouseInControl) {
        CheckMouseOver();
    }
}

void TAdvButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    MouseDownInControl = false;
    Invalidate();
    if (ComponentState().Contains(csDesigning) || !Dragging) {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        return;
    }
    Dragging = false;
    const bool inside = Inside(X, Y);
    if (GroupIndex == 0) {
        State = absUp;
        MouseInControl = false;
        Hot = false;
        if (Style == tasCheck) {
            SetDown(!Down);
            State = absUp;
        }
        if (inside && State != absDown && State != absExclusive)
            Invalidate();
    } else if (inside) {
        // SetDown decides whether the toggle happens: a latched button whose group does not allow
        // all up stays down.
        SetDown(!Down);
        if (Down)
            Repaint();
    } else if (Down) {
        State = absExclusive;
        Invalidate();
    }
    // The click comes last: it may close the popup and rebuild this bar.
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TAdvButton::KeyDown(Word& Key, TShiftState Shift)
{
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (!Down || Style == tasCheck) {
            State = absDown;
            Repaint();
        }
        InternalClick = true;
        Click();
        InternalClick = false;
    }
    TCustomControl::KeyDown(Key, Shift);
}

// How a value is taken depends on the style. A plain button without a group cannot latch, so true
// becomes false. A check button takes either value at once. A group button ignores a request to
// rise unless AllowAllUp is set.
void TAdvButton::SetDown(bool Value)
{
    if (ComponentState().Contains(csLoading)) {
        InitialDown = Value;
        return;
    }
    if (GroupIndex == 0 && Style == tasButton)
        Value = false;
    if (Style == tasCheck) {
        Down = Value;
        State = Down ? absDown : absUp;
        Repaint();
        return;
    }
    if (Value == Down || (Down && !AllowAllUp))
        return;
    // Down is set before the broadcast because the other buttons check it on the sender before
    // they rise.
    Down = Value;
    if (Value) {
        if (State == absUp)
            Invalidate();
        State = absExclusive;
        if (TWinControl* parent = GetParent()) {
            TMessage m{CM_BUTTONPRESSED, static_cast<WPARAM>(GroupIndex), reinterpret_cast<LPARAM>(this), 0};
            for (int i = 0; i < parent->ControlCount(); ++i)
                parent->Controls(i)->Dispatch(m);
        }
    } else {
        State = absUp;
        Repaint();
    }
}

// Sets the form's modal result, closes the popup and then runs the inherited Click, so a click
// handler runs after CloseDropDown has been called.
void TAdvButton::Click()
{
    TModalResult result = ModalResult;
    if (auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this, false)))
        form->SetModalResult(result);
    // Results 1 to 3 and 5 to 10 close the popup. mrOk, 1, closes it with cancel false and
    // mrCancel, 2, with cancel true, while 0 and 4 leave it open. CreateButtons hands the editor
    // to footer buttons only, so a header button gets none there.
    const bool cancel = result == mrCancel || result == mrAbort || result == mrIgnore || result == mrNo || result == 9;
    // The click handler may rebuild the bar; this button stays alive until
    // the message that brought the click has returned.
    const bool closes = AdvDropDown && ((result >= 1 && result <= 3) || (result >= 5 && result <= 10));
    TAdvCustomDropDown* editor = AdvDropDown;
    if (closes)
        editor->CloseDropDown(cancel);
    if (!InternalClick)
        TCustomControl::Click();
}

// Measures with the appearance's font, the one DrawButton uses, so the size fits what is drawn. A
// caption of 40 by 13 without an image gives 48 by 17. Without an appearance the size stays as it
// was.
void TAdvButton::SizeToContent()
{
    if (!Appearance)
        return;
    GetCanvas()->GetFont()->Assign(Appearance->GetFont());
    TSize size = MeasureTextSize(GetCanvas(), GetCaption());
    if (Images && ImageIndex >= 0) {
        size.cx = std::max<LONG>(size.cx, Images->GetWidth());
        size.cy = std::max<LONG>(size.cy, Images->GetHeight());
    }
    SetBounds(GetLeft(), GetTop(), size.cx + 8, size.cy + 4);
}

// ---------------------------------------------------------------------------
// The bars.

TAdvBar::TAdvBar(TComponent* AOwner, bool Footer) : TCustomControl(AOwner), ButtonList(New<TDbgList>()), IsFooter(Footer)
{
    DeclareOwnMessage(CM_FREERETIREDBUTTONS);
    if (Footer)
        ControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
    else
        ControlStyle = TControlStyle{csAcceptsControls, csClickEvents, csDoubleClicks};
    SetBorderWidth(0);
    SetDoubleBuffered(true);
}

TAdvBar::~TAdvBar() = default;

// Reads the editor's own collection, not the copy held by the bar's appearance, so the index
// reported for a click refers to the editor's buttons. The result is null without an editor, which
// the callers here rule out first.
TDropDownBarButtons* TAdvBar::GetButtons() const
{
    if (!AdvDropDown)
        return nullptr;
    if (IsFooter)
        return AdvDropDown->GetDropDownFooter()->GetButtons();
    return AdvDropDown->GetDropDownHeader()->GetButtons();
}

void TAdvBar::RebuildButtons()
{
    if (AdvDropDown)
        CreateButtons();
}

void TAdvBar::AppearanceChanged(TObject*)
{
    TDropDownBarAppearance* appearance = BarAppearance();
    SetVisible(appearance->GetVisible());
    SetHeight(appearance->GetHeight());
}

void TAdvBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == Images)
        Images = nullptr;
}

TRect TAdvBar::ButtonArea() const
{
    const TRect r = GetClientRect();
    return {r.left + 2, r.top + 2, r.right - 2, r.bottom - 3};
}

// Takes the buttons off the bar without freeing them, because the call may come from inside the
// click handler of one of them. They are hidden, lose their handler and wait in retired_ for a
// posted message. Without a window handle nothing is posted, and they wait until a later call can
// post.
void TAdvBar::ClearButtons()
{
    for (int i = ButtonList->Count() - 1; i >= 0; --i) {
        auto* button = static_cast<TAdvButton*>(ButtonList->GetItem(i));
        button->SetVisible(false);
        button->OnClick = nullptr;
        retired_.push_back(button);
    }
    ButtonList->Clear();
    if (!retired_.empty() && HandleAllocated())
        PostOwnMessage(Handle(), CM_FREERETIREDBUTTONS, 0, 0);
}

void TAdvBar::FreeRetired()
{
    std::vector<TAdvButton*> going;
    // The list is emptied before anything is freed, so a button retired in the meantime lands in a
    // fresh list and is not lost.
    going.swap(retired_);
    for (auto it = going.rbegin(); it != going.rend(); ++it)
        (*it)->Free();
}

// Builds one button per item of the editor's collection, in the same order, and tags it with the
// item's index for ButtonClick. Caption, image and appearance come before SizeToContent, which
// reads them; a positive width or height on the item then overrides the measured one.
void TAdvBar::CreateButtons()
{
    if (!AdvDropDown)
        return;
    ClearButtons();
    TDropDownBarButtons* items = GetButtons();
    const int largest = ButtonArea().Height();
    for (int i = 0; i < items->Count(); ++i) {
        auto* item = static_cast<TDropDownBarButton*>(items->GetItem(i));
        auto* button = New<TAdvButton>(this);
        button->SetParent(this);
        if (IsFooter)
            button->SetAdvDropDown(AdvDropDown);
        button->Appearance = AdvDropDown->GetButtonAppearance();
        button->SetCaption(item->GetCaption());
        button->SetImages(Images);
        button->ImageIndex = item->GetImageIndex();
        button->SetEnabled(item->GetEnabled());
        if (IsFooter)
            button->ModalResult = static_cast<TFooterButton*>(item)->GetModalResult();
        button->SizeToContent();
        int w = button->GetWidth(), h = button->GetHeight();
        if (item->GetWidth() > 0)
            w = item->GetWidth();
        if (item->GetHeight() > 0)
            h = item->GetHeight();
        // Keeps the button within the button area. In a header with a client height of 30 the area
        // runs from 2 to 27, so a height of 40 is cut to 25.
        h = std::min(h, largest);
        button->SetBounds(button->GetLeft(), button->GetTop(), w, h);
        button->SetTag(i);
        button->OnClick = [this](TObject* s) { ButtonClick(s); };
        ButtonList->Add(button);
    }
    ArrangeButtons();
}

// Lays the buttons out edge to edge in list order. With right alignment x moves left, so the first
// item ends up outermost: in an area ending at 198, widths of 50 and 40 start at 148 and 108.
void TAdvBar::ArrangeButtons()
{
    const TRect area = ButtonArea();
    const bool right = BarAppearance()->GetButtonAlignment() == baRight;
    int x = right ? area.right : area.left;
    for (int i = 0; i < ButtonList->Count(); ++i) {
        auto* button = static_cast<TAdvButton*>(ButtonList->GetItem(i));
        // Halves the space above the area's bottom, but does not go above its top: with a bottom
        // of 27, a height of 20 gives 3, while a height of 25 gives 1, which is raised to 2.
        const int top = std::max<int>(area.top, (area.bottom - button->GetHeight()) / 2);
        if (right) {
            x -= button->GetWidth();
            button->SetBounds(x, top, button->GetWidth(), button->GetHeight());
        } else {
            button->SetBounds(x, top, button->GetWidth(), button->GetHeight());
            x += button->GetWidth();
        }
    }
}

// Refreshes the existing buttons in place and neither adds nor removes any; that takes
// CreateButtons. If the collection has become shorter, the surplus buttons keep their caption,
// image index and enabled state.
void TAdvBar::UpdateButtons()
{
    if (!AdvDropDown)
        return;
    TDropDownBarButtons* items = GetButtons();
    for (int i = 0; i < ButtonList->Count(); ++i) {
        auto* button = static_cast<TAdvButton*>(ButtonList->GetItem(i));
        button->Appearance = AdvDropDown->GetButtonAppearance();
        button->SetImages(Images);
        if (i < items->Count()) {
            auto* item = static_cast<TDropDownBarButton*>(items->GetItem(i));
            button->SetCaption(item->GetCaption());
            button->ImageIndex = item->GetImageIndex();
            button->SetEnabled(item->GetEnabled());
        }
        button->SetAutoSize(true);
    }
    ArrangeButtons();
}

void TAdvBar::ButtonClick(TObject* Sender)
{
    auto* button = dynamic_cast<TAdvButton*>(Sender);
    if (!button || !AdvDropDown)
        return;
    const TDropDownButtonItemClick& event =
        IsFooter ? AdvDropDown->OnDropDownFooterButtonClick : AdvDropDown->OnDropDownHeaderButtonClick;
    if (event)
        event(AdvDropDown, static_cast<int>(button->GetTag()));
}

void TAdvBar::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_FREERETIREDBUTTONS:
        FreeRetired();
        return;
    case WM_SIZE:
        TCustomControl::Dispatch(Message);
        ArrangeButtons();
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

void TAdvBar::Paint()
{
    TCanvas* canvas = GetCanvas();
    const TRect r = GetClientRect();
    // A handler takes over the whole bar: border, image, caption and size grip are not drawn
    // either.
    if (OnDrawBackGround) {
        OnDrawBackGround(this, canvas, r);
        return;
    }
    TDropDownBarAppearance* a = BarAppearance();
    // clNone as the second colour means a plain fill, and clNone for both leaves the background as
    // it is.
    if (a->GetColorTo() != clNone) {
        DrawStepGradient(canvas, a->GetColor(), a->GetColorTo(), 80, r,
                         a->GetGradientDirection() == AdvDropDown::gdHorizontal);
    } else if (a->GetColor() != clNone) {
        canvas->GetBrush()->SetColor(a->GetColor());
        canvas->FillRect(r);
    }
    const int bw = a->GetBorderWidth();
    if (a->GetBorderColor() != clNone && bw > 0) {
        TPen* pen = canvas->GetPen();
        pen->SetWidth(bw);
        pen->SetColor(a->GetBorderColor());
        // The popup's own border already encloses the bar, so the other three sides are drawn only
        // when that border is missing or there is no editor. Otherwise the bar draws one line, at
        // the header's bottom or the footer's top.
        const bool frame = !AdvDropDown || AdvDropDown->GetDropDownBorderWidth() <= 0 ||
                           AdvDropDown->GetDropDownBorderColor() == clNone;
        if (!IsFooter) {
            canvas->MoveTo(r.left, r.bottom - 1);
            canvas->LineTo(r.right, r.bottom - 1);
            if (frame) {
                canvas->MoveTo(r.left, r.bottom - 1);
                canvas->LineTo(r.left, r.top);
                canvas->LineTo(r.right, r.top);
                canvas->LineTo(r.right, r.bottom - 1);
            }
        } else {
            canvas->MoveTo(r.left, r.top);
            canvas->LineTo(r.right, r.top);
            if (frame) {
                canvas->MoveTo(r.left, r.top);
                canvas->LineTo(r.left, r.bottom);
                canvas->LineTo(r.right, r.bottom);
                canvas->LineTo(r.right, r.top);
            }
        }
        pen->SetWidth(1);
        canvas->GetBrush()->SetStyle(bsClear);
        pen->SetColor(BlendColor(a->GetBorderColor(), clWhite, 20));
        TRect light = r;
        if (IsFooter)
            light.top += bw;
        else
            light.bottom -= bw;
        canvas->Rectangle(light);
    }
    TRect t = r;
    InflateRect(&t, -bw, -bw);
    if (a->GetImageIndex() >= 0 && Images) {
        Images->Draw(canvas, t.left + 4, t.top + (t.Height() - Images->GetHeight()) / 2, a->GetImageIndex(), true);
        t.left += Images->GetWidth() + 8;
    }
    String text = a->GetCaption();
    if (OnGetText)
        OnGetText(this, text);
    if (!text.empty()) {
        if (ButtonList->Count() > 0)
            t.right = static_cast<TAdvButton*>(ButtonList->GetItem(ButtonList->Count() - 1))->GetLeft() - 2;
        canvas->GetFont()->Assign(a->GetFont());
        // The first call, with false, gives the size used for centring; the second, with true,
        // draws. Text 14 high in a space of 28 starts 7 lower, and text taller than the space
        // starts at its top.
        const TSize size = DrawHTMLText(canvas, text, t, Images, false, Handle());
        if (size.cy < t.Height())
            t.top += (t.Height() - size.cy) / 2;
        canvas->GetBrush()->SetStyle(bsClear);
        DrawHTMLText(canvas, text, t, Images, true, Handle());
    }
    PaintExtras(r);
}

TAdvHeader::TAdvHeader(TComponent* AOwner) : TAdvBar(AOwner, false), Appearance(New<THeaderAppearance>(AOwner))
{
    Appearance->OnChange = [this](TObject* s) { AppearanceChanged(s); };
    Appearance->OnButtonsChanged = [](TObject*) {};
}

// Copies the editor's settings into the bar's own appearance, so the bar does not follow later
// changes by itself. No buttons are created here; that is left to CreateButtons. Null detaches the
// bar and drops the image list, but keeps the settings last copied.
void TAdvHeader::AttachDropDown(TAdvCustomDropDown* Editor)
{
    AdvDropDown = Editor;
    if (!Editor) {
        Images = nullptr;
        return;
    }
    Images = Editor->GetImages();
    Appearance->Assign(Editor->GetDropDownHeader());
}

void TAdvHeader::ArrangeButtons()
{
    if (ButtonList->Count() == 0)
        return;
    TAdvBar::ArrangeButtons();
}

TAdvFooter::TAdvFooter(TComponent* AOwner) : TAdvBar(AOwner, true), Appearance(New<TFooterAppearance>(AOwner))
{
    Appearance->OnChange = [this](TObject* s) { AppearanceChanged(s); };
}

void TAdvFooter::AttachDropDown(TAdvCustomDropDown* Editor)
{
    AdvDropDown = Editor;
    if (!Editor) {
        Images = nullptr;
        return;
    }
    Images = Editor->GetImages();
    Appearance->Assign(Editor->GetDropDownFooter());
}

// Layout, painting and the hit test all ask here, so they agree on whether the grip exists.
bool TAdvFooter::SizeGripActive() const
{
    return Appearance->GetSizeGrip() && AdvDropDown && AdvDropDown->GetDropDownSizeable();
}

TRect TAdvFooter::ButtonArea() const
{
    const TRect r = GetClientRect();
    // An active grip takes 14 pixels from the right: at a width of 200 the buttons end at 186, and
    // InGrip answers from 189 on.
    return {r.left + 2, r.top + 2, r.right - (SizeGripActive() ? 14 : 2), r.bottom - 2};
}

// Draws the grip as six squares of 2 pixels, first in white and then in the border colour one
// pixel further left and up, so the white remains as a highlight at the lower right. At 200 by 20
// with a border of 1, the dot {13, 2} is drawn at 196, 16 and then at 195, 15.
void TAdvFooter::PaintExtras(const TRect& R)
{
    if (!SizeGripActive())
        return;
    TCanvas* canvas = GetCanvas();
    const int bw = Appearance->GetBorderWidth();
    const TRect g(R.right - bw - 16, 1, R.right - bw - 1, R.bottom);
    struct TDot {
        int dx, a;
    };
    static constexpr TDot dots[] = {{5, 2}, {9, 2}, {13, 2}, {13, 6}, {13, 10}, {9, 6}};
    auto paint = [&](TColor color, int shift) {
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(color);
        canvas->GetPen()->SetColor(color);
        for (const TDot& d : dots) {
            const int x = g.left + d.dx - shift;
            const int a = d.a + shift;
            canvas->Rectangle(x, g.bottom - a - 2, x + 2, g.bottom - a);
        }
    };
    paint(clWhite, 0);
    paint(Appearance->GetBorderColor(), 1);
}

bool TAdvFooter::InGrip(int X, int Y) const
{
    return SizeGripActive() && GetParent() && X > GetWidth() - 12 && Y > GetHeight() - 15;
}

void TAdvFooter::RestoreCursor()
{
    if (Screen && Screen->GetCursor() != OldCursor)
        Screen->SetCursor(OldCursor);
}

void TAdvFooter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && InGrip(X, Y)) {
        // The capture has to go first so that the system's sizing loop can take the mouse. The
        // parent is told that its bottom right corner was pressed, and the inherited handler is
        // skipped because this press belongs to the sizing.
        ReleaseCapture();
        SendMessageW(GetParent()->Handle(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, 0);
        return;
    }
    TAdvBar::MouseDown(Button, Shift, X, Y);
}

void TAdvFooter::MouseMove(TShiftState Shift, int X, int Y)
{
    TAdvBar::MouseMove(Shift, X, Y);
    if (InGrip(X, Y)) {
        if (Screen->GetCursor() != crSizeNWSE)
            Screen->SetCursor(crSizeNWSE);
    } else {
        RestoreCursor();
    }
}

void TAdvFooter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TAdvBar::MouseUp(Button, Shift, X, Y);
    RestoreCursor();
}

void TAdvFooter::MouseEnter()
{
    TAdvBar::MouseEnter();
    // The sizing cursor is not saved, or RestoreCursor would later put it back as if it were the
    // normal one.
    if (Screen->GetCursor() != crSizeNWSE)
        OldCursor = Screen->GetCursor();
}

void TAdvFooter::MouseLeave()
{
    TAdvBar::MouseLeave();
    RestoreCursor();
}
