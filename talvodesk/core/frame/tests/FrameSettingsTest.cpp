/*
 * Tests the registry round trips of the frame's settings against the registry fixture: the rebar
 * band layout, the frame placement and the app module's language switch. Each fixture test works
 * on the settings root opened in the fixture's constructor. Values written in one step are then
 * read back in the next.
 */
#include "talvodesk/core/frame/BandLayout.h"
#include "talvodesk/core/frame/FramePlacement.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Settings.h"

#include "platform/registry/tests/support/RegistryFixture.h"

#include <array>
#include <vector>

using namespace talvodesk;
using platform::registry::Key;

namespace {

class FrameSettingsTest : public platform::registry::testing::RegistryFixture {
protected:
    // Dereferences the optional root directly, so the fixture must supply a settings root.
    FrameSettingsTest() : m_root(*OpenSettingsRoot()) {}
    Key m_root;
};

TEST(BandLayoutTest, EncodesIndexBreakAndWidth)
{
    // The index goes in the top byte, the break flag at 0x10000 and the width in the low bits.
    // Width 412 is 0x19C, so index 0 with a break gives 0x0001019C. An index of 0x102 keeps only
    // its low byte, 2.
    EXPECT_EQ(EncodeBand(0, {0xEB00, true, 412}), 0x0001019CU);
    EXPECT_EQ(EncodeBand(2, {0xEB02, false, 80}), 0x02000050U);
    EXPECT_EQ(EncodeBand(0x102, {0xEB02, false, 0}), 0x02000000U);
}

TEST_F(FrameSettingsTest, BandLayoutRoundTripsAndMovesBandsToTheirStoredIndex)
{
    const std::vector<Band> saved = {{0xEB01, false, 300}, {0xEB00, true, 520}, {0xEB02, true, 90}};
    const Key bar = *OpenSettingsSubkey(u"ReBar");
    ASSERT_TRUE(SaveBandLayout(bar, saved));
    // Values are named by the band identifier in decimal. 60161 is 0xEB01, saved at index 0 with
    // width 300 (0x12C). 60160 is 0xEB00, at index 1 with a break and width 520 (0x208).
    EXPECT_EQ(*bar.dword(u"60161"), 0x0000012CU);
    EXPECT_EQ(*bar.dword(u"60160"), 0x01010208U);

    // Starts from another order with width 10 everywhere; restoring must bring back both the order
    // and the widths.
    std::vector<Band> restored = {{0xEB00, true, 10}, {0xEB01, false, 10}, {0xEB02, true, 10}};
    RestoreBandLayout(bar, restored);
    EXPECT_EQ(restored, saved);

    // A value for index 2 brings its band back to index 2; missing values change nothing.
    const Key other = *OpenSettingsSubkey(u"Other");
    // 0x02000064 moves band 0xEB00 to index 2 with width 100 and no break. The other two bands
    // shift up with their values unchanged.
    ASSERT_TRUE(other.setDword(u"60160", 0x02000064));
    std::vector<Band> bands = {{0xEB00, true, 10}, {0xEB01, false, 20}, {0xEB02, true, 30}};
    RestoreBandLayout(other, bands);
    EXPECT_EQ(bands, (std::vector<Band>{{0xEB01, false, 20}, {0xEB02, true, 30}, {0xEB00, false, 100}}));
}

TEST_F(FrameSettingsTest, PlacementRoundTripsOnlyForAShownFrameAndKeepsTheRectInFullScreen)
{
    const FrameSettings defaults = LoadFrameSettings(m_root);
    EXPECT_FALSE(defaults.zoomed);
    EXPECT_FALSE(defaults.windowRect);
    EXPECT_TRUE(defaults.toolBar && defaults.statusBar);
    EXPECT_EQ(defaults.splitterPos, 250U);

    const FrameSettings placed{true, WindowRect{10, 20, 810, 620}, false, true, 333};
    // A frame that was never shown writes nothing, so Zoomed stays absent.
    ASSERT_TRUE(SaveFrameSettings(m_root, placed, {.shown = false}));
    EXPECT_FALSE(m_root.dword(u"Zoomed"));

    ASSERT_TRUE(SaveFrameSettings(m_root, placed, {.shown = true}));
    const FrameSettings loaded = LoadFrameSettings(m_root);
    EXPECT_TRUE(loaded.zoomed);
    EXPECT_EQ(loaded.windowRect, placed.windowRect);
    EXPECT_FALSE(loaded.toolBar);
    EXPECT_EQ(loaded.splitterPos, 333U);

    FrameSettings fullScreen = placed;
    fullScreen.windowRect = WindowRect{0, 0, 1920, 1080};
    // The full-screen rectangle is not written, and the one saved before is read back.
    ASSERT_TRUE(SaveFrameSettings(m_root, fullScreen, {.shown = true, .fullScreen = true}));
    EXPECT_EQ(LoadFrameSettings(m_root).windowRect, placed.windowRect);
}

TEST_F(FrameSettingsTest, WindowRectOfAnotherTypeSizeOrEmptyIsIgnored)
{
    // Rejected in turn: a rectangle with no size, 12 bytes instead of 16, and a DWORD value. A
    // 16-byte binary reads as four little-endian 32-bit integers.
    const std::array<std::uint8_t, 16> empty{};
    const std::array<std::uint8_t, 12> shortRect{1, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0};
    const std::array<std::uint8_t, 16> rect{0, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100, 0, 0, 0};
    ASSERT_TRUE(m_root.setValue(u"WindowRect", REG_BINARY, empty));
    EXPECT_FALSE(LoadFrameSettings(m_root).windowRect);
    ASSERT_TRUE(m_root.setValue(u"WindowRect", REG_BINARY, shortRect));
    EXPECT_FALSE(LoadFrameSettings(m_root).windowRect);
    ASSERT_TRUE(m_root.setValue(u"WindowRect", REG_DWORD, std::span(rect).first(4)));
    EXPECT_FALSE(LoadFrameSettings(m_root).windowRect);
    ASSERT_TRUE(m_root.setValue(u"WindowRect", REG_BINARY, rect));
    EXPECT_EQ(LoadFrameSettings(m_root).windowRect, (WindowRect{0, 0, 100, 100}));
}

TEST_F(FrameSettingsTest, LanguageSwitchKeepsTheLanguageWhenItsFileFails)
{
    // Only the Arabic file is valid. The German one lacks the tab between number and text, and
    // Russian has no file at all. English needs no file in this folder.
    std::filesystem::create_directories(folder() / "lang");
    writeText(folder() / "lang" / "talvoara.lang", "128\tArabic title\n");
    writeText(folder() / "lang" / "talvodeu.lang", "128 missing tab\n");
    const CTalvoAppModule::Environment environment{&m_root, 0x409, folder() / "lang", folder() / "help"};
    CTalvoAppModule module;
    ASSERT_EQ(module.Init(environment), S_OK);

    EXPECT_TRUE(module.SwitchLanguage(1025, environment));
    EXPECT_EQ(module.m_lcid, 1025U);
    EXPECT_TRUE(module.m_bRTL);
    EXPECT_EQ(module.LoadString(128), u"Arabic title");
    EXPECT_EQ(m_root.dword(u"Locale").value(), 1025U); // Stored at once, for the programs running beside.

    EXPECT_FALSE(module.SwitchLanguage(1031, environment)); // Damaged file.
    EXPECT_FALSE(module.SwitchLanguage(1049, environment)); // No file.
    EXPECT_EQ(module.m_lcid, 1025U);
    EXPECT_TRUE(module.m_bRTL);
    EXPECT_EQ(module.LoadString(128), u"Arabic title");
    EXPECT_EQ(m_root.dword(u"Locale").value(), 1025U);

    EXPECT_TRUE(module.SwitchLanguage(1033, environment));
    EXPECT_FALSE(module.m_bRTL);
    EXPECT_EQ(module.LoadString(128), u"Talvo Professional");
    EXPECT_EQ(m_root.dword(u"Locale").value(), 1033U);
}

} // namespace
