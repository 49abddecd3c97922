/*
 * Tests CTalvoData, the practice document, as the host sees it. The tests cover how hints reach
 * views, including views that call back in during delivery; which shot becomes current on open;
 * and how saving falls back to a catalog folder under HOME and reports failures through the frame.
 * They also cover stored event codes, positions, settings and replay state. The fixture points
 * HOME at the test folder and registers one RecordingView. A RecordingFrame logs the document's
 * begin, end, ask and save calls as text, supplies answers to questions and can run code while a
 * box is open. Each case begins from newPractice, Open or a fresh CTalvoData, so cases do not
 * share a document.
 */
#include "talvodesk/core/document/TalvoData.h"

#include "talvodesk/core/testing/PracticeFiles.h"
#include "talvodesk/core/testing/RecordingFrame.h"
#include "talvodesk/core/testing/RecordingView.h"

#include "talvodata/tests/support/Events.h"

#include "interfaces/talvodata/Guids.h"
#include "platform/com/Variant.h"
#include "platform/fs/tests/support/RefusedLocks.h"
#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

// Base class provides folder() and setEnvironment, which the fixture and tests call unqualified.
class TalvoDataTest : public platform::registry::testing::RegistryFixture {
protected:
    TalvoDataTest()
    {
        // HOME decides where the catalog folder is looked for, so it starts inside the test
        // folder; tests that need another home set it again before saving.
        setEnvironment("HOME", folder().c_str());
        std::filesystem::create_directories(folder() / "Talvo catalog");
        // Registered once here, so tests clear view.received before the step whose hints they
        // compare.
        data.AddView(&view);
    }

    // Reset comes first so NewPractice never builds on a document left by an earlier step.
    // Position 0 is stored as "prone", as NewPracticeStoresPositionAndDevice shows.
    bool newPractice(const char* event = "AR10", long position = 0)
    {
        data.Reset();
        return data.NewPractice(talvodata::testsupport::shippedEvent(event).get(), Bstr("Ann").get(), position,
                                Bstr("TALVO USB").get(), 12);
    }

    /// A new practice with one match shot saved to `own`, then one more match shot (`shot`) not yet saved.
    bool savedThenShotAgain(const std::filesystem::path& own, ComPtr<IShot>& shot)
    {
        // The && chain stops at the first failing step. put_FileName gives the practice its own
        // path before Save, so that first save goes there and not to the catalog. The second
        // AddMissedShot overwrites `shot`, so the caller gets the shot that is not yet saved.
        return newPractice() && data.AddMissedShot(/*match=*/true, shot) &&
               data.document()->put_FileName(Bstr(own.string()).get()) == S_OK && data.Save() &&
               data.AddMissedShot(/*match=*/true, shot);
    }

    // frame and view are declared before data, so they are built before it and destroyed after it.
    RecordingFrame frame;
    RecordingView view;
    // Only the frame slot is filled; the registry slot is null here, unlike the CTalvoData built
    // in the control interval test.
    CTalvoData data{{&frame, nullptr, nullptr, {}}};
};

TEST_F(TalvoDataTest, ViewsHearHintsSynchronouslyAndMayCallBackIn)
{
    ASSERT_TRUE(newPractice());
    RecordingView second;
    RecordingView third;
    data.AddView(&second);
    data.AddView(&third);
    // The first view answers a reset by clearing the current shot (a nested hint 4) and removes the third view.
    ComPtr<IShot> missed;
    // A current shot is set first so that clearing it inside the hook is a real change and sends
    // HintCurrentShot.
    ASSERT_TRUE(data.AddMissedShot(true, missed));
    ASSERT_TRUE(data.SetCurrentShot(missed.get()));
    // Only hints caused by the UpdateAllViews call below are compared.
    view.received.clear();
    second.received.clear();
    third.received.clear();
    view.hook = [&](const ReceivedHint& hint) {
        if (hint.hint == HintReset) {
            // &view is passed as the sender, so the first view does not hear its own nested hint.
            // second and third get HintCurrentShot before the reset reaches them, which gives
            // second the order {HintCurrentShot, HintReset}.
            EXPECT_TRUE(data.SetCurrentShot(nullptr, &view));
            data.RemoveView(&third);
        }
    };
    data.UpdateAllViews(nullptr, HintReset);
    EXPECT_EQ(std::vector<int>{HintReset}, view.hints()) << "the sender does not hear itself";
    EXPECT_EQ((std::vector<int>{HintCurrentShot, HintReset}), second.hints());
    EXPECT_EQ(std::vector<int>{HintCurrentShot}, third.hints()) << "removed while the reset was delivered";
    EXPECT_EQ(nullptr, third.m_pDocument);
    // The current shot is already null after the hook ran, so this call changes nothing and
    // returns false.
    EXPECT_FALSE(data.SetCurrentShot(nullptr)) << "the same shot again sends nothing";
    // second is a local, so it is unregistered before it leaves scope.
    data.RemoveView(&second);
}

TEST_F(TalvoDataTest, OpenSelectsTheFirstShotOfWhatIsShown)
{
    struct Case {
        int match;
        int sighting;
        bool showSightings;
        long fCoefficient;
    };
    // Traced: 2 match shots give no sightings shown and coefficient 12; 3 sighting shots give
    // sightings shown; an empty file gives sightings shown, coefficient 0 and no current shot.
    for (const Case c : {Case{2, 1, false, 12}, Case{0, 3, true, 12}, Case{0, 0, true, 0}}) {
        SCOPED_TRACE(testing::Message() << c.match << " match, " << c.sighting << " sighting");
        const Bstr path = writePractice(folder() / "practice.tlv", c.match, c.sighting);
        data.Reset();
        view.received.clear();
        frame.calls.clear();
        ASSERT_TRUE(data.Open(path.get()));
        EXPECT_EQ(c.showSightings, data.ShowSightings());
        EXPECT_EQ(c.fCoefficient, data.FCoefficient());
        ComPtr<IShot> current;
        // A current shot exists only when the file holds at least one shot of either kind.
        EXPECT_EQ(c.match + c.sighting > 0, data.GetCurrentShot(current));
        ComPtr<IShotCollection> shown;
        ComPtr<IShot> first;
        if (current) {
            // The shown list is the match shots when there are any, otherwise all shots.
            // get_Item(1) is its first item, so indexing starts at 1.
            ASSERT_TRUE(c.match > 0 ? data.GetMatchShots(shown) : data.GetShots(shown));
            ASSERT_EQ(S_OK, shown->get_Item(1, first.put()));
            EXPECT_EQ(first.get(), current.get());
        }
        EXPECT_EQ(std::vector<int>{HintReset}, view.hints());
        // The open is bracketed by the frame: a begin call first and "end" last, with the wait
        // cursor off again afterwards.
        ASSERT_GE(frame.calls.size(), 2u);
        EXPECT_EQ("begin 32840", frame.calls.front());
        EXPECT_EQ("end", frame.calls.back());
        EXPECT_FALSE(frame.waitCursor);
    }
}

// Even when loading fails, the views get one HintReset so they drop what they showed before.
TEST_F(TalvoDataTest, ADamagedFileLeavesNoDocumentAndStillResetsTheViews)
{
    const std::filesystem::path path = folder() / "damaged.tlv";
    const Bstr written = writePractice(path, 3, 0);
    // Cutting the written file to half its size leaves data that cannot be read back.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    ASSERT_FALSE(data.Open(Bstr(path.string()).get()));
    EXPECT_FALSE(data.IsValid());
    EXPECT_EQ(nullptr, data.document());
    EXPECT_EQ(std::vector<int>{HintReset}, view.hints());
}

TEST_F(TalvoDataTest, SaveFallsBackToTheCatalogAndOnlyMatchShotsAreOfferedForSaving)
{
    ASSERT_TRUE(newPractice());
    // An unmodified practice returns true without asking anything.
    EXPECT_TRUE(data.SaveModified()) << "not modified";
    ComPtr<IShot> shot;
    ASSERT_TRUE(data.AddMissedShot(/*match=*/false, shot));
    // Sighting shots alone make SaveModified return true without asking, and the frame records no
    // call at all.
    EXPECT_TRUE(data.SaveModified()) << "only sighting shots: never asked";
    EXPECT_TRUE(frame.calls.empty());
    ASSERT_TRUE(data.AddMissedShot(/*match=*/true, shot));
    struct Case {
        Answer answer;
        bool result;
        bool saved;
    };
    // Yes comes last, because after a save the practice is no longer modified and would not ask
    // again. Cancel returns false, No returns true but leaves it modified, and Yes saves and sends
    // HintSaved.
    for (const Case c :
         {Case{Answer::Cancel, false, false}, Case{Answer::No, true, false}, Case{Answer::Yes, true, true}}) {
        frame.answer = c.answer;
        frame.calls.clear();
        view.received.clear();
        EXPECT_EQ(c.result, data.SaveModified());
        EXPECT_EQ("ask 32817", frame.calls.at(0));
        EXPECT_EQ(c.saved, !data.IsModified());
        EXPECT_EQ(c.saved, view.hints() == std::vector<int>{HintSaved});
    }
    // The new practice had no file: it went to the catalog under a unique name, which it keeps.
    Bstr name;
    // With no file of its own, the practice was written into the catalog, and GetFileName now
    // reports that path.
    ASSERT_TRUE(data.GetFileName(name));
    const std::filesystem::path saved(name.toUtf8());
    EXPECT_EQ(folder() / "Talvo catalog", saved.parent_path());
    EXPECT_TRUE(std::filesystem::exists(saved));
    // calls.at(1) is the call right after "ask", which is where the save's begin bracket lands.
    EXPECT_EQ("begin 32841", frame.calls.at(1));
}

// Each case points HOME somewhere else before saving. A missing chain of folders is created, while
// a regular file in the path makes the catalog impossible, and the practice then stays open and
// modified.
TEST_F(TalvoDataTest, TheFirstSaveMakesTheCatalogFolderAndOneThatCannotBeMadeIsReportedAndKept)
{
    struct Case {
        const char* name;
        std::filesystem::path home;
        bool saved;
    };
    const std::filesystem::path blocked = folder() / "blocked";
    // The temporary ofstream writes and closes a regular file named "blocked", so "blocked/home"
    // can never become a folder.
    std::ofstream(blocked) << "a file where a folder should be";
    for (const Case& c : {Case{"fresh account", folder() / "fresh" / "home", true},
                          Case{"a file in the way", blocked / "home", false}}) {
        SCOPED_TRACE(c.name);
        setEnvironment("HOME", c.home.c_str());
        ASSERT_TRUE(newPractice());
        ComPtr<IShot> shot;
        ASSERT_TRUE(data.AddMissedShot(/*match=*/true, shot));
        frame.calls.clear();
        EXPECT_EQ(c.saved, data.Save());
        EXPECT_EQ(c.saved, !data.IsModified()) << "an unsaved practice stays open and modified";
        // Built with a trailing slash because the failure message prints the folder that way.
        const std::string catalog = (c.home / "Talvo catalog").string() + "/";
        if (c.saved) {
            Bstr name;
            ASSERT_TRUE(data.GetFileName(name));
            EXPECT_EQ(catalog, std::filesystem::path(name.toUtf8()).parent_path().string() + "/");
        } else {
            EXPECT_EQ("save failed The catalog folder \"" + catalog + "\" cannot be made: a file is in the way.",
                      frame.calls.back());
            // TrySave also fails, but the count below shows it adds no second "save failed" call:
            // only the explicit Save reports.
            EXPECT_FALSE(data.TrySave());
            EXPECT_EQ(1, std::count_if(frame.calls.begin(), frame.calls.end(),
                                       [](const std::string& call) { return call.starts_with("save failed"); }))
                << "the automatic save fails quietly";
        }
    }
}

TEST_F(TalvoDataTest, ShotsTakenWhileTheSavesBoxIsOpenAreAskedAboutAgainNotMarkedSaved)
{
    // The practice's own file lives in a folder that is deleted after the first save, so the next
    // save cannot go there and lands in the catalog.
    const std::filesystem::path own = folder() / "away" / "ann.talvo";
    std::filesystem::create_directories(own.parent_path());
    ComPtr<IShot> shot;
    ASSERT_TRUE(savedThenShotAgain(own, shot));
    std::filesystem::remove_all(own.parent_path());
    // A shot arrives while the box that tells where the save went is open.
    frame.whileOpen = [&](const std::string& box) {
        if (box.starts_with("saved elsewhere")) {
            EXPECT_FALSE(data.IsModified()) << "told after the flag was cleared for what was written";
            EXPECT_FALSE(frame.waitCursor);
            ASSERT_TRUE(data.AddMissedShot(/*match=*/true, shot));
        }
    };
    frame.answer = Answer::Yes;
    frame.calls.clear();
    EXPECT_TRUE(data.SaveModified());
    // Two questions: one for the original save, and one for the shot added while the box was open.
    EXPECT_EQ(2, std::count(frame.calls.begin(), frame.calls.end(), "ask 32817"));
    EXPECT_FALSE(data.IsModified());
    Bstr copy;
    ASSERT_TRUE(data.GetFileName(copy));
    // Three shots: the first saved one, the one from savedThenShotAgain, and the one added while
    // the box was open.
    EXPECT_EQ(3, shotsInFile(copy.toUtf8())) << "the shot of the open box is in the file";
}

TEST_F(TalvoDataTest, ASaveThatCannotGoToItsFileSaysWhyAndWhereItWentAndLeavesNoFolderMade)
{
    // In "folder gone" the own folder is removed, the save falls back to the catalog and reports
    // where it went. In "value refused" both targets fail with the same cause and no catalog
    // folder is left.
    const std::filesystem::path catalog = folder() / "Talvo catalog";
    struct Case {
        const char* name;
        bool unstorable;      // The practice holds a value no file can hold.
        const char* expected; // The frame's last call.
    };
    const Case cases[] = {
        {"folder gone", false,
         "saved elsewhere The practice could not be saved to \"%own\": the folder no longer "
         "exists.\nIt was saved as \"%copy\" instead."},
        {"value refused", true,
         "save failed The practice could not be saved to \"%own\": the practice holds a value "
         "that cannot be stored.\nIt cannot be written into the catalog folder \"%catalog\": "
         "the practice holds a value that cannot be stored."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The catalog is removed for each case so the exists check at the end reflects only this
        // case's save.
        std::filesystem::remove_all(catalog);
        setEnvironment("HOME", folder().c_str());
        const std::filesystem::path own = folder() / "away" / "ann.talvo";
        std::filesystem::create_directories(own.parent_path());
        ComPtr<IShot> shot;
        ASSERT_TRUE(savedThenShotAgain(own, shot));
        if (c.unstorable) {
            // A shot collection is never stored: a value holding one cannot be.
            ComPtr<IDispatch> shots;
            // A ShotCollection created through COM is stored as a value of the shot; such a value
            // makes both writes fail.
            ASSERT_EQ(S_OK, CoCreateInstance(talvodata::CLSID_ShotCollection, nullptr, CLSCTX_ALL, IDispatch::kIid,
                                             shots.putVoid()));
            ASSERT_EQ(S_OK,
                      shot->put_Value(Bstr("_shots").get(), platform::com::Variant::fromDispatch(shots.get()).get()));
        } else {
            std::filesystem::remove_all(own.parent_path());
        }
        const bool saved = data.Save();
        EXPECT_EQ(!c.unstorable, saved);
        Bstr name;
        ASSERT_TRUE(data.GetFileName(name));
        std::string expected = c.expected;
        // Each placeholder appears at most once in a template, so replacing only its first
        // occurrence fills it in. A missing mark is skipped.
        for (const auto& [mark, text] : {std::pair<std::string, std::string>{"%own", own.string()},
                                         {"%copy", name.toUtf8()},
                                         {"%catalog", catalog.string() + "/"}}) {
            if (const auto at = expected.find(mark); at != std::string::npos) {
                expected.replace(at, mark.size(), text);
            }
        }
        // The search runs from the end for the last call starting with "save". told is a reverse
        // iterator, so told + 1 is the call just before it, which must be "end".
        const auto told = std::find_if(frame.calls.rbegin(), frame.calls.rend(),
                                       [](const std::string& call) { return call.starts_with("save"); });
        ASSERT_NE(told, frame.calls.rend());
        EXPECT_EQ(expected, *told);
        EXPECT_EQ("end", *(told + 1)) << "told once the save has ended";
        // The caption follows the file the practice now lives in; a failed save made no catalog folder.
        EXPECT_EQ(saved, std::filesystem::path(name.toUtf8()).parent_path() == catalog);
        EXPECT_EQ(saved, std::filesystem::exists(catalog));
    }
}

TEST_F(TalvoDataTest, ASaveWhereLocksAreRefusedTellsTheCauseAtOnceAndLeavesNoFile)
{
    // The practice lives in the catalog folder, on a share whose lock service cannot be reached: its own save and
    // the fallback into the catalog both meet the refusal.
    const std::filesystem::path catalog = folder() / "Talvo catalog";
    // The own file sits inside the catalog, so the save and its fallback both meet the refused
    // locks in the same folder.
    const std::filesystem::path own = catalog / "ann.talvo";
    ComPtr<IShot> shot;
    ASSERT_TRUE(savedThenShotAgain(own, shot));
    bool saved = true;
    const auto started = std::chrono::steady_clock::now();
    // The helper's returned text is expected to be empty; `saved` is set to true first so the
    // check below proves that Save returned false.
    ASSERT_EQ("", platform::fs::testing::runWithRefusedLocks(ENOLCK, [&] { saved = data.Save(); }));
    // A search for a free catalog name that takes the refusal for a taken name runs on for many seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(data.IsModified());
    EXPECT_EQ("save failed The practice could not be saved to \"" + own.string() +
                  "\": locks are not available on this file system.\nIt cannot be written into the catalog folder \"" +
                  catalog.string() + "/\": locks are not available on this file system.",
              frame.calls.back());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(catalog)) {
        names.push_back(entry.path().filename().string());
    }
    // Only the file written by the first save is left: the failed save made no other file in the
    // catalog.
    EXPECT_EQ(std::vector<std::string>{"ann.talvo"}, names);
}

TEST_F(TalvoDataTest, NewPracticeStoresPositionAndDevice)
{
    struct Case {
        long position;
        VARTYPE type;
        const char* text;
    };
    // Traced: 0, 1 and 2 store "prone", "standing" and "kneeling"; 3 stores an empty string; -1
    // stores no value at all (VT_EMPTY).
    for (const Case c : {Case{0, VT_BSTR, "prone"}, Case{1, VT_BSTR, "standing"}, Case{2, VT_BSTR, "kneeling"},
                         Case{3, VT_BSTR, ""}, Case{-1, VT_EMPTY, ""}}) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(newPractice("AR10", c.position));
        platform::com::Variant value;
        ASSERT_EQ(S_OK, data.document()->get_Value(Bstr("_position").get(), value.put()));
        ASSERT_EQ(c.type, value.type());
        if (c.type == VT_BSTR) {
            EXPECT_EQ(Bstr(c.text).view(), platform::com::viewOf(value.get().bstrVal));
        }
        EXPECT_TRUE(data.ShowSightings());
        // A new practice shows sightings and, having no shots, counts as having ordered shot
        // times.
        EXPECT_TRUE(data.HasOrderedShotTimes());
    }
    platform::com::Variant device;
    ASSERT_EQ(S_OK, data.document()->get_Value(Bstr("_device").get(), device.put()));
    EXPECT_EQ(u"TALVO USB", platform::com::viewOf(device.get().bstrVal));
}

TEST_F(TalvoDataTest, EventCodesFollowTheShortName)
{
    // The MRF names differ only in their middle number, and each pair sharing the last number maps
    // to one code: for example -10 gives 9 and -8 gives 10.
    const std::pair<const char*, long> cases[] = {
        {"AR10", 1},      {"BTLN", 2},      {"SP1", 4},       {"SP2", 5},       {"SPF", 6},
        {"N4TL3", 7},     {"N4TL15", 8},    {"MRF-22-10", 9}, {"MRF-32-10", 9}, {"MRF-22-8", 10},
        {"MRF-32-8", 10}, {"MRF-22-6", 11}, {"MRF-32-6", 11}};
    // Before any practice exists the code is 0.
    EXPECT_EQ(0, data.GetEventCode());
    for (const auto& [event, code] : cases) {
        SCOPED_TRACE(event);
        ASSERT_TRUE(newPractice(event));
        EXPECT_EQ(code, data.GetEventCode());
    }
}

TEST_F(TalvoDataTest, TheSecondControlIntervalIsTakenFromTheSettingsOnlyInRange)
{
    auto root =
        platform::registry::Key::create(platform::registry::Hive::CurrentUser, u"software\\Talvo\\Talvo Professional");
    ASSERT_TRUE(root.hasValue());
    // Stored values 1 to 5 are used as they are; 0 and 6 fall outside that range and give 2.
    for (const auto& [stored, expected] : {std::pair{0u, 2L}, {1u, 1L}, {5u, 5L}, {6u, 2L}}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(root->setDword(u"ControlInterval2", stored).hasValue());
        // A separate instance reads the setting from the registry key in the second slot when it
        // is constructed; no frame is needed.
        CTalvoData configured({nullptr, &root.value(), nullptr, {}});
        EXPECT_EQ(expected, configured.ControlInterval2());
    }
}

TEST_F(TalvoDataTest, ShotTimesMustRiseStrictly)
{
    // The written practice holds 3 match shots and 1 sighting shot, so GetShots lists 4.
    const Bstr path = writePractice(folder() / "ordered.tlv", 3, 1);
    for (const bool repeatTime : {false, true}) {
        SCOPED_TRACE(repeatTime);
        data.Reset();
        ASSERT_TRUE(data.Open(path.get()));
        ComPtr<IShotCollection> shots;
        ASSERT_TRUE(data.GetShots(shots));
        for (LONG i = 1; i <= 4; ++i) {
            ComPtr<IShot> shot;
            ASSERT_EQ(S_OK, shots->get_Item(i, shot.put()));
            // Shot times are in days, so i / 86400 adds i seconds to the base. In the repeat case
            // shot 3 gets second 2, the same as shot 2, so the times no longer rise strictly.
            const LONG second = repeatTime && i == 3 ? 2 : i;
            ASSERT_EQ(S_OK, shot->put_ShotTime(46000.0 + second / 86400.0));
        }
        EXPECT_EQ(!repeatTime, data.HasOrderedShotTimes());
    }
}

TEST_F(TalvoDataTest, CachedCollectionsAreDroppedWhenShotsChangeNotRefreshed)
{
    ASSERT_TRUE(newPractice());
    ComPtr<IShotCollection> before;
    ComPtr<IShotCollection> again;
    ASSERT_TRUE(data.GetMatchShots(before));
    ASSERT_TRUE(data.GetMatchShots(again));
    // Repeated calls hand out the same cached collection while the shots do not change.
    EXPECT_EQ(before.get(), again.get());
    ComPtr<IShot> shot;
    ASSERT_TRUE(data.AddMissedShot(true, shot));
    ComPtr<IShotCollection> after;
    ASSERT_TRUE(data.GetMatchShots(after));
    // Adding a shot drops the cache, so the next call builds a new collection and does not refresh
    // the old one.
    EXPECT_NE(before.get(), after.get());
    LONG count = -1;
    EXPECT_EQ(S_OK, before->get_Count(&count));
    EXPECT_EQ(0, count) << "a cache handed out is never changed in place";
    EXPECT_EQ(S_OK, after->get_Count(&count));
    EXPECT_EQ(1, count);
}

TEST_F(TalvoDataTest, ReplayStateFollowsWhatTheViewsAnswer)
{
    ASSERT_TRUE(newPractice());
    // Replay cannot start without a current shot.
    EXPECT_FALSE(data.StartReplay()) << "no current shot";
    ComPtr<IShot> shot;
    ASSERT_TRUE(data.AddMissedShot(true, shot));
    ASSERT_TRUE(data.SetCurrentShot(shot.get()));
    bool veto = true;
    bool running = true;
    std::vector<bool> pauseFlags;
    // The hook writes the view's answers through the pointer carried in the hint's payload: `veto`
    // answers the start query and `running` answers whether a replay is still going.
    view.hook = [&](const ReceivedHint& hint) {
        if (hint.hint == HintReplayQuery) {
            *hint.payload.get<AnswerHint>()->answer = veto;
        } else if (hint.hint == HintReplayRunning) {
            *hint.payload.get<AnswerHint>()->answer = running;
        } else if (hint.hint == HintReplayPause) {
            pauseFlags.push_back(hint.payload.get<ReplayPauseHint>()->paused);
        }
    };
    // With veto true the query blocks the start, so no HintReplayStart follows.
    EXPECT_FALSE(data.StartReplay());
    veto = false;
    view.received.clear();
    EXPECT_TRUE(data.StartReplay());
    EXPECT_EQ((std::vector<int>{HintReplayQuery, HintReplayStart}), view.hints());
    data.PauseReplay();
    // State 1 is paused and state 2 is running; each change sends a HintReplayPause with the
    // matching flag.
    EXPECT_EQ(1, data.GetReplayState());
    data.ResumeReplay();
    EXPECT_EQ(2, data.GetReplayState());
    EXPECT_EQ((std::vector<bool>{true, false}), pauseFlags);
    running = false;
    // The state is asked of the views: once none reports a running replay, the state is 0.
    EXPECT_EQ(0, data.GetReplayState()) << "no view replays any more";
    data.ResumeReplay();
    // With no replay running, ResumeReplay sends no further pause hint.
    EXPECT_EQ(2u, pauseFlags.size());
    // Cleared because the hook captures locals by reference that go out of scope with this test.
    view.hook = nullptr;
}

} // namespace
