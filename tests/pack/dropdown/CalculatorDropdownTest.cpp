// The calculator drop-down on a shown form: key sequences clicked on the
// keypad of the open popup (with "." and with "," as the decimal), typed on
// the open popup and into the closed edit, and the popup's own keys.
#include "AdvCalculatorDropdown.h"
#include "DropDownInput.h"
#include "SysUtils.h"

#include <sstream>

using namespace pack_test;
using namespace dropdown_input;

namespace {

// Keys and the display they leave; a case may go on with more steps.
struct Step {
    // Captions of keypad keys separated by spaces. Tokens splits them there, so a caption of
    // several characters such as "sqrt" or "1/x" stays one click.
    const wchar_t* keys;
    // Written with "." as the decimal and "," between thousands whatever the locale; Localized
    // turns it into the text to expect.
    const wchar_t* display;
};
// The steps follow each other without a reset, so a later one starts from what the earlier one
// left: "2 0 0 + 1 0 %" shows 20.00, which is 10% of 200, and the "=" of the next step adds it to
// the 200 for 220.00.
struct Case {
    const char* name;
    std::vector<Step> steps;
    // Run before the first step, with the popup open.
    std::function<void(TAdvCalculatorDropdown*)> setup;
};

// Unless setup changes it, a case runs with two decimals and no thousand separator. Operators work
// from left to right without precedence, so 2 + 3 * 4 is (2 + 3) * 4 = 20. A pending operation
// with no new number takes the display as its second operand: "2 + +" gives 2 + 2 = 4.
const std::vector<Case>& KeypadCases()
{
    static const std::vector<Case> cases = {
        {"left to right", {{L"2 + 3 * 4 =", L"20.00"}}},
        {"operator twice", {{L"2 + +", L"4.00"}}},
        {"equals again repeats nothing", {{L"2 + 3 = =", L"5.00"}}},
        {"percent", {{L"2 0 0 + 1 0 %", L"20.00"}, {L"=", L"220.00"}}},
        {"division by zero", {{L"6 / 0 =", L"Error"}, {L"5", L"5.00"}}},
        {"digits past the precision", {{L"1 . 2 3 6", L"1.24"}}},
        {"a digit extends the magnitude", {{L"5 +/- 3", L"-53.00"}}},
        {"a decimal digit extends the magnitude", {{L"5 . +/- 3", L"-5.30"}}},
        {"CE ends decimal entry", {{L"5 . 3 CE 7", L"7.00"}}},
        {"C ends decimal entry", {{L"5 . 3 C 7", L"7.00"}}},
        {"the captionless key ends decimal entry", {{L"5 . 3 ON 7", L"7.00"}}},
        {"Back steps the decimals back", {{L"1 . 2 3 Back 5", L"1.25"}}},
        {"Back on one digit", {{L"7 Back", L"0.00"}}},
        {"a digit after a root starts anew", {{L"9 sqrt", L"3.00"}, {L"4", L"4.00"}}},
        {"a digit after a percent starts anew", {{L"5 0 + 1 0 %", L"5.00"}, {L"7", L"7.00"}}},
        {"a digit after 1/x starts anew", {{L"4 1/x", L"0.25"}, {L"2", L"2.00"}}},
        {"root of a negative", {{L"4 +/- sqrt", L"Error"}}},
        {"reciprocal of zero", {{L"0 1/x", L"Error"}}},
        {"Back while an operation is pending", {{L"2 + 3 Back", L"3.00"}}},
        {"memory recall", {{L"5 MS C MR", L"5.00"}, {L"3", L"3.00"}}},
        {"memory add", {{L"5 MS C 2 M+ MR", L"7.00"}}},
        {"memory clear", {{L"5 MS MC C MR", L"0.00"}}},
        {"ten more decimals change nothing",
         {{L"1 . 2 3 4 4 4 4 4 4 4 4 4 4", L"1.23"}, {L"+ 1 =", L"2.23"}}},
        {"an overflow is an error and is not kept",
         {{L"* =", L"Error"}, {L"2 + 3 =", L"5.00"}},
         [](TAdvCalculatorDropdown* c) { c->SetValue(1E200L); }},
        {"an overflowing memory is an error",
         {{L"MS M+", L"Error"}, {L"MR", L"1.5E308"}},
         [](TAdvCalculatorDropdown* c) {
             // A precision of -1 shows the number without a fixed count of decimals. Adding the
             // stored value to itself would give 3E308, beyond the largest double of about
             // 1.8E308, so M+ shows Error while MR still brings back the 1.5E308 stored before.
             c->SetPrecision(-1);
             c->SetValue(1.5E308L);
         }},
        {"an overflow with free precision",
         {{L"* =", L"Error"}, {L"2 + 3 =", L"5"}},
         [](TAdvCalculatorDropdown* c) {
             // 1E200 times itself is 1E400, which no double holds. The sum afterwards reads "5"
             // and not "5.00", because -1 adds no decimals.
             c->SetPrecision(-1);
             c->SetValue(1E200L);
         }},
        {"sign of an exponent form", {{L"+/-", L"-1E-5"}, {L"+/-", L"1E-5"}},
         [](TAdvCalculatorDropdown* c) {
             // The text already holds the minus of the exponent, so the sign key has to work at
             // the front of the number: 1E-5 becomes -1E-5 and then 1E-5 again, not 1E5.
             c->SetPrecision(-1);
             c->SetValue(1E-5L);
         }},
        {"Back leaves an exponent form", {{L"Back", L"1E20"}},
         [](TAdvCalculatorDropdown* c) {
             // Taking off the last character as usual would turn 1E20 into 1E2, which is 100.
             c->SetPrecision(-1);
             c->SetValue(1E20L);
         }},
        {"thousands", {{L"1 2 3 4", L"1,234.00"}, {L"MS C MR", L"1,234.00"}, {L"+ 1 =", L"1,235.00"}},
         [](TAdvCalculatorDropdown* c) { c->SetShowThousandSeparator(true); }},
    };
    return cases;
}

std::vector<String> Tokens(const wchar_t* Keys)
{
    // Reading with >> skips whitespace and yields no empty token, so the key without a caption
    // cannot be written as it is; the tables call it "ON" and KeyIndex maps that back to the empty
    // caption.
    std::wistringstream in(Keys);
    std::vector<String> tokens;
    for (String t; in >> t;)
        tokens.push_back(t);
    return tokens;
}

// The display with the separators of the current locale: "." and "," of
// the table swapped when "," is the decimal.
String Localized(const wchar_t* Display)
{
    String s = Display;
    if (FormatSettings.DecimalSeparator == L'.')
        return s;
    // One pass over the characters, so that a replaced one is not replaced back: with "," as the
    // decimal and "." between thousands, "1,234.00" becomes "1.234,00". Texts without either
    // character, such as "Error", pass unchanged.
    for (wchar_t& c : s)
        c = c == L'.' ? FormatSettings.DecimalSeparator : c == L',' ? FormatSettings.ThousandSeparator : c;
    return s;
}

// Puts one closed calculator drop-down on a shown form and gives it the focus. Clicks are sent to
// the keypad's own window, but Type goes through Key, which names no window, so typed keys depend
// on that focus.
class CalculatorDropdownTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // FormatSettings outlives the test, and some tests change its separators. TearDown puts
        // these two values back so that the next test does not inherit them.
        savedDecimal = FormatSettings.DecimalSeparator;
        savedThousand = FormatSettings.ThousandSeparator;
        calc = New<TAdvCalculatorDropdown>(form);
        calc->SetBounds(20, 20, 150, 21);
        calc->SetParent(form);
        calc->SetTabStop(true);
        ShowForm();
        calc->SetFocus();
        Pump();
    }
    void TearDown() override
    {
        // A test may end with the popup open, or stop early at a failed ASSERT, so the popup is
        // closed here before the base class tears down.
        if (calc->GetDroppedDown())
            calc->HideDropDown(false);
        FormatSettings.DecimalSeparator = savedDecimal;
        FormatSettings.ThousandSeparator = savedThousand;
        FormTest::TearDown();
    }
    void Open()
    {
        Sleep(260);
        calc->ShowDropDown();
        Pump();
        ASSERT_TRUE(calc->GetDroppedDown());
    }
    TCustomButtonPanel* Pad() const { return calc->GetButtonPanel(); }
    // Gives the first key with this caption, or -1 when there is none. ClickKey stops on -1, so it
    // asks for no rectangle of a missing key.
    int KeyIndex(const String& Caption) const
    {
        const String caption = Caption == L"ON" ? String() : Caption;
        for (int i = 0; i < Pad()->GetButtons()->Count(); ++i)
            if (Pad()->GetButtons()->GetItem(i)->Caption == caption)
                return i;
        return -1;
    }
    // A key clicked as the mouse messages a click brings.
    void ClickKey(const String& Caption)
    {
        const int index = KeyIndex(Caption);
        ASSERT_GE(index, 0) << Caption.size();
        const TRect r = Pad()->GetButtonRect(index);
        // The centre in the keypad's client coordinates, which is how mouse messages carry a
        // position. It keeps clear of the edge pixels that neighbouring keys share.
        const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        SendMessageW(Pad()->Handle(), WM_MOUSEMOVE, 0, at);
        // The flags tell which buttons are held when the message comes: the left one on the press,
        // none on the release.
        SendMessageW(Pad()->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(Pad()->Handle(), WM_LBUTTONUP, 0, at);
        Pump();
    }
    void ClickKeys(const wchar_t* Keys)
    {
        for (const String& t : Tokens(Keys))
            ClickKey(t);
    }
    // A character typed through the keyboard: its key, with Shift when the
    // layout needs it; the system translates it into the character.
    static void TypeChar(wchar_t c)
    {
        if (c == L'\r') {
            Key(VK_RETURN);
            return;
        }
        // VkKeyScanW gives the virtual key in the low byte and the shift state in the high byte,
        // where bit 0 is Shift, or -1 when the layout has no key for the character. On a US layout
        // "%" comes back as Shift with the 5 key.
        const SHORT scan = VkKeyScanW(c);
        ASSERT_NE(scan, -1) << static_cast<int>(c);
        Key(LOBYTE(scan), (HIBYTE(scan) & 1) ? VK_SHIFT : 0);
    }
    static void Type(const String& Text)
    {
        for (wchar_t c : Text)
            TypeChar(c);
    }
    void RunOnKeypad(const Case& c)
    {
        SCOPED_TRACE(c.name);
        if (!calc->GetDroppedDown())
            Open();
        // C is clicked before setup, as it would otherwise clear the value setup puts in the
        // display. It leaves the memory alone ("5 MS C MR" gives 5.00), so the cases that recall
        // the memory store into it first.
        ClickKey(L"C");
        if (c.setup)
            c.setup(calc);
        for (const Step& step : c.steps) {
            ClickKeys(step.keys);
            EXPECT_EQ(calc->GetText(), Localized(step.display)) << "after " << String(step.keys).size();
        }
    }

    TAdvCalculatorDropdown* calc = nullptr;
    wchar_t savedDecimal = L'.';
    wchar_t savedThousand = L',';
};

TEST_F(CalculatorDropdownTest, KeySequencesOnTheKeypad)
{
    for (const Case& c : KeypadCases()) {
        RunOnKeypad(c);
        // Each case starts afresh.
        calc->SetShowThousandSeparator(false);
        // Setups may leave the precision at -1. The "thousands" case comes right after such a one
        // and sets only the separator, so without this line it would not get the two decimals of
        // 1,234.00.
        calc->SetPrecision(2);
    }
}

// The table serves unchanged: the decimal key is still found by its caption ".", and only the
// expected display is translated, so "1 . 2 3 6" has to show 1,24.
TEST_F(CalculatorDropdownTest, KeySequencesWithCommaAsTheDecimal)
{
    FormatSettings.DecimalSeparator = L',';
    FormatSettings.ThousandSeparator = L'.';
    for (const Case& c : KeypadCases()) {
        RunOnKeypad(c);
        calc->SetShowThousandSeparator(false);
        calc->SetPrecision(2);
    }
}

// Rows whose keys all exist on the keyboard, typed on the open popup and
// into the closed edit.
struct TypedCase {
    const wchar_t* keys;
    const wchar_t* display;
};
// No row types a decimal point, so the same keys serve both settings of the separators and only
// the expected display differs.
const TypedCase TypedCases[] = {
    {L"2+3*4=", L"20.00"},  {L"2++", L"4.00"},    {L"2+3==", L"5.00"}, {L"200+10%", L"20.00"},
    {L"200+10%=", L"220.00"}, {L"6/0=", L"Error"}, {L"6/0=5", L"5.00"}, {L"12+3=", L"15.00"},
    {L"9-4=", L"5.00"},
};

TEST_F(CalculatorDropdownTest, KeysTypedOnTheOpenPopup)
{
    for (bool comma : {false, true}) {
        FormatSettings.DecimalSeparator = comma ? L',' : L'.';
        FormatSettings.ThousandSeparator = comma ? L'.' : L',';
        for (const TypedCase& c : TypedCases) {
            SCOPED_TRACE(testing::Message() << "typed " << String(c.keys).size() << " keys, comma " << comma);
            if (!calc->GetDroppedDown())
                Open();
            Type(L"c");
            Type(c.keys);
            // "=" gives the result but leaves the popup open, unlike Enter.
            EXPECT_TRUE(calc->GetDroppedDown());
            EXPECT_EQ(calc->GetText(), Localized(c.display));
        }
    }
}

TEST_F(CalculatorDropdownTest, KeysTypedIntoTheClosedEdit)
{
    for (bool comma : {false, true}) {
        FormatSettings.DecimalSeparator = comma ? L',' : L'.';
        FormatSettings.ThousandSeparator = comma ? L'.' : L',';
        for (const TypedCase& c : TypedCases) {
            SCOPED_TRACE(testing::Message() << "typed " << String(c.keys).size() << " keys, comma " << comma);
            Type(L"c");
            // A C typed into the closed edit keeps the accumulator, as TheDisplaysEdges checks.
            // The value is then set to 0 and selected, so that the row's first digit replaces the
            // old display instead of joining it.
            calc->SetValue(0);
            calc->SelectAll();
            Type(c.keys);
            EXPECT_FALSE(calc->GetDroppedDown());
            EXPECT_EQ(calc->GetText(), Localized(c.display));
            EXPECT_EQ(calc->GetText().find(L'+'), String::npos) << "an operator is never inserted";
        }
    }
}

TEST_F(CalculatorDropdownTest, EnterOnThePopupGivesTheResultAndCloses)
{
    // Opened by a click on the drop-down button.
    Click(calc->GetButton(), {8, 8});
    ASSERT_TRUE(calc->GetDroppedDown());
    // There is no "=" here: "\r" is sent as the Return key, which has to finish the pending 7 * 6
    // before the popup closes.
    Type(L"7*6\r");
    EXPECT_EQ(calc->GetText(), L"42.00");
    EXPECT_FALSE(calc->GetDroppedDown());
    EXPECT_FALSE(calc->GetDropDownForm()->GetVisible());
}

TEST_F(CalculatorDropdownTest, EscapeGivesBackTheDisplayOfTheOpening)
{
    Type(L"5");
    EXPECT_EQ(calc->GetText(), L"5.00");
    Key(VK_F4);
    ASSERT_TRUE(calc->GetDroppedDown());
    // Leaves 3 in the display and an addition pending, so that Escape has both to undo.
    Type(L"3+");
    EXPECT_EQ(calc->GetText(), L"3.00") << "the first digit on the opened popup starts anew";
    Key(VK_ESCAPE);
    EXPECT_FALSE(calc->GetDroppedDown());
    EXPECT_EQ(calc->GetText(), L"5.00");
    // Nothing of the cancelled operation is left pending.
    Type(L"=");
    // Had "3 +" stayed pending, "=" would add the restored 5 to it and show 8.00.
    EXPECT_EQ(calc->GetText(), L"5.00");

    // Opened by F4 and closed by F4, the value stays.
    Sleep(260);
    Key(VK_F4);
    ASSERT_TRUE(calc->GetDroppedDown());
    Type(L"2*");
    Key(VK_F4);
    EXPECT_FALSE(calc->GetDroppedDown());
    // Closing by F4 keeps the 2 typed on the popup, where Escape would have brought back the 5.00
    // of the opening.
    EXPECT_EQ(calc->GetText(), L"2.00");
}

// The display's edges: a full display takes no more digits, sign or point
// from the keypad; Backspace on the popup and Delete in the edit leave "0"
// rather than nothing; "C" typed into the closed edit keeps the accumulator.
TEST_F(CalculatorDropdownTest, TheDisplaysEdges)
{
    // "12.00" is exactly five characters. The 2 is still taken because "1.00" has only four; after
    // it the display is full.
    calc->SetMaxLength(5);
    Open();
    ClickKeys(L"C 1 2");
    EXPECT_EQ(calc->GetText(), L"12.00");
    ClickKeys(L"3 . +/-");
    EXPECT_EQ(calc->GetText(), L"12.00") << "a full display takes no digit, point or sign";
    // "=" takes the display as the second operand, 12 + 12 = 24. A result replaces the display
    // rather than adding to it, so the limit does not stop it.
    ClickKeys(L"+ =");
    EXPECT_EQ(calc->GetText(), L"24.00") << "operators still work";
    calc->SetMaxLength(0);

    // Unformatted, so that what Backspace leaves shows as it is.
    calc->SetPrecision(0);
    ClickKeys(L"C 1 2");
    Key(VK_BACK);
    EXPECT_EQ(calc->GetText(), L"1") << "one Backspace on the popup takes one character";
    ClickKeys(L"C 6 / 0 =");
    ASSERT_EQ(calc->GetText(), L"Error");
    Key(VK_BACK);
    EXPECT_EQ(calc->GetText(), L"0") << "Backspace on the popup leaves no broken error";
    calc->SetPrecision(2);
    calc->HideDropDown(false);
    Pump();

    Type(L"c");
    calc->SelectAll();
    // The 2 goes to the accumulator with "+", C clears only the display, and 5% is then taken of
    // the 2: 2 * 5 / 100 = 0.10.
    Type(L"2+c5%");
    EXPECT_EQ(calc->GetText(), L"0.10") << "a typed C keeps the accumulator";
    calc->SelectAll();
    Key(VK_DELETE);
    EXPECT_EQ(calc->GetText(), L"0.00") << "Delete leaves 0";
}

// Backspace or Delete wherever the caret stands in a shown "Error", on the
// popup or in the closed edit, leaves a number, never a part of the word.
TEST_F(CalculatorDropdownTest, NoKeyLeavesAPartOfAnError)
{
    // "Error" has five letters, so the carets 0 to 5 cover the places before, between and after
    // them. Backspace at 0 and Delete at 5 have no character to remove, yet they too must leave a
    // number.
    for (bool open : {true, false}) {
        for (WORD key : {WORD(VK_BACK), WORD(VK_DELETE)}) {
            for (int caret = 0; caret <= 5; ++caret) {
                SCOPED_TRACE(testing::Message() << (open ? "popup" : "edit") << ", key " << key << ", caret " << caret);
                if (open && !calc->GetDroppedDown())
                    Open();
                // Set again for each caret, because the key before has already turned the word
                // into a number.
                calc->SetText(L"Error");
                calc->SetSelStart(caret);
                calc->SetSelLength(0);
                Key(key);
                double value = 0;
                EXPECT_TRUE(TryStrToFloat(calc->GetText(), value)) << String(calc->GetText()).size();
                EXPECT_EQ(calc->GetDroppedDown(), open);
            }
            // Closed after each of the two keys, so the rounds for the edit start without a popup;
            // the check before Open brings it back for the next key on the popup.
            if (calc->GetDroppedDown()) {
                calc->HideDropDown(false);
                Pump();
            }
        }
    }
}

// A display that reads as no number makes an operator, equals or memory key
// fail before the accumulator or the memory changes.
TEST_F(CalculatorDropdownTest, ADisplayThatIsNoNumberChangesNothing)
{
    Open();
    // Leaves 5 in the memory, 2 in the accumulator and an addition pending; the failing keys below
    // must change none of this.
    ClickKeys(L"C 5 MS C 2 +");
    const int ms = KeyIndex(L"MS"), plus = KeyIndex(L"+");
    for (int key : {ms, plus}) {
        calc->SetRawText(L"-");
        // The handler is called directly and not through a mouse message, so that the exception
        // comes straight back to EXPECT_THROW.
        EXPECT_THROW(calc->ButtonPanelClick(Pad(), key), EConvertError);
    }
    calc->SetRawText(L"-");
    EXPECT_THROW(calc->CalcResult(), EConvertError);
    calc->SetRawText(L"3");
    calc->CalcResult();
    EXPECT_EQ(calc->GetText(), L"5.00") << "2 + 3, the addition still pending";
    ClickKeys(L"MR");
    EXPECT_EQ(calc->GetText(), L"5.00") << "the memory kept";
}

TEST_F(CalculatorDropdownTest, OpeningStylesAndValue)
{
    EXPECT_EQ(calc->GetEditType(), etFloat);
    EXPECT_EQ(calc->GetPrecision(), 2);
    EXPECT_TRUE(calc->GetSigned());
    EXPECT_EQ(calc->GetDropDownWidth(), 230);
    calc->SetValue(2.5L);
    EXPECT_EQ(calc->GetText(), L"2.50");
    EXPECT_EQ(calc->GetValue(), 2.5L);
    // Reading the value is lenient: an empty or unreadable display counts as 0, whereas the
    // operators, "=" and MS throw EConvertError on one.
    calc->SetRawText(L"");
    EXPECT_EQ(calc->GetValue(), 0);
    calc->SetRawText(L"junk");
    EXPECT_EQ(calc->GetValue(), 0);

    // Both colours are set on the closed drop-down and looked for on the keypad once the popup is
    // open.
    calc->GetCalcButtonAppearance()->SetColor(RGB(1, 2, 3));
    calc->SetDropDownColor(RGB(250, 250, 240));
    Open();
    EXPECT_FALSE(calc->GetSigned()) << "a typed minus subtracts while open";
    EXPECT_EQ(Pad()->GetButtonAppearance()->GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(Pad()->GetColor(), RGB(250, 250, 240));
    calc->HideDropDown(false);
    Pump();
    EXPECT_TRUE(calc->GetSigned());

    calc->SetComponentStyle(tsOffice2010Blue);
    // Both pointers are fetched once and still read after the second change of style, so a style
    // has to change these objects in place.
    TAdvButtonAppearance* b = calc->GetButtonAppearance();
    TButtonAppearance* c = calc->GetCalcButtonAppearance();
    EXPECT_EQ(c->GetColorHot(), b->GetColorHot());
    EXPECT_EQ(c->GetGlowColorHot(), b->GetColorHot());
    EXPECT_EQ(c->GetGlowColorDown(), b->GetColorHot());
    calc->SetComponentStyle(tsOffice2007Luna);
    // This style does not derive both glows from the hot colour: the pressed glow is a fixed
    // colour and the hot glow follows ColorDownTo.
    EXPECT_EQ(c->GetGlowColorDown(), RGB(68, 194, 213));
    EXPECT_EQ(c->GetGlowColorHot(), b->GetColorDownTo());
}

} // namespace
