// Skinned labels and the HTML label's links.
#include "sLabel.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "acEngineServices.h"
#include "sCommonData.h"
#include "acLibraryGlobals.h"
#include "sConst.h"
#include "sGraphUtils.h"
#include "sMessages.h"
#include "sSkinSection.h"
#include "sVclUtils.h"
#include <shellapi.h>

namespace {

// Paints label text over a skin section and, for HTML captions, turns mouse messages into link
// clicks. Skin data comes from the label's own manager or the default one, and the looked-up
// section index is cached until a setter, a skin message or the end of a paint resets it to -1. A
// drawing pass of an HTML caption stores the link rectangles, and the mouse handlers search that
// same list, so hit testing reflects the last drawing. Hovering sets the hot link, pressing copies
// it to the pressed link, and releasing over a link passes the pressed index on to be opened.
bool ManagerActive(TsSkinManager* Manager)
{
    return Manager && Manager->GetActive();
}

// Picks the two modes whose wrapped text is shortened by hand in DoDrawText; path ellipsis is left
// to DrawTextW.
bool EndsWithWordEllipsis(TEllipsisPosition P)
{
    return P == epEndEllipsis || P == epWordEllipsis;
}

} // namespace

// ---------------------------------------------------------------------------
TsCustomLabel::TsCustomLabel(TComponent* AOwner) : TCustomLabel(AOwner)
{
    // A label that is not transparent fills its background, which would cover the skin item Paint
    // draws before the text.
    SetTransparent(true);
}

TsSkinManager* TsCustomLabel::GetSkinManager() const
{
    return FSkinManager ? FSkinManager : DefaultManager;
}

void TsCustomLabel::SetSkinManager(TsSkinManager* Value)
{
    if (FSkinManager == Value)
        return;
    // The free notification follows the pointer: it is withdrawn from the old manager and
    // requested from the new one, so Notification can clear FSkinManager before it dangles.
    if (FSkinManager)
        FSkinManager->RemoveFreeNotification(this);
    FSkinManager = Value;
    if (Value)
        Value->FreeNotification(this);
    // An index is valid only for the manager that gave it, so it must be looked up again.
    FSkinIndex = -1;
    Invalidate();
}

void TsCustomLabel::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomLabel::Notification(AComponent, Operation);
    // Only a manager set on this label is tracked here; once it is gone, GetSkinManager falls back
    // to the default one.
    if (Operation == opRemove && AComponent == FSkinManager) {
        FSkinManager = nullptr;
        FSkinIndex = -1;
    }
}

void TsCustomLabel::SetSkinSection(const String& Value)
{
    if (FSkinSection == Value)
        return;
    FSkinSection = Value;
    FSkinIndex = -1;
    Invalidate();
}

void TsCustomLabel::SetEllipsisPosition(TEllipsisPosition Value)
{
    if (FEllipsisPosition == Value)
        return;
    FEllipsisPosition = Value;
    Invalidate();
}

Integer TsCustomLabel::SkinIndex()
{
    TsSkinManager* manager = GetSkinManager();
    if (!ManagerActive(manager) || FSkinSection.empty())
        return -1;
    // A negative value means not looked up yet. A lookup that itself gives a negative index is
    // therefore repeated on the next call.
    if (FSkinIndex < 0)
        FSkinIndex = manager->GetSkinIndex(FSkinSection);
    return FSkinIndex;
}

TColor TsCustomLabel::GetTextColor()
{
    TsSkinManager* manager = GetSkinManager();
    if (!ManagerActive(manager))
        return GetFont()->GetColor();
    // Uses the manager's general label colour, whatever the section. A disabled label gets it
    // blended with the manager's global colour.
    TColor color = manager->Palette[pcLabelText];
    if (!GetEnabled())
        color = static_cast<TColor>(MixColors(ColorToRGB(color), ColorToRGB(manager->GetGlobalColor()), DisabledFontBlend));
    return color;
}

void TsCustomLabel::Loaded()
{
    TCustomLabel::Loaded();
    if (TsSkinManager* manager = GetSkinManager())
        manager->UpdateFontName(this);
}

void TsCustomLabel::Paint()
{
    if (Destroying())
        return;
    const Integer index = SkinIndex();
    // The skin item goes down first because the inherited Paint adds the text on top. Without an
    // index or a parent, only the inherited painting happens.
    if (index >= 0 && GetParent()) {
        TacBGRequest request;
        request.R = TRect(GetBoundsRect());
        GetControlBGInfo(request, this, false);
        const TCacheInfo ci = BGInfoToCacheInfo(request);
        // The target rectangle is in the label's own coordinates, while the point is the label's
        // position in its parent, which relates the item to the background taken from there.
        PaintSkinItemToDC(index, ci, 0, TRect(0, 0, GetWidth(), GetHeight()), TPoint(GetLeft(), GetTop()),
                          GetCanvas()->GetHandle(), GetSkinManager());
    }
    TCustomLabel::Paint();
    // Dropping the index here makes the next paint look the section up again.
    FSkinIndex = -1;
}

void TsCustomLabel::DoDrawText(TRect& Rect, UINT Flags)
{
    String text = GetCaption();
    // An empty caption, or a lone "&" that would be taken as a prefix, is measured with a space
    // added so that the result still has the height of a line.
    if ((Flags & DT_CALCRECT) && (text.empty() || (GetShowAccelChar() && text == L"&")))
        text += L" ";
    if (!GetShowAccelChar())
        Flags |= DT_NOPREFIX;
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetTextFont());
    // An auto-sized label takes its size from the text, so the ellipsis applies only to a fixed
    // size.
    if (FEllipsisPosition != epNone && !GetAutoSize()) {
        Flags &= ~static_cast<UINT>(DT_EXPANDTABS);
        Flags |= FEllipsisPosition == epPathEllipsis  ? DT_PATH_ELLIPSIS
                 : FEllipsisPosition == epEndEllipsis ? DT_END_ELLIPSIS
                                                      : DT_WORD_ELLIPSIS;
        // Wrapped text is cut by whole words until its height fits the client area: "one two
        // three" becomes "one two...", then "one...". A single line is accepted even when it is
        // taller than the label, and text without a space or tab left is cut no further.
        if (GetWordWrap() && EndsWithWordEllipsis(FEllipsisPosition)) {
            const Integer dots = canvas->TextWidth(L"...");
            const Integer fontHeight = canvas->TextHeight(L"Yy");
            String shortened = text;
            // Word by word, until it fits or nothing is left to cut.
            for (;;) {
                // The width of the dots is taken off the right edge because the probe measures the
                // text without them.
                TRect probe(Rect.left, Rect.top, Rect.right - dots, Rect.top);
                DrawTextW(canvas->GetHandle(), shortened.c_str(), -1, &probe, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
                if (probe.Height() <= GetClientRect().bottom || probe.Height() <= fontHeight)
                    break;
                const auto cut = shortened.find_last_of(L" \t");
                if (cut == String::npos)
                    break;
                shortened.erase(cut);
                text = shortened + L"...";
            }
        }
    }
    const TSelectObject font(canvas->GetHandle(), canvas->GetFont()->GetHandle());
    SetBkMode(canvas->GetHandle(), TRANSPARENT);
    SetTextColor(canvas->GetHandle(), ColorToRGB(GetTextColor()));
    // DrawTextW writes the measured rectangle back when DT_CALCRECT is set, and copying it into
    // Rect hands the size to the caller.
    RECT r = Rect;
    DrawTextW(canvas->GetHandle(), text.c_str(), -1, &r, Flags);
    Rect = r;
}

void TsCustomLabel::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case CM_FONTCHANGED: {
        // The flag stops a font change raised during this handling from starting it again; such a
        // nested message goes to the inherited handler.
        if (ComponentState().Contains(csLoading) || Destroying() || fontChanging_)
            break;
        fontChanging_ = true;
        TsSkinManager* manager = GetSkinManager();
        // The height is recorded only when the manager is not itself changing fonts, loading a
        // skin or scaling, so DefFontHeight keeps the value from outside those phases.
        if (!manager || (manager->ManagerState * TacManagerState{msFontChanging, msSkinLoading, msScaleChanging}).Empty())
            DefFontHeight = GetFont()->GetHeight();
        if (GetAutoSize()) {
            // The right edge is noted before resizing, so a right-justified label can be moved
            // back to it. A width of 100 is first widened to 150, and AdjustBounds then sets the
            // bounds from there.
            const int right = GetLeft() + GetWidth();
            SetWidth(MulDiv(GetWidth(), 3, 2));
            AdjustBounds();
            if (GetAlignment() == taRightJustify)
                SetLeft(right - GetWidth());
        }
        Invalidate();
        fontChanging_ = false;
        return;
    }
    case CM_MOUSEENTER:
        if (OnMouseEnter)
            OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        // The inherited handling runs before the event, and the return keeps the message from
        // reaching it a second time below.
        TCustomLabel::WndProc(Message);
        if (OnMouseLeave)
            OnMouseLeave(this);
        return;
    case SkinCommandMessage:
        // The high word of WParam carries the skin command; commands not listed go on to the
        // inherited handler.
        switch (HIWORD(Message.WParam)) {
        case SKC_SKIN_REMOVED:
            if (Destroying())
                return;
            // A manager that is being destroyed is let go here, so later calls use the default
            // manager.
            if (FSkinManager && FSkinManager->ComponentState().Contains(csDestroying))
                FSkinManager = nullptr;
            if (FSavedParentFont)
                SetParentFont(true);
            FSkinIndex = -1;
            Invalidate();
            return;
        case SKC_REPAINT_SKIN:
            if (Destroying() || ComponentState().Contains(csDesigning))
                return;
            // Remembered so that SKC_SKIN_REMOVED can turn ParentFont back on.
            FSavedParentFont = GetParentFont();
            FSkinIndex = -1;
            Invalidate();
            return;
        case SKC_FONTS_CHANGED:
            if (TsSkinManager* manager = GetSkinManager())
                manager->UpdateFontName(this);
            return;
        case SKC_QUERY_STATE_SECTION:
            if (ManagerActive(GetSkinManager()) && GetParent())
                if (auto* request = LibraryArgument<TacStateSectionRequest>(Message, this)) {
                    Message.Result = QueryParentSkinIndex(GetParent(), *request);
                    return;
                }
            break;
        }
        break;
    }
    TCustomLabel::WndProc(Message);
}

// ---------------------------------------------------------------------------
void TsLabel::SetUseSkinColor(bool Value)
{
    if (FUseSkinColor == Value)
        return;
    FUseSkinColor = Value;
    Invalidate();
}

TColor TsLabel::GetTextColor()
{
    TsSkinManager* manager = GetSkinManager();
    // With skin colours in use, the colour depends on the label's section index. Otherwise the
    // label's own font colour is used, blended with the parent's colour when disabled.
    if (FUseSkinColor && ManagerActive(manager))
        return GetSkinFontColor(this, SkinIndex(), manager, nullptr, 0);
    if (GetEnabled())
        return GetFont()->GetColor();
    return static_cast<TColor>(
        MixColors(ColorToRGB(GetFont()->GetColor()), ColorToRGB(GetControlColor(GetParent())), DisabledFontBlend));
}

// ---------------------------------------------------------------------------
TsHTMLLabel::TsHTMLLabel(TComponent* AOwner) : TsLabel(AOwner) {}

void TsHTMLLabel::SetUseHTML(bool Value)
{
    if (FUseHTML == Value)
        return;
    FUseHTML = Value;
    Invalidate();
}

bool TsHTMLLabel::CaptionPaintedAsWritten() const
{
    return !FUseHTML || GetCaption().empty();
}

String TsHTMLLabel::PlainCaption() const
{
    const String caption = GetCaption();
    String plain;
    std::size_t i = 0;
    while (i < caption.size()) {
        // Skips from "<" past the next ">", so "a<b>c</b> < d" gives "ac < d". Entities stay as
        // written.
        if (caption[i] == L'<') {
            const auto close = caption.find(L'>', i + 1);
            // A "<" that no ">" follows starts no tag: the rest is text.
            if (close == String::npos) {
                plain.append(caption, i, String::npos);
                break;
            }
            i = close + 1;
            continue;
        }
        plain += caption[i++];
    }
    return plain;
}

void TsHTMLLabel::DoDrawText(TRect& Rect, UINT Flags)
{
    if (!FUseHTML || GetCaption().empty()) {
        TsLabel::DoDrawText(Rect, Flags);
        return;
    }
    TOwned<TBitmap> bmp(New<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    // At least one pixel each way, so a label of zero size still gets a usable bitmap.
    bmp->SetSize(std::max(GetWidth(), 1), std::max(GetHeight(), 1));
    TCanvas* bc = bmp->GetCanvas();
    bc->GetFont()->Assign(GetFont());
    bc->GetFont()->SetColor(GetTextColor());
    bc->GetBrush()->SetStyle(bsClear);
    TsHtml html;
    html.SkinManager = GetSkinManager();
    if (Flags & DT_CALCRECT) {
        html.Init(bmp.get(), GetCaption(), PressedLink, HotLink, TRect(0, 0, 0, 0));
        // Measuring fills a local list, leaving Links as the last drawing set it.
        TacLinks links;
        const TRect size = html.HTMLText(links, true);
        Rect = TRect(Rect.left, Rect.top, Rect.left + size.Width(), Rect.top + size.Height());
        return;
    }
    TRect area = Rect;
    if (GetAlignment() != taLeftJustify) {
        TsHtml measure;
        measure.SkinManager = GetSkinManager();
        measure.Init(bmp.get(), GetCaption(), PressedLink, HotLink, area);
        TacLinks ignored;
        const Integer width = measure.HTMLText(ignored, true).Width();
        // The measuring pass worked on this same canvas, so font and colour are set again before
        // drawing.
        bc->GetFont()->Assign(GetFont());
        bc->GetFont()->SetColor(GetTextColor());
        // With Rect from 0 to 200 and a text width of 80, right alignment starts at 120, and
        // centring at 60 with the right edge at 140.
        area.left = GetAlignment() == taRightJustify ? Rect.right - width : Rect.left + (Rect.Width() - width) / 2;
        area.right = area.left + width;
    }
    TCanvas* canvas = GetCanvas();
    const TRect whole(0, 0, bmp->GetWidth(), bmp->GetHeight());
    // The label's current pixels are copied in first so that the text is drawn over the background
    // already painted; the finished bitmap then replaces the whole area.
    BitBlt(bc->GetHandle(), 0, 0, whole.right, whole.bottom, canvas->GetHandle(), 0, 0, SRCCOPY);
    html.Init(bmp.get(), GetCaption(), PressedLink, HotLink, area);
    html.HTMLText(Links, false);
    BitBlt(canvas->GetHandle(), 0, 0, whole.right, whole.bottom, bc->GetHandle(), 0, 0, SRCCOPY);
}

Integer TsHTMLLabel::LinkAt(const TPoint& P) const
{
    // Where rectangles overlap, the first link in the list wins.
    for (std::size_t i = 0; i < Links.size(); ++i)
        if (Links[i].Bounds.Contains(P))
            return static_cast<Integer>(i);
    return -1;
}

void TsHTMLLabel::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_MOUSEMOVE: {
        // The casts to short keep the sign: a coordinate word of 65535 means -1, a point left of
        // or above the label.
        const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
        const Integer link = LinkAt(p);
        if (link != HotLink) {
            HotLink = link;
            SetCursor(link >= 0 ? crHandPoint : crDefault);
            Invalidate();
        }
        break;
    }
    case WM_LBUTTONDOWN:
        if (HotLink >= 0) {
            PressedLink = HotLink;
            Invalidate();
        }
        break;
    case WM_LBUTTONUP:
        // LinkClicking blocks a second click while a handler is still running, for instance one
        // that shows a dialog and so processes messages.
        if (PressedLink >= 0 && !LinkClicking) {
            LinkClicking = true;
            const TPoint p(static_cast<short>(LOWORD(Message.LParam)), static_cast<short>(HIWORD(Message.LParam)));
            const Integer pressed = PressedLink;
            // Cleared before the click, so the handler already finds no link pressed.
            PressedLink = -1;
            try {
                if (LinkAt(p) >= 0)
                    DoClick(pressed);
            } catch (...) {
                // Without this reset, an exception from the handler would leave the label ignoring
                // all later clicks.
                LinkClicking = false;
                throw;
            }
            LinkClicking = false;
            Invalidate();
        }
        break;
    case WM_MOUSELEAVE:
    case CM_MOUSELEAVE:
        if (HotLink >= 0 || PressedLink >= 0) {
            HotLink = PressedLink = -1;
            SetCursor(crDefault);
            Invalidate();
        }
        break;
    }
    TsLabel::WndProc(Message);
}

void TsHTMLLabel::DoClick(Integer LinkIndex)
{
    // The index was taken at the time of the press, and a repaint since then may have left fewer
    // links.
    if (LinkIndex < 0 || LinkIndex >= static_cast<Integer>(Links.size()))
        return;
    // A copy, so the handler can change the address for this click without altering Links.
    // Emptying it or clearing defaultAction keeps anything from being opened.
    String link = Links[LinkIndex].URL;
    bool defaultAction = true;
    if (OnLinkClick)
        OnLinkClick(this, link, defaultAction);
    if (!link.empty() && defaultAction)
        ShellExecuteW(Application ? Application->GetHandle() : nullptr, L"open", link.c_str(), nullptr, nullptr,
                      static_cast<int>(FShowMode));
}

// ---------------------------------------------------------------------------
TsEditLabel* TsEditLabel::InternalCreate(TComponent* AOwner, TsEditLabel** BoundStruct)
{
    (void)AOwner; // the label has no owner: the edit control frees it
    auto* label = New<TsEditLabel>(nullptr);
    // Only the address of the caller's pointer is kept; the caller stores the returned label there
    // itself. That pointer must outlive the label, since the destructor reads it.
    label->BoundLabel = BoundStruct;
    return label;
}

TsEditLabel::~TsEditLabel()
{
    // The reference is cleared only if it still names this label, so one already pointing to a
    // replacement is left alone.
    if (BoundLabel && *BoundLabel == this)
        *BoundLabel = nullptr;
}

void sLabel_Initialize()
{
    // Labels created through streaming have no BoundLabel, so their destructor clears nothing.
    RegisterStreamClass(L"TsEditLabel", [](TComponent* AOwner) -> TComponent* { return New<TsEditLabel>(AOwner); });
}

void sLabel_Finalize()
{
    UnRegisterStreamClass(L"TsEditLabel");
}
