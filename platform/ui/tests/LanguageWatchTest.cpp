#include "platform/ui/LanguageWatch.h"

#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/Matchers.h"

#include <chrono>
#include <vector>

namespace platform::ui {
namespace {

using namespace std::chrono_literals;
using registry::Hive;
using registry::Key;
using testing::pumpUntil;

class LanguageWatchTest : public registry::testing::RegistryFixture {};

TEST_F(LanguageWatchTest, TellsOfEachSwitchOfTheChosenLocaleAndOfNothingElse)
{
    // No settings folder yet, as on a fresh account: the program that makes it writes the locale later.
    std::filesystem::remove_all(folder());
    std::vector<std::uint32_t> told;
    LanguageWatch watch([&told](std::uint32_t lcid) { told.push_back(lcid); });
    const std::uint32_t atStart = watch.locale();
    if (atStart == 1041 || atStart == 1049) {
        GTEST_SKIP() << "the user's own locale is one the test switches to";
    }
    const auto root = Key::create(Hive::CurrentUser, u"software\\Talvo\\Talvo Professional");
    ASSERT_THAT(root, IsOk());
    const struct {
        const char16_t* value;
        DWORD data;
        std::vector<std::uint32_t> told;
    } steps[] = {
        {u"Locale", 1041, {1041}},
        {u"ToolBar", 0, {1041}},
        {u"Locale", 1041, {1041}},
        {u"Locale", 1049, {1041, 1049}},
        {u"Locale", atStart, {1041, 1049, atStart}},
    };
    // A call too many would show in every step after it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.data);
        ASSERT_THAT(root->setDword(step.value, step.data), IsOk());
        EXPECT_TRUE(pumpUntil([&] { return told == step.told && watch.locale() == step.told.back(); }, 10s));
    }
}

} // namespace
} // namespace platform::ui
