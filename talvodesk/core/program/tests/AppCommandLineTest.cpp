/*
 * Checks how CAppCommandLine turns an argument list into an action, a server flag, a file, and the
 * event and shooter names, with one table row per command line.
 */
#include "talvodesk/core/program/AppCommandLine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace talvodesk;

namespace {

TEST(AppCommandLineTest, ScansSwitchesAndValuesAsDocumented)
{
    struct Case {
        std::vector<std::string_view> arguments;
        std::int32_t action;
        std::uint32_t server;
        const char* file;
        const char* event;
        const char* shooter;
    };
    // Switches take '/' or '-' in any case. '/n' takes the next two values, even ones starting
    // with '/', and ignores any more. The first plain path is the file, and a later switch
    // overrides an earlier action. After a file, '/n' puts its first value in the shooter name.
    const Case cases[] = {
        {{}, -1, 0, "", "", ""},
        {{"/n", "Air Rifle", "Anna"}, 0, 0, "", "Air Rifle", "Anna"},
        {{"/N", "Air Rifle", "Anna", "third"}, 0, 0, "", "Air Rifle", "Anna"},
        {{"-NEWPRACTICE", "Air Rifle"}, 0, 0, "", "Air Rifle", ""},
        {{"/home/a/x.talvo"}, 1, 0, "/home/a/x.talvo", "", ""},
        {{"a.talvo", "b.talvo"}, 1, 0, "a.talvo", "", ""},
        {{"-Embedding"}, -1, 1, "", "", ""},
        {{"/automation", "a.talvo"}, 1, 1, "a.talvo", "", ""},
        {{"/RegServer"}, 5, 0, "", "", ""},
        {{"-register", "a.talvo"}, 5, 0, "a.talvo", "", ""},
        {{"/Unregserver"}, 6, 0, "", "", ""},
        {{"-unregister"}, 6, 0, "", "", ""},
        {{"-x", "--n", "-"}, -1, 0, "", "", ""},
        {{"/n", "/", "/home/a"}, 0, 0, "", "/", "/home/a"},
        {{"a.talvo", "/n", "Event", "Anna"}, 0, 0, "a.talvo", "", "Event"},
        {{"/n", "/Register", "a.talvo"}, 5, 0, "a.talvo", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "no arguments" : std::string(c.arguments[0]));
        const CAppCommandLine line(c.arguments);
        EXPECT_EQ(c.action, line.m_action);
        EXPECT_EQ(c.server, line.m_bServer);
        EXPECT_EQ(c.file, line.m_filePath);
        EXPECT_EQ(c.event, line.m_eventName);
        EXPECT_EQ(c.shooter, line.m_shooterName);
    }
}

} // namespace
