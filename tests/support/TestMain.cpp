#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// '*' any run of characters, '?' any one, as in GoogleTest's own filter.
bool Matches(const char* Pattern, const char* Name)
{
    if (*Pattern == '\0')
        return *Name == '\0';
    if (*Pattern == '*')
        return Matches(Pattern + 1, Name) || (*Name != '\0' && Matches(Pattern, Name + 1));
    return *Name != '\0' && (*Pattern == '?' || *Pattern == *Name) && Matches(Pattern + 1, Name + 1);
}

// A CTest suite may run one part of a test program (TAVELIN_SUITE_PART:
// patterns separated by ':', each naming GoogleTest suites, or tests as
// Suite.Test; after a leading '-' those left out). The part narrows whatever
// filter was given (GTEST_FILTER, --gtest_filter) by leaving out every test
// outside it.
bool InPart(const std::string& Part, const testing::TestSuite& Suite, const testing::TestInfo& Test)
{
    const std::string full = std::string(Suite.name()) + "." + Test.name();
    for (size_t start = 0; start <= Part.size();) {
        const size_t end = std::min(Part.find(':', start), Part.size());
        const std::string pattern = Part.substr(start, end - start);
        const bool ofTests = pattern.find('.') != std::string::npos;
        if (Matches(pattern.c_str(), ofTests ? full.c_str() : Suite.name()))
            return true;
        start = end + 1;
    }
    return false;
}

void NarrowToSuitePart()
{
    const char* given = std::getenv("TAVELIN_SUITE_PART");
    if (!given || !*given)
        return;
    std::string part = given;
    const bool leftOut = part.front() == '-';
    if (leftOut)
        part.erase(0, 1);
    std::string outside;
    const auto add = [&outside](const std::string& Pattern) { outside += (outside.empty() ? "" : ":") + Pattern; };
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    for (int i = 0; i < tests.total_test_suite_count(); ++i) {
        const testing::TestSuite& suite = *tests.GetTestSuite(i);
        std::vector<std::string> out;
        for (int j = 0; j < suite.total_test_count(); ++j)
            if (InPart(part, suite, *suite.GetTestInfo(j)) == leftOut)
                out.push_back(std::string(suite.name()) + "." + suite.GetTestInfo(j)->name());
        if (static_cast<int>(out.size()) == suite.total_test_count())
            add(std::string(suite.name()) + ".*");
        else
            for (const std::string& name : out)
                add(name);
    }
    if (outside.empty())
        return;
    std::string filter = GTEST_FLAG_GET(filter);
    filter += (filter.find('-') == std::string::npos ? "-" : ":") + outside;
    GTEST_FLAG_SET(filter, filter);
}

} // namespace

int main(int argc, char** argv)
{
    // A crash must end the process with a report, not a debugger dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    testing::InitGoogleTest(&argc, argv);
    NarrowToSuitePart();
    return RUN_ALL_TESTS();
}
