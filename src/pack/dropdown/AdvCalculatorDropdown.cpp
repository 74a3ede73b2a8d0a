// The calculator engine. The edit text is the display: results are written
// through the text setter (so they take Precision's format) and operands are
// read back from it. Evaluation runs strictly left to right. A value that is
// no finite 64-bit number is never shown nor kept: the display says "Error"
// and the next digit starts a new number, as after a division by zero.
#include "AdvCalculatorDropdown.h"

#include "SysUtils.h"

#include <cmath>

namespace {

// The next decimal place is no longer grown once a digit there could not
// change the shown number any more (and long before the counter overflows).
constexpr long long MaxDecim = 1000000000000000000LL;

bool IsNumeric(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// Narrowed to double before the test, because where long double is wider it can hold a value such
// as 1e400 that is infinite as a double.
bool IsFinite64(long double v) { return std::isfinite(static_cast<double>(v)); }

} // namespace

TAdvCalculatorDropdown::TAdvCalculatorDropdown(TComponent* AOwner)
    : TAdvCustomDropDown(AOwner), FCalcButtonAppearance(New<TButtonAppearance>())
{
}

void TAdvCalculatorDropdown::AfterConstruction()
{
    // The base goes first so that the defaults below replace any it sets.
    TAdvCustomDropDown::AfterConstruction();
    SetDropDownColor(clWhite);
    SetDropDownWidth(230);
    FDropDownHeader->SetVisible(false);
    FDropDownFooter->SetVisible(false);
    SetEditType(etFloat);
    // -1 means that no operation waits; 0 to 3 are add, multiply, subtract and divide, as
    // ApplyPendingOperation reads them.
    FPrevop = -1;
    SetPrecision(2);
    FDecim = 0;
    FCalcClosed = true;
    SetSigned(true);
    FMVal = 0;
}

// ---------------------------------------------------------------------------
// The popup.

void TAdvCalculatorDropdown::CreateDropDownForm()
{
    TAdvCustomDropDown::CreateDropDownForm();
    // The keypad is made once; a later call only hands it to the popup and sets the click handler
    // again.
    if (!FAdvButtonPanel) {
        FAdvButtonPanel = New<TCustomButtonPanel>(this);
        FAdvButtonPanel->SetParent(FDropDownForm);
        FAdvButtonPanel->SetAdvDropDown(this);
        FAdvButtonPanel->SetHeight(150);
        FAdvButtonPanel->CreateButtons();
    }
    SetControl(FAdvButtonPanel);
    FAdvButtonPanel->OnButtonClick = [this](TObject* Sender, int Index) { ButtonPanelClick(Sender, Index); };
}

void TAdvCalculatorDropdown::BeforeDropDown()
{
    TAdvCustomDropDown::BeforeDropDown();
    if (FDropDownForm)
        FDropDownForm->SetCancelOnDeActivate(false);
    if (FAdvButtonPanel) {
        // The keypad holds its own copy of the appearance, so colours changed on the drop-down
        // reach it at the next opening.
        FAdvButtonPanel->GetButtonAppearance()->Assign(FCalcButtonAppearance.get());
        FAdvButtonPanel->SetColor(FDropDownColor);
        FAdvButtonPanel->ArrangeButtons();
    }
    SetSigned(false);
    // The first digit replaces the shown number. FPrevop and FPrevval are left alone, so an
    // operation begun in the closed edit can be finished on the keypad.
    FNewval = true;
    FDecim = 0;
    FCalcClosed = false;
    FOpenText = Display();
}

void TAdvCalculatorDropdown::CloseDropDown(bool Cancel)
{
    // Every key writes the display through the text setter, so the text the
    // base restores on a cancel is the last one shown: bring back the one
    // shown at opening instead, and forget the operation begun since.
    const bool open = FDropDownForm && FDropDownForm->GetVisible();
    if (Cancel && open)
        FOldText = FOpenText;
    // The popup's visibility had to be read before this call, which may hide it.
    TAdvCustomDropDown::CloseDropDown(Cancel);
    if (Cancel && open) {
        FPrevop = -1;
        FNewval = true;
        FDecim = 0;
    }
    // Undoes the SetSigned(false) of BeforeDropDown, on a cancel as well as on a normal close.
    SetSigned(true);
}

bool TAdvCalculatorDropdown::CalculatorClosed() const
{
    // FCalcClosed only matters until the first opening, which clears it for good; from then on the
    // popup's visibility decides.
    return FCalcClosed || (FDropDownForm && !FDropDownForm->GetVisible());
}

bool TAdvCalculatorDropdown::AtMaxLength() const
{
    // A MaxLength of 0 means no limit.
    return GetMaxLength() > 0 && static_cast<int>(Display().size()) == GetMaxLength();
}

// ---------------------------------------------------------------------------
// Values.

long double TAdvCalculatorDropdown::Parse() const
{
    // With a comma as thousand separator, "1,234.50" has to lose it before it can be read as
    // 1234.5.
    return StrToFloat(RemoveThousandSeparators(Display()));
}

long double TAdvCalculatorDropdown::GetValue()
{
    String s = Display();
    if (s.empty())
        s = L"0";
    double v = 0;
    return TryStrToFloat(RemoveThousandSeparators(s), v) ? v : 0;
}

// A finite value leaves FPrevop and FNewval as they are, so it serves as the right operand of a
// waiting operation.
void TAdvCalculatorDropdown::SetValue(long double Value)
{
    if (!IsFinite64(Value)) {
        ShowError();
        return;
    }
    SetText(::Format(L"%g", {static_cast<double>(Value)}));
}

void TAdvCalculatorDropdown::ShowError()
{
    SetText(L"Error");
    FNewval = true;
}

bool TAdvCalculatorDropdown::Show(long double v)
{
    if (!IsFinite64(v)) {
        ShowError();
        return false;
    }
    SetFloatValue(static_cast<double>(v));
    return true;
}

void TAdvCalculatorDropdown::SetShowThousandSeparator(bool Value)
{
    if (Value == FShowThousandSeparator)
        return;
    FShowThousandSeparator = Value;
    // Read before the edit type changes and written back after it, so that the text takes the new
    // form. A display that reads as no number becomes 0 here.
    const double v = static_cast<double>(GetValue());
    SetEditType(Value ? etMoney : etFloat);
    SetFloatValue(v);
}

// ---------------------------------------------------------------------------
// Operations.

void TAdvCalculatorDropdown::ApplyPendingOperation()
{
    // An empty display or an error counts as 0, so that Parse below gets a number.
    if (Display().empty() || Display() == L"Error")
        SetText(L"0");
    const long double x = Parse();
    long double result = 0;
    // Each operator finishes the one before it, without precedence: in 2 + 3 * 4 the "*" first
    // makes 2 + 3 = 5, and the next key makes 5 * 4 = 20.
    switch (FPrevop) {
    case 0:
        result = FPrevval + x;
        break;
    case 1:
        result = FPrevval * x;
        break;
    case 2:
        result = FPrevval - x;
        break;
    case 3:
        if (x == 0) {
            FPrevval = 0;
            SetText(L"Error");
            return;
        }
        result = FPrevval / x;
        break;
    // Nothing waits, so the display itself becomes the left operand of whatever comes next.
    default:
        result = x;
        break;
    }
    // An overflow such as 1e200 * 1e200 ends here; the left operand falls back to 0 so that no
    // infinity enters the next operation.
    if (!IsFinite64(result)) {
        FPrevval = 0;
        ShowError();
        return;
    }
    // The unrounded result is kept beside the rounded display: 10 / 3 * 3 goes on from 3.333...
    // and gives 10, where the shown 3.33 would give 9.99.
    FPrevval = result;
    Show(FPrevval);
    FNewval = true;
}

void TAdvCalculatorDropdown::StartOperation(int Op)
{
    // The waiting operation must be finished under its own code before Op takes its place.
    ApplyPendingOperation();
    FPrevop = Op;
}

void TAdvCalculatorDropdown::CalcEquals()
{
    ApplyPendingOperation();
    if (Display().empty())
        SetText(L"0");
    FPrevop = -1;
    // After "=" the left operand is the number as shown, with its rounding: 10 / 3 = leaves 3.33
    // at a Precision of 2. A percent key can then work on it.
    if (Display() != L"Error")
        FPrevval = Parse();
}

void TAdvCalculatorDropdown::CalcPercent()
{
    if (Display().empty() || Display() == L"Error")
        SetText(L"0");
    // The percentage is taken of the left operand, and FPrevop stays: 200 + 10 % shows 200 * 10 /
    // 100 = 20, and "=" then gives 220.
    const long double p = FPrevval * Parse() / 100;
    if (!IsFinite64(p))
        ShowError();
    else
        SetText(::Format(L"%g", {static_cast<double>(p)}));
    FNewval = true;
    FDecim = 0;
}

void TAdvCalculatorDropdown::AddDigit(int Digit)
{
    const double v = GetFloatValue();
    // A zero is replaced only while FDecim is 0. After the decimal key it has to be extended
    // instead, so that 0 and a 5 give 0.5.
    if ((v == 0 && FDecim == 0) || FNewval) {
        SetText(IntToStr(Digit));
        FNewval = false;
        return;
    }
    // A digit extends the magnitude; the sign stays in front.
    const long double magnitude = std::fabs(static_cast<long double>(v));
    // signbit also reports a negative zero, which a comparison with 0 would miss.
    const long double sign = std::signbit(v) ? -1 : 1;
    if (FDecim > 0) {
        // With 5.3 shown and FDecim at 100, a 7 adds 7 / 100 and gives 5.37.
        const long double next = magnitude + static_cast<long double>(Digit) / FDecim;
        if (!Show(sign * next))
            return;
        const double shown = std::fabs(GetFloatValue());
        // Tries the largest digit one place further on: at FDecim 10 that is 9 / 100 = 0.09. If
        // even this leaves the double unchanged, the place stays where it is. The product is taken
        // in floating point, so the test itself cannot overflow the counter.
        if (FDecim < MaxDecim && static_cast<double>(shown + 9.0L / (FDecim * 10.0L)) != shown)
            FDecim *= 10;
    } else {
        // 12 and a 3 give 12 * 10 + 3 = 123; from -12 the same key gives -123.
        Show(sign * (magnitude * 10 + Digit));
    }
}

// Drops the waiting operation together with the number; the memory in FMVal survives.
void TAdvCalculatorDropdown::ClearEntry(bool)
{
    SetText(L"0");
    FPrevval = 0;
    FPrevop = -1;
    FDecim = 0;
}

void TAdvCalculatorDropdown::ToggleDisplaySign()
{
    // Works on the text, not on the value, so the digits entered so far and FDecim stay valid and
    // entry can go on.
    const String d = Display();
    if (!d.empty() && d[0] == L'-')
        SetText(d.substr(1));
    else
        SetText(L"-" + d);
}

void TAdvCalculatorDropdown::BackSpace()
{
    // While an operation waits the key does nothing.
    if (FPrevop >= 0)
        return;
    // Taken from the number, not from the display, so zeros that only pad to Precision do not
    // count: 5.30 loses its 3, not its 0.
    String s = FloatToStr(GetFloatValue());
    // An exponent form has no last digit to take away.
    if (s.find_first_of(L"Ee") != String::npos)
        return;
    if (!s.empty())
        s.pop_back();
    // FDecim is worked out again from what is left: "5.37" becomes "5.3", one decimal remains, and
    // 10 * 10 = 100 makes the next digit a hundredth. Without a separator it returns to 0, and
    // digits extend the integer part.
    const size_t dp = s.find(FormatSettings.DecimalSeparator);
    FDecim = 0;
    if (dp != String::npos) {
        FDecim = 10;
        for (size_t i = dp + 1; i < s.size() && FDecim < MaxDecim; ++i)
            FDecim *= 10;
    }
    SetText(s);
}

void TAdvCalculatorDropdown::ButtonPanelClick(TObject*, int Index)
{
    if (!FAdvButtonPanel || Index < 0 || Index >= FAdvButtonPanel->GetButtons()->Count())
        return;
    BeforeCalcInput();
    const int t = FAdvButtonPanel->GetButtons()->GetItem(Index)->Tag;
    // The sign key leaves decimal entry going: 5 . +/- 3 is -5.3.
    if ((t >= 10 && t <= 13) || (t >= 16 && t <= 18))
        FDecim = 0;
    // Only the keys that can lengthen the text are held back; operators, clearing and memory keys
    // work on a full display too.
    if (((t >= 0 && t <= 9) || t == 14 || t == 15) && AtMaxLength())
        return;
    // Tags 10 to 13 are add, subtract, multiply and divide, but the operation codes run 0, 2, 1, 3
    // for them; the two numberings must not be mixed up.
    switch (t) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9:
        AddDigit(t);
        break;
    case 10:
        StartOperation(0);
        break;
    case 11:
        StartOperation(2);
        break;
    case 12:
        StartOperation(1);
        break;
    case 13:
        StartOperation(3);
        break;
    case 14:
        ToggleDisplaySign();
        break;
    case 15: {
        const String d = Display();
        if (d.find(FormatSettings.DecimalSeparator) == String::npos)
            SetText(d + FormatSettings.DecimalSeparator);
        FDecim = 10;
        // After a result the decimal key begins a new number: "0" is shown, and with FDecim at 10
        // a following 5 gives 0 + 5 / 10 = 0.5.
        if (FNewval)
            SetText(L"0");
        FNewval = false;
        break;
    }
    case 16:
    case 30:
    case 32:
        ClearEntry(true);
        break;
    case 17:
        CalcEquals();
        break;
    case 18:
        CalcPercent();
        break;
    case 31:
        BackSpace();
        break;
    case 33:
        FMVal = 0;
        break;
    case 34:
        // The recalled number can serve as the right operand at once, while a digit typed next
        // replaces it.
        Show(FMVal);
        FNewval = true;
        FDecim = 0;
        break;
    case 35:
        FMVal = Parse();
        break;
    case 36: {
        const long double sum = FMVal + Parse();
        // Tested before it is stored, so a sum that overflows leaves the old memory in place.
        if (IsFinite64(sum))
            FMVal = sum;
        else
            ShowError();
        break;
    }
    case 37: {
        const long double v = GetFloatValue();
        // The waiting operation stays: 2 + 9, root, "=" gives 2 + 3 = 5.
        if (v >= 0)
            Show(std::sqrt(v));
        else
            SetText(L"Error");
        FNewval = true;
        FDecim = 0;
        break;
    }
    case 38: {
        const long double v = GetFloatValue();
        // A divisor so small that the quotient overflows passes this test, but Show then turns it
        // into "Error".
        if (v != 0)
            Show(1 / v);
        else
            SetText(L"Error");
        FNewval = true;
        FDecim = 0;
        break;
    }
    default:
        break;
    }
    SetModifiedFlag(true);
}

// ---------------------------------------------------------------------------
// Keys.

void TAdvCalculatorDropdown::DropDownKeyPress(wchar_t& Key)
{
    // Backspace took the display's last character at its key-down already;
    // handed on to the edit as well, one press would take two.
    if (Key != VK_BACK)
        TAdvCustomDropDown::DropDownKeyPress(Key);
    // Runs after the base and sees Key as the base left it.
    CalcKeyPress(Key);
}

void TAdvCalculatorDropdown::CalcKeyPress(wchar_t Key)
{
    // A negative result has the high bit set, which means the key is held down.
    const bool alt = GetKeyState(VK_MENU) < 0;
    BeforeCalcInput();
    const wchar_t decimal = FormatSettings.DecimalSeparator;
    if (Key == decimal && Display().find(decimal) == String::npos)
        SetText(Display() + decimal);
    if (IsNumeric(Key) && AtMaxLength())
        return;
    switch (Key) {
    case L'-':
        StartOperation(2);
        break;
    case L'*':
        StartOperation(1);
        break;
    case L'+':
        StartOperation(0);
        break;
    case L'/':
        StartOperation(3);
        break;
    case L'%':
        CalcPercent();
        break;
    case L'=':
        CalcEquals();
        break;
    case 13:
        // The result must stand in the display before the popup closes, because closing without
        // cancel keeps the text shown.
        CalcEquals();
        CloseDropDown(false);
        break;
    case 27:
        // Closing with cancel brings back the text shown at opening and drops the waiting
        // operation.
        CloseDropDown(true);
        break;
    case L'&':
        if (alt)
            CloseDropDown(true);
        break;
    case L'C':
    case L'c':
        SetText(L"0");
        FPrevval = 0;
        FNewval = true;
        FPrevop = -1;
        break;
    default:
        // A digit is not entered here; this only ends the state in which the next digit replaces
        // the display.
        if (IsNumeric(Key))
            FNewval = false;
        break;
    }
}

void TAdvCalculatorDropdown::DropDownKeyDown(Word& Key, TShiftState Shift)
{
    TAdvCustomDropDown::DropDownKeyDown(Key, Shift);
    // Closes without calculating: after 2 + 3 the display keeps 3.
    if (Key == VK_TAB || Key == VK_F4) {
        CloseDropDown(false);
    } else if (Key == VK_BACK) {
        // "Error" is no number to shorten: a part of it would read as none.
        String d = Display();
        if (!d.empty() && d != L"Error")
            d.pop_back();
        // Taking the last character away leaves "0", not an empty display.
        if (d.empty() || d == L"Error")
            d = L"0";
        SetText(d);
    }
}

// A Key set to 0 tells Dispatch that the character has been dealt with and must not reach the
// edit.
void TAdvCalculatorDropdown::HandleKeyPress(wchar_t& Key)
{
    // With the popup open, CalcKeyPress runs the operators; a key that reached both would
    // otherwise be applied twice.
    if (CalculatorClosed()) {
        switch (Key) {
        case 13:
        case L'=':
            CalcEquals();
            break;
        case L'%':
            CalcPercent();
            break;
        case L'*':
            StartOperation(1);
            break;
        case L'+':
            StartOperation(0);
            break;
        case L'-':
            StartOperation(2);
            break;
        case L'/':
            StartOperation(3);
            break;
        case L'C':
        case L'c':
            SetText(L"0");
            FNewval = true;
            FPrevop = -1;
            break;
        default:
            break;
        }
    }
    const wchar_t decimal = FormatSettings.DecimalSeparator;
    // Operators end here too once they have run, except the minus sign, which is let through with
    // digits, the decimal separator and backspace (8).
    if (!IsNumeric(Key) && Key != decimal && Key != 8 && Key != L'-') {
        Key = 0;
        return;
    }
    const String d = Display();
    // A shown zero reads "0" or, with Precision, "0.00"; a shown error reads
    // as zero too, so that the next digit replaces it as on the keypad.
    const bool zero = d == L"0" || d == L"Error" ||
                      (FPrecision > 0 && d == ::Format(String(L"%.") + IntToStr(FPrecision) + L"f", {0.0}));
    auto caretAfterFirst = [this] {
        if (!HandleAllocated())
            return;
        // Behind the prefix and one character: with a two-character prefix the caret goes to 3, so
        // the next digit follows the first. The selection belongs to the window, hence the handle
        // test above.
        SetSelStart(static_cast<int>(GetPrefix().size()) + 1);
        SetSelLength(0);
    };
    // The digit becomes the whole text and Key is cleared, or the edit would insert it next to the
    // old number.
    if ((zero || FNewval) && IsNumeric(Key)) {
        SetText(String(1, Key));
        Key = 0;
        caretAfterFirst();
        FNewval = false;
        return;
    }
    // Backspace on a single character would empty the edit, and within "Error" it would leave a
    // fragment; both become "0".
    if ((d.size() == 1 || d == L"Error") && Key == 8) {
        SetText(L"0");
        Key = 0;
        caretAfterFirst();
        return;
    }
    // A second decimal separator is dropped; what is still in Key now goes on to the edit.
    if (Key == FormatSettings.ThousandSeparator || (Key == decimal && d.find(decimal) != String::npos))
        Key = 0;
}

void TAdvCalculatorDropdown::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CHAR: {
        wchar_t key = static_cast<wchar_t>(Message.WParam);
        HandleKeyPress(key);
        if (!key) {
            Message.Result = 0;
            return;
        }
        Message.WParam = key;
        break;
    }
    case WM_KEYDOWN: {
        // Delete inside "Error" leaves a part of it, which reads as no number.
        const bool error = Display() == L"Error";
        // The edit carries out the key first, since only the text left by Delete shows whether "0"
        // must be put in. The error state had to be noted before that.
        TAdvCustomDropDown::Dispatch(Message);
        if (Message.WParam == VK_DELETE && (Display().empty() || Display() == L"Error" || error))
            SetText(L"0");
        return;
    }
    default:
        break;
    }
    TAdvCustomDropDown::Dispatch(Message);
}

// ---------------------------------------------------------------------------
// Style.

void STDMETHODCALLTYPE TAdvCalculatorDropdown::SetComponentStyle(TPackStyle AStyle)
{
    // The base goes first so that any colours it sets for AStyle are the ones copied below. They
    // go to the drop-down's own appearance object; an existing keypad takes them over at the next
    // BeforeDropDown.
    TAdvCustomDropDown::SetComponentStyle(AStyle);
    TAdvButtonAppearance* b = FButtonAppearance.get();
    TButtonAppearance* c = FCalcButtonAppearance.get();
    c->SetBorderColor(b->GetBorderColor());
    c->SetBorderColorHot(b->GetBorderColorHot());
    c->SetBorderColorDown(b->GetBorderColorDown());
    c->SetColor(b->GetColor());
    c->SetColorTo(b->GetColorTo());
    c->SetColorDown(b->GetColorDown());
    c->SetColorDownTo(b->GetColorDownTo());
    c->SetColorDisabled(b->GetColorDisabled());
    c->SetColorDisabledTo(b->GetColorDisabledTo());
    c->SetColorHot(b->GetColorHot());
    c->SetColorHotTo(b->GetColorHotTo());
    // These styles glow in the hot colour whether a key is hot or pressed; the others use a fixed
    // colour for pressed keys and the end colour of the pressed face for hot ones.
    if (AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver || AStyle == tsOffice2010Black) {
        c->SetGlowColorHot(b->GetColorHot());
        c->SetGlowColorDown(b->GetColorHot());
    } else {
        c->SetGlowColorDown(RGB(68, 194, 213));
        c->SetGlowColorHot(b->GetColorDownTo());
    }
}
