/*
 * Checks that spokenLines refuses each malformed list and that its error names the line and the
 * reason.
 */
#include "tools/speechgen/SpokenLines.h"

#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SpokenLinesTest, RefusesAListItCannotSpeakAndSaysWhere)
{
    const platform::fs::testing::TemporaryFolder folder;
    struct Case {
        const char* list;
        const char* error;
    };
    const Case cases[] = {
        {"Load\tLaden!\n", "no \"point\" line"},
        {"point\tKomma\nLoad Laden!\n", ":2: not a name, a tab and its words"},
        {"point\tKomma\nLoad\t\n", ":2: not a name, a tab and its words"},
        {"point\tKomma\n../Load\tLaden!\n", ":2: not a name, a tab and its words"},
        {"point\tKomma\n# 10\n10\tzehn\n10\tzehn\n", ":4: \"10\" is given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        // Every case rewrites the same file, so each parse sees only that case's text.
        platform::fs::testing::writeText(folder / "de.txt", c.list);
        std::string error;
        EXPECT_FALSE(speechgen::spokenLines(folder / "de.txt", error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
