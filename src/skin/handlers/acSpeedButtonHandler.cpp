// The speed button handler. The control's WindowProc holds a forwarder that
// reaches the handler only while both live; a freed control is announced by
// its free notification, after which nothing of it is read or written.
#include "acSpeedButtonHandler.h"
#include <algorithm>
#include "Forms.h"
#include "sAlphaGraph.h"
#include "sGraphUtils.h"
#include "sSkinImage.h"
#include "sSkinManager.h"
#include "sSkinSection.h"
#include "sSkinText.h"
#include "sVclUtils.h"

// Takes over a button's WindowProc and paints the button from its skin. The forwarder and the
// handler share this link, so a forwarder left beneath a later hook can still reach Old once
// Handler is null. Messages arrive in acWndProc: painting builds the cache bitmap with background,
// caption and glyph and then copies it to the DC, while skin commands update SkinData or remove
// the hook. For layout, the text size feeds ImgRect, and ImgRect feeds CaptionRect. Destroyed and
// a null Ctrl keep the destructor, WM_DESTROY, skin removal and the free notice from undoing the
// hook twice.
struct TacSpeedButtonHandler::TLink {
    TacSpeedButtonHandler* Handler = nullptr;
    TWndMethod Old;
};

namespace {

// Copies of this callable are stored in the control's WindowProc and in SkinData->WndProc. Holding
// the link by shared pointer keeps it alive as long as one copy exists, even after the handler is
// deleted.
struct TForwarder {
    std::shared_ptr<TacSpeedButtonHandler::TLink> Link;
    void operator()(TMessage& Message) const;
};

// Told by the control when it is freed.
class TFreeWatcher : public TComponent {
public:
    TFreeWatcher(TacSpeedButtonHandler* Handler, TControl* Control) : TComponent(nullptr), handler_(Handler),
                                                                       control_(Control)
    {
    }
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Notices about other components are ignored. control_ is cleared before the handler is
        // told, so a second notice for the same control does nothing.
        if (Operation == opRemove && AComponent == control_ && handler_) {
            control_ = nullptr;
            handler_->ControlFreed();
        }
    }
    TacSpeedButtonHandler* handler_;
    TControl* control_;
};

} // namespace

// The handler is looked up on each call, so clearing Link->Handler is enough to switch this hook
// to plain forwarding. With no old procedure either, the message is left untouched.
void TForwarder::operator()(TMessage& Message) const
{
    if (Link->Handler)
        Link->Handler->acWndProc(Message);
    else if (Link->Old)
        Link->Old(Message);
}

TacSpeedButtonHandler::TacSpeedButtonHandler(TControl* Btn, bool Repaint, const String& SkinSection,
                                             TsSkinManager* ASkinManager, TsCommonData* ASkinData)
{
    (void)Repaint;
    Ctrl = Btn;
    PCtrl = Btn;
    Destroyed = false;
    SkinData = ASkinData;
    SkinManager = ASkinManager ? ASkinManager : (SkinData ? SkinData->GetSkinManager() : nullptr);
    // A section that is already set wins over the one passed in.
    if (SkinData && SkinData->FSkinSection.empty())
        SkinData->SetSkinSection(SkinSection);
    // This must be read before WindowProc is replaced below; otherwise the old procedure would be
    // our own forwarder and each passed message would loop.
    OldWndProc = Ctrl->WindowProc;
    link_ = std::make_shared<TLink>();
    link_->Handler = this;
    link_->Old = OldWndProc;
    Ctrl->WindowProc = TForwarder{link_};
    if (SkinData)
        SkinData->WndProc = Ctrl->WindowProc;
    // The watcher gets word when the control is freed first, so the handler does not go on using a
    // dead pointer.
    watcher_.reset(new TFreeWatcher(this, Ctrl));
    Ctrl->FreeNotification(watcher_.get());
}

// Restores the control only if the hook is still in place. After ControlFreed or WM_DESTROY, Ctrl
// is null and the control is not touched.
TacSpeedButtonHandler::~TacSpeedButtonHandler()
{
    if (!Destroyed && Ctrl && PCtrl)
        Unhook();
    // Skin removal unhooks but leaves Ctrl set, so the notification is withdrawn here whatever
    // Destroyed says. It has to happen before the watcher dies, or the control would later notify
    // a deleted object.
    if (Ctrl && watcher_)
        Ctrl->RemoveFreeNotification(watcher_.get());
    if (link_)
        link_->Handler = nullptr;
    SkinManager = nullptr;
}

// Runs while the control is being freed, so it drops the pointers without calling into it.
// Destroyed makes the destructor skip Unhook.
void TacSpeedButtonHandler::ControlFreed()
{
    // The control's WindowProc goes with it: nothing to give back.
    if (link_)
        link_->Handler = nullptr;
    Ctrl = nullptr;
    PCtrl = nullptr;
    Destroyed = true;
}

// Leaves Ctrl and PCtrl set, so a caller can still repaint the control afterwards. Callers that
// are done with the control clear them themselves.
void TacSpeedButtonHandler::Unhook()
{
    if (!Ctrl)
        return;
    // target gives null when a different kind of callable sits on top. The link is compared as
    // well, because another handler's forwarder has the same type; restoring over either would cut
    // off a later hook.
    const auto* ours = Ctrl->WindowProc.target<TForwarder>();
    if (ours && ours->Link == link_)
        Ctrl->WindowProc = OldWndProc;
    // Under a later hook our forwarder stays and passes everything on.
    link_->Handler = nullptr;
    if (SkinData)
        SkinData->WndProc = OldWndProc;
    Destroyed = true;
}

// LParam is passed by reference and copied back, so a change made by the old procedure reaches the
// caller. Without an old procedure the result is 0.
LRESULT TacSpeedButtonHandler::CallPrevWndProc(UINT Msg, WPARAM WParam, LPARAM& LParam)
{
    if (!OldWndProc)
        return 0;
    TMessage message{Msg, WParam, LParam, 0};
    OldWndProc(message);
    LParam = message.LParam;
    return message.Result;
}

String TacSpeedButtonHandler::Caption() const
{
    return Ctrl ? Ctrl->GetText() : String();
}

// A button held down, or kept down as the chosen one of its group, counts as 2, ahead of the hot
// state. The layout code tests for 2 to shift the content.
Integer TacSpeedButtonHandler::CurrentState()
{
    if (TSpeedButton* button = Button(); button && (button->State() == bsDown || button->State() == bsExclusive))
        return 2;
    return SkinData ? SkinData->GetHotState() : 0;
}

// The glyph bitmap holds its state images side by side, so a 64 pixel bitmap with 4 glyphs gives
// 16. The max guards against dividing by zero.
Integer TacSpeedButtonHandler::GlyphWidth()
{
    TSpeedButton* button = Button();
    if (!button || !button->GetGlyph() || button->GetGlyph()->GetWidth() == 0)
        return 0;
    return button->GetGlyph()->GetWidth() / std::max(1, button->GetNumGlyphs());
}

// The images share the full height, so nothing is divided. The width is what is tested for
// emptiness, to agree with GlyphWidth.
Integer TacSpeedButtonHandler::GlyphHeight()
{
    TSpeedButton* button = Button();
    if (!button || !button->GetGlyph() || button->GetGlyph()->GetWidth() == 0)
        return 0;
    return button->GetGlyph()->GetHeight();
}

// Measures with the font currently on the cache canvas, so that font must be the control's before
// layout starts; PrepareCache sees to it. Before the cache exists the size is 0 by 0.
TSize TacSpeedButtonHandler::TextRectSize()
{
    const String text = Caption();
    if (text.empty() || !SkinData->FCacheBmp)
        return TSize{0, 0};
    // Text wraps at a width of 255. DT_CALCRECT draws nothing and replaces the rectangle with the
    // space the lines need.
    TRect r(0, 0, 255, 0);
    DrawTextWide(SkinData->FCacheBmp->GetCanvas()->GetHandle(), text, r, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK);
    return TSize{std::max<LONG>(0, r.Width()), std::max<LONG>(0, r.Height())};
}

// Places one glyph image, centring glyph, spacing and caption as a block. For a 100 by 30 button
// with a 16 by 16 glyph on the left, spacing 4, text 40 wide and margin -1, fx is 20, so the image
// spans x 20 to 36 and starts at y 7.
TRect TacSpeedButtonHandler::ImgRect()
{
    TSpeedButton* button = Button();
    const int W = Ctrl->GetWidth(), H = Ctrl->GetHeight();
    const int w = GlyphWidth(), h = GlyphHeight();
    const TSize t = TextRectSize();
    const bool captioned = !Caption().empty();
    const int spacing = button ? button->GetSpacing() : 0;
    const int margin = button ? button->GetMargin() : -1;
    // Spacing counts only when there are both a glyph and a caption to keep apart.
    const int sx = w > 0 && captioned ? spacing : 0, sy = h > 0 && captioned ? spacing : 0;
    const int fx = (W - w - sx - t.cx) / 2, fy = (H - h - sy - t.cy) / 2;
    // A margin of -1 means centred; other values are the distance from the edge the glyph sits on.
    auto orF = [&](int f) { return margin != -1 ? margin : f; };
    int x = 0, y = 0;
    switch (button ? button->GetLayout() : blGlyphLeft) {
    case blGlyphLeft:
        x = orF(fx);
        y = (H - h) / 2;
        break;
    case blGlyphRight:
        x = W - w - orF(fx);
        y = (H - h) / 2;
        break;
    case blGlyphTop:
        x = (W - w) / 2;
        y = orF(fy);
        break;
    case blGlyphBottom:
        x = (W - w) / 2;
        y = H - h - orF(fy);
        break;
    }
    if (CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, SkinManager)) {
        ++x;
        ++y;
    }
    return TRect(x, y, x + w, y + h);
}

// Places the caption beside the glyph, or centred in the button if there is none. In the ImgRect
// example the glyph ends at 36, so with spacing 4 the text runs from 40 to 80 and leaves 20 free
// on both sides.
TRect TacSpeedButtonHandler::CaptionRect()
{
    TSpeedButton* button = Button();
    const int W = Ctrl->GetWidth(), H = Ctrl->GetHeight();
    const TSize t = TextRectSize();
    const bool pressed = CurrentState() == 2 && ContentShiftsOnClick(SkinData->SkinIndex, SkinManager);
    const int cx = (W - t.cx) / 2, cy = (H - t.cy) / 2;
    const int margin = button ? button->GetMargin() : -1;
    const int spacing = button ? button->GetSpacing() : 0;
    const TButtonLayout layout = button ? button->GetLayout() : blGlyphLeft;
    int left = cx, top = cy;
    // Without a glyph, the margin applies to the caption itself, measured from the edge the layout
    // names.
    if (GlyphWidth() == 0) {
        if (margin != -1)
            switch (layout) {
            case blGlyphLeft:
                left = margin;
                break;
            case blGlyphRight:
                left = W - margin - t.cx;
                break;
            case blGlyphTop:
                top = margin;
                break;
            case blGlyphBottom:
                top = H - margin - t.cy;
                break;
            }
    } else {
        const TRect g = ImgRect();
        switch (layout) {
        case blGlyphLeft:
            left = g.right + spacing;
            break;
        case blGlyphRight:
            left = g.left - spacing - t.cx;
            break;
        case blGlyphTop:
            // ImgRect has already moved down by 1 while pressed, and the offset at the end adds 1
            // more. Taking 1 off here leaves the text shifted by a single pixel.
            top = pressed ? g.bottom + spacing - 1 : g.bottom + spacing;
            break;
        case blGlyphBottom:
            top = g.top - spacing - t.cy;
            break;
        }
    }
    TRect r(left, top, left + t.cx, top + t.cy);
    if (pressed)
        OffsetRect(&r, 1, 1);
    return r;
}

void TacSpeedButtonHandler::DoDrawText(TRect R, UINT Flags)
{
    // DT_SINGLELINE is stripped because it would override the word wrap that TextRectSize measured
    // with.
    Flags = handler_util::DrawTextBiDiModeFlags(Flags) & ~static_cast<UINT>(DT_SINGLELINE);
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    canvas->GetFont()->Assign(Ctrl->GetFont());
    WriteControlText(canvas, Caption(), true, R, Flags, SkinData, CurrentState() != 0 ? 1 : 0, true);
}

void TacSpeedButtonHandler::DrawCaption()
{
    if (Caption().empty())
        return;
    TCanvas* canvas = SkinData->FCacheBmp->GetCanvas();
    // The font must be in place before CaptionRect is called below, since the text is measured on
    // this same canvas.
    canvas->GetFont()->Assign(Ctrl->GetFont());
    // A clear brush keeps the text from filling its background over the skin already painted.
    canvas->GetBrush()->SetStyle(bsClear);
    DoDrawText(CaptionRect(), DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK);
}

void TacSpeedButtonHandler::DrawGlyph()
{
    TSpeedButton* button = Button();
    // The exact class name is compared, so a derived button class gets no glyph from here.
    if (!button || button->ClassName() != L"TSpeedButton" || !button->GetGlyph() ||
        button->GetGlyph()->GetWidth() == 0)
        return;
    TBitmap* glyph = button->GetGlyph();
    // This converts the button's own bitmap, not a copy, so the new format stays after painting.
    if (glyph->GetPixelFormat() == pfDevice)
        glyph->SetPixelFormat(pf32bit);
    TacButtonGlyph data;
    data.Glyph = glyph;
    data.ImageIndex = 0;
    data.ImageCount = button->GetNumGlyphs();
    data.Rect = ImgRect();
    data.Target = SkinData->FCacheBmp;
    data.Canvas = SkinData->FCacheBmp->GetCanvas();
    data.Enabled = button->GetEnabled();
    data.StateShift = button->GetDown() ? 1 : 0;
    data.State = CurrentState();
    // The glyph is grayed only in state 0, so it regains its colours when the button is hot or
    // pressed.
    data.Grayed = data.State == 0 && SkinManager && SkinManager->Effects()->GetBoolProp(1) && SkinData->Skinned();
    if (data.Grayed && SkinManager && SkinManager->IsValidSkinIndex(SkinData->SkinIndex))
        data.FontColor = SkinManager->gd[static_cast<size_t>(SkinData->SkinIndex)].Props[0].Color;
    PaintButtonGlyph(data);
}

// Rebuilds the whole button image in layers: skin over the parent's background, corners, caption,
// glyph, and the disabled effect last so that it covers them all.
bool TacSpeedButtonHandler::PrepareCache()
{
    SkinData->EnsureCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp;
    const int W = Ctrl->GetWidth(), H = Ctrl->GetHeight();
    cache->SetPixelFormat(pf32bit);
    cache->SetSize(W, H);
    // The layout calls below measure with this canvas, so the font goes on first.
    cache->GetCanvas()->GetFont()->Assign(Ctrl->GetFont());
    TacBGRequest request;
    if (TWinControl* parent = Ctrl->GetParent())
        GetControlBGInfo(request, parent, false);
    TCacheInfo ci = BGInfoToCacheInfo(request);
    // A background bitmap with no width leaves nothing to paint on. Returning here does not clear
    // BGChanged.
    if (ci.Ready && ci.Bmp && ci.Bmp->GetWidth() == 0)
        return true;
    const Integer s = CurrentState();
    PaintControlSkin(SkinData, ci, s, TRect(0, 0, W, H), TPoint(Ctrl->GetLeft(), Ctrl->GetTop()), cache, true);
    PaintControlCorners(SkinData, s, 15);
    DrawCaption();
    DrawGlyph();
    if (!Ctrl->GetEnabled()) {
        SkinData->GetParentCacheInfo(ci);
        ApplyControlBitmapEffects(cache, 1, Ctrl->GetParent(), ci, TPoint(Ctrl->GetLeft(), Ctrl->GetTop()));
    }
    SkinData->BGChanged = false;
    return true;
}

// The DC comes in WParam; without one nothing is painted. The cache is rebuilt on each paint,
// whatever BGChanged says, and the copy expects the DC's origin at the control's top-left corner.
void TacSpeedButtonHandler::AC_WMPaint(TMessage& Message)
{
    auto dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc || !Ctrl || !SkinData)
        return;
    const int saved = SaveDC(dc);
    PrepareCache();
    PaintControlCorners(SkinData, 0, 15);
    BitBlt(dc, 0, 0, Ctrl->GetWidth(), Ctrl->GetHeight(), SkinData->FCacheBmp->GetCanvas()->GetHandle(), 0, 0,
           SRCCOPY);
    RestoreDC(dc, saved);
}

void TacSpeedButtonHandler::acWndProc(TMessage& Message)
{
    auto pass = [&] { Message.Result = CallPrevWndProc(Message.Msg, Message.WParam, Message.LParam); };
    if (!Ctrl || !SkinData) {
        pass();
        return;
    }
    // The manager's address identifies the sender of a skin command, so a load, removal or repaint
    // meant for another manager's controls is just passed on.
    const LPARAM fromManager = reinterpret_cast<LPARAM>(SkinData->GetSkinManager());
    switch (Message.Msg) {
    case WM_DESTROY:
        if (Destroyed) {
            pass();
            return;
        }
        Destroyed = true;
        {
            // The pointer is kept locally because Ctrl is cleared before the notification is
            // withdrawn. The old procedure gets the message last, when the hook is already undone.
            TControl* control = Ctrl;
            Unhook();
            Ctrl = nullptr;
            PCtrl = nullptr;
            if (watcher_)
                control->RemoveFreeNotification(watcher_.get());
            if (OldWndProc)
                OldWndProc(Message);
        }
        return;
    case WM_PAINT:
        AC_WMPaint(Message);
        return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
        SkinData->FMouseAbove = Message.Msg == CM_MOUSEENTER;
        SkinData->BGChanged = true;
        pass();
        // The old procedure may run code that frees the control. ControlFreed would then have
        // cleared Ctrl, so it is tested again before the repaint.
        if (Ctrl)
            Ctrl->Repaint();
        return;
    case SkinCommandMessage:
        switch (Message.WParamHi()) {
        case SKC_SKIN_LOADED:
            if (Message.LParam == fromManager) {
                HandleSkinMessage(Message, SkinData);
                return;
            }
            break;
        case SKC_SKIN_REMOVED:
            if (Message.LParam == fromManager && !Ctrl->ComponentState().Contains(csDestroying)) {
                HandleSkinMessage(Message, SkinData);
                TControl* control = Ctrl;
                // Unhooking comes before the repaint so that, with no later hook in place, the
                // control's own procedure draws the unskinned button.
                Unhook();
                if (control->GetVisible())
                    control->Repaint();
                return;
            }
            break;
        case SKC_REPAINT_SKIN:
            if (Message.LParam == fromManager) {
                HandleSkinMessage(Message, SkinData);
                if (Ctrl->GetVisible())
                    Ctrl->Repaint();
                return;
            }
            break;
        case SKC_UPDATE_FINISHED:
            // When CheckUpdating reports true, the update is closed here and the message goes no
            // further; otherwise it is passed on.
            if (SkinData->CheckUpdating(false)) {
                SkinData->FUpdating = false;
                return;
            }
            break;
        case SKC_QUERY_HANDLED:
            Message.Result = 1;
            return;
        case SKC_REPAINT:
            SkinData->FUpdating = false;
            SkinData->BGChanged = true;
            Ctrl->Repaint();
            return;
        case SKC_QUERY_APPLICATION:
            Message.Result = reinterpret_cast<LRESULT>(Application);
            return;
        case SKC_QUERY_STATE_SECTION:
            HandleSkinCommand(Message, SkinData);
            return;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // Messages that were not fully handled end up here, including skin commands from another
    // manager.
    pass();
}
