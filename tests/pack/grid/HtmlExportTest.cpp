// The HTML export: a small grid's page byte for byte in both encodings;
// cell texts escaped and marked-up cells kept only as far as they are safe;
// the table's header row, widths, classes, merged cells and empty cells;
// pictures as JPEG files that decode; header and footer files, appending,
// and pages or picture folders that cannot be written.
#include <gtest/gtest.h>
#include "DataGridSupport.h"
#include "Jpeg.h"
#include "TestSupport.h"

using namespace datagrid_test;
using testing_support::FileBytes;
using testing_support::SourceDir;
using testing_support::TempDir;

namespace {

// Joins the name to the fixture folder inside the source tree, so a test that uses it reads the
// checked pages straight from there and needs that tree at run time. The folder part already ends
// in a backslash, so the name must not start with one.
String Fixture(const String& name)
{
    return SourceDir() + L"\\tests\\fixtures\\pack\\grid\\" + name;
}

// A grid with plain colours and fonts, so that its page does not depend on
// the system's colours.
void PlainLook(TAdvStringGrid* grid)
{
    grid->SetColor(clWhite);
    // TColor keeps red in its low byte, but a grey has three equal bytes, so the value reads the
    // same in either order and shows up in a page as #E0E0E0.
    grid->SetFixedColor(0xE0E0E0);
    grid->GetFont()->SetName(L"Tahoma");
    grid->GetFont()->SetSize(8);
    grid->GetFont()->SetColor(clBlack);
    grid->GetFixedFont()->SetName(L"Tahoma");
    grid->GetFixedFont()->SetSize(8);
}

// The table of a small inventory: a title row, a marked-up cell, a cell
// with script in it, an address, an empty cell, a merged cell, a right
// aligned coloured cell and text outside 7 bits.
void FillSmallInventory(TAdvStringGrid* grid)
{
    PlainLook(grid);
    grid->SetColCount(3);
    grid->SetRowCount(5);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    // The array is indexed row first while SetCells takes the column first, so the loops below
    // swap the two: texts[3][1], the 16 GB, goes to column 1 of row 3. The column and row counts
    // are set before this so that all 15 cells exist when they are filled.
    const wchar_t* const texts[5][3] = {
        {L"Computer", L"Memory", L"Note"},
        {L"pc-01", L"8 GB", L"<b>fast</b> & <i>quiet</i>"},
        {L"pc-02", L"", L"<script>alert('x')</script>"},
        {L"Z\u00FCrich \u6771\u4EAC", L"16 GB", L"http://example.com/a?b=1&c=2"},
        {L"merged", L"", L"a & b < c"},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetCells(c, r, texts[r][c]);
    // Starts at column 0 of row 4 and is two columns wide and one row high. The covered cell (1,
    // 4) has an empty text in the table above, so the merge hides nothing that was written there.
    grid->MergeCells(0, 4, 2, 1);
    TCellProperties* p = grid->GetCellProperties(1, 3);
    p->SetAlignment(taRightJustify);
    // Read from the low byte up this is red FF, green FF, blue CC. HTML puts red first, so the
    // same colour is #FFFFCC there.
    p->SetBrushColor(0xCCFFFF);
    p->SetFontStyle(TFontStyles{fsBold});
    grid->SetURLShow(true);
}

} // namespace

// Both pages come from one unchanged grid, so they can differ only through the last argument of
// SaveToHTML, which picks the encoding. The comparison covers the whole files: a change to
// FillSmallInventory, to PlainLook or to any character the export writes needs both fixtures
// brought into line.
TEST(HtmlExport, ASmallGridsPageIsByteForByteTheCheckedOneInBothEncodings)
{
    TempDir dir;
    TFilledGrid<> grid(1, 1);
    FillSmallInventory(grid.grid);

    grid->SaveToHTML(dir.File(L"utf8.html"), false, true);
    EXPECT_EQ(FileBytes(dir.File(L"utf8.html")), FileBytes(Fixture(L"small-grid-utf8.html")));
    grid->SaveToHTML(dir.File(L"ascii.html"), false, false);
    EXPECT_EQ(FileBytes(dir.File(L"ascii.html")), FileBytes(Fixture(L"small-grid-ascii.html")));
    EXPECT_FALSE(DirectoryExists(dir.File(L"images"))) << "a page without pictures makes no picture folder";
}

TEST(HtmlExport, CellTextsAreEscapedAndMarkupKeptOnlyWhereSafe)
{
    struct Case {
        const char* what;
        String text;
        String expected; // what the cell's line holds between its tags
    };
    // A tag ends at its first closing bracket, even inside quotes. In the face case the value is
    // therefore a followed by a quote, which gets escaped, and the script tag behind it is
    // ordinary text. Addresses are judged with tabs ignored and percent codes read: java, a tab
    // and script: still count as a script address, and %2e%2e/ counts as going up a folder. An
    // attribute that fails is left out while its tag stays.
    const Case cases[] = {
        {"plain text", L"a & b <c> \"d\"", L"a &amp; b &lt;c&gt; &quot;d&quot;"},
        {"script", L"<script>alert(1)</script>", L"&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"formatting kept", L"<B>x</B><br>y", L"<b>x</b><br>y"},
        {"handlers dropped, values quoted", L"<font color=red onmouseover=alert(1)>r</font>",
         L"<font color=\"red\">r</font>"},
        {"an attribute cannot break out", L"<font face='a\"><script>'>f</font>",
         L"<font face=\"a&quot;\">&lt;script&gt;'&gt;f</font>"},
        {"a script address is dropped", L"<a href=\"java\tscript:alert(1)\">l</a>", L"<a>l</a>"},
        {"a web address is kept", L"<a href=http://x/?a=1&amp;b=2>l</a>", L"<a href=\"http://x/?a=1&amp;b=2\">l</a>"},
        {"an image from a script address", L"<img src=\"javascript:alert(1)\" onerror=\"alert(2)\"></b>", L"<img></b>"},
        // Opening the page fetches nothing from outside its own folder.
        {"an image beside the page", L"<img src=pic.png><br>", L"<img src=\"pic.png\"><br>"},
        {"an image in a folder of the page", L"<img src='images\\a b.jpg'><br>", L"<img src=\"images\\a b.jpg\"><br>"},
        {"an image from the web", L"<img src=\"http://x/t.png\" alt=a><br>", L"<img alt=\"a\"><br>"},
        {"an image from another host", L"<img src=//x/t.png><br>", L"<img><br>"},
        {"an image from a share", L"<img src=\\\\x\\s\\t.png><br>", L"<img><br>"},
        {"an image from the root", L"<img src=/t.png><br>", L"<img><br>"},
        {"an image from a drive", L"<img src=C:/t.png><br>", L"<img><br>"},
        {"an image from a file address", L"<img src=\"file:///c:/t.png\"><br>", L"<img><br>"},
        {"an image up a folder", L"<img src=\"images/../../t.png\"><br>", L"<img><br>"},
        {"an image up a folder with backslashes", L"<img src=\"..\\t.png\"><br>", L"<img><br>"},
        {"an image up a folder, encoded", L"<img src=\"%2e%2e/t.png\"><br>", L"<img><br>"},
        {"an image from the web behind blanks", L"<img src=\" ht\ttp://x/t.png\"><br>", L"<img><br>"},
        {"unknown tags show as text", L"<iframe src=x></iframe>", L"&lt;iframe src=x&gt;&lt;/iframe&gt;"},
        {"the grid's own tags are left out", L"<shad>s</shad><br>", L"s<br>"},
        {"entities kept, lone ampersands escaped", L"&lt;&#33;&#x21; & <b>&</b>", L"&lt;&#33;&#x21; &amp; <b>&amp;</b>"},
        {"a lone bracket in markup", L"1 < 2 <b>x</b>", L"1 &lt; 2 <b>x</b>"},
        {"line breaks", L"one\r\ntwo", L"one<br>\ntwo"},
        {"an escape lookalike is text", L"x*amp;y abc", L"x*amp;y abc"},
        {"an escape lookalike beside an ampersand", L"*amp; & x", L"*amp; &amp; x"},
    };
    TFilledGrid<> grid(1, 1);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    for (const Case& c : cases) {
        grid->SetCells(0, 0, c.text);
        const String page = grid->SaveToHTMLString(L"");
        // The text between the end of the first td tag and the last td end tag is compared whole,
        // so anything extra in the cell fails as well. This relies on the grid having a single
        // cell and no fixed row or column, which leaves one td in the page.
        const std::size_t open = page.find(L"<td");
        const std::size_t start = page.find(L'>', open) + 1;
        const std::size_t end = page.rfind(L"</td>");
        // Without a td, open is npos, the second find gives npos too, and adding 1 wraps start to
        // 0. The assertion has to come before substr so that such a page is reported and not cut
        // at meaningless positions.
        ASSERT_NE(open, String::npos) << c.what;
        EXPECT_EQ(page.substr(start, end - start), c.expected) << c.what;
    }
}

// A grid that shows no markup puts none in its page: every cell is the
// literal text, as on screen.
TEST(HtmlExport, WithoutMarkupEveryCellIsItsLiteralText)
{
    // The same inputs come out differently with markup on. There an upper case B tag is rewritten
    // in lower case and a written entity is kept; here the B keeps its case as escaped text, and
    // the ampersand of the entity is itself escaped.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"<img src=x onerror=alert(1)>", L"&lt;img src=x onerror=alert(1)&gt;"},
        {L"a&b\"c<b>bold</b>", L"a&amp;b&quot;c&lt;b&gt;bold&lt;/b&gt;"},
        {L"<B>x</B><br>y", L"&lt;B&gt;x&lt;/B&gt;&lt;br&gt;y"},
        {L"&lt; stays", L"&amp;lt; stays"},
        {L"x*amp;y abc & *amp;", L"x*amp;y abc &amp; *amp;"},
    };
    TFilledGrid<> grid(1, 1);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetEnableHTML(false);
    for (const auto& [text, expected] : cases) {
        grid->SetCells(0, 0, text);
        const String page = grid->SaveToHTMLString(L"");
        // The bracket that ends the td tag in front and the end tag behind make this a match of
        // the whole cell, not of a part of its text.
        EXPECT_NE(page.find(String(L">") + expected + L"</td>"), String::npos) << page;
    }
}

TEST(HtmlExport, AddressesBecomeQuotedLinksUnlessTheyRunScript)
{
    struct Case {
        String text;
        bool full;
        String expected;
    };
    // The link target keeps the whole address, while the visible text loses its http or mailto
    // prefix unless URLFull is set. The second case sets it and shows the prefix; the first does
    // not and its text starts at host. A javascript address and a text that already holds markup
    // get no link.
    const Case cases[] = {
        {L"http://host/p?a=1&b=\"2\"", false, L"<a href=\"http://host/p?a=1&amp;b=&quot;2&quot;\">host/p?a=1&amp;b=&quot;2&quot;</a>"},
        {L"http://host/p", true, L"<a href=\"http://host/p\">http://host/p</a>"},
        {L"mailto:me@host", false, L"<a href=\"mailto:me@host\">me@host</a>"},
        {L"javascript://%0Aalert(1)", false, L"javascript://%0Aalert(1)"},
        {L"see <b>http://x</b>", false, L"see <b>http://x</b>"},
    };
    TFilledGrid<> grid(1, 1);
    grid->SetURLShow(true);
    for (const Case& c : cases) {
        grid->SetURLFull(c.full);
        grid->SetCells(0, 0, c.text);
        const String page = grid->SaveToHTMLString(L"");
        EXPECT_NE(page.find(L">" + c.expected + L"</td>"), String::npos) << page;
    }
}

TEST(HtmlExport, TheTableFollowsTheGridsRowsColumnsAndLooks)
{
    TFilledGrid<> grid(4, 4);
    PlainLook(grid.grid);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    grid->SetSaveFixedCells(true);
    // Two widths for four columns: columns 0 and 1 get a width attribute, columns 2 and 3 get
    // none.
    grid->GetHTMLSettings()->GetColWidths()->SetStrValue(L"10,20");
    grid->SetCells(1, 1, L"");
    grid->SetCells(2, 1, L"   ");
    String page = grid->SaveToHTMLString(L"");

    // No fixed rows: no header row, widths on the body cells by position.
    EXPECT_EQ(page.find(L"<tr><td class=\"c0\" width=10px>r0c0</td><td class=\"c0\" width=20px>r0c1</td>"
                        L"<td class=\"c0\">r0c2</td>"),
              page.find(L"<tr>"));
    EXPECT_NE(page.find(L"<td class=\"c0\" width=20px>&nbsp;</td><td class=\"c0\">&nbsp;</td>"), String::npos)
        << "an empty cell and a cell of blanks";
    EXPECT_NE(page.find(L".c0 {font-size:8pt;font-family: Tahoma;vertical-align: top}"), String::npos);
    EXPECT_EQ(page.find(L".c1"), String::npos) << "uniform cells share one class";

    // A merged block is one cell; the cells it covers are not written.
    grid->MergeCells(1, 2, 3, 2);
    page = grid->SaveToHTMLString(L"");
    EXPECT_NE(page.find(L"<td class=\"c1\" colspan=\"3\" rowspan=\"2\" width=20px>r2c1</td></tr>"),
              String::npos);
    EXPECT_EQ(page.find(L"r3c1"), String::npos);
    EXPECT_NE(page.find(L"<tr><td class=\"c0\" width=10px>r3c0</td></tr>"), String::npos);
    EXPECT_NE(page.find(L".c1 {background-color: #FFFFFF;color: #000000;font-size:8pt;"), String::npos)
        << "the merged cell has properties, with the grid's colours";

    // A title row: fixed colours, widths there and not on the body, blanks kept.
    grid->SetFixedRows(1);
    grid->SetCells(1, 0, L"  ");
    // Column 0 of row 3 lies beside the merged block, so it is still written and its font reaches
    // the style block. The semicolon, the brace and the angle brackets are dropped while the slash
    // and the letters stay, which leaves x/stylescript.
    grid->GetCellProperties(0, 3)->SetFontName(L"x;}</style><script>");
    page = grid->SaveToHTMLString(L"");
    EXPECT_NE(page.find(L"<tr><td class=\"c0\" width=10px>r0c0</td><td class=\"c0\" width=20px>  </td>"),
              String::npos);
    EXPECT_NE(page.find(L".c0 {background-color: #E0E0E0;font-size:8pt;"), String::npos);
    EXPECT_NE(page.find(L"<tr><td class=\"c1\">r1c0</td>"), String::npos) << "no width below a title row";
    EXPECT_NE(page.find(L"font-family: x/stylescript;"), String::npos) << "a font name cannot end the style";
    EXPECT_EQ(page.find(L"<script>"), String::npos);
}

TEST(HtmlExport, PicturesBecomeJPEGFilesInTheImagesFolderThatDecode)
{
    TempDir dir;
    TFilledGrid<> grid(3, 2);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    // One colour for each column, paired with the widths 16, 17 and 18 below, so a picture saved
    // under another cell's number shows up by its size as well as by its colour.
    const TColor colors[] = {clRed, clLime, clBlue};
    std::vector<TOwned<TBitmap>> bitmaps;
    for (int c = 0; c < 3; ++c) {
        bitmaps.emplace_back(New<TBitmap>());
        bitmaps.back()->SetPixelFormat(pf24bit);
        bitmaps.back()->SetSize(16 + c, 8);
        bitmaps.back()->GetCanvas()->GetBrush()->SetColor(colors[c]);
        bitmaps.back()->GetCanvas()->FillRect(TRect(0, 0, 16 + c, 8));
        grid->CreateCellGraphic(c, 1)->SetBitmap(bitmaps.back().get(), false, haLeft, vaTop);
    }
    TOwned<TCustomImageList> images(New<TCustomImageList>(nullptr, 10, 10));
    TOwned<TBitmap> image(New<TBitmap>());
    image->SetPixelFormat(pf24bit);
    image->SetSize(10, 10);
    // This is the list's one picture, so 0 is its one valid index. Cell (1, 0) asks for index 5
    // below and must come out as its text without a picture.
    images->Add(image.get(), nullptr);
    grid->SetGridImages(images.get());
    grid->CreateCellGraphic(0, 0)->SetImageIdx(0, haLeft, vaTop);
    grid->CreateCellGraphic(1, 0)->SetImageIdx(5, haLeft, vaTop);
    grid->CreateCellGraphic(2, 0)->SetCellType(ctNode);

    grid->SaveToHTML(dir.File(L"page.html"), false, true);
    const std::string page = FileBytes(dir.File(L"page.html"));
    // The page names its pictures by a file address with forward slashes, so the expected folder
    // is turned round before it is compared.
    String folder = dir.Path() + L"/images";
    std::replace(folder.begin(), folder.end(), L'\\', L'/');
    const std::string src = "<img src= \"file://" + UTF8Encode(folder) + "/img";
    // Pictures are numbered in the order the cells are written, row by row. The list picture in
    // row 0 takes number 1, and the bitmaps of row 1 take 2, 3 and 4, which is the c + 2 below.
    EXPECT_NE(page.find("<td class=\"c0\">" + src + "1.jpg\">r0c0</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td class=\"c0\">r0c1</TD>"), std::string::npos) << "an image index past the list";
    // A node cell keeps no colour of its own (its graphic covers the cell), so its class may differ.
    EXPECT_NE(page.find("\">+r0c2</td>"), std::string::npos);
    for (int c = 0; c < 3; ++c)
        EXPECT_NE(page.find(UTF8Encode(CellName(c, 1)) + src + std::to_string(c + 2) + ".jpg\"></td>"),
                  std::string::npos);

    for (int n = 1; n <= 4; ++n) {
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        jpeg->LoadFromFile(dir.File(L"images\\img" + std::to_wstring(n) + L".jpg"));
        // Picture 1 is the 10 pixel image of the list. Pictures 2 to 4 are the bitmaps with widths
        // 16 to 18, which is 14 + n.
        EXPECT_EQ(jpeg->GetWidth(), n == 1 ? 10 : 14 + n) << n;
        if (n == 1)
            continue;
        TOwned<TBitmap> decoded(New<TBitmap>());
        decoded->Assign(jpeg.get());
        // JPEG loses detail, so each colour byte may be off by up to 8. Shifts 0, 8 and 16 pick
        // red, green and blue out of the COLORREF: for picture 3, the lime one, they must come
        // near 0, 255 and 0.
        const COLORREF pixel = ColorToRGB(decoded->GetCanvas()->GetPixels(4, 4));
        const COLORREF expected = ColorToRGB(colors[n - 2]);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR((pixel >> shift) & 0xFF, (expected >> shift) & 0xFF, 8) << "picture " << n;
    }
    // The list is declared after the grid and so is destroyed before it; the grid has to let go of
    // it here.
    grid->SetGridImages(nullptr);
}

// The pictures of an earlier page are replaced as the page is: whole or not
// at all, keeping the file's attributes and every name it has; a read-only
// one stays, and so does the page.
TEST(HtmlExport, PicturesOfAnEarlierPageAreReplacedKeepingWhatTheFilesHad)
{
    TempDir dir;
    TFilledGrid<> grid(1, 1);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    std::vector<TOwned<TBitmap>> bitmaps;  // the cell keeps none of its own
    // Gives the cell a fresh bitmap of one colour. The earlier bitmaps stay in the vector, so a
    // pointer still held from the call before remains valid.
    const auto showPicture = [&](TColor Color) {
        bitmaps.emplace_back(New<TBitmap>());
        TBitmap* bitmap = bitmaps.back().get();
        bitmap->SetPixelFormat(pf24bit);
        bitmap->SetSize(16, 8);
        bitmap->GetCanvas()->GetBrush()->SetColor(Color);
        bitmap->GetCanvas()->FillRect(TRect(0, 0, 16, 8));
        grid->CreateCellGraphic(0, 0)->SetBitmap(bitmap, false, haLeft, vaTop);
    };
    const auto pictureColor = [&](const String& FileName) {
        TOwned<TJPEGImage> jpeg(New<TJPEGImage>());
        jpeg->LoadFromFile(FileName);
        TOwned<TBitmap> decoded(New<TBitmap>());
        decoded->Assign(jpeg.get());
        return ColorToRGB(decoded->GetCanvas()->GetPixels(4, 4));
    };
    const String page = dir.File(L"page.html"), picture = dir.File(L"images\\img1.jpg");
    const String linked = dir.File(L"kept.jpg");
    showPicture(clRed);
    grid->SaveToHTML(page, false, true);
    // A second name for the same file tells writing into it from deleting and creating it. Had the
    // export made a new file, kept.jpg would still read the red picture and the comparison with it
    // would fail.
    ASSERT_TRUE(CreateHardLinkW(linked.c_str(), picture.c_str(), nullptr));
    ASSERT_TRUE(SetFileAttributesW(picture.c_str(), FILE_ATTRIBUTE_HIDDEN));

    showPicture(clBlue);
    grid->SaveToHTML(page, false, true);
    EXPECT_EQ(GetFileAttributesW(picture.c_str()) & FILE_ATTRIBUTE_HIDDEN, static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_NEAR(GetBValue(pictureColor(picture)), 255, 8);
    EXPECT_TRUE(FileBytes(linked) == FileBytes(picture)) << "the other name reads the new picture";

    const std::string pageBefore = FileBytes(page), pictureBefore = FileBytes(picture);
    ASSERT_TRUE(SetFileAttributesW(picture.c_str(), FILE_ATTRIBUTE_READONLY));
    showPicture(clLime);
    try {
        grid->SaveToHTML(page, false, true);
        ADD_FAILURE() << "a read-only picture was replaced";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(), L"Cannot write file \"" + picture + L"\". " + SysErrorMessage(ERROR_ACCESS_DENIED));
    }
    // Windows does not delete a read-only file, so the attribute is cleared again once the refusal
    // has been seen.
    SetFileAttributesW(picture.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FileBytes(picture) == pictureBefore);
    EXPECT_TRUE(FileBytes(page) == pageBefore);
    // The vector of bitmaps is destroyed before the grid, so the cell drops its graphic while the
    // bitmap still exists.
    grid->RemoveCellGraphic(0, 0);
}

TEST(HtmlExport, PagesAreFramedAppendedAndRefusedWhereTheyCannotBeWritten)
{
    TempDir dir;
    TFilledGrid<> grid(2, 2);
    grid->SetFixedRows(0);
    grid->SetFixedCols(0);
    THTMLSettings* settings = grid->GetHTMLSettings();
    TOwned<TStringList> frame(New<TStringList>());
    frame->SetText(L"<html><body>\r\n");
    frame->SaveToFile(dir.File(L"head.html"));
    frame->SetText(L"</body></html>\r\n");
    frame->SaveToFile(dir.File(L"foot.html"));
    settings->SetHeaderFile(dir.File(L"head.html"));
    settings->SetFooterFile(dir.File(L"foot.html"));
    settings->SetSummary(L"\"><script>");
    const String page = dir.File(L"page.html");
    // Both calls write the complete frame of header file, table and footer file. The appended part
    // therefore brings its own header, and the file ends with the second footer.
    grid->SaveToHTML(page, false, true);
    grid->AppendToHTML(page, false, true);

    TOwned<TStringList> lines(New<TStringList>());
    lines->LoadFromFile(page);
    const String text = lines->GetText();
    EXPECT_EQ(text.find(L"<html><body>\r\n<style>"), 0u);
    EXPECT_NE(text.find(L"summary=\"&quot;&gt;&lt;script&gt;\" "), String::npos);
    const std::size_t second = text.find(L"<html><body>", 1);
    EXPECT_NE(second, String::npos) << "the second table follows the first page";
    // The footer line is 16 characters long: seven for each of the two end tags and two for the
    // line break.
    EXPECT_EQ(text.rfind(L"</body></html>\r\n"), text.size() - 16);

    // Nothing is written when the header file or the picture folder fails.
    const std::string before = FileBytes(page);
    settings->SetHeaderFile(dir.File(L"missing.html"));
    EXPECT_THROW(grid->SaveToHTML(page, false, true), EFOpenError);
    // With the missing header file out of the way, the next failure can be put down to the picture
    // folder.
    settings->SetHeaderFile(String());
    settings->SetImageFolder(L"pictures");
    TOwned<TStringList> blocker(New<TStringList>());
    blocker->SaveToFile(dir.File(L"pictures")); // a file where the folder belongs
    TOwned<TBitmap> bitmap(New<TBitmap>(4, 4));
    grid->CreateCellGraphic(0, 0)->SetBitmap(bitmap.get(), false, haLeft, vaTop);
    try {
        grid->SaveToHTML(page, false, true);
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        String folder = dir.File(L"pictures");
        std::replace(folder.begin(), folder.end(), L'\\', L'/');
        EXPECT_EQ(e.Message(), L"Cannot create " + folder);
    }
    EXPECT_EQ(FileBytes(page), before);
    grid->RemoveCellGraphic(0, 0);

    // A page that cannot be created is an error, not a page.
    EXPECT_THROW(grid->SaveToHTML(dir.File(L"no such folder\\page.html"), false, true), EFCreateError);
}

TEST(HtmlExport, SettingsFrameTheTableAndShapeItsTexts)
{
    struct NotifiedGrid : TAdvStringGrid {
        using TAdvStringGrid::TAdvStringGrid;
        std::vector<std::pair<int, int>> calls;
        // The grid calls this during an export; the override keeps the state and the row in the
        // order of the calls.
        void ExportNotification(int AState, int ARow) override { calls.emplace_back(AState, ARow); }
    };
    TFilledGrid<NotifiedGrid> grid(2, 3);
    PlainLook(grid.grid);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetCells(0, 1, L"caf\u00E9 au lait");
    // A red cell gives the export a colour to leave out. The search for color further down also
    // catches background-color, so neither may appear in the page.
    grid->GetCellProperties(1, 1)->SetBrushColor(clRed);
    THTMLSettings* settings = grid->GetHTMLSettings();
    settings->SetXHTML(true);
    settings->SetHeaderText(L"<h1>Inventory</h1>");
    settings->SetPrefixTag(L"<div>");
    settings->SetSuffixTag(L"</div>");
    settings->SetFooterText(L"<p>end</p>");
    settings->SetTableStyle(L"class=\"inv\"");
    settings->SetConvertSpecialChars(true);
    settings->SetNonBreakingText(true);
    settings->SetSaveColor(false);
    const String page = grid->SaveToHTMLString(L"");

    // The order is fixed: XML declaration, doctype, root element, header text, prefix tag, then
    // the style block. The end of the page mirrors it, with the suffix tag behind the table and
    // the footer text before the closing root tag.
    const String head = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                        L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"\r\n"
                        L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
                        L"<HTML xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\r\n"
                        L"<h1>Inventory</h1><div><style>\r\n";
    EXPECT_EQ(page.substr(0, head.size()), head);
    EXPECT_NE(page.find(L"cellpadding=\"0\"  class=\"inv\"  width=\"100%\">\r\n"), String::npos);
    EXPECT_NE(page.find(L">caf&eacute;&nbsp;au&nbsp;lait</td>"), String::npos);
    EXPECT_EQ(page.find(L"color"), String::npos) << "no colours without SaveColor";
    const String tail = L"</table>\r\n</div>\r\n<p>end</p>\r\n</HTML>\r\n";
    EXPECT_EQ(page.substr(page.size() - tail.size()), tail);
    // Rows 1 and 2 are the body of this grid of three rows. The first call names row 1, a call
    // with state 5 follows for each body row, and the last call has row -1, so it belongs to no
    // row.
    EXPECT_EQ(grid->calls, (std::vector<std::pair<int, int>>{{0, 1}, {5, 1}, {5, 2}, {2, -1}}))
        << "the title row is written before the notified rows";
}
