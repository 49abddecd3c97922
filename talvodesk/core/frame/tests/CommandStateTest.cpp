/*
 * Tests the frame's rules of command state: which commands are enabled, checked or hidden for a
 * FrameSnapshot, how popup menus are trimmed, the language commands, the accelerator keys, the
 * caption format, and whether the command table agrees with its handlers. Each table-driven test
 * starts from the same running-practice snapshot and changes only the fields a case names. A
 * case's expectation therefore shows the effect of those fields alone.
 */
#include "talvodesk/core/frame/CommandState.h"
#include "talvodesk/core/frame/Caption.h"
#include "talvodesk/core/frame/CommandHandlers.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/frame/MenuTrimming.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace talvodesk;

namespace {

// Searches the computed states by identifier. A missing command records a failure and returns a
// default state, so the remaining expectations still run.
CommandState stateOf(const FrameSnapshot& s, cmd::Id id)
{
    for (const CommandState& state : ComputeCommandStates(s)) {
        if (state.id == id) {
            return state;
        }
    }
    ADD_FAILURE() << "no state for " << id;
    return {};
}

// The same search over the hidden buttons; a missing button fails the test and reads as shown.
bool hidden(const FrameSnapshot& s, cmd::Id id)
{
    for (const ButtonVisibility& button : ComputeHiddenButtons(s)) {
        if (button.id == id) {
            return button.hidden;
        }
    }
    ADD_FAILURE() << "no button " << id;
    return false;
}

// The baseline of every case: a valid document, a running practice's device and three match shots.
// Under it StartPractice is disabled and FileSave enabled until a case changes a field.
FrameSnapshot practice()
{
    FrameSnapshot s;
    s.documentValid = true;
    s.device = true;
    s.matchShots = 3;
    return s;
}

// One row of the position rule: a snapshot change and the expected states of the three position
// commands, in the order of the ids in the loop below.
struct PositionCase {
    const char* name;
    std::function<void(FrameSnapshot&)> setUp;
    // Enabled and checked of Prone, Standing, Kneeling.
    std::array<bool, 3> enabled;
    std::array<bool, 3> checked;
};

TEST(CommandStateTest, PositionRuleFollowsDeviceThreePositionsAndBiathlon)
{
    // Without a device, or without threePositions, all three stay disabled and unchecked. With
    // threePositions the stored position word picks the check. In biathlon (eventCode 2) kneeling
    // stays off and subTarget picks the check, 1 for standing and 2 for prone, even against a
    // stored prone.
    const std::vector<PositionCase> cases = {
        {"no device", [](FrameSnapshot& s) { s.device = false, s.threePositions = true; }, {}, {}},
        {"plain event", [](FrameSnapshot&) {}, {}, {}},
        {"three positions, stored kneeling",
         [](FrameSnapshot& s) { s.threePositions = true, s.position = u"kneeling"; },
         {true, true, true},
         {false, false, true}},
        {"three positions, stored prone",
         [](FrameSnapshot& s) { s.threePositions = true, s.position = u"prone"; },
         {true, true, true},
         {true, false, false}},
        {"biathlon standing",
         [](FrameSnapshot& s) { s.eventCode = 2, s.subTarget = 1, s.position = u"prone"; },
         {true, true, false},
         {false, true, false}},
        {"biathlon with three positions",
         [](FrameSnapshot& s) { s.eventCode = 2, s.threePositions = true, s.subTarget = 2; },
         {true, true, false},
         {true, false, false}},
    };
    for (const PositionCase& c : cases) {
        FrameSnapshot s = practice();
        c.setUp(s);
        // This order must match the enabled and checked arrays of each case.
        const cmd::Id ids[] = {cmd::Prone, cmd::Standing, cmd::Kneeling};
        for (std::size_t i = 0; i < 3; ++i) {
            // stateOf recomputes every state on each call, so each expectation stands on its own.
            EXPECT_EQ(stateOf(s, ids[i]).enabled, c.enabled[i]) << c.name << " " << ids[i];
            EXPECT_EQ(stateOf(s, ids[i]).checked, c.checked[i]) << c.name << " " << ids[i];
        }
    }
}

// One expected enabled state for a single command after a snapshot change.
struct GateCase {
    const char* name;
    std::function<void(FrameSnapshot&)> setUp;
    cmd::Id id;
    bool enabled;
};

TEST(CommandStateTest, PracticeRangeAndPreviewGating)
{
    const auto none = [](FrameSnapshot&) {};
    // Each case contrasts the baseline with the one field that flips the outcome. Examples are the
    // image sensor that re-enables Match on range event 7, a preview that disables StartPractice
    // even without a device, and the page bounds that gate the preview's steps.
    const std::vector<GateCase> cases = {
        {"start while a practice runs", none, cmd::StartPractice, false},
        {"start without device", [](FrameSnapshot& s) { s.device = false; }, cmd::StartPractice, true},
        {"start in preview", [](FrameSnapshot& s) { s.device = false, s.previewOpen = true; }, cmd::StartPractice,
         false},
        {"save without shots", [](FrameSnapshot& s) { s.matchShots = 0; }, cmd::FileSave, false},
        {"save of an invalid document's shots", [](FrameSnapshot& s) { s.documentValid = false; }, cmd::FileSave,
         false},
        {"match on a range event", [](FrameSnapshot& s) { s.eventCode = 7; }, cmd::Match, false},
        {"match on a range event with an image sensor", [](FrameSnapshot& s) { s.eventCode = 7, s.imageSensor = true; },
         cmd::Match, true},
        {"match when already on", [](FrameSnapshot& s) { s.matchMode = true; }, cmd::Match, false},
        {"adjust sensor on code 11", [](FrameSnapshot& s) { s.eventCode = 11; }, cmd::AdjustSensor, false},
        {"adjust sensor on code 12", [](FrameSnapshot& s) { s.eventCode = 12; }, cmd::AdjustSensor, true},
        {"adjust sensor in preview", [](FrameSnapshot& s) { s.previewOpen = true; }, cmd::AdjustSensor, false},
        {"continue not offered", none, cmd::Continue, false},
        {"continue offered", [](FrameSnapshot& s) { s.continueOffered = true; }, cmd::Continue, true},
        {"reset trace target without an aiming", none, cmd::ResetTraceTarget, false},
        {"mail unavailable", none, cmd::SendMail, false},
        {"mail available", [](FrameSnapshot& s) { s.mailAvailable = true; }, cmd::SendMail, true},
        {"series in biathlon", [](FrameSnapshot& s) { s.eventCode = 2; }, cmd::Series, false},
        {"shift in biathlon", [](FrameSnapshot& s) { s.eventCode = 2; }, cmd::ViewShift, false},
        {"coordination with only a model", [](FrameSnapshot& s) { s.matchShots = 0, s.modelValid = true; },
         cmd::ViewCoordination, true},
        {"intervals with unordered shots", [](FrameSnapshot& s) { s.shotTimesAscending = false; }, cmd::ViewIntervals,
         false},
        {"distance with sighting shots only", [](FrameSnapshot& s) { s.matchShots = 0, s.sightingShots = 1; },
         cmd::ViewDistance, true},
        {"replay all with hidden sightings", [](FrameSnapshot& s) { s.matchShots = 0, s.sightingShots = 2; },
         cmd::ReplayAll, false},
        {"replay all with shown sightings",
         [](FrameSnapshot& s) { s.matchShots = 0, s.sightingShots = 2, s.showSightings = true; }, cmd::ReplayAll, true},
        {"help", none, cmd::Help, true},
        {"web page", none, cmd::WebPage, true},
        {"a language while the interface is locked", [](FrameSnapshot& s) { s.uiLocked = true; }, 0x802A, false},
        // The preview's steps only where there is a page to go to.
        {"next on the first of three",
         [](FrameSnapshot& s) { s.previewOpen = true, s.previewPage = 0, s.previewPages = 3; }, cmd::PreviewNextPage,
         true},
        {"previous on the first", [](FrameSnapshot& s) { s.previewOpen = true, s.previewPage = 0, s.previewPages = 3; },
         cmd::PreviewPreviousPage, false},
        {"next on the last", [](FrameSnapshot& s) { s.previewOpen = true, s.previewPage = 2, s.previewPages = 3; },
         cmd::PreviewNextPage, false},
        {"previous on the last", [](FrameSnapshot& s) { s.previewOpen = true, s.previewPage = 2, s.previewPages = 3; },
         cmd::PreviewPreviousPage, true},
        {"next on a single page", [](FrameSnapshot& s) { s.previewOpen = true, s.previewPage = 0, s.previewPages = 1; },
         cmd::PreviewNextPage, false},
        {"next without a preview", [](FrameSnapshot& s) { s.previewPage = 0, s.previewPages = 3; },
         cmd::PreviewNextPage, false},
    };
    // A fresh baseline for each case keeps one case's changes from leaking into the next.
    for (const GateCase& c : cases) {
        FrameSnapshot s = practice();
        c.setUp(s);
        EXPECT_EQ(stateOf(s, c.id).enabled, c.enabled) << c.name;
    }
}

// With uiLocale 1028 Chinese (Traditional) is checked and Simplified is not, so the check goes by
// script. Sound carries its check while soundEnabled is false.
TEST(CommandStateTest, ChecksFollowTheFrameState)
{
    FrameSnapshot s = practice();
    s.currentView = cmd::ViewSpeed;
    s.soundEnabled = false;
    s.uiLocale = 1028;
    s.advancedMode = true;
    EXPECT_TRUE(stateOf(s, cmd::ViewSpeed).checked);
    EXPECT_FALSE(stateOf(s, cmd::ViewInfo).checked);
    EXPECT_TRUE(stateOf(s, cmd::Sound).checked);
    EXPECT_TRUE(stateOf(s, cmd::ExpertMode).checked);
    EXPECT_TRUE(stateOf(s, 0x807D).checked);  // Chinese (Traditional)
    EXPECT_FALSE(stateOf(s, 0x802C).checked); // Chinese (Simplified)
}

// Hidden buttons follow expert mode and range events. On range code 4 Match is hidden and Continue
// shown; an image sensor instead hides Continue and shows AdjustSensor. Without a valid document
// the range rules do not hide Match.
TEST(CommandStateTest, ExpertModeHidesButtonsAndTheRangeRulesShapeThePracticeButtons)
{
    struct Case {
        const char* name;
        std::function<void(FrameSnapshot&)> setUp;
        cmd::Id id;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {"coordination without expert mode", [](FrameSnapshot&) {}, cmd::ViewCoordination, true},
        {"coordination in expert mode", [](FrameSnapshot& s) { s.advancedMode = true; }, cmd::ViewCoordination, false},
        {"probability in biathlon", [](FrameSnapshot& s) { s.advancedMode = true, s.eventCode = 2; },
         cmd::ViewProbability, true},
        {"trace is never hidden", [](FrameSnapshot&) {}, cmd::ViewTrace, false},
        {"start during a practice", [](FrameSnapshot&) {}, cmd::StartPractice, true},
        {"stop without a practice", [](FrameSnapshot& s) { s.device = false; }, cmd::StopPractice, true},
        {"continue on a plain event", [](FrameSnapshot&) {}, cmd::Continue, true},
        {"continue on a range event", [](FrameSnapshot& s) { s.eventCode = 4; }, cmd::Continue, false},
        {"continue with an image sensor", [](FrameSnapshot& s) { s.eventCode = 4, s.imageSensor = true; },
         cmd::Continue, true},
        {"match on a range event", [](FrameSnapshot& s) { s.eventCode = 4; }, cmd::Match, true},
        {"adjust sensor on a range event with an image sensor",
         [](FrameSnapshot& s) { s.eventCode = 4, s.imageSensor = true; }, cmd::AdjustSensor, false},
        {"range code without a document", [](FrameSnapshot& s) { s.documentValid = false, s.eventCode = 4; },
         cmd::Match, false},
    };
    for (const Case& c : cases) {
        FrameSnapshot s = practice();
        c.setUp(s);
        EXPECT_EQ(hidden(s, c.id), c.hidden) << c.name;
    }
    // The series pane's toolbar is shown in expert mode with a valid document; lacking either one
    // hides it.
    FrameSnapshot s = practice();
    EXPECT_TRUE(IsSeriesPaneToolbarHidden(s));
    s.advancedMode = true;
    EXPECT_FALSE(IsSeriesPaneToolbarHidden(s));
    s.documentValid = false;
    EXPECT_TRUE(IsSeriesPaneToolbarHidden(s));
}

// TrimmedPopup returns the indices of the items to keep. First the items these cases drop go
// (OpenModel, CloseModel, ViewToolbar, ViewStatusBar, ReplayAll). Then any separator that leads,
// trails or precedes another separator goes, so a run keeps its last separator, and a submenu
// counts as an item.
TEST(MenuTrimmingTest, RemovesExpertItemsThenStraySeparators)
{
    constexpr cmd::Id sep = kSeparatorItem;
    struct Case {
        std::vector<cmd::Id> items;
        std::vector<std::size_t> kept;
    };
    const std::vector<Case> cases = {
        {{cmd::FileOpen, sep, cmd::OpenModel, cmd::CloseModel, sep, cmd::Exit}, {0, 4, 5}},
        {{cmd::ViewToolbar, cmd::ViewStatusBar, sep, cmd::ViewInfo, sep}, {3}},
        {{sep, sep, cmd::About, sep, sep, sep, kSubmenuItem}, {2, 5, 6}},
        {{cmd::ReplayAll, sep}, {}},
        {{cmd::FileOpen, cmd::Exit}, {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimmedPopup(c.items), c.kept);
    }
}

// There are eighteen menu items because Dutch has a command but no item. The locale list below
// covers all nineteen commands, and a command outside the language set has no locale.
TEST(LanguageCommandsTest, MenuOrderLocalesAndChecks)
{
    const auto menu = LanguageMenu();
    // ASSERT, because the indexed reads below would run past a shorter span.
    ASSERT_EQ(menu.size(), 18U);
    EXPECT_EQ(menu.front().name, u"English");
    EXPECT_EQ(menu[1].name, u"Arabic");
    EXPECT_EQ(menu.back().name, u"Vietnamese");
    const std::vector<std::pair<cmd::Id, LCID>> locales = {
        {0x8029, 1033}, {0x802A, 1049}, {0x802B, 1041}, {0x802C, 2052}, {0x802D, 1042}, {0x806C, 1025}, {0x806D, 1034},
        {0x806E, 1036}, {0x806F, 1040}, {0x8070, 1031}, {0x8071, 1043}, {0x8074, 1055}, {0x8075, 1066}, {0x8079, 1045},
        {0x807A, 1044}, {0x807B, 1046}, {0x807C, 1038}, {0x807D, 1028}, {0x807E, 1054}};
    for (const auto& [id, locale] : locales) {
        EXPECT_EQ(LanguageCommandLocale(id), locale) << id;
    }
    EXPECT_FALSE(LanguageCommandLocale(cmd::FileOpen));
    EXPECT_TRUE(IsLanguageChecked(1033, 0x0809)); // English of another country
    EXPECT_TRUE(IsLanguageChecked(1046, 0x0816)); // Portuguese of Portugal checks Portuguese (Brazil)
    EXPECT_FALSE(IsLanguageChecked(2052, 1028));
    EXPECT_TRUE(IsLanguageChecked(2052, 0x1004)); // Chinese goes by script: Singapore reads Simplified
    EXPECT_TRUE(IsLanguageChecked(1028, 0x0C04)); // And Hong Kong Traditional.
}

// Each command's key is the text form stored in the command table. IsPlainKey holds for Space and
// Return but not for Ctrl+H or F3.
TEST(CommandTableTest, KeysOfTheAcceleratorTable)
{
    const std::vector<std::pair<cmd::Id, std::string_view>> keys = {{cmd::StartPractice, "Ctrl+N"},
                                                                    {cmd::FileOpen, "Ctrl+O"},
                                                                    {cmd::FileSave, "Ctrl+S"},
                                                                    {cmd::Print, "Ctrl+P"},
                                                                    {cmd::Exit, "Alt+F4"},
                                                                    {cmd::Replay, "Space"},
                                                                    {cmd::AdjustSensor, "F2"},
                                                                    {cmd::Match, "F3"},
                                                                    {cmd::ResetTraceTarget, "Return"},
                                                                    {cmd::ViewInfo, "F4"},
                                                                    {cmd::ViewProbability, "F11"},
                                                                    {cmd::FullScreen, "F12"},
                                                                    {cmd::ResetHardware, "Ctrl+H"},
                                                                    {cmd::Help, "F1"}};
    for (const auto& [id, key] : keys) {
        // The ASSERT stops the test before the dereference on the next line when a command is
        // missing.
        ASSERT_NE(FindCommand(id), nullptr) << id;
        EXPECT_EQ(FindCommand(id)->key, key) << id;
    }
    EXPECT_TRUE(IsPlainKey("Space"));
    EXPECT_TRUE(IsPlainKey("Return"));
    EXPECT_FALSE(IsPlainKey("Ctrl+H"));
    EXPECT_FALSE(IsPlainKey("F3"));
}

// An invalid document gives only the program name, and a valid one without a shooter uses the
// untitled text. Shooter, event and time are joined by " - ", and a modified document adds "*"
// after the last of them. While a device sent data less than 1000 ms ago, the separator before the
// program name becomes " + ", so 999 ms shows "+" and 1000 ms shows "-".
TEST(CaptionTest, Format)
{
    struct Case {
        bool valid;
        std::u16string_view shooter;
        std::u16string_view event;
        std::u16string_view time;
        bool modified;
        bool device;
        int sinceLastDataMs;
        std::u16string caption;
    };
    const std::vector<Case> cases = {
        {false, u"Ann", u"AR10", u"", true, true, 0, u"Talvo Professional"},
        {true, u"", u"", u"", false, false, 0, u"Untitled - Talvo Professional"},
        {true, u"Ann", u"AR10", u"5/1/2024 10:00:00 AM", true, false, 0,
         u"Ann - AR10 - 5/1/2024 10:00:00 AM* - Talvo Professional"},
        {true, u"Ann", u"", u"", false, true, 999, u"Ann + Talvo Professional"},
        {true, u"Ann", u"", u"", false, true, 1000, u"Ann - Talvo Professional"},
        {true, u"Ann", u"", u"", false, false, 0, u"Ann - Talvo Professional"},
    };
    for (const Case& c : cases) {
        // CaptionInputs takes its fields by position, ending with the untitled text and the
        // program name.
        const CaptionInputs in{c.valid,
                               c.shooter,
                               c.event,
                               c.time,
                               c.modified,
                               c.device,
                               std::chrono::milliseconds(c.sinceLastDataMs),
                               u"Untitled",
                               u"Talvo Professional"};
        EXPECT_EQ(FormatCaption(in), c.caption);
    }
}

// Keeps the command table and the handler table in step. Every command needs a handler, every
// handler needs a command, and no identifier may have two handlers. Each language menu item must
// also map to a locale.
TEST(CommandHandlersTest, EveryCommandOfTheTableHasOneHandlerAndEveryHandlerACommand)
{
    for (const CommandInfo& command : CommandTable()) {
        EXPECT_NE(FindCommandHandler(command.id), nullptr) << "no handler for " << std::hex << command.id;
    }
    std::set<cmd::Id> handled;
    for (const CommandHandlerEntry& entry : CommandHandlers()) {
        EXPECT_NE(FindCommand(entry.id), nullptr) << "a handler for no command: " << std::hex << entry.id;
        EXPECT_TRUE(handled.insert(entry.id).second) << "two handlers for " << std::hex << entry.id;
    }
    for (const LanguageCommand& language : LanguageMenu()) {
        EXPECT_TRUE(LanguageCommandLocale(language.id)) << std::hex << language.id;
    }
}

} // namespace
