// The data grid's readers under damaged input: its binary cell stream (with
// pictures of every class in cells), the private clipboard block pasted
// through the real clipboard, CSV, XML (through the system's parser) and
// the column state text. The grid sits on a shown form and is painted after
// each load it takes; a load it refuses must leave every cell, size and
// column as they were.
#include "ReadFuzz.h"
#include <cstring>
#include "AdvGrid.h"
#include "Clipbrd.h"
#include "Forms.h"
#include "GdiHandles.h"
#include "Jpeg.h"
#include "PngImage.h"

namespace readfuzz {
namespace {

// The class is chosen by the caller and not found from the bytes, so the fixture must be in the
// format TGraphicClass reads.
template <class TGraphicClass>
void PutPicture(TAdvStringGrid* Grid, int Col, int Row, const wchar_t* Fixture)
{
    TOwned<TGraphicClass> graphic(New<TGraphicClass>());
    TOwned<TMemoryStream> stream = StreamOf(FixtureBytes(Fixture));
    graphic->LoadFromStream(stream.get());
    Grid->CreatePicture(Col, Row, false, noStretch, 0, haLeft, vaTop)->SetGraphic(graphic.get());
}

// Shared ground of the grid readers: one shown grid that lives as long as the reader and is loaded
// again and again. Derived readers supply Seeds and Load. One that changes state FillPlain does
// not put back must override Restore too, as TColumnStateReader does.
class TGridReader : public TReader {
public:
    explicit TGridReader(const std::wstring& Folder) : FFolder(Folder)
    {
        // The form has no owner, so the destructor frees it. The grid is owned by the form and
        // goes with it, and must not be freed on its own.
        FForm = New<TForm>(nullptr);
        FForm->SetBounds(0, 0, 640, 400);
        FGrid = New<TAdvStringGrid>(FForm);
        FGrid->SetParent(FForm);
        FGrid->SetBounds(0, 0, 600, 300);
        FGrid->GetNavigation()->SetAllowFmtClipboard(true);
        FGrid->SetOptions(FGrid->GetOptions() + goEditing);
        // The form is shown and its waiting messages are handled before the first load, so that
        // Use has a window to paint.
        FForm->Show();
        Application->ProcessMessages();
        FillPlain();
    }
    ~TGridReader() override { FForm->Free(); }

    void Use() override
    {
        // RDW_UPDATENOW paints before the call returns, so a failure in painting belongs to the
        // input just loaded and not to a later one.
        RedrawWindow(FGrid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    std::string Fingerprint() override
    {
        // Joins the grid's size, its column states and a hash of the saved cell stream. Comparing
        // the text before and after a refused load shows a change in any of them without keeping a
        // copy of the grid.
        TOwned<TMemoryStream> saved(New<TMemoryStream>());
        FGrid->SaveToBinStream(saved.get());
        return std::to_string(FGrid->GetColCount()) + "x" + std::to_string(FGrid->GetRowCount()) + " " +
               Narrow(FGrid->ColumnStatesToString()) + " " +
               Hash(saved->Memory(), static_cast<std::size_t>(saved->GetSize()));
    }
    void Restore() override { FillPlain(); }

protected:
    // Four by four cells named after themselves, no pictures.
    void FillPlain()
    {
        FGrid->ClearAll();
        FGrid->SetColCount(4);
        FGrid->SetRowCount(4);
        // SetCells takes the column first while the text names the row first: r = 2 and c = 3
        // write "r2c3" through SetCells(3, 2).
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                FGrid->SetCells(c, r, L"r" + std::to_wstring(r) + L"c" + std::to_wstring(c));
    }
    // The plain cells with a picture of each class and a cell with
    // properties, comment and check box: the cell stream's seed.
    std::string RichCells()
    {
        PutPicture<TJPEGImage>(FGrid, 1, 1, L"vcl\\photo.jpg");
        PutPicture<TPngImage>(FGrid, 2, 1, L"vcl\\alpha.png");
        PutPicture<TBitmap>(FGrid, 3, 1, L"vcl\\quad8-rle.bmp");
        PutPicture<TIcon>(FGrid, 1, 2, L"vcl\\two-sizes.ico");
        FGrid->GetCellProperties(2, 2)->SetFontName(L"Tahoma");
        FGrid->CreateCellGraphic(3, 2)->SetCellComment(L"note");
        FGrid->CreateCellGraphic(3, 3)->SetCheckBox(true, false, false, haLeft, vaTop);
        TOwned<TMemoryStream> saved(New<TMemoryStream>());
        FGrid->SaveToBinStream(saved.get());
        std::string bytes = BytesOf(saved.get());
        // The grid goes back to plain cells once the bytes are taken, so a caller that wants the
        // rich cells in the grid must load the returned stream.
        FillPlain();
        return bytes;
    }

    // Only the CSV and XML readers write files here, as their grid calls work on file names.
    std::wstring FFolder;
    TForm* FForm = nullptr;
    TAdvStringGrid* FGrid = nullptr;
};

class TCellStreamReader : public TGridReader {
public:
    using TGridReader::TGridReader;
    std::vector<std::string> Seeds() override
    {
        std::vector<std::string> seeds{RichCells(), FixtureBytes(L"pack\\grid\\two-by-two.cells")};
        TOwned<TMemoryStream> part(New<TMemoryStream>());
        // RichCells has already put the plain cells back, so this third seed is a part of the grid
        // without pictures.
        FGrid->SaveRectToBinStream(TRect(1, 1, 2, 3), part.get());
        seeds.push_back(BytesOf(part.get()));
        return seeds;
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        TOwned<TMemoryStream> stream = StreamOf(Bytes);
        FGrid->LoadFromBinStream(stream.get());
        // Load returns true whenever the grid's call comes back, so a refusal can reach the caller
        // only as an exception.
        return true;
    }
};

class TClipboardReader : public TGridReader {
public:
    using TGridReader::TGridReader;
    std::vector<std::string> Seeds() override
    {
        // The block a copy of a rectangle puts on the clipboard: the cells of
        // the rectangle in the cell stream format.
        std::string rich = RichCells();
        TOwned<TMemoryStream> stream = StreamOf(rich);
        // RichCells leaves the grid plain, so its stream is loaded back before the rectangle with
        // the pictures is cut out. The whole stream serves as a second seed.
        FGrid->LoadFromBinStream(stream.get());
        TOwned<TMemoryStream> block(New<TMemoryStream>());
        FGrid->SaveRectToBinStream(TRect(1, 1, 3, 2), block.get());
        FillPlain();
        return {BytesOf(block.get()), rich};
    }
    bool Load(const std::string& Bytes, std::string& Outcome) override
    {
        // At least one byte is asked for: a movable block of zero bytes is created as discarded
        // and cannot be locked. An empty input therefore arrives as a block of one byte.
        TGlobalMemory block(GMEM_MOVEABLE | GMEM_DDESHARE, std::max<std::size_t>(Bytes.size(), 1));
        {
            // The inner scope ends the lock before the block is handed over, as the clipboard
            // needs memory that is not locked.
            TGlobalLock lock(block.Get());
            std::memcpy(lock.Data(), Bytes.data(), Bytes.size());
        }
        Clipboard()->SetAsHandle(static_cast<Word>(AdvGrid_CellsClipboardFormat()), block.Get());
        // Once the clipboard has taken the handle the system owns the memory, and freeing it here
        // as well would break the clipboard. Release comes second, so that the block is still
        // freed if the handover raises.
        block.Release();
        int cols = 0, rows = 0;
        // Here a refusal may come without an exception, so a result that is not above zero is
        // reported as one.
        if (FGrid->PasteClipboardAt(1, 1, cols, rows) > 0)
            return true;
        Outcome = "nothing pasted";
        return false;
    }
};

class TCsvReader : public TGridReader {
public:
    using TGridReader::TGridReader;
    std::vector<std::string> Seeds() override
    {
        // Texts that test the quoting: a line break inside a cell, quotes together with a comma,
        // and characters outside ASCII.
        FGrid->SetCells(1, 1, L"two\r\nlines");
        FGrid->SetCells(2, 2, L"a \"quoted\", text");
        FGrid->SetCells(3, 3, L"\u00FC\u20AC");
        const String file = FFolder + L"\\seed.csv";
        FGrid->SaveToCSV(file, true);
        // Both saves use the same file name, so the first result must be read before the second
        // save overwrites it.
        std::string unicode = fuzz::Load(file);
        FGrid->SaveToCSV(file, false);
        std::string plain = fuzz::Load(file);
        FillPlain();
        // The last seed is written by hand with semicolons, a quoted field that holds one, and
        // empty fields.
        return {plain, unicode, "a;b;c\r\n1;2;3\r\n\"x;y\";;\r\n"};
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        TOwned<TMemoryStream> stream = StreamOf(Bytes);
        FGrid->LoadFromCSVStream(stream.get());
        return true;
    }
};

class TXmlReader : public TGridReader {
public:
    using TGridReader::TGridReader;
    std::vector<std::string> Seeds() override
    {
        // Characters that XML must escape, and below them a line break with characters outside
        // ASCII.
        FGrid->SetCells(1, 1, L"a<b&c");
        FGrid->SetCells(2, 2, L"l1\r\nl2 \u00FC\u20AC");
        const String file = FFolder + L"\\seed.xml";
        FGrid->SaveToXML(file, L"LIST", L"ROW", nullptr);
        std::string seed = fuzz::Load(file);
        FillPlain();
        // The second seed does not come from the grid: its second record lacks the g field of the
        // first.
        return {seed, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a><r><f>1</f><g>2</g></r><r><f>3</f></r></a>"};
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        const String file = FFolder + L"\\input.xml";
        // LoadFromXML takes a file name, so each input goes through a file, and each overwrites
        // the one before.
        fuzz::Save(file, Bytes);
        FGrid->LoadFromXML(file);
        return true;
    }
};

class TColumnStateReader : public TGridReader {
public:
    using TGridReader::TGridReader;
    std::vector<std::string> Seeds() override
    {
        FGrid->SetColCount(8);
        // Taken before any column is changed; Restore relies on it to bring back the first order
        // and widths.
        FDefault = FGrid->ColumnStatesToString();
        std::vector<std::string> seeds{Narrow(FDefault)};
        FGrid->SetColWidths(2, 120);
        // The changes add up: the second seed has a new width and a moved column, the third has
        // both and a hidden column as well.
        FGrid->MoveColumn(1, 5);
        seeds.push_back(Narrow(FGrid->ColumnStatesToString()));
        FGrid->HideColumn(3);
        seeds.push_back(Narrow(FGrid->ColumnStatesToString()));
        Restore();
        return seeds;
    }
    bool Load(const std::string& Bytes, std::string&) override
    {
        FGrid->StringToColumnStates(Widen(Bytes));
        return true;
    }
    // Eight columns in their first order, widths and visibility.
    void Restore() override
    {
        FGrid->UnHideColumnsAll();
        FillPlain();
        // FillPlain sets four columns, so the count goes back to eight before the saved states are
        // applied, as they describe eight.
        FGrid->SetColCount(8);
        if (!FDefault.empty())
            FGrid->StringToColumnStates(FDefault);
    }

private:
    // Empty until Seeds has run; up to then Restore sets the cells and the count but applies no
    // column states.
    String FDefault;
};

} // namespace

std::unique_ptr<TReader> MakeCellStreamReader(const std::wstring& F) { return std::make_unique<TCellStreamReader>(F); }
std::unique_ptr<TReader> MakeClipboardReader(const std::wstring& F) { return std::make_unique<TClipboardReader>(F); }
std::unique_ptr<TReader> MakeCsvReader(const std::wstring& F) { return std::make_unique<TCsvReader>(F); }
std::unique_ptr<TReader> MakeXmlReader(const std::wstring& F) { return std::make_unique<TXmlReader>(F); }
std::unique_ptr<TReader> MakeColumnStateReader(const std::wstring& F) { return std::make_unique<TColumnStateReader>(F); }

} // namespace readfuzz
