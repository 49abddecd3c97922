#include "talvodesk/core/trace/TraceViewLogic.h"

#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/testing/RecordingTone.h"
#include "talvodesk/core/testing/RecordingTraceHost.h"
#include "talvodesk/core/testing/RecordingView.h"

#include "talvoboard/tests/support/Targets.h"
#include "talvodata/tests/support/AimingBuilder.h"
#include "talvodata/tests/support/Events.h"

#include "interfaces/talvoboard/DispIds.h"
#include "platform/com/Bstr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Variant.h"
#include "platform/testing/Matchers.h"
#include "platform/time/ManualClock.h"

#include <gtest/gtest.h>

namespace talvodesk {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using testsupport::RecordingTone;
using testsupport::RecordingTraceHost;
using testsupport::RecordingView;
using namespace std::chrono_literals;

// OLE date whose fraction .5 is 12:00. It is the clock's start time and the default enter time of
// a shot.
constexpr DATE kNoon = 46000.5;

// Members are built in declaration order, so the clock, options, host, tone and document all exist
// before `logic`, which is given references to them.
class TraceViewLogicTest : public testing::Test {
protected:
    TraceViewLogicTest() : clock(kNoon), logic(host, options, clock, &tone)
    {
        // Turns smooth zoom off so that zoom changes land at once and can be read straight back.
        // Tests that need the animation set this option to 1 again.
        options.targetSmoothZoom = 0;
        logic.setTarget(talvoboard::testsupport::makeTarget());
        data.AddView(&logic);
        data.AddView(&watcher);
    }
    // Both views are removed in the destructor body, which runs before any member (the document
    // included) is destroyed.
    ~TraceViewLogicTest() override
    {
        data.RemoveView(&watcher);
        data.RemoveView(&logic);
    }

    // Loop tests call this once per case to restart the practice. The event name is kept so that
    // later aimings in `shoot` are built for the same event.
    void newPractice(const char* event = "AR10")
    {
        eventName = event;
        ASSERT_TRUE(data.NewPractice(talvodata::testsupport::shippedEvent(event).get(), Bstr("Ann").get(), -1,
                                     Bstr().get(), 12));
        data.UpdateAllViews(nullptr, HintReset);
    }

    /// A recorded aiming whose trace rests at (x, y) millimetres, with one shot, told to the views as the live
    /// shot and made current, as the frame does.
    ComPtr<IShot> shoot(float x, float y, bool missed = false, DATE entered = kNoon)
    {
        // The builder takes hundredths of a millimetre, so 1.4 mm becomes 140.
        ComPtr<IAiming> aiming =
            talvodata::testsupport::AimingBuilder(eventName).at(std::lround(x * 100), std::lround(y * 100)).build();
        ComPtr<IAimingAttr> attributes;
        EXPECT_HR(S_OK, aiming->get_Attr(attributes.put()));
        EXPECT_HR(S_OK, attributes->put_Match(VARIANT_TRUE));
        EXPECT_HR(S_OK, attributes->put_EnterTime(entered));
        // The start hint goes out before the trace and shot exist, as it does for a live aiming.
        // This is also the hint that clears drag corrections left from the previous aiming.
        data.UpdateAllViews(nullptr, HintStartAiming, AimingHint{aiming.get()});
        ComPtr<IAimingTrace> trace;
        EXPECT_HR(S_OK, aiming->get_Trace(trace.put()));
        // 300 identical samples keep every point of the trace at (x, y). The mark is drawn at the
        // average of the control interval, so it lands exactly on x.
        for (int i = 0; i < 300; ++i) {
            EXPECT_HR(S_OK, trace->_Add(std::lround(x * 100), std::lround(y * 100)));
        }
        ComPtr<IShot> shot;
        EXPECT_HR(S_OK, aiming->AddShot(missed ? VARIANT_TRUE : VARIANT_FALSE, shot.put()));
        // The shot is added to the document and then made current. Making it current is what lets
        // the logic treat it as the live shot.
        EXPECT_TRUE(data.AddShot(shot.get(), aiming.get()));
        (void)data.SetCurrentShot(shot.get());
        return shot;
    }

    // If the getter fails, these helpers record a test failure and return a sentinel: -1 for the
    // zoom and element count, an empty label, or false.
    float zoom()
    {
        float value = -1;
        EXPECT_HR(S_OK, target()->get_Zoom(&value));
        return value;
    }
    std::u16string label(LONG position)
    {
        Bstr text;
        EXPECT_HR(S_OK, target()->get_Label(position, text.put()));
        return std::u16string(text.view());
    }
    LONG elements()
    {
        LONG count = -1;
        EXPECT_HR(S_OK, target()->get_ElementCount(&count));
        return count;
    }
    // Takes a pointer to one of ITarget's VARIANT_BOOL getters, such as `get_Dragable`, so one
    // helper can read any flag.
    bool targetFlag(HRESULT (ITarget::*get)(VARIANT_BOOL*))
    {
        VARIANT_BOOL value = VARIANT_FALSE;
        EXPECT_HR(S_OK, (target()->*get)(&value));
        return value == VARIANT_TRUE;
    }
    ITarget* target() { return logic.target(); }

    const char* eventName = "AR10";
    platform::time::ManualClock clock;
    COptions options;
    RecordingTraceHost host;
    RecordingTone tone;
    CTalvoData data;
    TraceViewLogic logic;
    RecordingView watcher;
};

// The reset picks the start zoom from the mode: 8 in expert mode, 6 in plain. The label colour is
// always white (0xFFFFFF).
TEST_F(TraceViewLogicTest, ResetStartsFromTheStoredZoomAndTheTraceColours)
{
    for (const bool expert : {true, false}) {
        SCOPED_TRACE(expert ? "expert" : "plain");
        options.advancedMode = expert ? 1 : 0;
        newPractice();
        EXPECT_EQ(expert ? 8.0F : 6.0F, logic.storedZoom());
        EXPECT_EQ(expert ? 8.0F : 6.0F, zoom());
        OLE_COLOR color = 0;
        EXPECT_HR(S_OK, target()->get_TraceColor(&color));
        EXPECT_EQ(options.traceColorBeforeShot, color);
        EXPECT_HR(S_OK, target()->get_LabelColor(&color));
        EXPECT_EQ(0xFFFFFFu, color);
    }
    // Expert mode toggled: the start zoom follows it.
    options.advancedMode = 1;
    // Sending only the expert-mode hint, without a new practice, is enough to move the stored
    // zoom.
    data.UpdateAllViews(nullptr, HintExpertMode);
    EXPECT_EQ(8.0F, logic.storedZoom());
}

// Speed and colour reach the control when their flags are passed. The label keeps " 10.4 " until
// the trace-display flag arrives, and only then does the label drop the result shown there.
TEST_F(TraceViewLogicTest, ChangedOptionsReachTheControl)
{
    newPractice();
    (void)shoot(1.4F, 0.0F);
    options.replaySpeed = 250;
    options.traceColorBeforeShot = 0x123456;
    options.targetResult = 0;
    logic.OptionsChanged(kOptionsChangedReplaySpeed | kOptionsChangedColors);
    LONG speed = 0;
    OLE_COLOR color = 0;
    EXPECT_HR(S_OK, target()->get_ReplaySpeed(&speed));
    EXPECT_HR(S_OK, target()->get_TraceColor(&color));
    EXPECT_EQ(250, speed);
    EXPECT_EQ(0x123456u, color);
    EXPECT_EQ(u" 10.4 ", label(1));
    logic.OptionsChanged(kOptionsChangedTraceDisplay);
    EXPECT_EQ(u"", label(1));
}

// Zoom is the result minus one, capped at the stored zoom and floored at 0. For example, 8.3 gives
// 7.3, 10.4 gives 9.4 capped to 8, and a 0.0 miss gives -1 raised to 0.
TEST_F(TraceViewLogicTest, ShotZoomsToResultLessOneWithinStoredZoom)
{
    newPractice(); // Expert mode: stored zoom 8.
    struct Case {
        float x;
        float expectedResult; // Checked first, so the zoom below follows from it.
        float expectedZoom;
    };
    const Case cases[] = {
        {1.4F, 10.4F, 8.0F}, {6.65F, 8.3F, 7.3F}, {8.65F, 7.5F, 6.5F},
        {24.9F, 1.0F, 0.0F}, {40.0F, 0.0F, 0.0F}, // Would be below 0.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ComPtr<IShot> shot = shoot(c.x, 0);
        float result = 0;
        ASSERT_HR(S_OK, shot->get_Result(&result));
        ASSERT_FLOAT_EQ(c.expectedResult, result);
        EXPECT_FLOAT_EQ(c.expectedZoom, zoom());
    }
}

// A manual zoom of 10 is stored capped at 9 (expert) or 7 (plain). The next shot's 9.4 is then
// held to that cap.
TEST_F(TraceViewLogicTest, ManualZoomIsCappedForLaterShots)
{
    for (const bool expert : {true, false}) {
        SCOPED_TRACE(expert ? "expert" : "plain");
        options.advancedMode = expert ? 1 : 0;
        newPractice();
        ASSERT_HR(S_OK, target()->put_Zoom(10.0F)); // As far as the control goes.
        logic.OnZoomChanged();
        EXPECT_EQ(expert ? 9.0F : 7.0F, logic.storedZoom());
        (void)shoot(1.4F, 0); // 10.4
        EXPECT_EQ(expert ? 9.0F : 7.0F, zoom());
    }
}

// The expected zooms fit a linear move from 2 to 7 over 500 ms. For example, 2 + 5 × 260 / 500 =
// 4.6. At 540 ms the value is clamped to 7 and the timer is not rearmed. The first tick uses 10 ms
// and every later tick uses 50 ms. Starting 20 ms before the 32-bit wrap makes the second step
// cross it.
TEST_F(TraceViewLogicTest, SmoothZoomStepsOnTheClock)
{
    options.targetSmoothZoom = 1;
    newPractice();
    ASSERT_HR(S_OK, target()->put_Zoom(2.0F));
    // Near the 32-bit wrap of the tick counter, which the elapsed time must survive.
    clock.advance(std::chrono::milliseconds(0xFFFFFFFFLL - 20));
    logic.StartSmoothZoom(7.0F);
    EXPECT_EQ(10ms, host.timers.at(TraceViewLogic::TimerZoom));
    EXPECT_TRUE(logic.animating());
    struct Step {
        std::chrono::milliseconds advance;
        float zoom;
        bool timerAgain;
    };
    const Step steps[] = {
        {10ms, 2.1F, true}, {50ms, 2.6F, true}, {200ms, 4.6F, true}, {230ms, 6.9F, true}, {50ms, 7.0F, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "after " << s.advance.count() << " ms");
        clock.advance(s.advance);
        logic.OnTimer(TraceViewLogic::TimerZoom);
        EXPECT_NEAR(s.zoom, zoom(), 1e-4);
        EXPECT_EQ(s.timerAgain, host.timers.count(TraceViewLogic::TimerZoom) == 1);
        if (s.timerAgain) {
            EXPECT_EQ(50ms, host.timers.at(TraceViewLogic::TimerZoom));
        }
    }
    EXPECT_FALSE(logic.animating());

    // A manual zoom stops the animation; a right click zooms out to 0.
    logic.StartSmoothZoom(3.0F);
    logic.OnZoomChanged();
    EXPECT_FALSE(logic.animating());
    EXPECT_EQ(0u, host.timers.count(TraceViewLogic::TimerZoom));
    logic.OnRightClick(1.0F, 1.0F);
    clock.advance(600ms);
    logic.OnTimer(TraceViewLogic::TimerZoom);
    EXPECT_EQ(0.0F, zoom());
}

// The event parameter `_zoom_disable_animation` = 1 makes `StartSmoothZoom` set the target zoom
// directly, with no timer armed.
TEST_F(TraceViewLogicTest, ZoomWithoutAnimationIsOneStep)
{
    options.targetSmoothZoom = 1;
    newPractice();
    ComPtr<IEventParams> event;
    ASSERT_TRUE(data.GetEvent(event));
    ASSERT_HR(S_OK, event->put_Value(Bstr("_zoom_disable_animation").get(), Variant::fromInt32(1).get()));
    logic.StartSmoothZoom(3.5F);
    EXPECT_EQ(3.5F, zoom());
    EXPECT_FALSE(logic.animating());
    EXPECT_TRUE(host.timers.empty());
}

// Only the shot that the latest aiming produced can be dragged or selected. Each drag adds end
// minus start to the correction: (1, -2) + (0.5, 0.5) = (1.5, -1.5).
TEST_F(TraceViewLogicTest, DragsCorrectOnlyTheLiveShotUntilTheNextAiming)
{
    newPractice();
    ComPtr<IShot> earlier = shoot(3.0F, 1.0F);
    ComPtr<IShot> live = shoot(1.4F, 0.0F);
    ASSERT_EQ(live.get(), logic.liveShot());
    EXPECT_TRUE(targetFlag(&ITarget::get_Dragable));
    EXPECT_TRUE(targetFlag(&ITarget::get_Selectable));

    // Driven through the sink, as the control calls it.
    auto point = platform::com::makeComObject<platform::com::ConnectionPoint>(nullptr, talvoboard::DIID__ITargetEvents);
    auto sink = platform::com::makeComObject<TargetEventSink>(logic);
    DWORD cookie = 0;
    ASSERT_HR(S_OK, point->Advise(sink.get(), &cookie));
    const auto drag = [&](DISPID id, float x, float y) {
        point->fire(id, {Variant::fromDispatch(nullptr), Variant::fromDispatch(live.get()), Variant::fromFloat(x),
                         Variant::fromFloat(y)});
    };
    // The offsets are read while the hint is delivered.
    std::vector<std::pair<float, float>> offsets;
    // Every trace-offset hint has to come from the logic itself.
    watcher.hook = [&](const testsupport::ReceivedHint& update) {
        if (update.hint == HintTraceOffset) {
            EXPECT_EQ(&logic, update.sender);
            const auto* offset = update.payload.get<TraceOffsetHint>();
            offsets.emplace_back(offset->dx, offset->dy);
        }
    };
    drag(DISPID_TARGETEVENTS_STARTDRAG, 10.0F, 10.0F);
    drag(DISPID_TARGETEVENTS_ENDDRAG, 11.0F, 8.0F);
    drag(DISPID_TARGETEVENTS_STARTDRAG, 0.0F, 0.0F);
    drag(DISPID_TARGETEVENTS_ENDDRAG, 0.5F, 0.5F);
    EXPECT_FLOAT_EQ(1.5F, logic.correctionX());
    EXPECT_FLOAT_EQ(-1.5F, logic.correctionY());

    // Another shot shown is neither draggable nor selectable.
    (void)data.SetCurrentShot(earlier.get());
    EXPECT_FALSE(targetFlag(&ITarget::get_Dragable));
    EXPECT_FALSE(targetFlag(&ITarget::get_Selectable));
    (void)data.SetCurrentShot(live.get());
    EXPECT_TRUE(targetFlag(&ITarget::get_Dragable));
    EXPECT_FLOAT_EQ(1.5F, logic.correctionX());

    (void)shoot(1.0F, 1.0F); // The next aiming starts afresh.
    EXPECT_EQ(0.0F, logic.correctionX());
    EXPECT_EQ(0.0F, logic.correctionY());
    EXPECT_HR(S_OK, point->Unadvise(cookie));
}

// The label combines result and length according to the options. A missed shot shows " 0.0 " with
// no mark and no length. BTLN shows no result text. An element count of 2 means the cross mark is
// drawn.
TEST_F(TraceViewLogicTest, LabelAndCrossMarkFollowTheShot)
{
    struct Case {
        const char* name;
        bool missed;
        std::uint32_t result, length;
        const char* event;
        std::u16string label;
        LONG elements;
    };
    const Case cases[] = {
        {"result", false, 1, 0, "AR10", u" 10.4 ", 2},
        {"result and length", false, 1, 1, "AR10", u" 10.4  0.0 mm ", 2},
        {"length only", false, 0, 1, "AR10", u" 0.0 mm ", 2},
        {"missed: no mark, no length", true, 1, 1, "AR10", u" 0.0 ", 0},
        {"biathlon: no result", false, 1, 0, "BTLN", u"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options.targetResult = c.result;
        options.targetLen = c.length;
        newPractice(c.event);
        (void)shoot(1.4F, 0.0F, c.missed);
        EXPECT_EQ(c.label, label(1));
        EXPECT_EQ(c.elements, elements());
    }
    // The mark stands at the average point of the control interval.
    ComPtr<ITargetElement> line;
    float left = 0;
    float width = 0;
    ASSERT_HR(S_OK, target()->get_Elements(1, line.put()));
    ASSERT_HR(S_OK, line->get_Left(&left));
    ASSERT_HR(S_OK, line->get_Width(&width));
    EXPECT_NEAR(1.4F, left + width / 2, 1e-4);
}

// On practice start a 100 ms timer feeds label 2. The label shows elapsed clock time as mm:ss,
// switching to h:mm:ss from one hour on (3725 s gives 01:02:05). It stays empty without a device,
// outside match mode, or when the option is off. The practice stop hint clears every timer.
TEST_F(TraceViewLogicTest, TimeCounterRunsInMatchModeDuringAPractice)
{
    struct Case {
        const char* name;
        bool device, match;
        std::uint32_t display;
        const char* event;
        std::chrono::milliseconds after;
        std::u16string text;
    };
    const Case cases[] = {
        {"short form", true, true, 1, "AR10", 65s, u" 01:05 "},
        {"over an hour", true, true, 1, "AR10", 3725s, u" 01:02:05 "},
        {"no device", false, true, 1, "AR10", 65s, u""},
        {"sighting mode", true, false, 1, "AR10", 65s, u""},
        {"option off", true, true, 0, "AR10", 65s, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.device = c.device;
        host.match = c.match;
        options.displayTimeCounter = c.display;
        newPractice(c.event);
        data.UpdateAllViews(nullptr, HintPracticeStart);
        EXPECT_EQ(100ms, host.timers.at(TraceViewLogic::TimerTimeCounter));
        (void)shoot(1.4F, 0.0F, false, clock.wallNow());
        clock.advance(c.after);
        logic.OnTimer(TraceViewLogic::TimerTimeCounter);
        EXPECT_EQ(c.text, label(2));
        data.UpdateAllViews(nullptr, HintPracticeStop);
        EXPECT_TRUE(host.timers.empty());
    }
    // The events with range commands keep their label as it was.
    host.device = host.match = true;
    options.displayTimeCounter = 1;
    // SP1 is an event with range commands, so `RefreshTimeCounter` leaves the label as it was.
    newPractice("SP1");
    (void)shoot(1.4F, 0.0F, false, clock.wallNow());
    ASSERT_HR(S_OK, target()->put_Label(2, Bstr("kept").get()));
    logic.RefreshTimeCounter();
    EXPECT_EQ(u"kept", label(2));
}

// Putting a replay aiming and shot on the target is what makes the replay-running query answer
// true.
TEST_F(TraceViewLogicTest, ReplayEndShowsTheReplayedShotAndTellsTheOthers)
{
    newPractice();
    ComPtr<IShot> first = shoot(3.0F, 1.0F);
    (void)shoot(1.4F, 0.0F);
    ComPtr<IAiming> aiming;
    ASSERT_TRUE(data.FindAiming(first.get(), aiming));
    ASSERT_HR(S_OK, target()->put_ReplayAiming(aiming.get()));
    ASSERT_HR(S_OK, target()->put_ReplayShot(first.get()));

    bool running = false;
    data.UpdateAllViews(nullptr, HintReplayRunning, AnswerHint{&running});
    EXPECT_TRUE(running);
    watcher.received.clear();
    host.replayShots.clear();
    tone.playing = true;

    // Ending the replay has several effects. Only HintReplayEnd goes to the other views. The tone
    // stops. The host first gets a null replay shot. Item 1 of the target shows the replayed
    // aiming. After this the replay query answers false.
    logic.OnEndReplay();
    EXPECT_EQ(std::vector<int>{HintReplayEnd}, watcher.hints());
    EXPECT_FALSE(tone.playing);
    ASSERT_FALSE(host.replayShots.empty());
    EXPECT_EQ(nullptr, host.replayShots.front());
    ComPtr<IAiming> shown;
    ASSERT_HR(S_OK, target()->get_Item(1, shown.put()));
    EXPECT_EQ(aiming.get(), shown.get());
    running = false;
    data.UpdateAllViews(nullptr, HintReplayRunning, AnswerHint{&running});
    EXPECT_FALSE(running);

    // The replay-start hint is passed on to the host once.
    data.UpdateAllViews(nullptr, HintReplayStart);
    EXPECT_EQ(1, host.replayStarts);
}

// The practice start shows the pulse and trigger panels for the sensors the device reports, and
// arms a 10 ms beat timer.
TEST_F(TraceViewLogicTest, SidePanelFollowsPulseTriggerAndBeats)
{
    newPractice();
    host.device = true;
    host.sensorPulse = host.sensorTrigger = true;
    data.UpdateAllViews(nullptr, HintPracticeStart);
    EXPECT_TRUE(host.showPulse);
    EXPECT_TRUE(host.showTrigger);
    EXPECT_EQ(10ms, host.timers.at(TraceViewLogic::TimerBeat));

    // Trigger: a running maximum is the scale until a replay gives one of 2 or more.
    std::vector<std::int32_t> values{5, 40, 12};
    // Until a scale is set, the scale is the running maximum (40) and the value is the last sample
    // (12). After `setTriggerScale(90)` the scale stays at 90.
    data.UpdateAllViews(nullptr, HintTrigger, TriggerHint{values});
    EXPECT_EQ(40, host.triggerScale);
    EXPECT_EQ(12, host.triggerValue);
    logic.setTriggerScale(90);
    values = {7};
    data.UpdateAllViews(nullptr, HintTrigger, TriggerHint{values});
    EXPECT_EQ(90, host.triggerScale);
    EXPECT_EQ(7, host.triggerValue);

    // Beat phase: 0 from the beat for a third of the last interval (half of 0.66), else 1.
    const DATE second = 1.0 / 86400;
    DATE earliest = 0;
    DATE beat = clock.wallNow() - 1.0 * second;
    data.UpdateAllViews(nullptr, HintHeartBeat, HeartBeatHint{earliest, beat});
    beat = clock.wallNow(); // A second after the one before.
    data.UpdateAllViews(nullptr, HintHeartBeat, HeartBeatHint{earliest, beat});
    struct Phase {
        std::chrono::milliseconds after;
        int phase;
    };
    // The advances add up to 0, 320 and 340 ms. Beats 1 s apart give a phase-0 window of 333 ms,
    // so phase 1 appears only at 340.
    for (const Phase& p : {Phase{0ms, 0}, Phase{320ms, 0}, Phase{20ms, 1}}) {
        clock.advance(p.after);
        logic.OnTimer(TraceViewLogic::TimerBeat);
        EXPECT_EQ(p.phase, host.beatPhase) << p.after.count();
    }
    ASSERT_TRUE(data.SetPulse(72));
    EXPECT_EQ(72, host.pulse);
}

// With `blindGen` on, an aim at the centre (0, 0) plays 2000 Hz. Concluding the aiming silences
// it.
TEST_F(TraceViewLogicTest, ToneFollowsTheAimAndStopsWithTheAiming)
{
    options.blindGen = 1;
    newPractice();
    ComPtr<IAiming> aiming = talvodata::testsupport::AimingBuilder("AR10").at(0, 0).samples(10).build();
    data.UpdateAllViews(nullptr, HintStartAiming, AimingHint{aiming.get()});
    data.UpdateAllViews(nullptr, HintNewCoordinates, AimingHint{aiming.get()});
    EXPECT_EQ(2000.0F, tone.frequency);
    EXPECT_TRUE(tone.playing);
    data.UpdateAllViews(nullptr, HintConcludeAiming, AimingHint{aiming.get()});
    EXPECT_FALSE(tone.playing);
}

} // namespace
} // namespace talvodesk
