#include "talvowatch/SummaryPrefetch.h"

#include "talvowatch/tests/support/PracticeFile.h"

#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace talvowatch {
namespace {

namespace fs = std::filesystem;
using testsupport::PracticeSpec;

TEST(SummaryPrefetchTest, TakesEverySummaryInListOrderWhoeverReadsIt)
{
    // Two practices and a file that is none, repeated: each summary must come back at its own place in the list,
    // an error where the file has none, whether a helper or the taker read it, also when half the list comes only
    // once a third of it is taken, and a taker that stops early must not wait for the rest.
    platform::fs::testing::TemporaryFolder folder;
    std::vector<fs::path> kinds{folder.path() / "ann.talvo", folder.path() / "bob.talvo", folder.path() / "none"};
    ASSERT_TRUE(testsupport::writePractice(kinds[0], PracticeSpec{}));
    PracticeSpec bob;
    bob.shooter = u"Bob";
    ASSERT_TRUE(testsupport::writePractice(kinds[1], bob));
    std::ofstream(kinds[2]) << "not a compound file";
    const std::size_t beyondWindow = 2 * SummaryPrefetch::kWindow + 5;
    struct Case {
        std::size_t files;
        std::size_t helpers;
        std::size_t taken;
    };
    for (const Case& row :
         {Case{0, 3, 0}, Case{1, 0, 1}, Case{1, 3, 1}, Case{3, 1, 3}, Case{beyondWindow, 0, beyondWindow},
          Case{beyondWindow, 3, beyondWindow}, Case{beyondWindow, 3, 10}}) {
        SCOPED_TRACE(std::to_string(row.files) + " files, " + std::to_string(row.helpers) + " helpers, " +
                     std::to_string(row.taken) + " taken");
        SummaryPrefetch prefetch(row.helpers);
        const auto add = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                const fs::path path = folder.path() / std::to_string(i);
                fs::copy_file(kinds[i % kinds.size()], path, fs::copy_options::overwrite_existing);
                prefetch.add(path);
            }
        };
        add(0, row.files / 2);
        for (std::size_t i = 0; i < row.taken; ++i) {
            if (i == row.files / 6) {
                add(row.files / 2, row.files);
            }
            const auto summary = prefetch.take(i);
            const auto expected = talvodata::readSavedSummary(kinds[i % kinds.size()]);
            ASSERT_EQ(expected.hasValue(), summary.hasValue()) << "file " << i;
            if (expected) {
                EXPECT_EQ(*expected, *summary) << "file " << i;
            }
        }
    }
}

} // namespace
} // namespace talvowatch
