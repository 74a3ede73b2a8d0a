// The grid on the real clipboard: the text block each copy writes and each
// paste reads (quotes, vertical tabs, tags, packed wide text), the formats a
// copy leaves beside it, the HTML block with its UTF-8 offsets, the cut that
// waits for its copy, the paste's events, growth, row insertion and smart
// fill, one undo step per paste or cut, and foreign blocks that paste what
// they hold or nothing. Other programs are played with the platform's API.
#include "CellPictureSupport.h"
#include "AdvUtil.h"
#include "Clipbrd.h"
#include "MemorySupport.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using namespace datagrid_test;

namespace {

// Windows hands out the same number for the same format name in every program of a session, so
// registering the name here yields the id under which the grid stored its data.
UINT Format(const wchar_t* Name) { return RegisterClipboardFormatW(Name); }

// The bytes the clipboard holds under a format; nullopt when it holds none.
std::optional<std::string> ClipboardBytes(UINT Format)
{
    // The clipboard can't be opened while another window holds it open. A caller gets nullopt then
    // too, the same answer as for a format that is absent.
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::string> bytes;
    // The handle stays the clipboard's property: it is locked and its bytes copied, but it is not
    // freed here. The copy has to be finished before CloseClipboard, after which the handle may no
    // longer be used.
    if (HANDLE data = GetClipboardData(Format)) {
        const auto* p = static_cast<const char*>(GlobalLock(data));
        // The length is the size of the memory block and not that of a string, so zeros inside it
        // and at its end are kept. The rich text test counts on seeing the final zero.
        bytes = std::string(p, GlobalSize(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return bytes;
}

// Reads the text up to its first zero, as the Unicode text format demands. The marker for an
// absent format differs from an empty string, so a test can tell a copy that wrote nothing from
// one that wrote an empty text.
String ClipboardText()
{
    const auto bytes = ClipboardBytes(CF_UNICODETEXT);
    if (!bytes)
        return L"<none>";
    return String(reinterpret_cast<const wchar_t*>(bytes->data()));
}

// Turns a text into the bytes of the Unicode text format, with the terminating zero that format
// requires. With two-byte characters "ab" gives 6 bytes, and an empty text still gives the 2 bytes
// of its zero.
std::string Wide(const String& Text)
{
    return std::string(reinterpret_cast<const char*>(Text.c_str()), (Text.size() + 1) * sizeof(wchar_t));
}

void PutText(const String& Text) { PutOnClipboard({{CF_UNICODETEXT, Wide(Text)}}); }

// An editable grid of five columns and six rows with a header row and column.
struct TClipGrid : TFilledGrid<> {
    // Row 0 and column 0 are fixed, which leaves the cells from (1, 1) to (4, 5) for data. Many
    // expected values below, such as the 7 columns or 9 rows after growth, are counted from these
    // 5 columns and 6 rows.
    TClipGrid() : TFilledGrid<>(5, 6)
    {
        grid->SetFixedCols(1);
        grid->SetFixedRows(1);
        // Without goEditing a paste takes nothing, so the paste tests depend on it. The one that
        // checks the refusal switches it off again.
        grid->SetOptions(grid->GetOptions() + goEditing + goRangeSelect);
    }
};

// Another thread holds the clipboard open for the object's lifetime.
struct TClipboardHolder {
    // The steps of the hand-over between the two threads: 0 while the thread starts, 1 once it
    // holds the clipboard, -1 when it could not open it, 2 when the destructor asks for its
    // release. It is atomic because both threads read and write it.
    std::atomic<int> state{0};
    std::thread thread;
    TClipboardHolder()
    {
        thread = std::thread([this] {
            // The thread needs a window of its own, because it is a window that holds the
            // clipboard open against the others. A message-only window is enough and never shows.
            // Window and clipboard both belong to this thread, so it must also be the one that
            // closes and destroys them.
            HWND window = CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                          nullptr);
            state = OpenClipboard(window) ? 1 : -1;
            while (state == 1)
                Sleep(5);
            CloseClipboard();
            DestroyWindow(window);
        });
        // The constructor returns only when the attempt is over, so a test never runs its cut
        // before the clipboard is taken. It still has to check for state 1, since a failed attempt
        // ends the wait as well.
        while (state == 0)
            Sleep(5);
    }
    ~TClipboardHolder()
    {
        // Ends the thread's loop. The join then waits until the clipboard is closed, so that the
        // next case can open it. After a failed attempt the thread has run out by itself and the
        // join merely collects it.
        state = 2;
        thread.join();
    }
};

} // namespace

// --- the text block ---------------------------------------------------------------------

TEST(Clipboard, TextBlocksCopyAsTheLayoutSays)
{
    // Each case arranges a fresh grid and names the exact text expected. The selections start at
    // (1, 1), which the check of the remembered top-left cell relies on.
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> arrange;
        String text;
    };
    // The \par between the two words is the line break that must come out as a vertical tab inside
    // quotes, so that the cell stays one field on one line.
    const String rtf = L"{\\rtf1\\ansi one\\par two}";
    const Case cases[] = {
        {"one row of two cells: no line break", [](TAdvStringGrid* g) { g->SetSelection({1, 1, 2, 1}); },
         L"r1c1\tr1c2"},
        {"two rows: each ends with CR LF", [](TAdvStringGrid* g) { g->SetSelection({1, 1, 2, 2}); },
         L"r1c1\tr1c2\r\nr2c1\tr2c2\r\n"},
        {"a CR LF cell: quoted, each CR an LF",
         [](TAdvStringGrid* g) {
             // The CR turns into an LF and the LF after it stays, so one CR LF comes out as two
             // LFs. The quotes mark them as part of the field, while the tab behind the closing
             // quote separates the next cell.
             g->SetCells(1, 1, L"x\r\ny");
             g->SetSelection({1, 1, 2, 1});
         },
         L"\"x\n\ny\"\tr1c2"},
        {"rich text with two lines for a spreadsheet: vertical tab",
         [rtf](TAdvStringGrid* g) {
             g->SetExcelClipboardFormat(true);
             g->SetMultilineCells(true);
             g->SetSaveWithRTF(true);
             g->SetCells(1, 1, rtf);
             g->SetSelection({1, 1, 1, 1});
         },
         L"\"one\vtwo\""},
        {"closing tags stripped",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCopyHTMLTagsToClipboard(false);
             g->SetSaveWithHTML(true);
             // Opening and closing tag both go, and the text between and behind them stays.
             g->SetCells(1, 1, L"<b>bold</b> text");
             g->SetSelection({1, 1, 1, 1});
         },
         L"bold text"},
        {"tags kept when asked",
         [](TAdvStringGrid* g) {
             g->SetSaveWithHTML(true);
             g->SetCells(1, 1, L"<b>bold</b>");
             g->SetSelection({1, 1, 1, 1});
         },
         L"<b>bold</b>"},
        {"an unclosed tag is no markup: the text stays",
         [](TAdvStringGrid* g) {
             g->GetNavigation()->SetCopyHTMLTagsToClipboard(false);
             // Neither piece is complete markup: the B tag has no closing partner and the second
             // bracket has no end. Although tags are switched off for the clipboard, nothing may
             // be cut from the text, or the words behind a plain "less than" would be lost.
             g->SetCells(1, 1, L"<B>x and 5<Items");
             g->SetSelection({1, 1, 1, 1});
         },
         L"<B>x and 5<Items"},
        {"packed wide text unpacked",
         [](TAdvStringGrid* g) {
             // The cell holds the packed form, which other programs could not read, so the copy
             // has to write the plain letters.
             g->SetCells(1, 1, PackWideText(L"Жук"));
             g->SetSelection({1, 1, 1, 1});
         },
         L"Жук"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        c.arrange(g.grid);
        g->CopySelectionToClipboard();
        EXPECT_EQ(ClipboardText(), c.text);
        // The text function and the clipboard must agree, since both promise the same block. The
        // next two checks cover what the copy remembers about itself: the kind of operation and
        // the cell where the selection began.
        EXPECT_EQ(g->GetSelectionAsText(), c.text);
        EXPECT_EQ(g->GetClipLastOp(), coCopy);
        EXPECT_EQ(g->GetClipTopLeft(), TPoint(1, 1));
    }
}

TEST(Clipboard, PlainCellsCopyAsStoredAndEveryOtherTextByItsRules)
{
    // The order matters to the checks below. "plain" comes first because the block is tested for
    // its beginning, and the packed letter and the two-line text have neighbours on both sides
    // because they are searched together with the line ends around them.
    const std::vector<String> texts = {L"plain",      L"<b>bold</b>", L"5<Items",        L"<none>",
                                       L"<br>",       L"{curly}",     L"{\\rtf1\\ansi x}", L"a|b",
                                       PackWideText(L"\u0416"), L"x\r\ny", L"=1+2",  L"http://host/x",
                                       L"",           L" blank "};
    for (const bool withHTML : {false, true}) {
        for (const bool tags : {false, true}) {
            SCOPED_TRACE(std::string("save with HTML ") + (withHTML ? "on" : "off") + ", tags to the clipboard " +
                         (tags ? "on" : "off"));
            auto fill = [&](TAdvStringGrid* g) {
                g->SetColCount(2);
                // Text i goes to row i + 1, below the header row, so the 14 texts need 15 rows.
                g->SetRowCount(static_cast<int>(texts.size()) + 1);
                for (std::size_t i = 0; i < texts.size(); ++i)
                    g->SetCells(1, static_cast<int>(i) + 1, texts[i]);
                g->SetSaveWithHTML(withHTML);
                g->GetNavigation()->SetCopyHTMLTagsToClipboard(tags);
                g->SetSelection({1, 1, 1, static_cast<int>(texts.size())});
            };
            TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
            // The same content goes into a plain grid and into a descendant. Their blocks must be
            // equal for all four combinations of the two settings, so a quicker way of writing a
            // cell may not change what is written.
            TOwned<TDescendantGrid> other(New<TDescendantGrid>(nullptr));
            fill(grid.get());
            fill(other.get());
            const String block = grid->GetSelectionAsText();
            EXPECT_EQ(block, other->GetSelectionAsText());
            EXPECT_EQ(block.substr(0, 7), L"plain\r\n");
            EXPECT_NE(block.find(L"\r\n\u0416\r\n"), String::npos) << "packed text unpacked";
            EXPECT_NE(block.find(L"\r\n\"x\n\ny\"\r\n"), String::npos) << "a line break quoted";
            EXPECT_EQ(block.find(L"rtf1"), String::npos) << "rich text as plain text";
            // The tags survive only when both settings are on, one combination of the four. The
            // line-break tag among the texts can't satisfy the search by accident, because its
            // second letter stands before the bracket.
            EXPECT_EQ(block.find(L"<b>") != String::npos, withHTML && tags);
        }
    }

    // Events see and change every cell.
    TClipGrid g;
    g->SetSelection({1, 1, 2, 1});
    // The display event runs first and the save event gets its result. For the first cell r1c1
    // becomes [r1c1], and the column number added by the second handler makes it [r1c1]1.
    g->OnGetDisplText = [](TObject*, int, int, String& value) { value = L"[" + value + L"]"; };
    EXPECT_EQ(g->GetSelectionAsText(), L"[r1c1]\t[r1c2]");
    g->OnSaveCell = [](TObject*, int col, int, String& value) { value += IntToStr(col); };
    EXPECT_EQ(g->GetSelectionAsText(), L"[r1c1]1\t[r1c2]2");
}

// Rows that hold cell objects (a check box, a merged cell) beside rows that
// hold none, empty cells, and rows and columns left out of a disjunct
// selection: the block is the one a descendant writes cell by cell.
TEST(Clipboard, RowsWithCellObjectsAndSkippedRowsAndColumnsCopyAsEveryCellsRulesSay)
{
    // Builds the same content in whichever grid it is given. Both grids have to start out equal,
    // or a difference between their blocks would prove nothing.
    auto fill = [](TAdvStringGrid* g) {
        g->SetColCount(5);
        g->SetRowCount(6);
        g->SetFixedCols(1);
        g->SetFixedRows(1);
        g->SetOptions(g->GetOptions() + goRangeSelect);
        for (int c = 0; c < 5; ++c)
            g->SetCells(c, 0, L"h" + IntToStr(c));
        for (int r = 1; r < 6; ++r)
            for (int c = 1; c < 5; ++c)
                g->SetCells(c, r, L"c" + IntToStr(c) + L"r" + IntToStr(r));
        // An empty cell must still keep its place in the block. Here it shows as two tabs in a row
        // between c2r1 and c4r1.
        g->SetCells(3, 1, L"");
        g->SetCells(2, 4, L"");
        g->AddCheckBox(2, 2, true, false);
        // Joins columns 3 and 4 of row 3. Both columns then give the text of the merged cell, so
        // the expected blocks have c3r3 where c4r3 was stored, even when only column 4 is
        // selected.
        g->MergeCells(3, 3, 2, 1);
    };
    struct Shape {
        const char* name;
        std::function<void(TAdvStringGrid*)> select;
        String text;
    };
    const std::vector<Shape> shapes = {
        {"a rectangle", [](TAdvStringGrid* g) { g->SetSelection({1, 1, 4, 5}); },
         L"c1r1\tc2r1\t\tc4r1\r\n"
         L"c1r2\tc2r2\tc3r2\tc4r2\r\n"
         L"c1r3\tc2r3\tc3r3\tc3r3\r\n"
         L"c1r4\t\tc3r4\tc4r4\r\n"
         L"c1r5\tc2r5\tc3r5\tc4r5\r\n"},
        {"disjunct columns 2 and 4",
         [](TAdvStringGrid* g) {
             // A selected column takes its header cell along, so this block starts with h2 and h4.
             // Column 3 between them leaves no empty field behind.
             g->GetMouseActions()->SetDisjunctColSelect(true);
             g->SetColSelect(2, true);
             g->SetColSelect(4, true);
         },
         L"h2\th4\r\nc2r1\tc4r1\r\nc2r2\tc4r2\r\nc2r3\tc3r3\r\n\tc4r4\r\nc2r5\tc4r5\r\n"},
        {"disjunct rows 2 and 4",
         [](TAdvStringGrid* g) {
             // Selected rows start at column 1, without the fixed column. Row 3 between them is
             // left out completely, with no blank line in its place.
             g->GetMouseActions()->SetDisjunctRowSelect(true);
             g->SetRowSelect(2, true);
             g->SetRowSelect(4, true);
         },
         L"c1r2\tc2r2\tc3r2\tc4r2\r\nc1r4\t\tc3r4\tc4r4\r\n"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        TOwned<TAdvStringGrid> grid(New<TAdvStringGrid>(nullptr));
        TOwned<TDescendantGrid> other(New<TDescendantGrid>(nullptr));
        // The cast gives both pointers the same type, which the list in braces needs. Each grid is
        // filled first and selected afterwards.
        for (TAdvStringGrid* g : {grid.get(), static_cast<TAdvStringGrid*>(other.get())}) {
            fill(g);
            shape.select(g);
        }
        // The clipboard holds one block at a time, so the first grid's text is checked before the
        // second grid replaces it.
        grid->CopySelectionToClipboard();
        EXPECT_EQ(ClipboardText(), shape.text);
        other->CopySelectionToClipboard();
        EXPECT_EQ(ClipboardText(), shape.text);
    }
}

TEST(Clipboard, TextBlocksPasteBackAsTheReadingRulesSay)
{
    struct Case {
        const char* name;
        String text;
        std::vector<String> row1; // columns 1 and 2 of row 1 afterwards
        // Only the first entry is compared, so one is enough. A cell's own name as the expected
        // text means that the paste left the cell alone.
        std::vector<String> row2;
    };
    // A line changes only as many cells as it has fields. With "a", CR LF, CR LF, "c" the first
    // line leaves column 2 alone, the blank line counts as one empty field and clears (1, 2), and
    // "c" belongs to the row below. An LF without a CR is part of the field, whether quoted or
    // not.
    const Case cases[] = {
        {"one row", L"a\tb", {L"a", L"b"}, Names(1, {2})},
        {"two rows", L"a\tb\r\nc\td\r\n", {L"a", L"b"}, {L"c"}},
        {"a quoted LF field: its quotes go", L"\"x\n\ny\"\tz", {L"x\n\ny", L"z"}, Names(1, {2})},
        {"vertical tabs: CR LF again, quotes gone", L"\"one\vtwo\"", {L"one\r\ntwo", CellName(2, 1)},
         Names(1, {2})},
        {"a lone LF ends no line", L"a\nb\tc", {L"a\nb", L"c"}, Names(1, {2})},
        {"a CR alone ends a line", L"a\rb", {L"a", CellName(2, 1)}, {L"b"}},
        {"an empty line inside clears its first cell", L"a\r\n\r\nc", {L"a", CellName(2, 1)}, {L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        PutText(c.text);
        // One selected cell sets only where the block begins. How far it reaches comes from the
        // text.
        g->SetSelection({1, 1, 1, 1});
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(g->GetCells(1, 1), c.row1[0]);
        EXPECT_EQ(g->GetCells(2, 1), c.row1[1]);
        EXPECT_EQ(g->GetCells(1, 2), c.row2[0]);
    }
}

TEST(Clipboard, CopiedCellsPasteBackToTheSameTexts)
{
    // The way through the clipboard is not exact for these two cells: the CR LF comes back as two
    // LFs and the packed text comes back unpacked. The expected values record these changes.
    TClipGrid g;
    g->SetCells(1, 1, L"x\r\ny");
    g->SetCells(2, 1, PackWideText(L"Жук"));
    g->SetSelection({1, 1, 2, 1});
    g->CopySelectionToClipboard();
    // A second grid receives the block, so the texts found there can only have come through the
    // clipboard.
    TClipGrid h;
    std::vector<String> wide;
    // Collects what the wide event is given. It has to stay empty for the first paste, because the
    // copy had already unpacked the text and the field arrives as ordinary text.
    h->OnClipboardBeforePasteWideCell = [&](TObject*, int, int, String& Value, bool&) { wide.push_back(Value); };
    h->SetSelection({1, 2, 1, 2});
    h->PasteSelectionFromClipboard();
    EXPECT_EQ(h->GetCells(1, 2), L"x\n\ny") << "each CR became an LF on the way";
    EXPECT_EQ(h->GetCells(2, 2), L"Жук") << "the unpacked text, stored as it came";
    EXPECT_TRUE(wide.empty());
    // A field that is packed wide text reaches the wide events unpacked and is stored packed.
    PutText(PackWideText(L"Ёж"));
    h->SetSelection({3, 3, 3, 3});
    h->PasteSelectionFromClipboard();
    EXPECT_EQ(h->GetCells(3, 3), PackWideText(L"Ёж"));
    EXPECT_EQ(wide, (std::vector<String>{L"Ёж"}));
}

// --- the formats beside the text ----------------------------------------------------------

TEST(Clipboard, ACopyLeavesTextRichTextForARichCellAndCellsWhenAllowed)
{
    const String rtf = L"{\\rtf1\\ansi rich}";
    // The last two members follow from the first three: rich text is there only when it is allowed
    // and the cell is rich, and the cell block is there whenever it is allowed. Plain text must be
    // there in every case.
    struct Case {
        const char* name;
        bool rtfAllowed, fmtAllowed, richCell;
        bool hasRtf, hasCells;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, false},
        {"rich cell, rich text not allowed", false, false, true, false, false},
        {"rich text allowed, plain cell", true, false, false, false, false},
        {"rich text allowed, rich cell", true, false, true, true, false},
        {"cells allowed", false, true, false, false, true},
        {"all three", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        g->GetNavigation()->SetAllowRTFClipboard(c.rtfAllowed);
        g->GetNavigation()->SetAllowFmtClipboard(c.fmtAllowed);
        if (c.richCell)
            g->SetCells(1, 1, rtf);
        g->SetCellColor({2, 2, 2, 2}, 0x00FF00);
        // The rich cell is the top-left one of four selected cells. The rich text expected below
        // is that cell's alone, with nothing of the other three.
        g->SetSelection({1, 1, 2, 2});
        g->CopySelectionToClipboard();
        EXPECT_NE(ClipboardText(), L"<none>");
        const auto rtfBytes = ClipboardBytes(Format(L"Rich Text Format"));
        EXPECT_EQ(rtfBytes.has_value(), c.hasRtf);
        // The terminating zero is written and counted: 17 characters and the zero make 18 bytes.
        // The explicit '\0' is needed because a string made from a literal leaves it out.
        if (rtfBytes && c.hasRtf)
            EXPECT_EQ(*rtfBytes, std::string("{\\rtf1\\ansi rich}") + '\0');
        const auto cells = ClipboardBytes(AdvGrid_CellsClipboardFormat());
        EXPECT_EQ(cells.has_value(), c.hasCells);
        if (cells && c.hasCells) {
            // Writes the same four cells straight to a stream and compares byte for byte. This
            // holds the clipboard format to the stream format, so a prefix or a trailing byte
            // added to either one fails here.
            TOwned<TMemoryStream> expected(New<TMemoryStream>());
            g->SaveRectToBinStream(TRect(1, 1, 2, 2), expected.get());
            EXPECT_EQ(*cells, std::string(static_cast<const char*>(expected->Memory()),
                                          static_cast<std::size_t>(expected->GetSize())))
                << "exactly the cell stream, no length before it";
        }
    }
}

TEST(Clipboard, HTMLBlockOffsetsCountUTF8BytesAndPointAtTheFragment)
{
    TClipGrid g;
    g->SetCells(1, 1, L"Жук");
    // These letters make a count of characters differ from a count of bytes. The two cells
    // together have 8 UTF-16 units but 15 bytes in UTF-8, so offsets counted in units would point
    // too early.
    g->SetCells(2, 1, L"Ёж 😀");
    g->CopyToClipBoardAsHTML();
    const auto block = ClipboardBytes(Format(L"HTML Format"));
    ASSERT_TRUE(block.has_value());
    // Finds a header key and reads the number in the 8 characters after it. A missing key gives
    // the largest possible value, which the two ASSERT lines below reject for the fragment's start
    // and end before they are used to cut the block.
    auto offset = [&](const std::string& key) {
        const std::size_t at = block->find(key);
        return at == std::string::npos ? std::size_t(-1) : std::stoul(block->substr(at + key.size(), 8));
    };
    const std::size_t start = offset("StartFragment:"), end = offset("EndFragment:");
    const std::size_t startHTML = offset("StartHTML:"), endHTML = offset("EndHTML:");
    ASSERT_LT(start, end);
    ASSERT_LE(end, block->size());
    EXPECT_EQ(endHTML, block->size()) << "no terminating zero, the page ends the block";
    EXPECT_EQ(block->substr(startHTML, 9), "<!DOCTYPE");
    // The start offset points just behind its marker, which is 20 characters long, and the end
    // offset points at the first character of the other marker. The markers themselves are
    // therefore outside the fragment.
    EXPECT_EQ(block->substr(start - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(block->substr(end, 18), "<!--EndFragment-->");
    const std::string fragment = block->substr(start, end - start);
    EXPECT_NE(fragment.find("\xD0\x96\xD1\x83\xD0\xBA"), std::string::npos) << "Жук in UTF-8 inside the fragment";
    // The text beside it is the same block.
    EXPECT_EQ(ClipboardText(), UTF8ToString(AnsiString(block->data(), block->size())));
}

// --- cutting --------------------------------------------------------------------------------

TEST(Clipboard, CutClearsEditableCellsAfterCopyingAndRemovesRowsWhenAsked)
{
    {
        TClipGrid g;
        g->SetSelection({1, 1, 2, 2});
        g->CutSelectionToClipboard();
        EXPECT_EQ(ClipboardText(), L"r1c1\tr1c2\r\nr2c1\tr2c2\r\n");
        EXPECT_EQ(g->GetCells(1, 1), L"");
        EXPECT_EQ(g->GetCells(2, 2), L"");
        EXPECT_EQ(g->GetCells(3, 2), CellName(3, 2));
        EXPECT_EQ(g->GetRowCount(), 6) << "no row selection: cells only cleared";
        EXPECT_EQ(g->GetClipLastOp(), coCut);
    }
    {
        TClipGrid g;
        // Rows are removed here with both conditions present: row selection and the remove action.
        // The cut takes rows 2 and 3, so 4 of 6 rows remain, and column 1 shows that the rows
        // below moved up in order.
        g->SetOptions(g->GetOptions() + goRowSelect);
        g->GetNavigation()->SetClipboardCutAction(caRemove);
        g->SetSelection({1, 2, 4, 3});
        g->CutSelectionToClipboard();
        EXPECT_EQ(ClipboardText(), L"r2c1\tr2c2\tr2c3\tr2c4\r\nr3c1\tr3c2\tr3c3\tr3c4\r\n");
        EXPECT_EQ(g->GetRowCount(), 4);
        EXPECT_EQ(ColumnTexts(g.grid, 1), (Names(1, {0, 1, 4, 5})));
    }
    {
        TClipGrid g;
        // This cut does not look at the selection. It clears the whole save range, which is why
        // its first and last data cells are checked.
        g->CutToClipboard();
        EXPECT_EQ(g->GetCells(1, 1), L"");
        EXPECT_EQ(g->GetCells(4, 5), L"");
        EXPECT_EQ(g->GetCells(0, 1), CellName(0, 1)) << "fixed cells are outside the save range";
    }
}

TEST(Clipboard, ACutWhileAnotherProgramHoldsTheClipboardChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void(TAdvStringGrid*)> cut;
    };
    const Case cases[] = {
        {"the selection", [](TAdvStringGrid* g) { g->CutSelectionToClipboard(); }},
        {"the save range", [](TAdvStringGrid* g) { g->CutToClipboard(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        g->SetOptions(g->GetOptions() + goRowSelect);
        // With row selection and the remove action a successful cut would take two rows away. The
        // unchanged row count below therefore shows that the failure came before any removal and
        // not only before the clearing.
        g->GetNavigation()->SetClipboardCutAction(caRemove);
        g->SetSelection({1, 1, 4, 2});
        // Created after the grid is ready and destroyed at the end of the loop body, so the
        // clipboard is free again for the next case.
        TClipboardHolder holder;
        ASSERT_EQ(holder.state, 1);
        // The copy comes first and its failure must leave as an exception. If it were swallowed,
        // the cut would go on to clear cells whose content is stored nowhere else.
        EXPECT_THROW(c.cut(g.grid), EClipboardException);
        EXPECT_EQ(g->GetRowCount(), 6);
        EXPECT_EQ(g->GetCells(1, 1), CellName(1, 1));
        EXPECT_EQ(g->GetCells(4, 2), CellName(4, 2));
    }
}

// --- pasting ---------------------------------------------------------------------------------

TEST(Clipboard, SmartPasteFillsSeriesValuesAndRepeatedLines)
{
    struct Case {
        const char* name;
        String text;
        TGridRect selection;
        std::vector<std::pair<TPoint, String>> cells;
        int beforeEvents; // fill events for cells other than the top-left; -1: not counted
        bool done;        // OnClipboardPasteDone fired
    };
    // Two numbers give a step: 1.5 and 2 differ by 0.5, so 2.50 and 3.00 follow. Words have no
    // step and repeat, so x and y over five cells end with x. A single value fills all 3 x 2
    // cells. A line of two fields repeats in each row but not across, so column 3 keeps its text.
    // The done event is expected where values repeat, and not for the number cases.
    const Case cases[] = {
        {"1, 2 into four cells: the series 1 to 4",
         L"1\r\n2\r\n",
         {1, 1, 1, 4},
         {{{1, 1}, L"1"}, {{1, 2}, L"2"}, {{1, 3}, L"3"}, {{1, 4}, L"4"}},
         -1,
         false},
        {"1, 2 into three cells: three fields counted, no fill",
         L"1\r\n2\r\n",
         {1, 1, 1, 3},
         {{{1, 1}, L"1"}, {{1, 2}, L"2"}, {{1, 3}, CellName(1, 3)}},
         -1,
         false},
        {"one value into six cells: five events",
         L"5",
         {1, 1, 3, 2},
         {{{1, 1}, L"5"}, {{2, 1}, L"5"}, {{3, 1}, L"5"}, {{1, 2}, L"5"}, {{2, 2}, L"5"}, {{3, 2}, L"5"}},
         5,
         true},
        {"a line repeated per row",
         L"a\tb\r\n",
         {1, 1, 4, 3},
         {{{1, 1}, L"a"}, {{2, 1}, L"b"}, {{1, 2}, L"a"}, {{2, 2}, L"b"}, {{1, 3}, L"a"}, {{2, 3}, L"b"},
          {{3, 3}, CellName(3, 3)}},
         -1,
         true},
        {"decimals step by their difference",
         L"1.5\r\n2\r\n",
         {2, 1, 2, 4},
         {{{2, 3}, L"2.50"}, {{2, 4}, L"3.00"}},
         -1,
         false},
        {"words repeat with their period",
         L"x\r\ny\r\n",
         {1, 1, 1, 5},
         {{{1, 3}, L"x"}, {{1, 4}, L"y"}, {{1, 5}, L"x"}},
         -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        g->GetNavigation()->SetAllowSmartClipboard(true);
        int before = 0;
        bool done = false;
        // Counts the event for every cell but the top-left one. With one value pasted into six
        // cells that leaves the five that were filled.
        g->OnClipboardBeforePasteCell = [&](TObject*, int C, int R, String&, bool&) {
            if (C != c.selection.Left || R != c.selection.Top)
                ++before;
        };
        g->OnClipboardPasteDone = [&](TObject*, const TGridRect&) { done = true; };
        PutText(c.text);
        // The selection is the area to fill, so it must be set before the paste. Its size against
        // that of the text decides whether there is anything to fill.
        g->SetSelection(c.selection);
        g->PasteSelectionFromClipboard();
        for (const auto& [cell, text] : c.cells)
            EXPECT_EQ(g->GetCells(cell.x, cell.y), text) << cell.x << "," << cell.y;
        if (c.beforeEvents >= 0)
            EXPECT_EQ(before, c.beforeEvents);
        // Compared in every case, so an event that fires where it should not fails just as a
        // missing one does.
        EXPECT_EQ(done, c.done);
    }
}

TEST(Clipboard, AnIntegerSeriesEndsAtTheEdgeOfTheIntegerRange)
{
    TClipGrid g;
    g->GetNavigation()->SetAllowSmartClipboard(true);
    // The second number is the largest a signed 32-bit integer can hold. The step is 1, so the
    // third value would already be out of range, and the fill stops there with the remaining cells
    // untouched.
    PutText(L"2147483646\r\n2147483647\r\n");
    g->SetSelection({1, 1, 1, 5});
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->GetCells(1, 2), L"2147483647");
    EXPECT_EQ(g->GetCells(1, 3), CellName(1, 3)) << "no wrap to the negative end";
    EXPECT_EQ(g->GetCells(1, 4), CellName(1, 4));
}

TEST(Clipboard, ADateSeriesEndsAtADayItsMonthLacks)
{
    // 31 January and 31 March step by two months: 31 May, 31 July, and no
    // 31 September, so the cell after July keeps its text.
    TClipGrid g;
    g->GetNavigation()->SetAllowSmartClipboard(true);
    // The dates are written and compared through the same conversion, so the test does not depend
    // on the date format set on the machine.
    PutText(DateToStr(EncodeDate(2020, 1, 31)) + L"\r\n" + DateToStr(EncodeDate(2020, 3, 31)) + L"\r\n");
    g->SetSelection({1, 1, 1, 5});
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->GetCells(1, 3), DateToStr(EncodeDate(2020, 5, 31)));
    EXPECT_EQ(g->GetCells(1, 4), DateToStr(EncodeDate(2020, 7, 31)));
    EXPECT_EQ(g->GetCells(1, 5), CellName(1, 5));
}

TEST(Clipboard, PasteGrowsInsertsAndSkipsAsTheSettingsSay)
{
    // Three texts pasted across from column 4 or down from row 4 of the
    // five-by-six grid: the grid grows to take them unless told not to.
    struct GrowCase {
        const char* name;
        bool grow;
        bool across;  // along row 1 from column 4, else down column 1 from row 4
        int count;    // the columns (across) or rows afterwards
        int lastAt;   // the column (across) or row of the last text that fits
        String last;
    };
    // Columns run from 0 to 4, so from column 4 only "a" fits. With growth b and c take columns 5
    // and 6, which makes 7. Rows run from 0 to 5, so from row 4 both "a" and "b" fit, and growth
    // adds row 6 for "c".
    const GrowCase grows[] = {
        {"no column growth: what fits", false, true, 5, 4, L"a"},
        {"columns grow", true, true, 7, 6, L"c"},
        {"no row growth: what fits", false, false, 6, 5, L"b"},
        {"rows grow", true, false, 7, 6, L"c"},
    };
    for (const GrowCase& c : grows) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        // Growth is the default, so the cases that grow change no setting. The others switch it
        // off only for the direction they paste in.
        if (!c.grow) {
            if (c.across)
                g->GetNavigation()->SetAllowClipboardColGrow(false);
            else
                g->GetNavigation()->SetAllowClipboardRowGrow(false);
        }
        PutText(c.across ? L"a\tb\tc" : L"a\r\nb\r\nc");
        g->SetSelection(c.across ? TGridRect{4, 1, 4, 1} : TGridRect{1, 4, 1, 4});
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(c.across ? g->GetColCount() : g->GetRowCount(), c.count);
        EXPECT_EQ(c.across ? g->GetCells(c.lastAt, 1) : g->GetCells(1, c.lastAt), c.last);
    }
    {
        TClipGrid g;
        // New rows open at the selected row and nothing is overwritten. The two lines take rows 2
        // and 3, and the old row 2 moves to row 4. The line end after "b" does not add a third
        // row.
        g->GetNavigation()->SetClipboardPasteAction(paInsert);
        PutText(L"a\r\nb\r\n");
        g->SetSelection({1, 2, 1, 2});
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(g->GetRowCount(), 8) << "one row per non-empty line";
        EXPECT_EQ(ColumnTexts(g.grid, 1),
                  (std::vector<String>{CellName(1, 0), CellName(1, 1), L"a", L"b", CellName(1, 2), CellName(1, 3),
                                       CellName(1, 4), CellName(1, 5)}));
    }
    {
        TClipGrid from;
        from->GetNavigation()->SetAllowFmtClipboard(true);
        from->SetSelection({1, 1, 2, 3});
        from->CopySelectionToClipboard();
        TClipGrid g;
        // Both grids need this setting: the source to write the cell block, the target to read it.
        // The block's three rows go to rows 2 to 4, so 6 rows become 9 and the old row 2 is found
        // at row 5.
        g->GetNavigation()->SetAllowFmtClipboard(true);
        g->GetNavigation()->SetClipboardPasteAction(paInsert);
        g->SetSelection({1, 2, 1, 2});
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(g->GetRowCount(), 9) << "as many rows as the block has";
        EXPECT_EQ(g->GetCells(2, 4), CellName(2, 3));
        EXPECT_EQ(g->GetCells(1, 5), CellName(1, 2)) << "the old row 2, moved below";
    }
}

TEST(Clipboard, APrivateBlockReportsItsSourceOnlyInTheGridItCameFrom)
{
    struct TMarkingGrid : TAdvStringGrid {
        using TAdvStringGrid::TAdvStringGrid;
        std::vector<TPoint> from;
        // Records the source cell passed along with each paste, then calls the inherited method so
        // that the rows are still marked. The check of the modified row at the end depends on that
        // call.
        void MarkPastedRowsModified(TPoint FromPoint, const TGridRect& Rect, TClipOperation Op) override
        {
            from.push_back(FromPoint);
            TAdvStringGrid::MarkPastedRowsModified(FromPoint, Rect, Op);
        }
    };
    TShownGrid<TMarkingGrid> a(5, 6), b(5, 6);
    for (TMarkingGrid* g : {a.grid, b.grid}) {
        g->SetOptions(g->GetOptions() + goEditing);
        g->GetNavigation()->SetAllowFmtClipboard(true);
        g->GetShowModified()->SetEnabled(true);
    }
    // Copies two cells, (2, 2) and (3, 2), and pastes them at (1, 4) in both grids. The grid that
    // made the copy must report (2, 2). The other gets (-1, -1), since those coordinates mean
    // nothing in its own cells, yet the texts arrive all the same.
    a->SetSelection({2, 2, 3, 2});
    a->CopySelectionToClipboard();
    a->SetSelection({1, 4, 1, 4});
    a->PasteSelectionFromClipboard();
    b->SetSelection({1, 4, 1, 4});
    b->PasteSelectionFromClipboard();
    // The count is asserted first, both because a paste must report once and because the lines
    // below read the first entry.
    ASSERT_EQ(a->from.size(), 1u);
    ASSERT_EQ(b->from.size(), 1u);
    EXPECT_EQ(a->from[0], TPoint(2, 2));
    EXPECT_EQ(b->from[0], TPoint(-1, -1));
    EXPECT_EQ(b->GetCells(2, 4), CellName(3, 2));
    EXPECT_TRUE(b->GetRowModified(4));
}

TEST(Clipboard, PasteWithoutSmartFillEndsWithTheDoneEventAndANoEditingGridTakesNothing)
{
    TClipGrid g;
    // The start values can't come from a real paste, so an event that never fires is noticed.
    TGridRect doneRect{-1, -1, -1, -1};
    g->OnClipboardPasteDone = [&](TObject*, const TGridRect& R) { doneRect = R; };
    PutText(L"a\tb\r\nc\td\r\n");
    g->SetSelection({1, 1, 1, 1});
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(doneRect.Left, 1);
    // The right and bottom edges lie one past the last cell: a block of 2 x 2 at (1, 1) ends at
    // column 2 and row 2 but reports 3 and 3.
    EXPECT_EQ(doneRect.Right, 3);
    EXPECT_EQ(doneRect.Bottom, 3);
    g->SetOptions(g->GetOptions() - goEditing);
    PutText(L"zz");
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->GetCells(1, 1), L"a");
    int cols = -1, rows = -1;
    EXPECT_EQ(g->PasteTextAt(1, 1, L"q", cols, rows), 0);
    // The first number is the count of fields in the widest line, the second the count of lines
    // after the first. A line end at the very end adds nothing, so "a" measures the same with and
    // without it.
    EXPECT_EQ(g->MeasurePastedText(L"a"), TPoint(1, 0));
    EXPECT_EQ(g->MeasurePastedText(L"a\r\n"), TPoint(1, 0));
    EXPECT_EQ(g->MeasurePastedText(L"a\r\nb"), TPoint(1, 1));
    EXPECT_EQ(g->MeasurePastedText(L"a\tb\tc\r\nd"), TPoint(3, 1));
}

TEST(Clipboard, OneUndoStepRevertsAPasteAndACut)
{
    TClipGrid g;
    TAdvGridUndoRedo* history = New<TAdvGridUndoRedo>(nullptr);
    g->SetUndoRedo(history);
    const auto before = ColumnTexts(g.grid, 1);
    // Three cells change in one paste, and a single Undo has to bring all of them back. If each
    // cell were a step of its own, the first two would still hold the new text.
    PutText(L"a\r\nb\r\nc");
    g->SetSelection({1, 1, 1, 1});
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->GetCells(1, 3), L"c");
    history->Undo();
    EXPECT_EQ(ColumnTexts(g.grid, 1), before);
    // The cut clears six cells in two columns. The last one is checked to be empty before the
    // Undo, so that a cut which did nothing can't pass as one that was reverted.
    g->SetSelection({1, 2, 2, 4});
    g->CutSelectionToClipboard();
    EXPECT_EQ(g->GetCells(2, 4), L"");
    history->Undo();
    EXPECT_EQ(ColumnTexts(g.grid, 1), before);
    EXPECT_EQ(g->GetCells(2, 4), CellName(2, 4));
    // The grid has to let go of the history before it is freed, or it would be left with a pointer
    // to a destroyed object.
    g->SetUndoRedo(nullptr);
    history->Free();
}

TEST(Clipboard, ForeignBlocksPasteWhatTheyHoldOrNothing)
{
    // A genuine cell block to damage.
    std::string block;
    {
        TClipGrid from;
        from->GetNavigation()->SetAllowFmtClipboard(true);
        from->SetSelection({1, 1, 3, 3});
        from->CopySelectionToClipboard();
        // The bytes are copied out of the clipboard, so the cases can shorten or extend them after
        // the source grid is gone and the clipboard has been overwritten.
        block = *ClipboardBytes(AdvGrid_CellsClipboardFormat());
    }
    const UINT cells = AdvGrid_CellsClipboardFormat();
    const UINT rtf = Format(L"Rich Text Format");
    struct Case {
        const char* name;
        // Bytes with a zero inside need their length stated, since a string made from a literal
        // alone would stop at the zero. In the rich text case 9 characters, the zero and 4 bytes
        // of junk make 14.
        std::vector<std::pair<UINT, std::string>> formats;
        String cell; // (4, 4) afterwards
        int rows, cols;
    };
    // A 3 x 3 block pasted at (4, 4) grows the grid to 7 x 7.
    const Case cases[] = {
        {"a whole block", {{cells, block}}, CellName(1, 1), 7, 7},
        {"a truncated block: nothing, no growth", {{cells, block.substr(0, block.size() - 7)}}, CellName(4, 4), 6, 5},
        {"a block with bytes after it: nothing", {{cells, block + "garbage!"}}, CellName(4, 4), 6, 5},
        {"a block that is no stream", {{cells, std::string("TPF0\xFF\xFF\xFF", 7)}}, CellName(4, 4), 6, 5},
        {"a block whose icon states its image 0x20000040 high: nothing",
         {{cells, CellsWithIconFile(testing_support::FileBytes(testing_support::SourceDir() +
                                                               L"\\tests\\fixtures\\vcl\\tall-header.ico"))}},
         CellName(4, 4), 6, 5},
        {"rich text without its zero: up to the block's end", {{rtf, "{\\rtf1 abc}"}}, L"{\\rtf1 abc}", 6, 5},
        {"rich text with its zero: up to the zero", {{rtf, std::string("{\\rtf1 x}\0junk", 14)}}, L"{\\rtf1 x}", 6,
         5},
        {"empty text: nothing", {{CF_UNICODETEXT, Wide(L"")}}, CellName(4, 4), 6, 5},
        {"a lone LF: one cell", {{CF_UNICODETEXT, Wide(L"a\nb")}}, L"a\nb", 6, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TClipGrid g;
        g->GetNavigation()->SetAllowFmtClipboard(true);
        g->GetNavigation()->SetAllowRTFClipboard(true);
        g->SetColCount(5);
        // The clipboard is filled anew for each case with just the formats listed.
        PutOnClipboard(c.formats);
        g->SetSelection({4, 4, 4, 4});
        g->PasteSelectionFromClipboard();
        EXPECT_EQ(g->GetCells(4, 4), c.cell);
        // The size is checked along with the cell. A damaged block must be refused before the grid
        // grows for it, or the target would be left with empty rows and columns although nothing
        // was pasted.
        EXPECT_EQ(g->GetRowCount(), c.rows);
        EXPECT_EQ(g->GetColCount(), c.cols);
    }
}

TEST(Clipboard, SetSelectionAsTextWritesRawCellsAndGrows)
{
    TClipGrid g;
    int events = 0;
    g->OnClipboardBeforePasteCell = [&](TObject*, int, int, String&, bool&) { ++events; };
    // Setting the text from code works in a grid that can't be edited and raises no paste events,
    // in contrast to a paste.
    g->SetOptions(g->GetOptions() - goEditing);
    g->SetSelection({3, 4, 3, 4});
    // From (3, 4) the first line reaches column 5 and the three lines reach row 6, which gives 6
    // columns and 7 rows. The last line end adds no further row.
    g->SetSelectionAsText(L"a\tb\tc\r\nd\r\ne\r\n");
    EXPECT_EQ(g->GetColCount(), 6);
    EXPECT_EQ(g->GetRowCount(), 7);
    EXPECT_EQ(g->GetCells(5, 4), L"c");
    EXPECT_EQ(g->GetCells(3, 6), L"e");
    EXPECT_EQ(events, 0);
}

// A block of several megabytes in the private format (written in pieces)
// pastes back cell for cell: short, long and wide texts alike.
TEST(Clipboard, ALargePrivateBlockPastesBackWhole)
{
    // 72,000 cells, a quarter of them with at least 300 characters, come to more than 5 million
    // characters. Making them fewer or shorter could bring the block below the size at which it is
    // written in pieces.
    constexpr int Cols = 6, Rows = 12000;
    TFilledGrid<> from(Cols, Rows);
    from->GetNavigation()->SetAllowFmtClipboard(true);
    // The text depends only on the cell's position, so the check can work it out again instead of
    // keeping a second copy. The four kinds take turns along each row and column, so short, long
    // and empty texts stand side by side.
    const auto text = [](int c, int r) -> String {
        switch ((c + r) % 4) {
        case 0: return L"";
        case 1: return CellName(c, r);
        case 2: return String(300 + r % 7, wchar_t(L'a' + c)) + IntToStr(r); // past 255 characters
        default: return L"\u00e4\u20ac " + IntToStr(r * Cols + c); // not 7-bit
        }
    };
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            from->SetCells(c, r, text(c, r));
    from->SetSelection({0, 0, Cols - 1, Rows - 1});
    from->CopySelectionToClipboard();
    // The target has the right columns but only two rows, so the paste must also add the other
    // 11,998.
    TFilledGrid<> g(Cols, 2);
    g->SetOptions(g->GetOptions() + goEditing);
    g->GetNavigation()->SetAllowFmtClipboard(true);
    g->GetNavigation()->SetAllowClipboardRowGrow(true);
    g->SetSelection({0, 0, 0, 0});
    g->PasteSelectionFromClipboard();
    ASSERT_EQ(g->GetRowCount(), Rows);
    // The differences are counted and checked once. A check per cell would bury a failure under
    // thousands of messages.
    int wrong = 0;
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            wrong += g->GetCells(c, r) != text(c, r);
    EXPECT_EQ(wrong, 0);
}

TEST(Clipboard, AWholeGridsBlockPastesAsABlockWithoutClearingTheTarget)
{
    TClipGrid from;
    from->GetNavigation()->SetAllowFmtClipboard(true);
    from->CopyToClipBoard(); // the save range: with the fixed cells, the whole grid
    TClipGrid g;
    g->GetNavigation()->SetAllowFmtClipboard(true);
    // This cell lies above and to the left of the selection, outside the pasted block. It would
    // lose its text if a block of a whole grid were loaded as a new grid.
    g->SetCells(1, 1, L"kept");
    g->SetSelection({2, 2, 2, 2});
    g->PasteSelectionFromClipboard();
    EXPECT_EQ(g->GetCells(1, 1), L"kept") << "cells outside the block stay";
    EXPECT_EQ(g->GetCells(2, 2), CellName(0, 0)) << "the block's first cell lands on the selection";
    // The block's last cell (4, 5) moves by the selection's offset of 2 to (6, 7). The grid must
    // therefore have 7 columns and 8 rows.
    EXPECT_EQ(g->GetCells(6, 7), CellName(4, 5));
    EXPECT_EQ(g->GetColCount(), 7);
    EXPECT_EQ(g->GetRowCount(), 8);
    EXPECT_EQ(g->GetCells(0, 3), CellName(0, 3));
}

// A thousand pastes hold no more memory than the first few left: without a
// history, and with one whose limit of four items keeps the old texts of a
// few pastes at most. The blocks are put as another program puts them:
// while a window of this process owns the clipboard, the platform itself
// holds 1 KB more for every GetClipboardData, whoever reads, which would
// hide a store of ours.
TEST(Clipboard, RepeatedPastesHoldNoMoreMemoryThanTheHistoryKeeps)
{
    constexpr int Pastes = 1000;
    // Long enough that no text fits in a string's own room.
    const auto block = [](const wchar_t* Tag) {
        String text;
        for (int line = 0; line < 3; ++line)
            for (int field = 0; field < 3; ++field)
                text += String(line + field == 0 ? L"" : field == 0 ? L"\r\n" : L"\t") + Tag +
                        L" pasted into a cell again and again, field " + std::to_wstring(line * 3 + field);
        return text;
    };
    const String first = block(L"one"), second = block(L"two");
    std::string cells;
    {
        TClipGrid source;
        source->GetNavigation()->SetAllowFmtClipboard(true);
        source->SetCells(2, 2, first);
        source->SetSelection({1, 1, 3, 3});
        source->CopySelectionToClipboard();
        // Only the bytes are taken from this grid's copy. They are put back later as a foreign
        // block, so that the source window does not own the clipboard during the measurement. If
        // the format is absent the string is empty, and the assertion below stops the test.
        cells = ClipboardBytes(AdvGrid_CellsClipboardFormat()).value_or(std::string());
    }
    ASSERT_FALSE(cells.empty());
    const struct {
        const char* what;
        int maxLevel; // 0: no history
        bool ownCells;
        bool alternating;
    } cases[] = {
        {"the same text, no history", 0, false, false},
        {"two texts by turns, no history", 0, false, true},
        {"the grid's own cells, no history", 0, true, false},
        {"the same text, a history of four", 4, false, false},
        {"two texts by turns, a history of four", 4, false, true},
        {"the grid's own cells, a history of four", 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TClipGrid g;
        g->GetNavigation()->SetAllowClipboardAlways(true);
        g->GetNavigation()->SetAllowFmtClipboard(c.ownCells);
        // The history is declared after the grid and so is destroyed before it. That is why each
        // round ends by detaching it.
        TOwned<TAdvGridUndoRedo> history(c.maxLevel > 0 ? New<TAdvGridUndoRedo>(nullptr) : nullptr);
        if (history) {
            history->SetMaxLevel(c.maxLevel);
            g->SetUndoRedo(history.get());
        }
        // One block serves all pastes of a case, except where two texts take turns and each paste
        // puts its own.
        if (c.ownCells)
            PutOnClipboard({{AdvGrid_CellsClipboardFormat(), cells}});
        else
            PutText(first);
        const auto paste = [&](int i) {
            if (c.alternating)
                PutText(i % 2 ? first : second);
            // The start row alternates between 1 and 2. Successive blocks overlap but are shifted
            // by one row, so even the same text changes cells each time and gives the history
            // something to keep.
            g->SetSelection({1, 1 + i % 2, 1, 1 + i % 2});
            g->PasteSelectionFromClipboard();
        };
        // The first 20 pastes let the grid reach its final size and fill the history to its limit
        // of four. Measuring earlier would count this one-time growth as a loss.
        for (int i = 0; i < 20; ++i)
            paste(i);
        const SIZE_T before = testing_support::MemoryInUse();
        for (int i = 0; i < Pastes; ++i)
            paste(i);
        const SIZE_T after = testing_support::MemoryInUse();
        // The last paste has an odd index, so it starts at row 2 and uses the first text. Cell (3,
        // 3) then gets the block's second row: r2c3 from the cell block, or a text starting with
        // "one". With an odd number of pastes both expected values would be wrong.
        EXPECT_EQ(g->GetCells(3, 3).substr(0, 3), c.ownCells ? L"r2c" : L"one")
            << "the pastes landed";
        if (history)
            EXPECT_TRUE(history->CanUndo());
        // The limit allows about 65 bytes per paste. Losing just one of the nine texts each time,
        // 47 characters or 94 bytes, would add up to some 92 KB and fail.
        EXPECT_LT(after, before + 64 * 1024) << "grew by " << (after - before) / 1024 << " KB";
        g->SetUndoRedo(nullptr);
    }
}
