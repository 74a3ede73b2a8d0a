// What each tag of the markup does to the layout and drawing of either
// variant. A tag is recognised by the first one or two characters of its name.
#include "GridHTMLEngine.h"

#include "HTMLMarkup.h"
#include "PanelHTML.h"
#include <algorithm>

namespace gridhtml {

namespace {

// Reading past the end gives a null character instead of failing, so a tag too short to have a
// name matches no case in the switches below and is ignored.
wchar_t At(const String& s, std::size_t i) { return i < s.size() ? s[i] : L'\0'; }

// The comparison is case-sensitive, so callers pass upper-cased text. A string shorter than the
// prefix compares as different.
bool StartsWith(const String& s, const wchar_t* prefix) { return s.compare(0, wcslen(prefix), prefix) == 0; }

// The font hands out its style set by value, so the changed set has to be written back. The other
// styles stay as they are, which lets bold, italic and underline overlap freely.
void SetStyle(TFont* font, TFontStyle style, bool on)
{
    TFontStyles styles = font->GetStyle();
    if (on)
        styles.Include(style);
    else
        styles.Exclude(style);
    font->SetStyle(styles);
}

// FONT SIZE numbers 1 to 5 are the HTML sizes; any other number is points.
int FontSizePoints(int size)
{
    constexpr int htmlSizes[] = {8, 10, 12, 14, 16};
    return size >= 1 && size <= 5 ? htmlSizes[size - 1] : size;
}

} // namespace

// Returns false when the tag did not fit on this line, as Picture and ListItem report after
// setting pass.Full. Closing tags take no room and give true.
bool TEngine::Tag(TLinePass& pass, const String& tag, TLineMetrics& m)
{
    // The upper-cased copy serves to recognise the tag. The original goes along for attribute
    // values such as HREF, TITLE and FACE, whose letter case is kept.
    const String upper = HTMLUpperCase(tag);
    if (At(upper, 1) == L'/') {
        ClosingTag(pass, upper, m);
        return true;
    }
    return OpeningTag(pass, tag, upper, m);
}

// Index 0 is the opening bracket, so the name starts at 1: BR is told from BODY and BLINK by its R
// at index 2. Tests that compare the whole of upper match a tag without attributes.
bool TEngine::OpeningTag(TLinePass& pass, const String& tag, const String& upper, TLineMetrics& m)
{
    TDrawCall& c = call_;
    TFont* font = font_.get();
    const wchar_t second = At(upper, 2);
    switch (At(upper, 1)) {
    case L'A':
        Anchor(pass, tag);
        break;
    case L'B':
        if (second == L'L') {
            // Blinking text is invisible while the blink phase is off.
            if (!c.Blink)
                SetFontColor(startBrushColor_);
        } else if (second == L'O') {
            // The grid paints its body even when selected; the panel leaves a selected item's
            // background alone. Neither paints in a pass that does not draw.
            if (Drawing(pass) && !Panel())
                Body(tag);
            else if (Drawing(pass) && !c.Selected)
                PanelBody(pass, tag);
        } else if (second == L'R') {
            // The break ends the line and is recorded in StripVal as a carriage return. The panel
            // also raises the height to that of text, so that a line holding nothing but the break
            // still takes up room.
            pass.Ended = true;
            c.StripVal += L'\r';
            if (Panel())
                m.Height = std::max(m.Height, TextHeight());
        } else {
            SetStyle(font, fsBold, true);
        }
        break;
    case L'C':
        // The panel has no form controls: the tag is dropped.
        if (Panel())
            break;
        return Control(pass, tag, m);
    case L'E':
        if (Drawing(pass))
            state_.ErrorLine = true;
        break;
    case L'F':
        // A FONT tag cut off before its closing bracket is ignored.
        if (tag.back() == L'>')
            Font(pass, tag);
        break;
    case L'H':
        if (second == L'I') {
            if (Drawing(pass)) {
                // The colours in force are saved before they are replaced, for the closing tag to
                // put back. This happens in drawing passes alone, since colours do not change any
                // measure.
                state_.Highlight = true;
                state_.HighlightFont = font->GetColor();
                state_.HighlightBackground = state_.Background;
                state_.Background = Panel() ? clHighlight : HighlightColor();
                SetFontColor(Panel() ? clHighlightText : HighlightTextColor());
            }
        } else if (second == L'R') {
            pass.Ended = true;
            if (Drawing(pass))
                Rule(pass, tag);
        }
        break;
    case L'I':
        if (second == L'N') {
            // The position counts from where the line's first character would
            // stand without a hanging offset; the offset is already part of it.
            Integer x = 0;
            // The tag moves forward only. With Offset 10 and X at 20, a value of 50 is beyond 30,
            // so X becomes 40; a value of 30 or less, or one that is no number, changes nothing.
            // Line.left is recomputed to stay in step with X.
            if (HTMLValidNumber(HTMLTagAttribute(tag, L"X"), x) && x > pass.Offset + pass.X) {
                pass.X = x - pass.Offset;
                pass.Line.left = pass.LineLeft + pass.X;
            }
        } else if (second == L'M') {
            return Picture(pass, tag, m);
        } else {
            SetStyle(font, fsItalic, true);
        }
        break;
    case L'L':
        return ListItem(pass, tag);
    case L'O':
        if (second == L'F' && Panel()) {
            HangingOffset(pass, tag);
        } else if (second == L'L') {
            // Numbering starts again at 1 for each ordered list. The line is ended only when it
            // already holds something, so a list at the start of a line leaves no empty line above
            // it.
            ++state_.ListLevel;
            state_.Ordered = true;
            state_.ItemNumber = 1;
            if (pass.HasContent)
                pass.Ended = true;
        }
        break;
    case L'P':
        Paragraph(pass, tag);
        break;
    case L'R':
        // The font is saved at the first rotation only. A second one before the closing tag
        // changes the angle but must not overwrite the upright font that the closing tag brings
        // back.
        if (!state_.Rotated) {
            rotationFont_->Assign(font);
            state_.Rotated = true;
        }
        // Orientation is in tenths of a degree, so an A of 45 becomes 450.
        font->SetOrientation(HTMLLeadingInteger(HTMLTagAttribute(tag, L"A")) * 10);
        break;
    case L'S':
        if (upper == L"<S>" || second == L'T')
            SetStyle(font, fsStrikeOut, true);
        else if (second == L'H')
            state_.Shadow = true;
        else if (second == L'P') {
            // The prefix is matched in upper case and is 17 characters long, so substr(17) is the
            // colour itself. The background changes only if that text parses as a hexadecimal
            // colour.
            const String style = HTMLTagAttribute(tag, L"STYLE");
            TColor color = clNone;
            if (StartsWith(HTMLUpperCase(style), L"BACKGROUND-COLOR:") &&
                HTMLHexColor(style.substr(17), color)) {
                state_.SpanBackground = state_.Background;
                state_.Background = color;
            }
        } else if (upper == L"<SUB>")
            state_.Sub = true;
        else if (upper == L"<SUP>")
            state_.Sup = true;
        break;
    case L'U':
        // Only the exact U tag underlines; other names starting with U open an unordered list, one
        // level deeper.
        if (upper == L"<U>") {
            SetStyle(font, fsUnderline, true);
        } else {
            ++state_.ListLevel;
            state_.Ordered = false;
            if (pass.HasContent)
                pass.Ended = true;
        }
        break;
    case L'Z':
        state_.Hidden = true;
        break;
    }
    return true;
}

// The name starts at index 2 here, after the slash. Closing tags without an opening one can occur,
// so list level, highlight and rotation are each checked before they are undone.
void TEngine::ClosingTag(TLinePass& pass, const String& upper, TLineMetrics& m)
{
    TDrawCall& c = call_;
    TFont* font = font_.get();
    switch (At(upper, 2)) {
    case L'A':
        AnchorEnd(pass, m);
        break;
    case L'B':
        // Longer names starting with B, such as BLINK, come to the second branch and return the
        // text to the base colour, which makes blinked-out text visible again. A selected item
        // keeps its selection colour.
        if (upper == L"</B>")
            SetStyle(font, fsBold, false);
        else if (!c.Selected)
            SetFontColor(baseFont_->GetColor());
        break;
    case L'E':
        state_.ErrorLine = false;
        break;
    case L'F':
        // Name and size go back in every pass because they affect measuring. Colours go back only
        // where Font could have changed the background: while drawing an item that is not
        // selected.
        font->SetName(baseFont_->GetName());
        font->SetSize(baseFont_->GetSize());
        if (Drawing(pass) && !c.Selected) {
            SetFontColor(baseFont_->GetColor());
            state_.Background = state_.FontBackground;
        }
        break;
    case L'H':
        if (Drawing(pass) && state_.Highlight) {
            SetFontColor(state_.HighlightFont);
            state_.Background = state_.HighlightBackground;
            state_.Highlight = false;
        }
        break;
    case L'I':
        SetStyle(font, fsItalic, false);
        break;
    case L'L':
        pass.Ended = true;
        break;
    case L'O':
        // With a list open this closes one level. In the panel, the short O form, or an OL end
        // with no list open, instead cancels the hanging offset.
        if (At(upper, 3) == L'L' && state_.ListLevel > 0) {
            --state_.ListLevel;
            if (Panel() && Drawing(pass))
                state_.Ordered = false;
        } else if (Panel() && (upper == L"</O>" || At(upper, 3) == L'L')) {
            hanging_ = 0;
        }
        break;
    case L'P':
        pass.Ended = true;
        state_.ParagraphFill = false;
        if (Drawing(pass)) {
            alignment_ = 0;
            // Paragraph does not change the background of a selected panel item, so there is no
            // saved one to put back in that case.
            if (!Panel() || !c.Selected)
                state_.Background = state_.ParagraphBackground;
        }
        break;
    case L'R':
        if (state_.Rotated) {
            // The whole font is put back, so style, size or face changes made inside the rotated
            // text end with it.
            font->Assign(rotationFont_.get());
            state_.Rotated = false;
        }
        break;
    case L'S':
        if (upper == L"</S>" || At(upper, 3) == L'T')
            SetStyle(font, fsStrikeOut, false);
        else if (At(upper, 3) == L'H')
            state_.Shadow = false;
        else if (At(upper, 3) == L'P')
            state_.Background = clNone;
        else if (At(upper, 3) == L'U')
            state_.Sub = state_.Sup = false;
        break;
    case L'U':
        // The level check keeps a surplus closing tag from taking the level below zero, which
        // would move later items to the left.
        if (upper != L"</U>" && state_.ListLevel > 0)
            --state_.ListLevel;
        else
            SetStyle(font, fsUnderline, false);
        break;
    case L'Z':
        state_.Hidden = false;
        break;
    }
}

void TEngine::Anchor(TLinePass& pass, const String& tag)
{
    TDrawCall& c = call_;
    // The panel returns to the colour in force before the anchor at </A>.
    if (Panel())
        baseFont_->SetColor(font_.get()->GetColor());
    // FocusLink is compared before the count goes up and HoverLink after it: focus numbers start
    // at 0 and hover numbers at 1. The first anchor answers to FocusLink 0 and HoverLink 1. Moving
    // the increment would shift one of them.
    if (Drawing(pass) && state_.AnchorCount == c.FocusLink) {
        inFocusAnchor_ = true;
        focusRect_.left = pass.Line.left;
        focusRect_.top = pass.Line.top;
    }
    ++state_.AnchorCount;
    state_.AnchorNumber = state_.AnchorCount;
    const bool hovered = state_.AnchorNumber == c.HoverLink;
    // Without HoverStyle each anchor drawn gets the underline and hover colours; with it, only the
    // hovered one does. AnchorEnd repeats this condition to undo the changes, so the two must stay
    // alike.
    if (Drawing(pass) && (!c.HoverStyle || hovered)) {
        SetStyle(font_.get(), fsUnderline, true);
        if (c.HoverColor != clNone) {
            state_.AnchorBackground = state_.Background;
            state_.Background = c.HoverColor;
        }
        if (c.HoverFontColor != clNone) {
            state_.AnchorFont = font_.get()->GetColor();
            SetFontColor(c.HoverFontColor);
        }
    }
    // This runs after the hover colours and would overwrite them, hence the exception for a
    // hovered anchor under HoverStyle with a font colour of its own.
    if (!c.Selected && !(c.HoverStyle && hovered && c.HoverFontColor != clNone))
        SetFontColor(c.URLColor);

    state_.InAnchor = true;
    // An anchor without HREF still counts and is coloured, but AnchorHasRef is then false and a
    // picture inside it gives no hit.
    state_.AnchorHasRef = HTMLTagAttribute(tag, L"HREF", state_.Href);
    state_.Title = HTMLTagAttribute(tag, L"TITLE");
    // The start is kept because the extent of the anchor is known only at its end, where AnchorEnd
    // builds HoverRect from it.
    anchorStartX_ = pass.LineLeft + pass.X;
    anchorStartTop_ = pass.Line.top;
}

void TEngine::AnchorEnd(TLinePass& pass, TLineMetrics& m)
{
    TDrawCall& c = call_;
    const bool hovered = state_.AnchorNumber == c.HoverLink;
    if (state_.InAnchor && Drawing(pass) && (!c.HoverStyle || hovered)) {
        SetStyle(font_.get(), fsUnderline, false);
        if (c.HoverColor != clNone)
            state_.Background = state_.AnchorBackground;
        if (c.HoverFontColor != clNone)
            SetFontColor(state_.AnchorFont);
    }
    // For an item that is not selected this has the last word over the AnchorFont colour restored
    // above. In the panel the base colour is the one Anchor stored on entry.
    if (!c.Selected)
        SetFontColor(baseFont_->GetColor());
    state_.InAnchor = false;
    if (pendingHover_) {
        // The rectangle can be completed only now that pass.X stands at the anchor's end: a start
        // at 30 and an end at 90 give a width of 60.
        c.HoverRect = TRect(anchorStartX_, anchorStartTop_, pass.LineLeft + pass.X, pass.Line.bottom);
        c.MouseLink = state_.AnchorNumber;
        pendingHover_ = false;
    }
    if (Drawing(pass) && inFocusAnchor_) {
        CloseFocusRect(pass, m);
        inFocusAnchor_ = false;
    }
}

void TEngine::Font(TLinePass& pass, const String& tag)
{
    TDrawCall& c = call_;
    TFont* font = font_.get();
    String value;
    if (HTMLTagAttribute(tag, L"FACE", value))
        font->SetName(value);
    if (Panel()) {
        // Every FONT tag keeps the background, and its colour, for its </FONT>.
        state_.FontBackground = state_.Background;
        // The space before COLOR keeps the name from being found inside BGCOLOR. The panel stores
        // the old colour in the base font, where the closing tag looks for it; the grid leaves the
        // base font alone and so returns to its own colour.
        if (HTMLTagAttribute(tag, L" COLOR", value) && Drawing(pass) && !c.Selected) {
            baseFont_->SetColor(font->GetColor());
            SetFontColor(HTMLColor(value));
        }
        if (HTMLTagAttribute(tag, L"BGCOLOR", value) && Drawing(pass) && !c.Selected)
            state_.Background = HTMLColor(value);
    } else {
        if (HTMLTagAttribute(tag, L" COLOR", value) && !c.Selected)
            SetFontColor(HTMLColor(value));
        if (HTMLTagAttribute(tag, L"BGCOLOR", value) && Drawing(pass) && !c.Selected) {
            state_.FontBackground = state_.Background;
            state_.Background = HTMLColor(value);
        }
    }
    if (HTMLTagAttribute(tag, L"STYLE", value)) {
        // Only a leading font size in points is understood.
        const String style = HTMLUpperCase(value);
        const std::size_t pt = style.find(L"PT");
        // The prefix is 10 characters long, and pt must not lie before its end or the length pt -
        // 10 would wrap around. For font-size:12pt, pt is 12 and the two characters from 10 on
        // give 12 points. Once STYLE is present, SIZE is not read, even if the style is not
        // understood.
        if (StartsWith(style, L"FONT-SIZE:") && pt != String::npos && pt >= 10)
            font->SetSize(HTMLLeadingInteger(Trim(style.substr(10, pt - 10))));
    } else if (HTMLTagAttribute(tag, L"SIZE", value)) {
        font->SetSize(FontSizePoints(HTMLLeadingInteger(value)));
    }
}

void TEngine::Paragraph(const TLinePass& pass, const String& tag)
{
    TDrawCall& c = call_;
    String value;
    // The alignment codes are 0 for left, 1 for right and 2 for centre. A missing or unknown value
    // leaves the alignment in force.
    if (HTMLTagAttribute(tag, L"ALIGN", value)) {
        const String align = HTMLUpperCase(value);
        if (align.find(L"RIGHT") != String::npos)
            alignment_ = 1;
        if (align.find(L"LEFT") != String::npos)
            alignment_ = 0;
        if (align.find(L"CENTER") != String::npos)
            alignment_ = 2;
    }
    if (HTMLTagAttribute(tag, L"INDENT", value))
        indent_ = HTMLLeadingInteger(value);
    if (HTMLTagAttribute(tag, L"BGCOLOR", value) && Drawing(pass) && !(Panel() && c.Selected)) {
        // The old background is saved first, for the closing P tag. The fill is painted at once,
        // over the full width of the rectangle, because the text of the paragraph is drawn after
        // it.
        state_.ParagraphBackground = state_.Background;
        state_.Background = HTMLColor(value);
        String to;
        if (Panel() && HTMLTagAttribute(tag, L"BGCOLORTO", to)) {
            GradientFillRect(canvas_, state_.Background, HTMLColor(to), true,
                             TRect(c.Rect.left, pass.Line.top, c.Rect.right, pass.Line.bottom + 2), 64, clNone);
            canvas_->GetBrush()->SetStyle(bsClear);
        } else {
            FillArea(TRect(c.Rect.left, pass.Line.top, c.Rect.right, pass.Line.bottom), state_.Background);
        }
        state_.ParagraphFill = true;
    }
}

void TEngine::PanelBody(const TLinePass& pass, const String& tag)
{
    TDrawCall& c = call_;
    String value;
    // BGTOPLEFT is read only when BACKGROUND is missing; the right-hand picture is independent of
    // both.
    if (HTMLTagAttribute(tag, L"BACKGROUND", value) || HTMLTagAttribute(tag, L"BGTOPLEFT", value))
        CornerPicture(pass, value, false);
    if (HTMLTagAttribute(tag, L"BGTOPRIGHT", value))
        CornerPicture(pass, value, true);
    if (!HTMLTagAttribute(tag, L"BGCOLOR", value))
        return;
    const TColor color = HTMLColor(value);
    String to;
    if (HTMLTagAttribute(tag, L"BGCOLORTO", to)) {
        String dir;
        // A gradient without DIR runs horizontally, as with H; any other value makes it vertical.
        const bool horizontal = !HTMLTagAttribute(tag, L"DIR", dir) || HTMLUpperCase(dir) == L"H";
        GradientFillRect(canvas_, color, HTMLColor(to), horizontal, c.Rect, 64, clNone);
        canvas_->GetBrush()->SetStyle(bsClear);
        return;
    }
    state_.FontBackground = state_.Background;
    const TColor penColor = canvas_->GetPen()->GetColor();
    FillArea(TRect(c.Rect.left - 2, c.Rect.top, c.Rect.right, c.Rect.bottom), color);
    canvas_->GetPen()->SetColor(penColor);
}

void TEngine::Rule(const TLinePass& pass, const String& tag)
{
    TPen* pen = canvas_->GetPen();
    const TColor penColor = pen->GetColor();
    String value;
    pen->SetColor(Panel() && HTMLTagAttribute(tag, L"COLOR", value) ? HTMLColor(value) : clBlack);
    pen->SetWidth(1);
    // The line lies one pixel below the text line. In the grid it runs on to the edge of the whole
    // rectangle, in the panel to the end of the line.
    canvas_->MoveTo(pass.LineLeft, pass.Line.bottom + 1);
    canvas_->LineTo(Panel() ? pass.Line.right : call_.Rect.right, pass.Line.bottom + 1);
    if (Panel())
        pen->SetColor(penColor);
}

void TEngine::HangingOffset(TLinePass& pass, const String& tag)
{
    // The offset counts from the rectangle's left edge; lines that start
    // already offset count from there.
    hanging_ = HTMLLeadingInteger(HTMLTagAttribute(tag, L"X"));
    // With an offset of 40 and a line starting at 10, X becomes 30; a line starting at 60 is
    // already beyond it and gets 0. Unlike the IN tag, this sets the place outright, even to the
    // left of the current one.
    pass.X = std::max(0, hanging_ - pass.Offset);
    pass.Line.left = pass.LineLeft + pass.X;
}

void TEngine::Body(const String& tag)
{
    String value;
    if (HTMLTagAttribute(tag, L"BACKGROUND", value))
        TileBackground(HTMLUpperCase(value));
    if (HTMLTagAttribute(tag, L"BGCOLOR", value)) {
        // A colour only in a form the grid recognises; otherwise the background in force.
        const String upper = HTMLUpperCase(value);
        // Names with CL are tried before the hash form. The colour also goes to FontBackground, so
        // that the end of a FONT tag returns to the body's colour.
        TColor color = state_.Background;
        if (upper.find(L"CL") != String::npos)
            color = HTMLColor(value);
        else if (upper.find(L"#") != String::npos)
            HTMLHexColor(value, color);
        const TColor penColor = canvas_->GetPen()->GetColor();
        FillArea(call_.Rect, color);
        canvas_->GetPen()->SetColor(penColor);
        state_.FontBackground = color;
    }
}

bool TEngine::ListItem(TLinePass& pass, const String& tag)
{
    // A line holds one item. A second LI marks the line full and returns false, leaving that item
    // for another line.
    if (pass.ListItemSeen) {
        pass.Full = true;
        return false;
    }
    pass.ListItemSeen = true;
    const int level = state_.ListLevel;
    pass.X += 12 * level;
    // The marker stands 12 pixels before the text. At level 2, X grows by 24 while Line.left moves
    // 12 to the marker and 12 more after it, which adds up to the same 24.
    pass.Line.left += 12 * level - 12;
    if (Drawing(pass) && !state_.Hidden)
        DrawMarker(pass, tag, level);
    pass.Line.left += 12;
    return true;
}

void TEngine::DrawMarker(TLinePass& pass, const String& tag, int level)
{
    TFont* font = font_.get();
    String value;
    // The panel's markers take COLOR, and the font colour without it.
    const TColor color = Panel() && HTMLTagAttribute(tag, L"COLOR", value) ? HTMLColor(value) : font->GetColor();
    if (Panel() && HTMLTagAttribute(tag, L"TYPE", value)) {
        const String type = HTMLUpperCase(value);
        // A TYPE other than these two draws no marker at all, though ListItem still indents the
        // text.
        if (type != L"SQUARE" && type != L"CIRCLE")
            return;
        TBrush* brush = canvas_->GetBrush();
        // The brush belongs to the canvas and is shared with later drawing, so its colour and
        // style are put back after the shape.
        const TColor brushColor = brush->GetColor();
        const TBrushStyle brushStyle = brush->GetStyle();
        canvas_->GetPen()->SetColor(color);
        brush->SetColor(color);
        brush->SetStyle(bsSolid);
        const TRect box(pass.Line.left, pass.Line.top + 2, pass.Line.left + 8, pass.Line.top + 10);
        if (type == L"SQUARE")
            canvas_->Rectangle(box);
        else
            canvas_->Ellipse(box);
        brush->SetColor(brushColor);
        brush->SetStyle(brushStyle);
        return;
    }
    const String face = font->GetName();
    font->SetName(L"Symbol");
    // Unordered items alternate by depth: a dot on odd levels, an o on even ones.
    const String marker = state_.Ordered ? IntToStr(state_.ItemNumber) + L". "
                                         : String(level % 2 == 1 ? L"\u00B7" : L"o");
    DrawText(marker, pass.Line, color, clNone, flags_);
    if (state_.Ordered) {
        // The number advances with the drawing, which ListItem skips in measuring passes and for
        // hidden items, so neither uses up a number.
        ++state_.ItemNumber;
        // Together with the 12 ListItem adds afterwards, this places the text right behind the
        // number: a marker 20 wide adds 8 here and 20 in all.
        pass.Line.left += MeasureText(marker, pass.Line) - 12;
    }
    font->SetName(face);
}

} // namespace gridhtml
