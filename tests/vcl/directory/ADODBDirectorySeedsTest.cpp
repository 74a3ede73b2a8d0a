// Directory servers drawn from seeds, listed through the ADO stand-in.
//
// A real server pages as directories do: full pages of what was asked for
// or of its own smaller most (ten at the least), a last page of the rest,
// up to a hundred pages ended early (empty or not) anywhere among them, a
// few references to other servers, names of one to 255 characters of one to
// four bytes each, page markers of any bytes and lengths. A hostile server
// is a real one with one fault from a drawn page on: a name longer than a
// directory holds (up to megabytes), pages of fewer than ten objects without
// end (references among them), the marker of an earlier page, a marker
// longer than a server takes back, or more objects than asked for.
//
// A real server's listing is whole, in its order, every character kept; a
// hostile one's ends with an error naming the server and its fault, at the
// faulty page, or for pages without end within the pages the objects found
// allow. The short run is part of ./test; TAVELIN_DIRECTORY_SEEDS asks for
// the long one: "400" runs seeds 1 to 400, "100+57" a hundred from seed 57.
#include <gtest/gtest.h>
#include "ADODB.h"
#include "ScriptedDirectory.h"
#include "TestSupport.h"
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

namespace {

using testing_support::NameEntry;
using testing_support::SearchDone;
using testing_support::TDirectoryReply;
using testing_support::TDirectorySearch;
using testing_support::TScriptedDirectory;

enum class TFault {
    None, LongName, FewObjectsWithoutEnd, MarkerAgain, LongMarker, TooManyObjects, ReferencesWithoutEnd
};

const char* const kFaultNames[] = {"none",
                                   "a long name",
                                   "few objects a page without end",
                                   "an earlier page's marker",
                                   "a long marker",
                                   "more objects than asked for",
                                   "references without end"};

// What the error names for each fault.
const char* const kFaultErrors[] = {
    "",
    "sent a value of \"Name\" longer than the 255 characters a directory holds in it",
    " a page: the listing would not end",
    "sent the marker of a page it had sent before",
    "sent a page marker of ",
    "objects asked for in one page",
    "references to other servers in one answer",
};

// Pages of fewer than this many objects, asked for pages of PageSize, are
// those a server ends early.
int FewestAPage(int PageSize) { return std::min(PageSize, 10); }

struct TPage {
    std::vector<std::string> Names;  // UTF-8
    int References = 0;
    std::string Marker;  // of the next page; empty on the last
    // A name of this many megabytes of letters after the others (the fault).
    std::size_t LongNameBytes = 0;
};

// A server drawn from a seed, and what its listing gives.
class TDrawnServer {
public:
    explicit TDrawnServer(unsigned Seed) : random_(Seed)
    {
        static const int sizes[] = {1000, 1000, 1000, 100, 10, 3, 0};
        PageSize = sizes[Draw(0, 6)];
        if (PageSize == 0)
            DrawAnswer();
        else
            DrawPages();
    }

    // The server's answer to a search: the page its marker names.
    bool Answer(const TDirectorySearch& Search, TDirectoryReply& Reply)
    {
        int page = 0;
        if (!Search.Cookie.empty()) {
            const auto found = pageOf_.find(Search.Cookie);
            if (found == pageOf_.end())
                return false;
            page = found->second;
        }
        if (page >= static_cast<int>(Pages.size()))
            return false;
        {
            std::lock_guard<std::mutex> hold(lock_);
            asked_.push_back(page);
        }
        const TPage& p = Pages[static_cast<std::size_t>(page)];
        std::string answer;
        for (std::size_t i = 0; i < p.Names.size(); ++i) {
            answer += NameEntry(Search.Id, p.Names[i]);
            if (i < static_cast<std::size_t>(p.References))
                answer += testing_support::Reference(Search.Id, "ldap://elsewhere.test/dc=elsewhere,dc=test");
        }
        for (std::size_t i = p.Names.size(); i < static_cast<std::size_t>(p.References); ++i)
            answer += testing_support::Reference(Search.Id, "ldap://elsewhere.test/dc=elsewhere,dc=test");
        if (!Reply.Send(answer))
            return false;
        if (p.LongNameBytes) {
            static const std::string piece(1 << 20, 'N');
            if (!Reply.Send(testing_support::NameEntryHead(Search.Id, p.LongNameBytes)))
                return false;
            for (std::size_t sent = 0; sent < p.LongNameBytes; sent += piece.size())
                if (!Reply.Send(piece))
                    return false;
        }
        return Reply.Send(SearchDone(Search.Id, 0, p.Marker, PageSize > 0));
    }

    // The pages asked for, in order.
    std::vector<int> Asked()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return asked_;
    }

    // The objects of the first Count pages.
    int ObjectsOf(int Count) const
    {
        int objects = 0;
        for (int p = 0; p < Count && p < static_cast<int>(Pages.size()); ++p)
            objects += static_cast<int>(Pages[static_cast<std::size_t>(p)].Names.size());
        return objects;
    }

    int PageSize = 1000;
    std::vector<TPage> Pages;
    TFault Fault = TFault::None;
    int FaultPage = -1;
    std::vector<std::wstring> Expected;  // the names a whole listing gives

private:
    int Draw(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(random_); }

    // Without pages: one answer of every object and a few references, or
    // of a long name or references without end.
    void DrawAnswer()
    {
        TPage answer;
        for (int i = Draw(0, 1500); i > 0; --i)
            answer.Names.push_back(DrawName());
        answer.References = Draw(0, 4);
        Pages.push_back(std::move(answer));
        if (Draw(0, 1)) {
            Fault = Draw(0, 1) ? TFault::LongName : TFault::ReferencesWithoutEnd;
            FaultPage = 0;
        }
        if (Fault == TFault::LongName)
            AddLongName(Pages[0]);
        if (Fault == TFault::ReferencesWithoutEnd)
            Pages[0].References = 20000;
    }

    // A name just over the bound, in characters of one to four bytes, or
    // of megabytes, somewhere on Page; the names after it are never read.
    void AddLongName(TPage& Page)
    {
        // In place of a name, so that the page holds no more than it did.
        if (Page.Names.empty())
            Page.Names.push_back(DrawName());
        const auto at = static_cast<std::size_t>(Draw(0, static_cast<int>(Page.Names.size()) - 1));
        if (Draw(0, 3)) {
            std::wstring ignored;
            Page.Names[at] = DrawName(Draw(256, 300), ignored);
        } else {
            Page.Names.resize(at);
            Page.LongNameBytes = static_cast<std::size_t>(Draw(1, 4)) << 20;
        }
    }

    void DrawPages()
    {
        const int fewest = FewestAPage(PageSize);
        // The server's own most a page, and how many objects it holds.
        const int most = Draw(0, 1) ? PageSize : Draw(fewest, PageSize);
        const int objects = Draw(0, std::min(1500, most * 150));
        // Pages ended early: none, a few, or the most a listing follows.
        const int roll = Draw(0, 9);
        const int early = roll < 4 ? 0 : roll < 8 ? Draw(1, 10) : roll < 9 ? Draw(11, 99) : 100;

        std::vector<int> counts(static_cast<std::size_t>(objects / most), most);
        if (objects % most)
            counts.push_back(objects % most);  // the rest, on the last page
        for (int i = 0; i < early; ++i) {
            // Anywhere before the last page, holding fewer than the server's most.
            const auto at = static_cast<std::ptrdiff_t>(Draw(0, std::max(static_cast<int>(counts.size()) - 1, 0)));
            counts.insert(counts.begin() + at, Draw(0, 3) ? 0 : Draw(0, most - 1));
        }
        if (counts.empty())
            counts.push_back(0);
        for (int count : counts) {
            TPage page;
            for (int i = 0; i < count; ++i)
                page.Names.push_back(DrawName());
            Pages.push_back(std::move(page));
        }
        for (int i = Draw(0, 4); i > 0; --i)
            Pages[static_cast<std::size_t>(Draw(0, static_cast<int>(Pages.size()) - 1))].References = 1;

        // Half the servers are hostile from a page of theirs on.
        if (Draw(0, 1)) {
            Fault = static_cast<TFault>(Draw(1, 5));
            if (Fault == TFault::LongMarker && Draw(0, 2))
                Fault = TFault::LongName;  // ten megabytes a time: now and then
            FaultPage = Draw(0, static_cast<int>(Pages.size()) - 1);
        }
        switch (Fault) {
        case TFault::LongName:
            AddLongName(Pages[static_cast<std::size_t>(FaultPage)]);
            Pages.resize(static_cast<std::size_t>(FaultPage) + 1);
            break;
        case TFault::TooManyObjects: {
            TPage& page = Pages[static_cast<std::size_t>(FaultPage)];
            while (static_cast<int>(page.Names.size()) <= PageSize)
                page.Names.push_back(DrawName());
            Pages.resize(static_cast<std::size_t>(FaultPage) + 1);
            break;
        }
        case TFault::FewObjectsWithoutEnd:
            // Drawn on as the client asks; a bound that failed ends the
            // server after many more than the most a client should read.
            Pages.resize(static_cast<std::size_t>(FaultPage));
            while (Pages.size() < 5000) {
                TPage page;
                for (int i = Draw(0, fewest / 2); i > 0; --i)
                    page.Names.push_back(DrawName());
                page.References = Draw(0, std::min(PageSize, 5));
                Pages.push_back(std::move(page));
            }
            break;
        case TFault::MarkerAgain:
        case TFault::LongMarker:
            // A marker on the faulty page, which is not the last.
            FaultPage = std::max(FaultPage, Fault == TFault::MarkerAgain ? 1 : 0);
            while (static_cast<int>(Pages.size()) < FaultPage + 2)
                Pages.push_back(TPage{{DrawName()}, 0, "", 0});
            break;
        default:
            break;
        }

        // Markers of any bytes, each page's its own (its number first); the
        // last page has none, unless pages go on without end.
        const std::size_t marked = Fault == TFault::FewObjectsWithoutEnd ? Pages.size() : Pages.size() - 1;
        for (std::size_t p = 0; p < marked; ++p) {
            const auto number = static_cast<std::uint32_t>(p);
            std::string marker(reinterpret_cast<const char*>(&number), sizeof number);
            const int length = Draw(0, 9) ? Draw(0, 64) : Draw(0, 64 << 10);
            for (int i = 0; i < length; ++i)
                marker += static_cast<char>(Draw(0, 255));
            Pages[p].Marker = marker;
            pageOf_[marker] = static_cast<int>(p) + 1;
        }
        if (Fault == TFault::MarkerAgain)
            Pages[static_cast<std::size_t>(FaultPage)].Marker =
                Pages[static_cast<std::size_t>(Draw(0, FaultPage - 1))].Marker;
        if (Fault == TFault::LongMarker)
            Pages[static_cast<std::size_t>(FaultPage)].Marker = std::string((10 << 20) + Draw(1, 1000), 'm');
    }

    // A name of Characters characters, as UTF-8, and as the listing reads it.
    std::string DrawName(int Characters, std::wstring& Wide)
    {
        std::string utf8;
        for (int i = 0; i < Characters; ++i) {
            // Letters of one, two, three and four bytes.
            static const struct {
                unsigned First, Count;
            } ranges[] = {{'A', 26}, {'0', 10}, {0x410, 64}, {0x4E00, 0x5000}, {0x1F300, 0x200}};
            const auto& range = ranges[Draw(0, Draw(0, 3) ? 1 : 4)];
            const unsigned c = range.First + static_cast<unsigned>(Draw(0, static_cast<int>(range.Count) - 1));
            if (c < 0x80) {
                utf8 += static_cast<char>(c);
            } else if (c < 0x800) {
                utf8 += static_cast<char>(0xC0 | (c >> 6));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                utf8 += static_cast<char>(0xE0 | (c >> 12));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                utf8 += static_cast<char>(0xF0 | (c >> 18));
                utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                utf8 += static_cast<char>(0x80 | (c & 0x3F));
            }
            if (c < 0x10000) {
                Wide += static_cast<wchar_t>(c);
            } else {
                Wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                Wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
        }
        return utf8;
    }

    // A name a directory holds: mostly short, now and then up to the most.
    std::string DrawName()
    {
        std::wstring wide;
        std::string utf8 = DrawName(Draw(0, 9) ? Draw(1, 15) : Draw(16, 255), wide);
        Expected.push_back(std::move(wide));
        return utf8;
    }

    std::mt19937 random_;
    std::map<std::string, int> pageOf_;  // the page each marker asks for
    std::mutex lock_;
    std::vector<int> asked_;
};

// Lists one seed's server; "" when it behaved, else what went wrong.
std::string ListSeed(unsigned Seed, int& Pages)
{
    TDrawnServer drawn(Seed);
    TScriptedDirectory server([&](const TDirectorySearch& s, TDirectoryReply& reply) { return drawn.Answer(s, reply); });
    if (server.Port() == 0)
        return "the scripted server did not start";
    TOwned<TComponent> owner(New<TComponent>(nullptr));
    TADOConnection* connection = New<TADOConnection>(owner.get());
    TADOCommand* command = New<TADOCommand>(owner.get());
    connection->SetProvider(L"ADsDSOObject");
    connection->OnWillExecute = [&](TADOConnection*, String&, TADOCommand* c) {
        c->Properties(L"Page Size").SetValue(drawn.PageSize);
    };
    command->SetConnection(connection);
    command->SetCommandTimeout(0);
    command->SetCommandText(L"select Name from 'LDAP://127.0.0.1:" + IntToStr(server.Port()) +
                            L"/dc=hostile,dc=test' where objectclass='computer'");
    TADORecordsetPtr records;
    std::string error;
    try {
        records = command->Execute();
    } catch (const EOleException& e) {
        error = e.what();
    }
    const std::vector<int> asked = drawn.Asked();
    Pages = static_cast<int>(asked.size());
    std::string told = std::string("page size ") + std::to_string(drawn.PageSize) + ", " +
                       std::to_string(drawn.Pages.size()) + " pages, fault: " +
                       kFaultNames[static_cast<int>(drawn.Fault)] + " on page " + std::to_string(drawn.FaultPage) +
                       ", " + std::to_string(asked.size()) + " pages read: ";
    for (std::size_t i = 0; i < asked.size(); ++i)
        if (asked[i] != static_cast<int>(i))
            return told + "page " + std::to_string(asked[i]) + " was asked for " + std::to_string(i + 1) + "th";

    if (drawn.Fault == TFault::None) {
        if (!records)
            return told + "a real server's listing raised: " + error;
        if (static_cast<int>(asked.size()) != static_cast<int>(drawn.Pages.size()))
            return told + "not every page was read";
        if (records->RecordCount() != static_cast<int>(drawn.Expected.size()))
            return told + std::to_string(records->RecordCount()) + " records of " +
                   std::to_string(drawn.Expected.size());
        for (int r = 0; r < records->RecordCount(); ++r)
            if (records->Value(r, 0) != drawn.Expected[static_cast<std::size_t>(r)])
                return told + "record " + std::to_string(r) + " differs from the name sent";
        return "";
    }
    if (records)
        return told + "a hostile server's listing ended without an error";
    if (error.find("\"127.0.0.1\"") == std::string::npos ||
        error.find(kFaultErrors[static_cast<int>(drawn.Fault)]) == std::string::npos)
        return told + "the error does not name the server and its fault: " + error;
    if (drawn.Fault == TFault::FewObjectsWithoutEnd) {
        // Past the real pages, and no more than a hundred beyond one per ten
        // objects found (one per object where fewer are asked for).
        const int most = 100 + drawn.ObjectsOf(Pages - 1) / FewestAPage(drawn.PageSize) + 1;
        if (Pages <= drawn.FaultPage || Pages > most)
            return told + "the listing ended after " + std::to_string(Pages) + " pages, where at most " +
                   std::to_string(most) + " were to be read";
    } else if (Pages != drawn.FaultPage + 1) {
        return told + "the listing did not end at the faulty page";
    }
    return "";
}

void RunSeeds(unsigned First, int Seeds)
{
    int failed = 0, pages = 0;
    for (int i = 0; i < Seeds; ++i) {
        const unsigned seed = First + static_cast<unsigned>(i);
        int read = 0;
        const std::string fault = ListSeed(seed, read);
        pages += read;
        if (!fault.empty()) {
            ++failed;
            ADD_FAILURE() << "seed " << seed << ": " << fault;
        }
    }
    std::printf("directory servers: %d of %d seeds failed, %d pages read\n", failed, Seeds, pages);
}

} // namespace

// The short seeded run.
TEST(DirectorySeeds, ShortRun)
{
    RunSeeds(1, 12);
}

// The long run, asked for by TAVELIN_DIRECTORY_SEEDS (see the top of this file).
TEST(DirectorySeeds, LongRun)
{
    const char* asked = std::getenv("TAVELIN_DIRECTORY_SEEDS");
    if (!asked || !*asked)
        GTEST_SKIP() << "set TAVELIN_DIRECTORY_SEEDS, e.g. 400 or 100+57";
    const std::string value = asked;
    int seeds = 400;
    unsigned first = 1;
    std::sscanf(value.c_str(), "%d", &seeds);
    if (const std::size_t plus = value.find('+'); plus != std::string::npos)
        first = static_cast<unsigned>(std::strtoul(value.c_str() + plus + 1, nullptr, 10));
    RunSeeds(first, seeds);
}
