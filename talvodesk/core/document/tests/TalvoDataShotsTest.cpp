/*
 * Exercises CTalvoData's shot handling through a fixture that registers a RecordingView, opens
 * practices written by writePractice and records shots from a FakeDevice. The tests cover
 * navigation by shot, series and whole list, the shot parameters and their effect on real
 * breaches, dispersion and centring, and which aimings a practice accepts. They also cover hiding
 * and deleting shots, the model practice and saving a copy. Hints sent to the view are the main
 * effect observed, so the tests clear view.received before each step under test.
 */
#include "talvodesk/core/document/TalvoData.h"

#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/PracticeFiles.h"
#include "talvodesk/core/testing/RecordingView.h"

#include "talvodata/tests/support/Events.h"

#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::Bstr;
using platform::com::ComPtr;

namespace {

class TalvoDataShotsTest : public platform::registry::testing::RegistryFixture {
protected:
    TalvoDataShotsTest() { data.AddView(&view); }

    void open(int match, int sighting, const char* event = "AR10")
    {
        // Reset drops the current document before Open. The hints sent while opening are then
        // cleared, so each test sees only the hints of its own calls.
        data.Reset();
        ASSERT_TRUE(data.Open(writePractice(folder() / "practice.tlv", match, sighting, event).get()));
        view.received.clear();
    }

    // Positions are 1-based, as in get_Item, and the collection is fetched again on every call.
    ComPtr<IShot> shotAt(long position)
    {
        ComPtr<IShotCollection> shots;
        ComPtr<IShot> shot;
        EXPECT_TRUE(data.GetShots(shots));
        EXPECT_EQ(S_OK, shots->get_Item(position, shot.put()));
        return shot;
    }

    /// The 1-based position of a shot among all shots, 0 for none.
    long positionOf(IShot* shot)
    {
        ComPtr<IShotCollection> shots;
        LONG count = 0;
        EXPECT_TRUE(data.GetShots(shots));
        EXPECT_EQ(S_OK, shots->get_Count(&count));
        // A linear search by pointer identity over all shots, calling shotAt up to count times.
        for (LONG i = 1; i <= count; ++i) {
            if (shotAt(i).get() == shot) {
                return i;
            }
        }
        return 0;
    }

    /// An aiming of the fake device with `shots` shots after 300 samples, recorded through AddShot.
    ComPtr<IAiming> record(FakeDevice& device, int shots, bool missed = false)
    {
        ComPtr<IAiming> aiming = device.newAiming();
        ComPtr<IAimingAttr> attributes;
        EXPECT_EQ(S_OK, aiming->get_Attr(attributes.put()));
        // The aiming is marked as a match aiming and given 300 samples before any shot, so every
        // shot lands on the last sample.
        EXPECT_EQ(S_OK, attributes->put_Match(VARIANT_TRUE));
        device.coordinates(aiming.get(), 300);
        for (int i = 0; i < shots; ++i) {
            ComPtr<IShot> shot;
            EXPECT_EQ(S_OK, aiming->AddShot(missed ? VARIANT_TRUE : VARIANT_FALSE, shot.put()));
            // Each shot is first added to the aiming and then handed to the document together with
            // that aiming.
            EXPECT_TRUE(data.AddShot(shot.get(), aiming.get()));
        }
        return aiming;
    }

    // view is declared before data, so it is constructed before data registers it and destroyed
    // only after data is gone.
    RecordingView view;
    CTalvoData data;
};

// One navigation check: NavigateShot from the shot at position from, moving by step, should return
// true with the shot at position to, or false with out empty when to is 0.
struct Step {
    long from; // 0: none
    int step;
    long to; // 0: out left empty
};

TEST_F(TalvoDataShotsTest, NavigationWalksSeriesWithSightingSeriesOfTheirOwn)
{
    // Positions 1 to 3 are the sighting shots and 4 to 18 the match shots, in series 4–13 and
    // 14–18; the sightings form a series of their own.
    open(/*match=*/15, /*sighting=*/3);
    data.SetShowSightings(true, false);
    // Step ±1 moves one shot. Step ±2 goes to the end or start of the current series, or, when
    // already there, to the end or start of the next or previous series. Step ±3 jumps to the last
    // or first shot. From no shot the walk starts at the first or last shot, and step 5 finds
    // nothing.
    const Step steps[] = {{2, 2, 3},   {3, 2, 13}, {13, -2, 4}, {4, -2, 1}, {1, -2, 0},  {5, 2, 13},
                          {13, 2, 18}, {9, -3, 1}, {9, 3, 18},  {1, -1, 0}, {18, 1, 0},  {7, 1, 8},
                          {7, -1, 6},  {0, 1, 1},  {0, -1, 18}, {0, 2, 1},  {0, -2, 18}, {7, 5, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from << " step " << s.step);
        ComPtr<IShot> out;
        EXPECT_EQ(s.to != 0, data.NavigateShot(s.from ? shotAt(s.from).get() : nullptr, out, s.step));
        EXPECT_EQ(s.to, positionOf(out.get()));
    }
    // Without sightings the list is the match shots alone (positions 4..18 of all shots), in series of 10.
    data.SetShowSightings(false, false);
    // A sighting shot is outside this list, so from it +1 gives the first match shot and −1 the
    // last.
    for (const Step& s :
         {Step{4, 2, 13}, Step{13, 2, 18}, Step{18, -2, 14}, Step{14, -2, 4}, Step{2, 1, 4}, Step{2, -1, 18}}) {
        SCOPED_TRACE(testing::Message() << "match only: from " << s.from << " step " << s.step);
        ComPtr<IShot> out;
        EXPECT_TRUE(data.NavigateShot(shotAt(s.from).get(), out, s.step));
        EXPECT_EQ(s.to, positionOf(out.get()));
    }
}

TEST_F(TalvoDataShotsTest, BiathlonNavigationWalksAimings)
{
    ASSERT_TRUE(
        data.NewPractice(talvodata::testsupport::shippedEvent("BTLN").get(), Bstr("Ann").get(), -1, Bstr().get(), 10));
    FakeDevice device("BTLN");
    // In this event each aiming is its own series whatever its length, so ±2 goes to the aiming's
    // last or first shot.
    for (const int shots : {2, 3, 1}) { // Shots 1-2, 3-5 and 6.
        (void)record(device, shots);
    }
    data.SetShowSightings(false, false);
    const Step steps[] = {{4, 2, 5}, {5, 2, 6}, {2, 2, 5}, {4, -2, 3}, {3, -2, 1}, {6, 2, 0}, {1, -2, 0}, {1, 1, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "from " << s.from << " step " << s.step);
        ComPtr<IShot> out;
        EXPECT_EQ(s.to != 0, data.NavigateShot(shotAt(s.from).get(), out, s.step));
        EXPECT_EQ(s.to, positionOf(out.get()));
    }
}

TEST_F(TalvoDataShotsTest, ShotParametersTakeEachValidValueAndTellOnlyOnChange)
{
    // The document gets this registry key through its constructor and writes settings there, as
    // the ControlInterval2 check below shows.
    auto root =
        platform::registry::Key::create(platform::registry::Hive::CurrentUser, u"software\\Talvo\\Talvo Professional");
    ASSERT_TRUE(root.hasValue());
    CTalvoData configured({nullptr, &root.value(), nullptr, {}});
    RecordingView watcher;
    configured.AddView(&watcher);
    ASSERT_TRUE(configured.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), Bstr("Ann").get(), 0,
                                       Bstr().get(), 12));
    // The values 600, −6 and 51 are refused one by one while the others are taken. The coefficient
    // stays at the practice's 12 and breach time and dispersion stay 0, yet the call returns true.
    EXPECT_TRUE(configured.SetShotParameters(600, 2.5F, 4, -6.0F, 51.0F, true));
    EXPECT_EQ(12, configured.FCoefficient());
    EXPECT_EQ(2.5F, configured.ControlInterval());
    EXPECT_EQ(4, configured.ControlInterval2());
    EXPECT_EQ(0.0F, configured.RealBreachTime());
    EXPECT_EQ(0.0F, configured.DispersionValue());
    EXPECT_TRUE(configured.CentreGroup());
    EXPECT_EQ(4u, root->dword(u"ControlInterval2").value());
    // The values −500, 0.5 and 50 are all taken here, so this call sends the second
    // HintShotParameters.
    EXPECT_TRUE(configured.SetShotParameters(-500, 0.1F, 1, 0.5F, 50.0F, false));
    EXPECT_EQ(-500, configured.FCoefficient());
    EXPECT_EQ(0.5F, configured.RealBreachTime());
    EXPECT_EQ(50.0F, configured.DispersionValue());
    EXPECT_EQ((std::vector<int>{HintShotParameters, HintShotParameters}), watcher.hints());
    EXPECT_TRUE(configured.SetShotParameters(-500, 0.1F, 1, 0.5F, 50.0F, false));
    EXPECT_EQ(2u, watcher.received.size()) << "nothing changed: no hint";
}

TEST_F(TalvoDataShotsTest, RealBreachIsTheTraceAtTheChosenTime)
{
    ASSERT_TRUE(
        data.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), Bstr("Ann").get(), 0, Bstr().get(), 0));
    // The negative breach time is accepted and turns UseRealBreaches on for the aiming recorded
    // afterwards.
    ASSERT_TRUE(data.SetShotParameters(0, 1.0F, 2, -0.5F, 0.0F, false));
    FakeDevice device;
    ComPtr<IAiming> aiming = record(device, 1);
    ComPtr<IShot> shot;
    ASSERT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
    // 300 samples at 200 a second moving (0.03, -0.02) mm each; the shot is at the last one, so half a second
    // before it is sample 199: (5.97, -3.98) mm.
    float x = 0;
    float y = 0;
    ASSERT_EQ(S_OK, shot->get_RealBreachX(&x));
    ASSERT_EQ(S_OK, shot->get_RealBreachY(&y));
    EXPECT_NEAR(5.97, x, 1e-4);
    EXPECT_NEAR(-3.98, y, 1e-4);
    ComPtr<IAimingAttr> attributes;
    VARIANT_BOOL real = VARIANT_FALSE;
    ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
    ASSERT_EQ(S_OK, attributes->get_UseRealBreaches(&real));
    EXPECT_EQ(VARIANT_TRUE, real);
    // Switching it off puts every real breach back to (0, 0).
    ASSERT_TRUE(data.SetShotParameters(0, 1.0F, 2, 0.0F, 0.0F, false));
    ASSERT_EQ(S_OK, shot->get_RealBreachX(&x));
    ASSERT_EQ(S_OK, attributes->get_UseRealBreaches(&real));
    EXPECT_EQ(0.0F, x);
    EXPECT_EQ(VARIANT_FALSE, real);
}

TEST_F(TalvoDataShotsTest, DispersionOffsetsComeFromTheGeneratorOnlyWhenOn)
{
    int drawn = 0;
    // The fourth constructor argument replaces the dispersion generator; this one counts its calls
    // and returns a tenth and minus a twentieth of the dispersion value.
    CTalvoData dispersed({nullptr, nullptr, nullptr, [&](float& dx, float& dy, float dispersion) {
                              ++drawn;
                              dx = dispersion / 10;
                              dy = -dispersion / 20;
                          }});
    ASSERT_TRUE(dispersed.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), Bstr("Ann").get(), 0,
                                      Bstr().get(), 12));
    ASSERT_TRUE(dispersed.SetShotParameters(12, 1.0F, 2, 0.0F, 20.0F, false));
    EXPECT_EQ(0, drawn) << "no shots yet";
    FakeDevice device;
    ComPtr<IAiming> aiming = device.newAiming();
    device.coordinates(aiming.get(), 300);
    ComPtr<IShot> shot;
    ASSERT_EQ(S_OK, aiming->AddShot(VARIANT_FALSE, shot.put()));
    ASSERT_TRUE(dispersed.AddShot(shot.get(), aiming.get()));
    float dx = 0;
    float dy = 0;
    EXPECT_EQ(S_OK, shot->get_OffsetX(&dx));
    EXPECT_EQ(S_OK, shot->get_OffsetY(&dy));
    // With dispersion 20 the stored offsets are 20 / 10 = 2 and −20 / 20 = −1.
    EXPECT_EQ(std::make_pair(2.0F, -1.0F), std::make_pair(dx, dy));
    // Turning dispersion off clears the offsets of shots already added without drawing again, so
    // the generator stays at one call.
    ASSERT_TRUE(dispersed.SetShotParameters(12, 1.0F, 2, 0.0F, 0.0F, false));
    EXPECT_EQ(S_OK, shot->get_OffsetX(&dx));
    EXPECT_EQ(0.0F, dx);
    EXPECT_EQ(1, drawn);
}

TEST_F(TalvoDataShotsTest, AShotWhoseAimingThePracticeRefusesIsNotAdded)
{
    struct Case {
        const char* name;
        const char* deviceEvent; // nullptr: no aiming
        bool added;
    };
    // Each case starts a fresh AR10 practice with the modified flag and hints cleared. Only an
    // aiming of the practice's own event lets the shot in, and a refusal leaves the document
    // unmodified, silent and without the shot.
    for (const Case& c : {Case{"the practice's event", "AR10", true}, Case{"another event", "AP10", false},
                          Case{"no aiming", nullptr, false}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(data.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), Bstr("Ann").get(), 0,
                                     Bstr().get(), 12));
        data.ClearModified();
        view.received.clear();
        // The no-aiming case still builds an AR10 aiming to create the shot, but passes null in
        // its place.
        FakeDevice device(c.deviceEvent ? c.deviceEvent : "AR10");
        ComPtr<IAiming> aiming = device.newAiming();
        device.coordinates(aiming.get(), 300);
        ComPtr<IShot> shot;
        ASSERT_EQ(S_OK, aiming->AddShot(VARIANT_FALSE, shot.put()));
        EXPECT_EQ(c.added, data.AddShot(shot.get(), c.deviceEvent ? aiming.get() : nullptr));
        EXPECT_EQ(c.added, data.IsModified());
        EXPECT_EQ(c.added ? std::vector<int>{HintShotAdded} : std::vector<int>{}, view.hints());
        EXPECT_EQ(c.added ? 1 : 0, positionOf(shot.get()));
    }
}

TEST_F(TalvoDataShotsTest, CentringKeepsTheMeanBreachOfTheGroupInTheCentre)
{
    ASSERT_TRUE(
        data.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), Bstr("Ann").get(), 0, Bstr().get(), 12));
    // The last argument turns centring on before any shot is recorded.
    ASSERT_TRUE(data.SetShotParameters(12, 1.0F, 2, 0.0F, 0.0F, true));
    FakeDevice device;
    for (const bool missed : {false, false, true, false}) {
        SCOPED_TRACE(missed);
        view.received.clear();
        (void)record(device, 1, missed);
        ASSERT_EQ(HintShotAdded, view.received.back().hint);
        // Only shots that are not missed report centring in their hint.
        EXPECT_EQ(!missed, view.received.back().payload.get<ShotAddedHint>()->centred);
        ComPtr<IShotCollection> match;
        LONG count = 0;
        ASSERT_TRUE(data.GetMatchShots(match));
        ASSERT_EQ(S_OK, match->get_Count(&count));
        double sumX = 0;
        double sumY = 0;
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IShot> shot;
            VARIANT_BOOL isMissed = VARIANT_FALSE;
            float x = 0;
            float y = 0;
            ASSERT_EQ(S_OK, match->get_Item(i, shot.put()));
            ASSERT_EQ(S_OK, shot->get_Missed(&isMissed));
            // Missed shots are left out of the sum, so it is the mean breach of the hits, not of
            // all shots, that must sit at the centre within 1e-3.
            if (isMissed == VARIANT_FALSE) {
                ASSERT_EQ(S_OK, shot->Breach(&x, &y));
                sumX += x;
                sumY += y;
            }
        }
        EXPECT_NEAR(0.0, sumX, 1e-3);
        EXPECT_NEAR(0.0, sumY, 1e-3);
    }
}

TEST_F(TalvoDataShotsTest, HidingTheCurrentShotMovesTheSelection)
{
    // Three match shots and no sightings. The current shot starts as the first, which the first
    // hide moves.
    open(3, 0);
    ComPtr<IShot> first = shotAt(1);
    ComPtr<IShot> second = shotAt(2);
    ComPtr<IShot> third = shotAt(3);
    ASSERT_TRUE(data.SetShotHidden(first.get(), true));
    ComPtr<IShot> current;
    ASSERT_TRUE(data.GetCurrentShot(current));
    EXPECT_EQ(second.get(), current.get()) << "to the next shot";
    ASSERT_TRUE(data.SetCurrentShot(third.get()));
    ASSERT_TRUE(data.SetShotHidden(third.get(), true));
    ASSERT_TRUE(data.GetCurrentShot(current));
    EXPECT_EQ(second.get(), current.get()) << "the last shot hands over to the one before";
    // Each hide sends HintReset, and the explicit SetCurrentShot sends HintCurrentShot; a hide
    // that moves the selection sends no HintCurrentShot of its own.
    EXPECT_EQ((std::vector<int>{HintReset, HintCurrentShot, HintReset}), view.hints());
    EXPECT_TRUE(data.IsModified());
    // Showing hidden shots again rebuilds the views; with none hidden nothing is said.
    view.received.clear();
    ASSERT_TRUE(data.SetIncludeHidden(true));
    EXPECT_EQ(std::vector<int>{HintReset}, view.hints());
    // open(2, 0) gives a practice with no hidden shots and clears the received hints.
    open(2, 0);
    ASSERT_TRUE(data.SetIncludeHidden(true));
    EXPECT_TRUE(view.received.empty());
}

TEST_F(TalvoDataShotsTest, DeletingSightingShotsMovesTheSelectionToTheFirstMatchShot)
{
    // The test runs with two match shots and with none. The two sighting shots sit at positions 1
    // and 2, and the first match shot, when there is one, at 3.
    for (const int match : {2, 0}) {
        SCOPED_TRACE(match);
        open(match, 2);
        data.SetShowSightings(true, false);
        ASSERT_TRUE(data.SetCurrentShot(shotAt(2).get()));
        ComPtr<IShot> firstMatch = match > 0 ? shotAt(3) : nullptr;
        view.received.clear();
        ASSERT_TRUE(data.DeleteSightingShots());
        ComPtr<IShot> current;
        // With no match shots nothing is current, and GetCurrentShot returns false.
        EXPECT_EQ(match > 0, data.GetCurrentShot(current));
        EXPECT_EQ(firstMatch.get(), current.get());
        // Deleting the sightings also switches showing them off, with a single HintReset for both
        // changes.
        EXPECT_FALSE(data.ShowSightings());
        EXPECT_EQ(std::vector<int>{HintReset}, view.hints());
        ComPtr<IShotCollection> sighting;
        LONG count = -1;
        ASSERT_TRUE(data.GetSightingShots(sighting));
        EXPECT_EQ(S_OK, sighting->get_Count(&count));
        EXPECT_EQ(0, count);
    }
}

TEST_F(TalvoDataShotsTest, AModelMustShareTheEventAndHoldMoreThanOneAiming)
{
    // The cases run in order against one document, so the last case sees the model accepted by the
    // third.
    open(3, 0);
    struct Case {
        const char* name;
        int match;
        int sighting;
        const char* event;
        bool accepted;
        std::vector<int> hints;
    };
    // A model needs the document's event and more than one aiming; the accepted one has two match
    // aimings and a sighting aiming. A refusal after an accepted model still sends HintModel and
    // leaves IsModelValid false.
    const Case cases[] = {
        {"one aiming", 1, 0, "AR10", false, {}},
        {"another event", 3, 0, "AP10", false, {}},
        {"accepted", 2, 1, "AR10", true, {HintModel}},
        {"refused after one", 1, 0, "AR10", false, {HintModel}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.received.clear();
        const Bstr path = writePractice(folder() / "model.tlv", c.match, c.sighting, c.event);
        EXPECT_EQ(c.accepted, data.OpenModel(path.get()));
        EXPECT_EQ(c.accepted, data.IsModelValid());
        EXPECT_EQ(c.hints, view.hints());
        if (!c.accepted) {
            continue;
        }
        ComPtr<IAimingCollection> aimings;
        ComPtr<IAiming> aiming;
        ComPtr<IAimingAttr> attributes;
        LONG count = 0;
        LONG coefficient = 0;
        ASSERT_TRUE(data.GetModelAimings(aimings));
        EXPECT_EQ(S_OK, aimings->get_Count(&count));
        EXPECT_EQ(2, count) << "the sighting aiming is gone";
        ASSERT_EQ(S_OK, aimings->get_Item(1, aiming.put()));
        ASSERT_EQ(S_OK, aiming->get_Attr(attributes.put()));
        ASSERT_EQ(S_OK, attributes->get_FCoefficient(&coefficient));
        // The model's aimings carry the document's FCoefficient.
        EXPECT_EQ(data.FCoefficient(), coefficient);

        ComPtr<IShot> modelShot;
        ComPtr<IAiming> found;
        ASSERT_EQ(S_OK, aiming->get_Shot(1, modelShot.put()));
        const ComPtr<IShot> ownShot = shotAt(1);
        // FindModelAiming searches only the model's aimings and FindAiming only the practice's, so
        // each refuses the other's shots, and a null shot finds nothing.
        EXPECT_TRUE(data.FindModelAiming(modelShot.get(), found));
        EXPECT_EQ(aiming.get(), found.get());
        EXPECT_FALSE(data.FindAiming(modelShot.get(), found)) << "the model's shots are not the practice's";
        EXPECT_FALSE(data.FindModelAiming(ownShot.get(), found));
        EXPECT_FALSE(data.FindModelAiming(nullptr, found));
    }
}

TEST_F(TalvoDataShotsTest, ACopyInAFolderLeavesTheDocumentOnItsOwnFile)
{
    open(2, 0);
    Bstr own;
    ASSERT_TRUE(data.GetFileName(own));
    const std::filesystem::path copies = folder() / "copies";
    std::filesystem::create_directories(copies);
    std::u16string reason;
    ASSERT_TRUE(data.SaveCopyToFolder(Bstr(copies.string()).get(), reason));
    Bstr after;
    ASSERT_TRUE(data.GetFileName(after));
    EXPECT_EQ(own, after);
    // The folder started empty, so exactly one entry means the copy wrote a single file there.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(copies), std::filesystem::directory_iterator()));
    EXPECT_FALSE(data.SaveCopyToFolder(Bstr().get(), reason));
}

} // namespace
