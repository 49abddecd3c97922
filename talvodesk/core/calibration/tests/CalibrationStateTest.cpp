/*
 * Tests CalibrationState against a fake device and a window that records what it is asked to do.
 * The first test sends aiming coordinates through the fake's connection point and checks that
 * redraws wait for one pending timer and stop after Finish. The second test drives the poll timer
 * with fake sensor data and checks the trigger level, when the point is drawn, the preview picture
 * and the single close on a shot.
 */
#include "talvodesk/core/calibration/CalibrationState.h"

#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureObject.h"

#include <gtest/gtest.h>

#include <limits>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

/// Records what the rules asked of the window, one letter each: D draw, T redraw timer, C close.
class RecordingWindow final : public CalibrationWindow {
public:
    // Each request the rules make appends one letter, so a whole sequence can be compared as one
    // string such as "TDT".
    void DrawTarget() override { calls += 'D'; }
    void StartRedrawTimer() override { calls += 'T'; }
    void ShowSignalLevel(long) override {}
    // Keeps only the last level shown, so a test can check what a poll read from the device's
    // values.
    void ShowTriggerLevel(long level) override { triggerLevel = level; }
    void PostClose() override { calls += 'C'; }

    std::string calls;
    long triggerLevel = 0;
};

class CalibrationStateTest : public testing::Test {
protected:
    FakeDevice events;
    // The fake device is built on the event source's connection point, so events raised through
    // `events` reach whatever subscribes to `fake`.
    ComPtr<FakeTalvoDevice> fake = platform::com::makeComObject<FakeTalvoDevice>(events.connectionPoint());
    RecordingWindow window;
};

TEST_F(CalibrationStateTest, RedrawsOfMovingAimAreThrottledToOnePendingTimer)
{
    CalibrationState state(fake.get(), {});
    state.SetWindow(&window);
    ASSERT_TRUE(state.Subscribe());
    // One aiming carries all the coordinate events below; the last argument tells the fake whether
    // the point moved.
    ComPtr<IAiming> aiming = events.newAiming();
    events.startAiming(aiming.get());
    events.coordinates(aiming.get(), 1);
    events.coordinates(aiming.get(), 1);
    events.coordinates(aiming.get(), 1);
    // Three moving points before the timer fires still ask for only one redraw timer.
    EXPECT_EQ("T", window.calls);
    // Firing the timer draws once, so the next moving point may start a new timer.
    state.OnRedrawTimer();
    events.coordinates(aiming.get(), 0); // The same point: nothing to draw.
    events.coordinates(aiming.get(), 1);
    EXPECT_EQ("TDT", window.calls);
    // After Finish, coordinates must not draw or start a timer, so the call string stays "TDT".
    state.Finish();
    events.coordinates(aiming.get(), 1);
    EXPECT_EQ("TDT", window.calls);
}

TEST_F(CalibrationStateTest, ImageSensorPollFollowsThePointAndClosesOnceOnAShot)
{
    // The fake reports a device model and a value in slot 8, which the first poll shows as the
    // trigger level.
    fake->modelVersion = 600;
    fake->values[8] = Variant::fromInt32(512);
    CalibrationState state(fake.get(), {});
    state.SetWindow(&window);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();

    // With only NaN data there is no point, so nothing is drawn.
    fake->data = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    state.OnPollTimer();
    EXPECT_EQ("", window.calls);
    EXPECT_EQ(512, window.triggerLevel);
    fake->data = {1, 0, 0, 3, 4, 0, 0, 0, 0};
    state.OnPollTimer();
    // The second poll with the same data does not draw again, so one "D" is left.
    state.OnPollTimer();
    EXPECT_EQ("D", window.calls);
    EXPECT_TRUE(state.Picture().aimVisible);
    EXPECT_EQ(53, state.Picture().direction);
    // A change in the first data field alone is enough to draw again.
    fake->data[0] = 0;
    state.OnPollTimer();
    EXPECT_EQ("DD", window.calls);

    const auto picture = platform::gfx::PictureObject::create(
        platform::gfx::Picture::fromBitmap(platform::gfx::Bitmap{1, 1, std::vector<COLORREF>(1, 0x123456)}));
    fake->values[4] = Variant::fromDispatch(static_cast<IPictureDisp*>(picture.get()));
    state.OnPollTimer();
    EXPECT_EQ(nullptr, state.Picture().preview); // Not asked for.
    // The preview picture is taken from slot 4 only once preview mode is on.
    state.SetPreviewMode(true);
    state.OnPollTimer();
    EXPECT_NE(nullptr, state.Picture().preview);
    window.calls.clear();

    // The new data both changes the picture and reports a shot, which draws and then posts exactly
    // one close.
    fake->data = {1, 0, 1, 6, 8, 0, 0, 0, 0};
    state.OnPollTimer();
    state.OnPollTimer();
    EXPECT_EQ("DDC", window.calls); // The new picture, then the shot.
    EXPECT_TRUE(state.Picture().shotShown);
    EXPECT_FLOAT_EQ(8.0F, state.Picture().shotY);
}

} // namespace
