// Typed keys through the real input queue: what each edit type lets in,
// where the caret goes, the modified state and how often OnChange fires.
#include "AdvDropDown.h"
#include "../controls/PackControlsTestSupport.h"

using namespace pack_test;

namespace {

// Keys that are no characters, written into the typed text.
constexpr wchar_t kBack = L'\b';
// DEL is the one mark here that is a control code next to Backspace. Type turns it into VK_DELETE,
// so a case cannot type the character itself.
constexpr wchar_t kDelete = 0x7F;
// In the keys of a case these arrows are written as \x2192 and the like, with a following digit in
// a literal of its own: a hex escape takes in as many hex digits as follow, so L"\x21983" would be
// one escape and not End and then 3.
constexpr wchar_t kRight = L'\x2192';
constexpr wchar_t kLeft = L'\x2190';
constexpr wchar_t kEnd = L'\x2198';
constexpr wchar_t kHome = L'\x2196';

// Presses and releases one key in a single SendInput call, so no other input can come between the
// two. SendInput merely queues the events for the focused window, hence the Pump before the next
// key is sent.
void SendVirtualKey(WORD Key)
{
    // Zeroed, so the first event has no flags and counts as a press, and both have time 0, for
    // which the system puts in its own time stamp.
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = Key;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
    Pump();
}

// Each character as the keyboard would type it.
void Type(const std::wstring& Keys)
{
    // The key marks are dealt with inside the switch and go on with the next character through
    // continue. The default break leaves just the switch, so an ordinary character falls through
    // to the Unicode input below.
    for (wchar_t c : Keys) {
        switch (c) {
        case kBack: SendVirtualKey(VK_BACK); continue;
        case kDelete: SendVirtualKey(VK_DELETE); continue;
        case kRight: SendVirtualKey(VK_RIGHT); continue;
        case kLeft: SendVirtualKey(VK_LEFT); continue;
        case kEnd: SendVirtualKey(VK_END); continue;
        case kHome: SendVirtualKey(VK_HOME); continue;
        default: break;
        }
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_KEYBOARD;
        in[0].ki.wScan = in[1].ki.wScan = c;
        in[0].ki.dwFlags = KEYEVENTF_UNICODE;
        in[1].ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
        SendInput(2, in, sizeof(INPUT));
        Pump();
    }
}

// One case: the edit's settings, the value and selection it starts with, the keys, and what must
// be there afterwards. Value, selection and caret leave the prefix out; the test adds its length
// where the window needs whole-text positions.
struct TypingCase {
    const wchar_t* name;
    wchar_t decimal;
    TDropDownEditType type;
    int precision;
    bool isSigned;
    int lengthLimit;
    const wchar_t* prefix;
    const wchar_t* suffix;
    const wchar_t* start;
    // Equal selStart and selEnd mean a plain caret. Both count from the start of the value: with
    // prefix "$" and selStart 1 in "12" the window gets position 2.
    int selStart;
    int selEnd;
    const wchar_t* keys;
    const wchar_t* value;
    // Also counted from the value. For End with "$12 kg", the key stops at position 3 of the whole
    // text, the typed 3 makes "$123 kg" with the caret at 4, and 4 less the prefix gives 3.
    int caret;
    bool modified;
    // Calls of OnChange over the whole run of keys. Typing "1234" as money gives 4, so putting in
    // the thousand separator adds no call of its own, and replacing a whole selection by one key
    // counts once.
    int changes;
};

// The caret belongs to the text around it and not to a fixed position: with "12" and the caret at
// 1, a minus gives "-12" and the caret 2, still between the same digits. Where a key is refused,
// text, caret and count must stay as they were.
const TypingCase typingCases[] = {
    {L"float overtypes a full decimal part", L'.', etFloat, 2, false, 0, L"", L"", L"1.25", 3, 3, L"7", L"1.27", 4, true, 1},
    {L"float refuses a digit past the decimals", L'.', etFloat, 2, false, 0, L"", L"", L"1.25", 4, 4, L"7", L"1.25", 4, false, 0},
    {L"float without decimals refuses the separator", L'.', etFloat, 0, false, 0, L"", L"", L"12", 2, 2, L".", L"12", 2, false, 0},
    {L"a second separator jumps behind the first", L'.', etFloat, 1, false, 0, L"", L"", L"12.5", 1, 1, L".", L"12.5", 3, false, 0},
    {L"a separator into nothing makes 0.", L'.', etFloat, 2, false, 0, L"", L"", L"", 0, 0, L".", L"0.", 2, true, 1},
    {L"comma locale: 0, and a digit", L',', etFloat, 2, false, 0, L"", L"", L"", 0, 0, L",5", L"0,5", 3, true, 2},
    {L"money groups while typing", L'.', etMoney, 0, false, 0, L"", L"", L"", 0, 0, L"1234", L"1,234", 5, true, 4},
    {L"unsigned numbers refuse the minus", L'.', etNumeric, 0, false, 0, L"", L"", L"12", 1, 1, L"-", L"12", 1, false, 0},
    {L"signed minus toggles wherever the caret is", L'.', etNumeric, 0, true, 0, L"", L"", L"12", 1, 1, L"-", L"-12", 2, true, 1},
    {L"signed minus toggles back", L'.', etNumeric, 0, true, 0, L"", L"", L"-12", 3, 3, L"-", L"12", 2, true, 1},
    {L"numbers refuse letters", L'.', etNumeric, 0, false, 0, L"", L"", L"12", 2, 2, L"a", L"12", 2, false, 0},
    {L"a length limit guards the integer part", L'.', etFloat, 2, false, 3, L"", L"", L"123.4", 1, 1, L"5", L"123.4", 1, false, 0},
    {L"a length limit leaves the decimals", L'.', etFloat, 2, false, 3, L"", L"", L"123.4", 5, 5, L"5", L"123.45", 6, true, 1},
    {L"range refuses two separators in a row", L'.', etRange, 0, false, 0, L"", L"", L"1-", 2, 2, L",", L"1-", 2, false, 0},
    {L"range takes a separator after a digit", L'.', etRange, 0, false, 0, L"", L"", L"1", 1, 1, L";2", L"1;2", 3, true, 2},
    {L"range refuses a separator first", L'.', etRange, 0, false, 0, L"", L"", L"", 0, 0, L",", L"", 0, false, 0},
    {L"hex takes small letters", L'.', etHex, 0, false, 0, L"", L"", L"", 0, 1, L"ff", L"ff", 2, true, 2},
    {L"upper case", L'.', etUppercase, 0, false, 0, L"", L"", L"", 0, 0, L"ab", L"AB", 2, true, 2},
    {L"mixed case capitalises names", L'.', etMixedCase, 0, false, 0, L"", L"", L"", 0, 0, L"mcdonald", L"McDonald", 8, true, 8},
    {L"alphanumeric refuses other letters", L'.', etAlphaNumeric, 0, false, 0, L"", L"", L"a", 1, 1, L"\u00E9!1", L"a1", 2, true, 1},
    {L"valid characters only", L'.', etValidChars, 0, false, 0, L"", L"", L"", 0, 0, L"axb", L"ab", 2, true, 2},
    {L"End stops before the suffix", L'.', etString, 0, false, 0, L"$", L" kg", L"12", 1, 1, L"\x2198" L"3", L"123", 3, true, 1},
    {L"Right stops at the suffix", L'.', etString, 0, false, 0, L"$", L" kg", L"12", 1, 1, L"\x2192\x2192" L"4", L"124", 3, true, 1},
    {L"Home stops after the prefix", L'.', etString, 0, false, 0, L"$", L" kg", L"12", 2, 2, L"\x2196" L"0", L"012", 1, true, 1},
    {L"Left stops at the prefix", L'.', etString, 0, false, 0, L"$", L"", L"12", 1, 1, L"\x2190\x2190" L"9", L"912", 1, true, 1},
    {L"Backspace does not eat the prefix", L'.', etString, 0, false, 0, L"$", L"", L"12", 0, 0, L"\b", L"12", 0, false, 0},
    {L"Delete does not eat the suffix", L'.', etString, 0, false, 0, L"", L"%", L"12", 2, 2, L"\x7F", L"12", 2, false, 0},
    {L"typing over the whole value is one change", L'.', etString, 0, false, 0, L"", L"", L"abc", 0, 3, L"x", L"x", 1, true, 1},
    {L"Backspace over the whole value is one change", L'.', etString, 0, false, 0, L"", L"", L"abc", 0, 3, L"\b", L"", 0, true, 1},
    {L"Delete may not join a too long integer part", L'.', etFloat, 2, false, 3, L"", L"", L"123.4", 3, 3, L"\x7F", L"123.4", 3, false, 0},
    {L"Delete inside the limit", L'.', etFloat, 2, false, 3, L"", L"", L"123.4", 1, 1, L"\x7F", L"13.4", 1, true, 1},
    {L"money: a separator over the whole value makes zero", L'.', etMoney, 2, false, 0, L"", L"", L"12.50", 0, 5, L".", L"0.00", 2, false, 1},
    // A refused character after a whole selection leaves no blocked
    // notification behind for the next change.
    {L"a refusal keeps the next change", L'.', etNumeric, 0, false, 0, L"", L"", L"12", 0, 2, L"x\x2198" L"3", L"123", 3, true, 1},
};

// The tests write the global FormatSettings, which other tests read as well. The fixture copies
// the whole record before a test runs and puts it back afterwards, also when an assertion ended
// the test early.
class DropDownTypingTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        saved_ = FormatSettings;
        // The form has to be on the screen before a control can take the focus, and injected keys
        // go to the focused window.
        ShowForm();
    }
    void TearDown() override
    {
        FormatSettings = saved_;
        FormTest::TearDown();
    }

private:
    TFormatSettings saved_;
};

TEST_F(DropDownTypingTest, KeysAreFilteredByEditType)
{
    for (const TypingCase& c : typingCases) {
        // The cases share the same assertion lines, so the trace is what tells in a failure report
        // which one went wrong.
        SCOPED_TRACE(testing::PrintToString(String(c.name)));
        FormatSettings.DecimalSeparator = c.decimal;
        // The thousand separator is the opposite of the decimal one, so the two never coincide:
        // "." goes with "," and the comma case with ".".
        FormatSettings.ThousandSeparator = c.decimal == L'.' ? L',' : L'.';
        auto* edit = New<TAdvDropDown>(form);
        edit->SetBounds(10, 10, 200, 21);
        edit->SetParent(form);
        edit->SetEditType(c.type);
        edit->SetPrecision(c.precision);
        edit->SetSigned(c.isSigned);
        edit->SetLengthLimit(c.lengthLimit);
        edit->SetPrefix(c.prefix);
        edit->SetSuffix(c.suffix);
        edit->SetValidChars(L"ab");
        // The raw text is the whole window text, so prefix and suffix are put around the value
        // here. The last text check below expects the same form.
        edit->SetRawText(String(c.prefix) + c.start + c.suffix);
        edit->SetFocus();
        Pump();
        const int lp = static_cast<int>(wcslen(c.prefix));
        // Set after the focus, so that whatever focusing does to the selection is overwritten.
        // EM_SETSEL counts from the start of the window text, hence lp.
        SendMessageW(edit->Handle(), EM_SETSEL, lp + c.selStart, lp + c.selEnd);
        // Giving the edit its text above must not count as a user's change. The flag is cleared
        // and the counter connected just before typing, so both show the effect of the keys alone.
        edit->SetModifiedFlag(false);
        int changes = 0;
        edit->OnChange = [&](TObject*) { ++changes; };
        Type(c.keys);
        EXPECT_EQ(edit->GetText(), c.value);
        // The qualified call goes past the edit's own GetText, which gives the bare value, to the
        // text with prefix and suffix still around it.
        EXPECT_EQ(edit->TControl::GetText(), String(c.prefix) + c.value + c.suffix);
        EXPECT_EQ(edit->GetSelStart() - lp, c.caret);
        EXPECT_EQ(edit->GetModified(), c.modified);
        EXPECT_EQ(changes, c.changes);
        edit->OnChange = nullptr;
        edit->Free();
        Pump();
    }
}

TEST_F(DropDownTypingTest, LeavingAnEmptyNumberFillsInZero)
{
    struct Case {
        TDropDownEditType type;
        int precision;
        bool allowNull;
        const wchar_t* value;
    };
    // The zero is written with the edit's precision: 2 gives "0.00" and 0 gives "0". The one case
    // that allows a null value must stay empty.
    const Case cases[] = {
        {etFloat, 2, false, L"0.00"}, {etFloat, 2, true, L""}, {etNumeric, 0, false, L"0"}, {etMoney, 0, false, L"0"},
    };
    FormatSettings.DecimalSeparator = L'.';
    auto* other = New<TEdit>(form);
    other->SetParent(form);
    for (const Case& c : cases) {
        auto* edit = New<TAdvDropDown>(form);
        edit->SetParent(form);
        edit->SetEditType(c.type);
        edit->SetPrecision(c.precision);
        edit->SetAllowNumericNullValue(c.allowNull);
        edit->SetRawText(L"");
        edit->SetFocus();
        // Moving the focus to another control is what makes the edit fill in its value; no key is
        // typed.
        other->SetFocus();
        Pump();
        EXPECT_EQ(edit->GetText(), c.value) << c.type;
        edit->Free();
    }
}

// A click in the edit leaves the caret on the value, never in the prefix or
// the suffix; a press inside the focused selection puts the caret where the
// button is released.
TEST_F(DropDownTypingTest, ClicksKeepTheCaretOnTheValue)
{
    auto* edit = New<TAdvDropDown>(form);
    edit->SetBounds(10, 10, 200, 21);
    edit->SetParent(form);
    edit->SetPrefix(L"$$");
    edit->SetSuffix(L" EUR");
    // The whole text is now "$$1234 EUR": the value runs from 2 to 6 and the suffix begins at 6.
    // The positions in the table below count in this text.
    edit->SetText(L"1234");
    edit->SetFocus();
    Pump();
    // The left edge of character I, in the edit's client coordinates.
    auto charX = [&](int I) {
        // EM_POSFROMCHAR packs the coordinates into two 16-bit halves. The cast to short keeps the
        // sign, as a character scrolled out to the left has a negative x.
        return static_cast<int>(static_cast<short>(LOWORD(SendMessageW(edit->Handle(), EM_POSFROMCHAR, I, 0))));
    };
    const int y = edit->GetClientHeight() / 2;
    auto click = [&](int X) {
        const POINT screen = edit->ClientToScreen({X, y});
        SetCursorPos(screen.x, screen.y);
        Pump();
        INPUT in[2]{};
        in[0].type = in[1].type = INPUT_MOUSE;
        in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(2, in, sizeof(INPUT));
        Pump();
    };
    // One pixel right of a character's left edge is nearer to that edge than to the next, so a
    // click at charX(4) + 1 means caret 4. The positions are measured once, before the first
    // click; the text stays the same throughout.
    const struct {
        const char* name;
        int selStart, selEnd; // before the click, in characters of the whole text
        int clickX;
        int start, length; // after it
    } cases[] = {
        {"on the prefix: the value is selected", 4, 4, charX(0) + 1, 2, 4},
        {"on the suffix: the caret at the value's end", 2, 2, charX(8) + 1, 6, 0},
        {"past the text: the value's end", 2, 2, 190 - 17, 6, 0},
        {"inside the value", 6, 6, charX(4) + 1, 4, 0},
        {"inside the selection: the caret at the release", 2, 6, charX(4) + 1, 4, 0},
    };
    for (const auto& c : cases) {
        SendMessageW(edit->Handle(), EM_SETSEL, c.selStart, c.selEnd);
        // Two cases running click the same spot. Without a pause longer than the double-click time
        // the second press would count as a double click and select text.
        Sleep(GetDoubleClickTime() + 20);
        click(c.clickX);
        EXPECT_EQ(edit->GetSelStart(), c.start) << c.name;
        EXPECT_EQ(edit->GetSelLength(), c.length) << c.name;
        EXPECT_EQ(edit->GetText(), L"1234") << c.name;
    }
    edit->Free();
}

} // namespace

