/*
 * Replay moves a mark over an aiming's trace on a timer that waits on a clock, draws through a
 * ReplayView and raises ReplayEvents; these tests drive it with a ManualClock and a RecordingView.
 * makeAiming builds aimings whose sample rate and shot places are known, so each expected position
 * follows from the elapsed virtual time, the speed and the rate. RecordingView keeps every draw
 * call and event as text, and its fields set what the replay sees of the view. Timed steps go
 * through advanceTo, which waits for the timer, moves the clock and pumps until the position is
 * reached, so a position is checked only once its step has been handled.
 */
#include "talvoboard/Replay.h"

#include "talvodata/Aiming.h"
#include "talvodata/tests/support/AimingBuilder.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IAimingTrace.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/Matchers.h"
#include "platform/time/ManualClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace talvoboard {
namespace {

using namespace std::chrono_literals;
using platform::com::ComPtr;
using platform::testing::pumpUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr LONG kRate = 200;
// At speed 100 one period moves the mark by exactly one sample.
constexpr auto kPeriod = 5ms; // 1000 / kRate

/// An aiming of `samples` samples at kRate per second with a shot after each index in `shotsAt`.
ComPtr<IAiming> makeAiming(int samples, std::vector<int> shotsAt, LONG rate = kRate)
{
    auto created = talvodata::CAiming::create();
    EXPECT_TRUE(created.hasValue());
    ComPtr<IAiming> aiming(created.value().get());
    ComPtr<IAimingAttr> attributes;
    ComPtr<IAimingTrace> trace;
    EXPECT_HR(S_OK, aiming->get_Attr(attributes.put()));
    EXPECT_HR(S_OK, aiming->get_Trace(trace.put()));
    EXPECT_HR(S_OK, attributes->put_SampleRate(rate));
    EXPECT_HR(S_OK, trace->put_WrapEnabled(VARIANT_FALSE));
    // Sample index gets the point (index, -index), and a shot is added right after each listed
    // sample. With shotsAt {50} a replay that starts at sample 0 is 50 samples before the shot,
    // which is -0.25 s at 200 per second, as the start test checks.
    for (int index = 0; index < samples; ++index) {
        EXPECT_HR(S_OK, trace->_Add(index, -index));
        // A duplicate in shotsAt adds a second shot after the same sample.
        for (int shotIndex : shotsAt) {
            if (shotIndex == index) {
                ComPtr<IShot> shot;
                EXPECT_HR(S_OK, aiming->AddShot(VARIANT_FALSE, shot.put()));
            }
        }
    }
    return aiming;
}

// A failing get_Shot is recorded as a non-fatal failure and the test goes on with whatever the
// pointer holds.
ComPtr<IShot> shotOf(IAiming* aiming, LONG index)
{
    ComPtr<IShot> shot;
    EXPECT_HR(S_OK, aiming->get_Shot(index, shot.put()));
    return shot;
}

// Turns an event into the text RecordingView stores, so expectations are plain strings; any value
// outside the four named ones gives "?".
const char* nameOf(ReplayEvent event)
{
    switch (event) {
    case ReplayEvent::Started:
        return "Started";
    case ReplayEvent::PositionChanged:
        return "PositionChanged";
    case ReplayEvent::Paused:
        return "Paused";
    case ReplayEvent::Ended:
        return "Ended";
    }
    return "?";
}

/// Records what the replay draws and raises.
class RecordingView final : public ReplayView {
public:
    // The three getters report whatever the test last set in updates, replayMark and heading, so a
    // test can switch off fine-grained drawing or the mark, or change the heading length, between
    // steps.
    bool updatesEnabled() const override { return updates; }
    bool displaysReplayMark() const override { return replayMark; }
    float headingLength() const override { return heading; }
    void refresh() override { drawn.push_back("refresh"); }
    void drawCaption() override { drawn.push_back("caption"); }
    void invalidateCaption() override { drawn.push_back("hide caption"); }
    // Ranged draws are stored as "what from..to", the form the expected lists use.
    void drawBreachesAndTrace(LONG from, LONG to) override { record("breaches and trace", from, to); }
    void drawTrace(LONG from, LONG to) override { record("trace", from, to); }
    void drawHeading(LONG from, LONG to) override { record("heading", from, to); }
    // The event is logged before the handler runs, so an event the handler causes, such as a new
    // replay's Started, is listed after it.
    void raise(ReplayEvent event) override
    {
        events.push_back(nameOf(event));
        // A copy, because a handler may replace itself.
        if (const auto handler = onEvent) {
            handler(event);
        }
    }

    void record(const char* what, LONG from, LONG to)
    {
        drawn.push_back(std::string(what) + " " + std::to_string(from) + ".." + std::to_string(to));
    }
    // Clears both logs, so a test checks only what follows its setup.
    void forget()
    {
        drawn.clear();
        events.clear();
    }

    // With updates false the replay asks only for refresh() where it would otherwise draw caption,
    // heading or trace.
    bool updates = true;
    bool replayMark = true;
    // Heading length in seconds; at 200 samples a second, 0.1 gives the 20-sample heading seen in
    // the heading and position tests.
    float heading = 0.1f;
    std::vector<std::string> drawn;
    std::vector<std::string> events;
    // Optional hook run inside raise(), letting a test act on the replay while it is still raising
    // an event.
    std::function<void(ReplayEvent)> onEvent;
};

// Members are built in declaration order, so the clock and view exist before the Replay built from
// them and are destroyed after it.
class ReplayTest : public ::testing::Test {
protected:
    /// Lets the timer thread see `step` of virtual time and waits for the step that takes the mark to `expected`.
    void advanceTo(std::chrono::milliseconds step, LONG expected)
    {
        // Fails at once when the replay has stopped, since moving the clock then could not move
        // the mark.
        ASSERT_TRUE(replay.isTimerRunning());
        // Waits until one party waits on the clock, so the advance is not made before the timer
        // thread is waiting for it.
        clock.awaitWaiters(1);
        clock.advance(step);
        // On failure the message shows the position actually reached.
        ASSERT_TRUE(pumpUntil([&] { return replay.position() == expected; })) << "at " << replay.position();
    }

    platform::time::ManualClock clock;
    RecordingView view;
    Replay replay{view, clock};
};

TEST_F(ReplayTest, MarkFollowsTheSampleRateAtTheReplaySpeed)
{
    struct Case {
        LONG speed;
        int periods;
        LONG expected;
    };
    // Expected end values follow the per-period formula below. At speed 50 the replay runs 100
    // samples a second, so 7 periods are 35 ms, or 3.5 samples, truncated to 3. At 300 it runs 600
    // a second, so 4 periods are 20 ms, or 12 samples. At 10 it runs 20 a second, so 10 periods
    // are 50 ms, or 1 sample.
    const Case cases[] = {
        {100, 1, 1}, {100, 7, 7}, {50, 7, 3}, {50, 8, 4}, {300, 4, 12}, {10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.periods << " periods");
        // Speed is set before the aiming, so each case's replay starts at that speed and from
        // sample 0.
        ASSERT_HR(S_OK, replay.setSpeed(c.speed));
        ASSERT_HR(S_OK, replay.setAiming(makeAiming(400, {300}).get()));
        EXPECT_EQ(0, replay.position());
        for (int period = 1; period <= c.periods; ++period) {
            // Each period moves it by whole samples only, truncated from the time since the start.
            const LONG expected = static_cast<LONG>(period * 5 * (c.speed * kRate / 100) / 1000);
            // In a period where the truncated value does not change, the check passes as soon as
            // the position matches.
            advanceTo(kPeriod, expected);
        }
        EXPECT_EQ(c.expected, replay.position());
        // Stopping releases the aiming before the next case sets a new one.
        replay.stop();
    }
}

TEST_F(ReplayTest, AShotIndexFarOutsideTheTraceKeepsTheMarkOnTheTrace)
{
    // The shot's trace index is put at either end of LONG. Seconds must stay finite, and any
    // requested time must land on one of the 400 samples, 0 to 399.
    for (const LONG index : {std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::min()}) {
        SCOPED_TRACE(index);
        const auto aiming = talvodata::testsupport::withTraceIndex(
            talvodata::testsupport::AimingBuilder().stopSliding().samples(300).shot().samples(100).build().get(),
            index);
        ASSERT_TRUE(aiming);
        ASSERT_HR(S_OK, replay.setAiming(aiming.get()));
        float seconds = 0.0f;
        EXPECT_HR(S_OK, replay.positionSeconds(&seconds));
        EXPECT_TRUE(std::isfinite(seconds));
        for (const float to : {-1e9f, 0.0f, 1e9f}) {
            ASSERT_HR(S_OK, replay.setPositionSeconds(to));
            EXPECT_GE(replay.position(), 0);
            EXPECT_LE(replay.position(), 399);
        }
        replay.stop();
    }
}

TEST_F(ReplayTest, OneSecondAtTwoHundredSamplesMovesTwoHundredOrHundredAtHalfSpeed)
{
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {900}).get()));
    // At speed 100 and 200 samples a second, 1000 ms moves 200 samples. At speed 50 the next 1000
    // ms adds only 100, giving 300.
    advanceTo(1000ms, 200);
    ASSERT_HR(S_OK, replay.setSpeed(50));
    advanceTo(1000ms, 300);
}

TEST_F(ReplayTest, SpeedChangeContinuesFromTheCurrentSample)
{
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {900}).get()));
    advanceTo(500ms, 100);
    // After 500 ms the mark is at 100. At speed 300 the replay runs 600 samples a second, so 100
    // ms more adds 60 to reach 160, counted from the current sample.
    ASSERT_HR(S_OK, replay.setSpeed(300));
    EXPECT_EQ(100, replay.position());
    // Measured from the start at the new speed it would be at 360 already.
    advanceTo(100ms, 160);
}

TEST_F(ReplayTest, SpeedOutsideTenToThreeHundredIsRefused)
{
    // Out-of-range speeds give E_INVALIDARG and leave the default 100 in place; the bounds 10 and
    // 300 themselves are accepted.
    for (LONG speed : {9, 301, 0, -100}) {
        SCOPED_TRACE(speed);
        EXPECT_HR(E_INVALIDARG, replay.setSpeed(speed));
        EXPECT_EQ(100, replay.speed());
    }
    for (LONG speed : {10, 300}) {
        SCOPED_TRACE(speed);
        EXPECT_HR(S_OK, replay.setSpeed(speed));
        EXPECT_EQ(speed, replay.speed());
    }
}

TEST_F(ReplayTest, StartRaisesStartedThenPositionChangedAndShowsTheCaption)
{
    // Starting raises Started then PositionChanged and draws the caption at once. The mark is at
    // sample 0, 50 samples before the shot.
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {50}).get()));
    EXPECT_THAT(view.events, ElementsAre("Started", "PositionChanged"));
    EXPECT_THAT(view.drawn, ElementsAre("caption"));
    EXPECT_TRUE(replay.isCaptionShown());
    EXPECT_TRUE(replay.isTimerRunning());
    float seconds = 1.0f;
    ASSERT_HR(S_OK, replay.positionSeconds(&seconds));
    EXPECT_FLOAT_EQ(-0.25f, seconds);

    view.forget();
    // With updates off the same start only asks for a refresh.
    view.updates = false;
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {50}).get()));
    EXPECT_THAT(view.drawn, ElementsAre("refresh"));
}

TEST_F(ReplayTest, PauseHoldsTheMarkAndResumeContinuesWithoutAJump)
{
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {900}).get()));
    // After 500 ms the mark is at 100. Pausing raises Paused, refreshes and stops the timer.
    advanceTo(500ms, 100);
    view.forget();

    replay.setPaused(true);
    EXPECT_THAT(view.events, ElementsAre("Paused"));
    EXPECT_THAT(view.drawn, ElementsAre("refresh"));
    EXPECT_FALSE(replay.isTimerRunning());
    // Two seconds pass while paused and a stray step runs, yet the mark stays at 100. A second
    // pause raises no further event.
    clock.advance(2000ms);
    replay.step(); // A replay message that was still queued.
    EXPECT_EQ(100, replay.position());
    replay.setPaused(true);
    EXPECT_THAT(view.events, ElementsAre("Paused"));

    view.forget();
    // Resuming raises Started and counts from the resume: 250 ms adds 50 samples to reach 150,
    // with nothing added for the paused time.
    replay.setPaused(false);
    EXPECT_THAT(view.events, ElementsAre("Started"));
    EXPECT_THAT(view.drawn, ElementsAre("refresh"));
    advanceTo(250ms, 150);
}

TEST_F(ReplayTest, PausingOrResumingWithoutAReplayRaisesNothing)
{
    // Without an aiming, pause and resume each refresh the view but raise no event and start no
    // timer.
    replay.setPaused(true);
    replay.setPaused(false);
    EXPECT_THAT(view.events, IsEmpty());
    EXPECT_FALSE(replay.isTimerRunning());
    EXPECT_THAT(view.drawn, ElementsAre("refresh", "refresh"));
}

TEST_F(ReplayTest, ReachingTheLastSampleRaisesEndReplayOnceAndReleasesTheReplay)
{
    const ComPtr<IAiming> aiming = makeAiming(50, {40});
    ASSERT_HR(S_OK, replay.setAiming(aiming.get()));
    view.forget();
    clock.awaitWaiters(1);
    // Ten seconds is far past the 50 samples, so the step stops at the last sample, 49. It raises
    // PositionChanged then Ended, stops the timer, releases the aiming and hides the caption.
    clock.advance(10s);
    ASSERT_TRUE(pumpUntil([&] { return !view.events.empty(); }));
    EXPECT_THAT(view.events, ElementsAre("PositionChanged", "Ended"));
    EXPECT_EQ(49, replay.position());
    EXPECT_FALSE(replay.isTimerRunning());
    EXPECT_EQ(nullptr, replay.aiming());
    EXPECT_FALSE(replay.isCaptionShown());

    // A late step after the end raises nothing more.
    replay.step();
    EXPECT_THAT(view.events, ElementsAre("PositionChanged", "Ended"));
}

TEST_F(ReplayTest, AimingWithoutShotsNeverStarts)
{
    // An aiming with no shots is accepted with S_OK, but nothing is drawn or raised. The shot
    // stays null, the position reads 0 s, and pause and resume stay silent.
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {}).get()));
    EXPECT_THAT(view.events, IsEmpty());
    EXPECT_THAT(view.drawn, IsEmpty());
    EXPECT_FALSE(replay.isTimerRunning());
    ComPtr<IShot> shot;
    EXPECT_HR(S_OK, replay.shot(shot.put()));
    EXPECT_EQ(nullptr, shot);
    float seconds = 1.0f;
    EXPECT_HR(S_OK, replay.positionSeconds(&seconds));
    EXPECT_EQ(0.0f, seconds);
    replay.setPaused(true);
    replay.setPaused(false);
    EXPECT_THAT(view.events, IsEmpty());
}

TEST_F(ReplayTest, AnAimingWithoutShotsStopsTheFormerReplaysTimer)
{
    // Swapping to a shotless aiming must still stop the timer the first replay started.
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {50}).get()));
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {}).get()));
    EXPECT_FALSE(replay.isTimerRunning());
}

TEST_F(ReplayTest, EndReplayHandlerMayClearTheReplay)
{
    // Clearing from inside the Ended handler leaves the replay stopped and empty.
    view.onEvent = [&](ReplayEvent event) {
        if (event == ReplayEvent::Ended) {
            replay.clear();
        }
    };
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(20, {10}).get()));
    view.forget();
    clock.awaitWaiters(1);
    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return !view.events.empty(); }));
    EXPECT_THAT(view.events, ElementsAre("PositionChanged", "Ended"));
    EXPECT_FALSE(replay.isTimerRunning());
    EXPECT_EQ(nullptr, replay.aiming());
}

TEST_F(ReplayTest, EndReplayHandlerMayStartTheNextReplay)
{
    const ComPtr<IAiming> next = makeAiming(100, {50});
    // The handler drops itself so it runs only once. Starting the next replay from inside Ended
    // leaves that replay running from sample 0, and 100 ms later it is at 20.
    view.onEvent = [&](ReplayEvent event) {
        if (event == ReplayEvent::Ended) {
            view.onEvent = nullptr;
            EXPECT_HR(S_OK, replay.setAiming(next.get()));
        }
    };
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(20, {10}).get()));
    clock.awaitWaiters(1);
    clock.advance(1s);
    ASSERT_TRUE(pumpUntil([&] { return replay.aiming() == next.get(); }));
    EXPECT_TRUE(replay.isTimerRunning());
    EXPECT_EQ(0, replay.position());
    advanceTo(100ms, 20);
}

TEST_F(ReplayTest, PositionHandlerMayStopTheReplayWithoutAnEnd)
{
    view.onEvent = [&](ReplayEvent event) {
        if (event == ReplayEvent::PositionChanged) {
            EXPECT_HR(S_OK, replay.setAiming(nullptr));
        }
    };
    // The start's own PositionChanged already stops it.
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(20, {10}).get()));
    EXPECT_THAT(view.events, ElementsAre("Started", "PositionChanged"));
    EXPECT_FALSE(replay.isTimerRunning());
}

TEST_F(ReplayTest, StopHidesTheCaptionAndReleasesWithoutEndReplay)
{
    // Stop hides the caption through invalidateCaption, raises no Ended and releases the aiming.
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {50}).get()));
    view.forget();
    replay.stop();
    EXPECT_THAT(view.events, IsEmpty());
    EXPECT_THAT(view.drawn, ElementsAre("hide caption"));
    EXPECT_FALSE(replay.isTimerRunning());
    EXPECT_FALSE(replay.isCaptionShown());
    EXPECT_EQ(nullptr, replay.aiming());

    // Without the mark nothing is invalidated, but no stale caption is left to show later.
    view.replayMark = false;
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(100, {50}).get()));
    view.forget();
    replay.stop();
    EXPECT_THAT(view.drawn, IsEmpty());
    EXPECT_FALSE(replay.isCaptionShown());
}

TEST_F(ReplayTest, DestroyingARunningReplayStopsItsTimer)
{
    auto running = std::make_unique<Replay>(view, clock);
    ASSERT_HR(S_OK, running->setAiming(makeAiming(100, {50}).get()));
    clock.awaitWaiters(1);
    clock.advance(kPeriod); // A replay message may still be queued for the window.
    running.reset();
    // After the reset, posted events are delivered; only the start's two events may appear in the
    // log.
    QCoreApplication::sendPostedEvents();
    EXPECT_THAT(view.events, ElementsAre("Started", "PositionChanged"));
}

TEST_F(ReplayTest, CaptionBlinksWithTheReplayedTime)
{
    // A heading length of 0 keeps heading draws out of the list, leaving caption changes and trace
    // draws.
    view.heading = 0.0f;
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {900}).get()));
    view.forget();
    advanceTo(250ms, 50);  // k = 1: hidden
    advanceTo(250ms, 100); // k = 2: shown
    advanceTo(100ms, 120); // Still shown.
    // Each 50-sample step is 250 ms of replayed time. The caption is hidden after the first step,
    // shown after the second and left alone at 120 samples, and each change is drawn before that
    // step's trace.
    EXPECT_THAT(view.drawn, ElementsAre("hide caption", "trace 0..50", "caption", "trace 50..100", "trace 100..120"));

    view.forget();
    // With the mark off the caption is neither toggled nor drawn and stays shown; only the trace
    // is drawn.
    view.replayMark = false;
    advanceTo(250ms, 170);
    EXPECT_THAT(view.drawn, ElementsAre("trace 120..170"));
    EXPECT_TRUE(replay.isCaptionShown());
}

TEST_F(ReplayTest, StepDrawsTheHeadingAndRepaintsWhatLeftIt)
{
    // The heading is 0.1 s, which is 20 samples. Each step draws it over the last 20 samples
    // (-10..10 at position 10), then repaints as trace the part the heading has left since the
    // step before: 0..30 when it moved to 30..50, and 30..230 next.
    view.replayMark = false;
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {300}).get()));
    view.forget();
    advanceTo(50ms, 10); // Heading 20 samples: nothing left it yet.
    advanceTo(200ms, 50);
    advanceTo(1000ms, 250);
    EXPECT_THAT(view.drawn,
                ElementsAre("heading -10..10", "heading 30..50", "trace 0..30", "heading 230..250", "trace 30..230"));

    // Once a step crosses the shot, a single breaches-and-trace draw replaces the heading and
    // trace draws.
    view.forget();
    advanceTo(500ms, 350); // Passes the shot at 299.
    EXPECT_THAT(view.drawn, ElementsAre("breaches and trace 50..350"));

    view.forget();
    // With updates off a step only refreshes.
    view.updates = false;
    advanceTo(50ms, 360);
    EXPECT_THAT(view.drawn, ElementsAre("refresh"));
}

TEST_F(ReplayTest, SetPositionDrawsForwardsRepaintsBackwardsAndRaisesNothing)
{
    view.replayMark = false;
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {100}).get())); // The shot at trace index 100.
    view.forget();
    struct Case {
        float seconds;
        LONG position;
        std::vector<std::string> drawn;
    };
    // Cases run in order from the start at 0, with the shot at 100 and 200 samples a second. -0.2
    // s is sample 60 and draws heading 40..60 and trace 0..40, and repeating it draws nothing. 0.1
    // s is sample 120 and crosses the shot. -0.5 s goes back to 0 and repaints with refresh. -30 s
    // clamps to 0 and changes nothing. 1e30 clamps to the last sample, 999.
    const std::vector<Case> cases = {
        {-0.2f, 60, {"heading 40..60", "trace 0..40"}},
        {-0.2f, 60, {}},
        {0.1f, 120, {"breaches and trace -140..120"}},
        {-0.5f, 0, {"refresh"}},
        {-30.0f, 0, {}},
        {1e30f, 999, {"breaches and trace -200..999"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        view.forget();
        ASSERT_HR(S_OK, replay.setPositionSeconds(c.seconds));
        EXPECT_EQ(c.position, replay.position());
        EXPECT_EQ(c.drawn, view.drawn);
        // No setting of the position raises an event.
        EXPECT_THAT(view.events, IsEmpty());
    }
    // NaN is refused and the mark stays where the last case left it.
    EXPECT_HR(E_INVALIDARG, replay.setPositionSeconds(std::nanf("")));
    EXPECT_EQ(999, replay.position());
}

TEST_F(ReplayTest, SetPositionRebasesSoTheReplayGoesOnFromThere)
{
    ASSERT_HR(S_OK, replay.setAiming(makeAiming(1000, {500}).get()));
    // After 100 ms the mark is at 20. -1 s jumps to 300, that is 500 minus 200 samples, and the
    // next 100 ms counts from there, reaching 320.
    advanceTo(100ms, 20);
    ASSERT_HR(S_OK, replay.setPositionSeconds(-1.0f)); // 500 - 200
    advanceTo(100ms, 320);

    replay.setPaused(true);
    // Setting 0 s while paused moves to the shot at 500. The second spent paused is not counted,
    // so 100 ms after resuming gives 520.
    ASSERT_HR(S_OK, replay.setPositionSeconds(0.0f));
    clock.advance(1s);
    replay.setPaused(false);
    advanceTo(100ms, 520);
}

TEST_F(ReplayTest, SetPositionWithoutAReplayDoesNothing)
{
    // Without an aiming, setting the position succeeds and draws nothing, and reading it gives 0
    // s; a null out pointer gives E_POINTER.
    EXPECT_HR(S_OK, replay.setPositionSeconds(1.0f));
    EXPECT_THAT(view.drawn, IsEmpty());
    float seconds = 1.0f;
    EXPECT_HR(S_OK, replay.positionSeconds(&seconds));
    EXPECT_EQ(0.0f, seconds);
    EXPECT_HR(E_POINTER, replay.positionSeconds(nullptr));
}

TEST_F(ReplayTest, ReplayShotMustBeAShotOfTheReplayAiming)
{
    const ComPtr<IAiming> aiming = makeAiming(300, {100, 200});
    const ComPtr<IAiming> other = makeAiming(300, {100});
    // setShot is refused before any aiming is set, for a shot of another aiming and for null; the
    // replay keeps the shot it started with.
    EXPECT_HR(E_INVALIDARG, replay.setShot(shotOf(aiming.get(), 2).get()));
    ASSERT_HR(S_OK, replay.setAiming(aiming.get()));
    EXPECT_HR(E_INVALIDARG, replay.setShot(shotOf(other.get(), 1).get()));
    EXPECT_HR(E_INVALIDARG, replay.setShot(nullptr));
    ComPtr<IShot> shot;
    ASSERT_HR(S_OK, replay.shot(shot.put()));
    EXPECT_EQ(shotOf(aiming.get(), 1), shot);

    // Choosing the second shot restarts at sample 0, which is 200 samples before it, so the
    // position reads -1 s.
    ASSERT_HR(S_OK, replay.setShot(shotOf(aiming.get(), 2).get()));
    ASSERT_HR(S_OK, replay.shot(shot.put()));
    EXPECT_EQ(shotOf(aiming.get(), 2), shot);
    EXPECT_EQ(0, replay.position());
    float seconds = 0.0f;
    ASSERT_HR(S_OK, replay.positionSeconds(&seconds));
    EXPECT_FLOAT_EQ(-1.0f, seconds);

    // Null out pointers give E_INVALIDARG here, where positionSeconds gives E_POINTER.
    EXPECT_HR(E_INVALIDARG, replay.shot(nullptr));
    EXPECT_HR(E_INVALIDARG, replay.aiming(nullptr));
}

} // namespace
} // namespace talvoboard
