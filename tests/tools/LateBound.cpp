/*
 * Lets tests drive a spreadsheet server through late-bound COM and check what it wrote. Calls go
 * out with Variant arguments, their failures come back as plain Answer values, and saved workbooks
 * are unzipped and read as XML without the server's help. The fixture registers the server once
 * per suite and brackets each test: none may be running before it, and those started during it
 * must have ended before the next.
 */
#include "LateBound.h"
#include "Error.h"
#include "StandIn.h"
#include "UniqueHandle.h"
#include "Workbook.h"
#include "Xml.h"
#include "Zip.h"
#include <stdexcept>
#include <tlhelp32.h>

namespace tools_test {

Variant Block(const std::vector<std::vector<std::wstring>>& rows, int rowLow, int colLow)
{
    const int count = static_cast<int>(rows.size());
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    // Bounds are inclusive pairs, rows first: 2 rows of 3 cells with both lows at 1 give {1, 2, 1,
    // 3}. The first row sets the width, so every other row needs at least as many cells, and
    // further ones are left out.
    Variant block = VarArrayCreate({rowLow, rowLow + count - 1, colLow, colLow + width - 1}, VT_VARIANT);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < width; ++c)
            VarArrayPut(block, rows[r][c], {rowLow + r, colLow + c});
    return block;
}

Variant RunningApplication()
{
    try {
        return GetActiveOleObject(xlserver::ProgId);
    } catch (const EOleSysError&) {
        // Any system error counts as nothing running, so callers test IsEmpty() and need no
        // handler.
        return Variant();
    }
}

Variant CreateApplication() { return CreateOleObject(xlserver::ProgId); }

// The first handler that matches wins, so where one of these classes derives from another the
// derived one must stand first. Other exceptions pass through to the caller.
Answer Try(const std::function<void()>& call)
{
    try {
        call();
        return {};
    } catch (const EOleException& e) {
        return {DISP_E_EXCEPTION, e.Message()};
    } catch (const EOleSysError& e) {
        return {e.ErrorCode, e.Message()};
    } catch (const EOleError& e) {
        // This kind is reported under one fixed code, whatever raised it; only the message tells
        // cases apart.
        return {DISP_E_UNKNOWNNAME, e.Message()};
    }
}

// The index picks the part by its file name, 2 reading sheet2.xml, not by the sheet's place in the
// workbook. Keys are cell references as written, such as B2.
std::map<std::wstring, std::wstring> SheetCells(const std::wstring& file, int index)
{
    const xlsx::ZipReader zip(xlsx::ReadFileBytes(file));
    const xlsx::XmlElement sheet =
        xlsx::ParseXml(zip.Read("xl/worksheets/sheet" + std::to_string(index) + ".xml"));
    std::map<std::wstring, std::wstring> cells;
    const xlsx::XmlElement* data = sheet.Child("sheetData");
    if (!data)
        throw std::runtime_error("the sheet XML has no sheetData");
    for (const xlsx::XmlElement* row : data->Children("row"))
        for (const xlsx::XmlElement* c : row->Children("c")) {
            const std::string* ref = c->Attribute("r");
            const std::string* type = c->Attribute("t");
            const xlsx::XmlElement* is = c->Child("is");
            const xlsx::XmlElement* t = is ? is->Child("t") : nullptr;
            // Strict on purpose of the result: a number or shared string throws instead of going
            // missing from the map.
            if (!ref || !type || *type != "inlineStr" || !t)
                throw std::runtime_error("a cell of the sheet XML is not an inline string");
            cells[xlsx::FromUtf8(*ref)] = xlsx::FromUtf8(t->text);
        }
    return cells;
}

std::vector<std::wstring> SheetNames(const std::wstring& file)
{
    const xlsx::ZipReader zip(xlsx::ReadFileBytes(file));
    const xlsx::XmlElement book = xlsx::ParseXml(zip.Read("xl/workbook.xml"));
    std::vector<std::wstring> names;
    // Names keep the order of the XML; a workbook without a sheets element gives an empty list.
    if (const xlsx::XmlElement* sheets = book.Child("sheets"))
        for (const xlsx::XmlElement* sheet : sheets->Children("sheet")) {
            const std::string* name = sheet->Attribute("name");
            if (!name)
                throw std::runtime_error("a sheet of the workbook XML has no name");
            names.push_back(xlsx::FromUtf8(*name));
        }
    return names;
}

xlserver::StandInRegistration* StandInSuite::registration_ = nullptr;

void StandInSuite::SetUpTestSuite()
{
    registration_ = new xlserver::StandInRegistration;
}

void StandInSuite::TearDownTestSuite()
{
    delete registration_;
    registration_ = nullptr;
}

namespace {

// Waits for every stand-in server started since `since` to end. One that was quit
// is still revoking its class and leaving COM for a moment; a creation that
// overlaps that was once refused as unregistered, so tests do not overlap it.
void ExpectServersStartedSinceToEnd(const FILETIME& since)
{
    const TKernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    ASSERT_TRUE(snapshot) << "no process snapshot";
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (_wcsicmp(entry.szExeFile, xlserver::SpreadsheetServer) != 0)
            continue;
        const TKernelHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                                entry.th32ProcessID));
        FILETIME created{}, exited{}, kernel{}, user{};
        // Skips processes that cannot be opened and servers older than the test, which are not its
        // to wait for.
        if (!process || !GetProcessTimes(process.Get(), &created, &exited, &kernel, &user) ||
            CompareFileTime(&created, &since) < 0)
            continue;
        // Up to 30 seconds for each server; a timeout fails the test but the loop goes on to the
        // others.
        EXPECT_EQ(WaitForSingleObject(process.Get(), 30000), WAIT_OBJECT_0)
            << "a stand-in server of this test did not end";
    }
}

} // namespace

void StandInSuite::SetUp()
{
    // Taken before the assertions, because GoogleTest runs TearDown even when SetUp fails, and
    // TearDown compares against it.
    GetSystemTimeAsFileTime(&started_);
    ASSERT_TRUE(registration_->Registered()) << "xlserver /regserver failed";
    ASSERT_TRUE(RunningApplication().IsEmpty()) << "an application is still running from before";
}

void StandInSuite::TearDown()
{
    // Asked before the wait, which could otherwise hide a server that ended only during it.
    EXPECT_TRUE(RunningApplication().IsEmpty()) << "the test left an application running";
    ExpectServersStartedSinceToEnd(started_);
}

} // namespace tools_test
