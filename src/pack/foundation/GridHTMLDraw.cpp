// The engine's line loop with its two passes and the text runs, and the
// grid variant's entry.
#include "GridHTMLEngine.h"
#include "ScopeExit.h"

#include "AdvXPVS.h"
#include "HTMLMarkup.h"
#include "PlatformProbe.h"
#include "SysUtils.h"
#include <algorithm>
#include <cstring>
#include <cwctype>

namespace gridhtml {

namespace {

TColor highlightColor = clHighlight;
TColor highlightTextColor = clHighlightText;
bool platformThemes = false;
bool keepLineBreak = true;

// Pictures, form controls and body backgrounds are drawn by code that may
// select another font into the DC. The other tags draw, if at all, through
// canvas calls that leave the DC's font alone (the engine never changes the
// canvas's font, so the canvas has no reason to select it again).
bool DrawsOtherwise(const String& tag)
{
    const wchar_t first = tag.size() > 1 ? towupper(tag[1]) : L'\0';
    const wchar_t second = tag.size() > 2 ? towupper(tag[2]) : L'\0';
    return first == L'C' || (first == L'I' && second == L'M') || (first == L'B' && second == L'O');
}

} // namespace

TColor HighlightColor() { return highlightColor; }
TColor HighlightTextColor() { return highlightTextColor; }
bool PlatformThemes() { return platformThemes; }

TEngine::TEngine(TDrawCall& Call)
    : call_(Call), canvas_(Call.Canvas), font_(New<TFont>()), baseFont_(New<TFont>()),
      lineFont_(New<TFont>()), rotationFont_(New<TFont>())
{
    // The canvas selects its font, pen and brush once; from here on the
    // engine selects only the fonts it switches between.
    dc_ = canvas_->GetHandle();
    startTextColor_ = ::GetTextColor(dc_);
    startBkColor_ = ::GetBkColor(dc_);
    startBkMode_ = ::GetBkMode(dc_);
    plainDC_ = ::GetTextAlign(dc_) == (TA_LEFT | TA_TOP | TA_NOUPDATECP) && ::GetLayout(dc_) == 0;
    TFont* canvasFont = canvas_->GetFont();
    // The styled copies count points at the canvas font's resolution (a
    // printer's, say), so that sizes set by tags and copies between them
    // keep the pixels the canvas would give.
    for (TFont* copy : {font_.get(), baseFont_.get(), lineFont_.get(), rotationFont_.get()})
        copy->SetPixelsPerInch(canvasFont->GetPixelsPerInch());
    TFontEntry& entry = fonts_.emplace_back();
    entry.Log = canvasFont->GetLogFont();
    entry.Handle = canvasFont->GetHandle();
    font_->Assign(canvasFont);
    font_->OnChange = [this](TObject*) { fontChanged_ = true; };
    baseFont_->Assign(canvasFont);
    startBrushColor_ = canvas_->GetBrush()->GetColor();

    flags_ = DT_BOTTOM | DT_SINGLELINE | DT_EXPANDTABS | DT_EXTERNALLEADING;
    // A right-to-left system reads right to left unless the control says otherwise.
    if (PlatformProbe().MiddleEastLocale) {
        if (call_.BiDiMode == bdRightToLeft)
            flags_ |= DT_RIGHT;
        if (call_.BiDiMode != bdLeftToRight)
            flags_ |= DT_RTLREADING;
    }
    if (!call_.WordWrap)
        flags_ |= DT_END_ELLIPSIS;
    // A panel text with a free-standing ampersand means the ampersands it writes.
    if (Panel() && call_.Text.find(L" & ") != String::npos)
        flags_ |= DT_NOPREFIX;
    themed_ = !Panel() && PlatformThemes() && PlatformProbe().ThemeActive && AdvXPVS::Loaded();
}

TEngine::~TEngine()
{
    // The canvas still counts its own font, colours and background mode as
    // selected: give them back before the fonts made here are freed.
    if (::GetCurrentObject(dc_, OBJ_FONT) != fonts_.front().Handle)
        ::SelectObject(dc_, fonts_.front().Handle);
    ::SetTextColor(dc_, startTextColor_);
    ::SetBkColor(dc_, startBkColor_);
    ::SetBkMode(dc_, startBkMode_);
}

bool TEngine::Run()
{
    TDrawCall& c = call_;
    const String source = PreprocessHTML(c.Text, Panel() || keepLineBreak);
    std::wstring_view text = source;
    TRect r = c.Rect;
    if (!Panel())
        r.left += 1;
    bool hit = false;

    while (true) {
        if (Panel()) {
            while (!text.empty() && text.front() <= L' ')
                text.remove_prefix(1);
            while (!text.empty() && text.back() <= L' ')
                text.remove_suffix(1);
        }
        if (text.empty())
            break;
        TLineMetrics m;
        const int startHeight = TextHeight();
        // A panel line is as tall as what it holds: pictures alone set its height.
        m.Height = Panel() ? 0 : startHeight;
        state_.Sub = state_.Sup = false;
        const TTagState lineState = state_;
        const int offset = hanging_;
        lineFont_->Assign(font_.get());

        // The hanging offset narrows the line for breaking and for drawing alike.
        TLinePass measure;
        measure.Measuring = true;
        measure.First = true;
        runWidths_.clear();
        measure.Line = r;
        measure.Line.left += offset;
        measure.LineLeft = measure.Line.left;
        measure.Offset = offset;
        measure.Width = r.Width() - offset;
        const std::wstring_view lineStart = text;
        RenderLine(measure, text, m);
        // A line that takes nothing would come back for ever: let its first
        // item through on its own.
        if (text.size() == lineStart.size() && !text.empty()) {
            std::size_t end = text[0] == L'<' ? text.find(L'>') : text.find(L'<');
            end = end == String::npos ? text.size() : end + (text[0] == L'<' ? 1 : 0);
            measure.Consumed += end;
            text.remove_prefix(end);
        }
        m.Height += c.LineSpacing;
        // The panel's lines advance by their measured height.
        const int measuredAdvance = m.Height + m.SubExtra + m.SupExtra;

        if (!c.CheckHeight) {
            state_ = lineState;
            font_->Assign(lineFont_.get());
            TRect r2 = r;
            if (alignment_ == 1 && r.right - m.Width > r.left)
                r2.left = r.right - m.Width;
            else if (alignment_ == 2 && r.Width() - m.Width > 0)
                r2.left = r.left + (r.Width() - m.Width) / 2;
            r2.left += indent_;
            r2.bottom = r.top + m.Height + m.SubExtra + m.SupExtra;

            TLinePass second;
            second.Measuring = c.CheckHotSpot;
            nextRunWidth_ = 0;
            second.Line = r2;
            second.Line.left += offset;
            second.LineLeft = second.Line.left;
            second.Offset = offset;
            second.Width = r2.Width() - offset;
            std::wstring_view line = lineStart.substr(0, measure.Consumed);
            RenderLine(second, line, m);
            const int textBottom = r2.bottom - m.Baseline;
            if (second.ItemHit ||
                (second.AnchorTextHit && textBottom - startHeight < c.HitY && c.HitY < textBottom))
                hit = true;
        }

        const int advance = Panel() ? measuredAdvance : m.Height + m.SubExtra + m.SupExtra;
        r.top += advance;
        c.YSize += advance;
        if (!c.CheckHeight && startHeight + r.top > c.Rect.bottom)
            break;
    }

    if (c.YSize == 0)
        c.YSize = TextHeight();
    c.HyperLinks = state_.AnchorCount;
    return hit;
}

void TEngine::RenderLine(TLinePass& pass, std::wstring_view& text, TLineMetrics& m)
{
    pass.Line.bottom -= m.SubExtra;
    if (state_.InAnchor) {
        anchorStartX_ = pass.LineLeft;
        anchorStartTop_ = pass.Line.top;
    }
    if (Drawing(pass) && state_.ParagraphFill)
        FillArea(TRect(call_.Rect.left, pass.Line.top, call_.Rect.right, pass.Line.top + m.Height),
                 state_.Background);

    while (!text.empty() && !pass.Ended && !pass.Full) {
        if (text[0] != L'<') {
            TextRun(pass, text, m);
            continue;
        }
        // A "<" with at most one character after it ends the text unseen.
        if (text.size() < 3) {
            text.remove_prefix(text.size());
            break;
        }
        const std::size_t close = text.find(L'>');
        const String tag(close == String::npos ? text : text.substr(0, close + 1));
        const bool kept = Tag(pass, tag, m);
        if (DrawsOtherwise(tag))
            selectedFont_ = nullptr;
        if (!kept)
            break;
        pass.Consumed += tag.size();
        text.remove_prefix(tag.size());
    }
    EndPass(pass, m);
}

void TEngine::TextRun(TLinePass& pass, std::wstring_view& text, TLineMetrics& m)
{
    TDrawCall& c = call_;
    std::size_t end = std::min(text.find(L'<'), text.size());
    if (c.WordWrap) {
        const std::size_t blank = text.find(L' ');
        if (blank < end)
            end = blank + 1;
    }
    const std::wstring_view raw = text.substr(0, end);
    std::wstring_view run = raw;
    if (raw.find(L'&') != std::wstring_view::npos) {
        decoded_ = DecodeRunEntities(String(raw), !Panel());
        run = decoded_;
    }
    auto consume = [&] {
        pass.Consumed += end;
        text.remove_prefix(end);
    };
    if (run.empty()) {
        consume();
        return;
    }

    const int th = TextHeight();
    m.Height = std::max(m.Height, th);
    if (state_.Sub)
        m.SubExtra = std::max(m.SubExtra, th / 4);
    if (state_.Sup)
        m.SupExtra = std::max(m.SupExtra, th / 4);
    c.StripVal += run;
    if (state_.Hidden) {
        consume();
        return;
    }

    const bool endsWithBlank = raw.back() == L' ';
    if (pass.Measuring) {
        const int w = RunWidth(pass, raw, run);
        pass.X += w;
        const bool fits = pass.X < pass.Width || w >= pass.Width;
        // A word stays with text it touches, even across a tag.
        const bool stays = fits || (pass.HasRun && !pass.EndsWithBlank);
        if (!stays && c.WordWrap) {
            pass.X -= w;
            pass.Full = true;
            return;
        }
        if (state_.InAnchor && state_.AnchorHasRef) {
            const int hx = c.HitX - pass.LineLeft;
            if (hx >= pass.X - w && hx <= pass.X) {
                pass.AnchorTextHit = true;
                if (pass.Line.top < c.HitY) {
                    c.AnchorVal = state_.Href;
                    c.AnchorHint = state_.Title;
                    pendingHover_ = true;
                }
            }
        }
        consume();
        const bool overflow = !fits && pass.HasRun && !c.WordWrap;
        pass.HasRun = pass.HasContent = true;
        pass.EndsWithBlank = endsWithBlank;
        pass.TrailingBlank = endsWithBlank ? BlankWidth() : 0;
        // Without word wrap a line never breaks; what does not fit is dropped.
        if (overflow)
            text.remove_prefix(text.size());
        return;
    }

    DrawRun(pass, raw, run, m);
    consume();
    pass.HasRun = pass.HasContent = true;
    pass.EndsWithBlank = endsWithBlank;
}

void TEngine::DrawRun(TLinePass& pass, std::wstring_view raw, std::wstring_view run, const TLineMetrics& m)
{
    TDrawCall& c = call_;
    TRect rc = pass.Line;
    if (state_.Sup)
        rc.bottom -= m.SupExtra;
    if (state_.Sub)
        rc.bottom += m.SubExtra;
    rc.bottom -= m.Baseline;

    const TColor color = font_->GetColor();
    UINT flags = flags_;
    int w = 0;
    bool visible = true;
    if (Panel()) {
        // The panel draws a run into its own extent only; italics lean out by 2 pixels.
        flags &= ~DT_EXTERNALLEADING;
        w = RunWidth(pass, raw, run);
        rc.right = rc.left + w + (font_->GetStyle().Contains(fsItalic) ? 2 : 0);
        visible = c.WordWrap || rc.left < pass.Line.right - TextWidth(L"l");
    }
    // The blank between two words draws nothing unless it is underlined,
    // struck out, filled or may turn into an ellipsis.
    const TFontStyles style = font_->GetStyle();
    if (visible && state_.Background == clNone && !(flags & DT_END_ELLIPSIS) && !style.Contains(fsUnderline) &&
        !style.Contains(fsStrikeOut) && run.find_first_not_of(L' ') == std::wstring_view::npos)
        visible = false;
    if (visible) {
        if (state_.Shadow) {
            TRect shadow = rc;
            OffsetRect(&shadow, c.ShadowOffset, c.ShadowOffset);
            DrawText(run, shadow, c.ShadowColor, clNone, flags);
        }
        DrawText(run, rc, color, state_.Background, flags);
    }
    if (!Panel())
        w = RunWidth(pass, raw, run);
    if (inFocusAnchor_)
        c.FocusAnchor = state_.Href;

    if (state_.ErrorLine) {
        // A zigzag whose phase follows x, so that neighbouring runs join.
        TPen* pen = canvas_->GetPen();
        pen->SetColor(clRed);
        pen->SetWidth(1);
        const int bottom = pass.Line.bottom;
        int x = rc.left & ~1;
        canvas_->MoveTo(x, x % 4 == 0 ? bottom - 1 : bottom + 1);
        for (x += 2; x <= rc.left + w; x += 2)
            canvas_->LineTo(x, x % 4 == 0 ? bottom - 1 : bottom + 1);
    }
    // Runs read right to left are laid from the right edge leftwards.
    if ((flags_ & DT_RTLREADING) && (flags_ & DT_RIGHT))
        pass.Line.right -= w;
    else
        pass.Line.left += w;
}

void TEngine::EndPass(TLinePass& pass, TLineMetrics& m)
{
    // A hanging offset is part of the line's width, for alignment and XSize.
    m.Width = pass.Offset + pass.X - pass.TrailingBlank;
    if (!Panel())
        call_.XSize = std::max(call_.XSize, m.Width);
    else if (m.Width > call_.XSize)
        call_.XSize = m.Width + 2; // room for the italic lean and the focus frame
    if (Drawing(pass) && inFocusAnchor_) {
        CloseFocusRect(pass, m);
        focusRect_.left = pass.LineLeft + 1;
        focusRect_.top = pass.Line.bottom;
    }
}

void TEngine::CloseFocusRect(TLinePass& pass, const TLineMetrics& m)
{
    focusRect_.right = pass.Line.left;
    focusRect_.bottom = pass.Line.bottom - m.Baseline;
    focusRect_.top = focusRect_.bottom - TextHeight();
    TRect frame = focusRect_;
    InflateRect(&frame, 1, 1);
    canvas_->DrawFocusRect(frame);
}

TEngine::TFontEntry& TEngine::SelectFont()
{
    if (fontChanged_) {
        fontChanged_ = false;
        const LOGFONTW log = font_->GetLogFont();
        auto same = [&log](const TFontEntry& e) { return std::memcmp(&e.Log, &log, sizeof log) == 0; };
        if (!same(fonts_[currentFont_])) {
            auto found = std::find_if(fonts_.begin(), fonts_.end(), same);
            if (found == fonts_.end()) {
                TFontEntry& entry = fonts_.emplace_back();
                entry.Log = log;
                entry.Owned.Reset(::CreateFontIndirectW(&log));
                entry.Handle = entry.Owned.Get();
                found = fonts_.end() - 1;
            }
            currentFont_ = static_cast<std::size_t>(found - fonts_.begin());
        }
    }
    TFontEntry& entry = fonts_[currentFont_];
    SelectHandle(entry.Handle);
    return entry;
}

void TEngine::SelectHandle(HFONT font)
{
    // Selecting a font costs more than most text calls, even when it is
    // selected already. After a picture or a control the DC is asked.
    if (selectedFont_ == font)
        return;
    if (::GetCurrentObject(dc_, OBJ_FONT) != font)
        ::SelectObject(dc_, font);
    selectedFont_ = font;
}

int TEngine::TextHeight()
{
    TFontEntry& entry = SelectFont();
    if (entry.Height < 0) {
        SIZE size{};
        ::GetTextExtentPoint32W(dc_, L"gh", 2, &size);
        entry.Height = size.cy;
    }
    return entry.Height;
}

int TEngine::BlankWidth()
{
    TFontEntry& entry = SelectFont();
    if (entry.BlankWidth < 0)
        entry.BlankWidth = MeasureText(L" ", call_.Rect);
    return entry.BlankWidth;
}

int TEngine::TextWidth(std::wstring_view text)
{
    SelectFont();
    SIZE size{};
    ::GetTextExtentPoint32W(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int TEngine::MeasureText(std::wstring_view text, const TRect& rect)
{
    // Without tabs and prefix characters the calculated rectangle is the
    // text extent, which the platform gives in one call.
    const bool prefixes = !(flags_ & DT_NOPREFIX) && text.find(L'&') != std::wstring_view::npos;
    if (!prefixes && text.find(L'\t') == std::wstring_view::npos)
        return TextWidth(text);
    SelectFont();
    RECT rc = rect;
    // Measured without the ellipsis, which would cut the width to the rectangle.
    ::DrawTextW(dc_, text.data(), static_cast<int>(text.size()), &rc, (flags_ & ~DT_END_ELLIPSIS) | DT_CALCRECT);
    return rc.right - rc.left;
}

int TEngine::RunWidth(const TLinePass& pass, std::wstring_view raw, std::wstring_view run)
{
    SelectFont();
    if (pass.First) {
        const int w = MeasureText(run, call_.Rect);
        runWidths_.push_back({raw.data(), currentFont_, w});
        return w;
    }
    // Both passes walk the same source, so its runs come in the same order.
    while (nextRunWidth_ < runWidths_.size() && runWidths_[nextRunWidth_].Start < raw.data())
        ++nextRunWidth_;
    if (nextRunWidth_ < runWidths_.size() && runWidths_[nextRunWidth_].Start == raw.data()) {
        const TRunWidth& known = runWidths_[nextRunWidth_++];
        if (known.Font == currentFont_)
            return known.Width;
    }
    return MeasureText(run, call_.Rect);
}

void TEngine::DrawText(std::wstring_view text, TRect rect, TColor color, TColor background, UINT flags)
{
    SelectFont();
    ::SetTextColor(dc_, ColorToRGB(color));
    if (background == clNone) {
        ::SetBkMode(dc_, TRANSPARENT);
    } else {
        ::SetBkMode(dc_, OPAQUE);
        ::SetBkColor(dc_, ColorToRGB(background));
    }
    // Rotated text leaves its line rectangle, which would clip it away.
    if (font_->GetOrientation() != 0)
        flags |= DT_NOCLIP;
    const int length = static_cast<int>(text.size());
    // One bottom-aligned line of plain text is what DrawText hands to
    // ExtTextOut, at the rectangle's left a cell height above its bottom,
    // clipped to the rectangle; going there directly spares the metrics and
    // extent DrawText asks for, which count with a call per run.
    constexpr UINT lineFlags = DT_BOTTOM | DT_SINGLELINE;
    constexpr UINT plainFlags = lineFlags | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX;
    const bool prefixes = !(flags & DT_NOPREFIX) && text.find(L'&') != std::wstring_view::npos;
    if (plainDC_ && (flags & lineFlags) == lineFlags && (flags & ~plainFlags) == 0 && !prefixes &&
        text.find(L'\t') == std::wstring_view::npos) {
        TFontEntry& entry = fonts_[currentFont_];
        if (entry.CellHeight < 0) {
            TEXTMETRICW metrics{};
            ::GetTextMetricsW(dc_, &metrics);
            entry.CellHeight = metrics.tmHeight;
            entry.ExternalLeading = metrics.tmExternalLeading;
        }
        // Where a platform counts the external leading in a bottom-aligned
        // line is not settled; fonts without one look the same either way.
        if (entry.ExternalLeading == 0 || !(flags & DT_EXTERNALLEADING)) {
            ::ExtTextOutW(dc_, rect.left, rect.bottom - entry.CellHeight, ETO_CLIPPED, &rect, text.data(),
                          static_cast<UINT>(length), nullptr);
            return;
        }
    }
    ::DrawTextW(dc_, text.data(), length, &rect, flags);
}

void TEngine::FillArea(const TRect& rect, TColor color)
{
    if (color == clNone)
        return;
    canvas_->GetPen()->SetColor(color);
    canvas_->GetBrush()->SetColor(color);
    canvas_->GetBrush()->SetStyle(bsSolid);
    canvas_->Rectangle(rect);
    canvas_->GetBrush()->SetStyle(bsClear);
}

void TEngine::SetFontColor(TColor color)
{
    font_->SetColor(color);
}

} // namespace gridhtml

using namespace gridhtml;

bool GridHTMLDraw(TCanvas* Canvas, const String& Text, const TRect& Rect, TCustomImageList* Images,
                  int HitX, int HitY, int FocusLink, int HoverLink, int ShadowOffset,
                  bool CheckHotSpot, bool CheckHeight, bool Print, bool Selected, bool Blink,
                  bool HoverStyle, bool WordWrap, bool CtrlDown, const String& CtrlDownID,
                  double ResFactor, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, String& AnchorVal, String& StripVal, String& FocusAnchor,
                  String& AnchorHint, int& XSize, int& YSize, int& HyperLinks, int& MouseLink,
                  TRect& HoverRect, TRect& ControlRect, String& ControlID, String& ControlValue,
                  String& ControlType, THTMLPictureCache* PictureCache,
                  TPictureContainer* PictureContainer, HWND OwnerWindow, TBiDiMode BiDiMode)
{
    TPen* pen = Canvas->GetPen();
    TBrush* brush = Canvas->GetBrush();
    const TColor penColor = pen->GetColor();
    const int penWidth = pen->GetWidth();
    const TColor brushColor = brush->GetColor();
    const TBrushStyle brushStyle = brush->GetStyle();
    brush->SetStyle(bsClear);

    ControlValue.clear();
    ControlType.clear();
    StripVal.clear();
    FocusAnchor.clear();
    AnchorHint.clear();
    if (!CheckHotSpot)
        ControlID.clear();
    ControlRect = TRect();
    XSize = YSize = HyperLinks = 0;
    MouseLink = -1;

    TDrawCall call{Canvas, Text, Rect, Images, HitX, HitY, FocusLink, HoverLink, ShadowOffset,
                   CheckHotSpot, CheckHeight, Print, Selected, Blink, HoverStyle, WordWrap, CtrlDown,
                   CtrlDownID, std::max(ResFactor, 1.0), URLColor, HoverColor, HoverFontColor,
                   ShadowColor, PictureCache, PictureContainer, OwnerWindow, BiDiMode,
                   AnchorVal, StripVal, FocusAnchor, AnchorHint, XSize, YSize, HyperLinks,
                   MouseLink, HoverRect, ControlRect, ControlID, ControlValue, ControlType};

    // Whatever happens inside, the canvas gets its tools back; the engine
    // styles a copy of its font and gives back the DC's text colours.
    const TScopeExit restore([&] {
        Canvas->GetPen()->SetColor(penColor);
        Canvas->GetPen()->SetWidth(penWidth);
        Canvas->GetBrush()->SetColor(brushColor);
        Canvas->GetBrush()->SetStyle(brushStyle);
    });

    TEngine engine(call);
    return engine.Run();
}

void SetHTMLHighlightColors(TColor Color, TColor TextColor)
{
    highlightColor = Color;
    highlightTextColor = TextColor;
}

void SetGridHTMLKeepLineBreak(bool Keep)
{
    keepLineBreak = Keep;
}

bool GetGridHTMLKeepLineBreak()
{
    return keepLineBreak;
}

void GridHTML_Initialize()
{
    const TPlatformProbe& probe = PlatformProbe();
    platformThemes = probe.WindowsMajor > 5 || (probe.WindowsMajor == 5 && probe.WindowsMinor > 0);
}

void GridHTML_Finalize()
{
    platformThemes = false;
}
