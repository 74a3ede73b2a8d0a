// Damaged list files through the real window: what the start shows and
// asks, and what "Save the list" writes, are what the reader says.
#include <gtest/gtest.h>
#include "DamagedListFile.h"
#include "EvidenceFiles.h"
#include "StartedWindow.h"
#include <optional>
#include <random>
#include <vector>

using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

using namespace list_forms;

// A sample of the random damaged files through the real window: the start
// shows a box exactly where the reading says the list may not show the
// file's own names, the list shows what the reading shows, No keeps every
// byte, and Yes writes the list, which the next start reads whole as shown.
TEST(DamagedListFiles, ASampleThroughTheWindowIsShownAndAskedAboutAsItReads)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    std::mt19937 random(2468);
    int asked = 0, whole = 0;
    for (int n = 0; n < 400 && (asked < 6 || whole < 6); ++n) {
        const TDamagedFile file = RandomDamagedFile(random);
        const std::string bytes = file.Bytes();
        const TListOutcome reading = ReadingOf(bytes);
        int& taken = reading.Asked ? asked : whole;
        if (taken >= 6)
            continue;
        ++taken;
        SCOPED_TRACE(Hex(bytes));
        WriteBytes(path, bytes);
        std::optional<TStartedWindow> window;
        {
            TAnsweredBoxes boxes;
            window.emplace(folder.Path());
            EXPECT_EQ(!boxes.Texts.empty(), reading.Asked);
        }
        EXPECT_EQ(SavedLines(window->Form()->Memo2->GetText()), SavedLines(reading.Shown));
        if (reading.Asked) {
            TAnsweredBoxes boxes({IDNO});
            Click(window->Form()->BtnSave);
            EXPECT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(ReadBytes(path), bytes);
        }
        {
            TAnsweredBoxes boxes({IDYES});
            Click(window->Form()->BtnSave);
            EXPECT_EQ(boxes.Texts.size(), reading.Asked ? 1u : 0u);
        }
        window.reset();
        TAnsweredBoxes again;
        window.emplace(folder.Path());
        EXPECT_EQ(again.Texts, std::vector<String>());
        EXPECT_EQ(SavedLines(window->Form()->Memo2->GetText()), SavedLines(reading.Shown));
        window.reset();
    }
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(whole, 6);
}

// Files whose damage is a few bytes through the real window: the start
// shows every untouched line and names the damaged ones in a box (none for
// an undamaged file), No keeps every byte, and Yes writes every line the
// list shows, which the next start reads whole. A mark of another form, a
// mark's bytes in UTF-16 or UTF-16BE cut short used to cost every name on
// Yes; code-page names pairing as UTF-8 used to lose the other names.
TEST(DamagedListFiles, AFewDamagedBytesThroughTheWindowCostOnlyTheirLines)
{
    TempDir folder;
    const String path = folder.File(L"pclist.txt");
    for (const TEvidenceFile& file : EvidenceFiles()) {
        SCOPED_TRACE(std::string(file.Name) + ": " + Hex(file.Bytes));
        WriteBytes(path, file.Bytes);
        std::optional<TStartedWindow> window;
        {
            TAnsweredBoxes boxes;
            window.emplace(folder.Path());
            EXPECT_EQ(boxes.Texts.size(), file.Damaged.empty() ? 0u : 1u);
        }
        EXPECT_EQ(SavedLines(window->Form()->Memo2->GetText()), SavedLines(file.Shown));
        if (!file.Damaged.empty()) {
            TAnsweredBoxes boxes({IDNO});
            Click(window->Form()->BtnSave);
            EXPECT_EQ(boxes.Texts.size(), 1u);
            EXPECT_EQ(ReadBytes(path), file.Bytes);
        }
        {
            TAnsweredBoxes boxes({IDYES});
            Click(window->Form()->BtnSave);
            EXPECT_EQ(boxes.Texts.size(), file.Damaged.empty() ? 0u : 1u);
        }
        window.reset();
        TAnsweredBoxes again;
        window.emplace(folder.Path());
        EXPECT_EQ(again.Texts, std::vector<String>());
        EXPECT_EQ(SavedLines(window->Form()->Memo2->GetText()), SavedLines(file.Shown));
        window.reset();
    }
}

} // namespace
