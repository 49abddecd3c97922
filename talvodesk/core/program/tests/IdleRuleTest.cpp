/*
 * Checks the six busy message codes, and a set of other codes that must restart idle processing.
 */
#include "talvodesk/core/program/IdleRule.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace talvodesk;

namespace {

TEST(IdleRuleTest, TimerPaintMouseAndDeviceMessagesDoNotRestartIdleProcessing)
{
    for (const std::uint32_t busy : {0x000Fu, 0x00A0u, 0x0113u, 0x0118u, 0x0200u, 0x7FFFu}) {
        EXPECT_FALSE(IsIdleMessage(busy)) << busy;
    }
    // Several of these sit one away from a busy code, so the match must be exact.
    for (const std::uint32_t idle : {0x0000u, 0x0010u, 0x0100u, 0x0112u, 0x0201u, 0x0464u, 0x7FFEu, 0x8000u}) {
        EXPECT_TRUE(IsIdleMessage(idle)) << idle;
    }
}

} // namespace
