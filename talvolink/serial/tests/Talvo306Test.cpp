/*
 * Runs the 306 sensor model against the simulated device of SerialSensorFixture. The fixture plugs
 * a simulated sensor, opens the model over it and records every command the device received, each
 * with the line speed it arrived at. One test checks the two start-up commands for each sample
 * rate. The other streams a looped hold with a shot and follows pulse, heartbeat and trigger
 * values from the host events into the aiming's trace.
 */
#include "talvolink/serial/Talvo306.h"

#include "talvolink/serial/tests/support/SerialSensorFixture.h"

#include "tools/sensorsim/AimSample.h"

#include "platform/com/Bstr.h"

#include <set>
#include <vector>

using talvolink::CTalvo306;
using Kind = talvolink::testsupport::RecordingHost::Kind;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Talvo306Test : public talvolink::testsupport::SerialSensorFixture {};

TEST_F(Talvo306Test, ConfiguresTheSensorForTheSampleRate)
{
    struct Case {
        LONG sampleRate;
        std::uint8_t rateCode;
        std::uint32_t baud;
        Bytes period;
    };
    // Period bytes are 1250000 / SampleRate, high byte first, as the Pavane cases state: 300 gives
    // 4166, which is 0x10 0x46. Rates 300 and 500 share rate code 2 and 57600 baud.
    const Case cases[] = {
        {100, 0, 19200, {0x30, 0xD4}},
        {200, 1, 38400, {0x18, 0x6A}},
        {300, 2, 57600, {0x10, 0x46}},
        {500, 2, 57600, {0x09, 0xC4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleRate);
        m_host.setSampleRate(c.sampleRate);
        plugSensor(306, /*probe=*/false);
        openModel<CTalvo306>();
        // The rate command always goes at the start speed of 38400. The period command already
        // goes at the speed the chosen rate selects.
        const auto commands = commandsOnce(2);
        ASSERT_GE(commands.size(), 2u);
        EXPECT_EQ(2, commands[0].code);
        EXPECT_EQ(Bytes({c.rateCode}), commands[0].arguments);
        EXPECT_EQ(38400u, commands[0].baud);
        EXPECT_EQ(16, commands[1].code);
        EXPECT_EQ(c.period, commands[1].arguments);
        EXPECT_EQ(c.baud, commands[1].baud);
        closeModel();
    }
}

TEST_F(Talvo306Test, PulseAndTriggerReachTheControl)
{
    plugSensor(306);
    sensorsim::HoldParameters hold;
    const std::vector<sensorsim::AimSample> script = sensorsim::holdWithShot(sensorsim::SensorKind::Model306, hold);
    m_sensor->setScript(script, /*loop=*/true);
    CTalvo306& model = openModel<CTalvo306>();
    EXPECT_TRUE(model.PulseAvailable());
    EXPECT_TRUE(model.TriggerControlAvailable());

    std::set<LONG> triggerValues;
    std::size_t triggerCounts = 0;
    // GetTrigger answers only inside this callback, and only for indices 0 to count − 1. Both
    // bounds are probed one step past their ends.
    m_host.onTrigger = [&](LONG count) {
        triggerCounts += static_cast<std::size_t>(count);
        for (LONG i = 0; i < count; ++i) {
            LONG value = -1;
            EXPECT_TRUE(model.GetTrigger(1, i, &value));
            triggerValues.insert(value);
        }
        LONG past = 0;
        EXPECT_FALSE(model.GetTrigger(1, count, &past));
        EXPECT_FALSE(model.GetTrigger(1, -1, &past));
    };
    ASSERT_TRUE(pumpUntilFired(Kind::PulseChanged));
    ASSERT_TRUE(pumpUntilFired(Kind::ConcludeAiming));
    LONG outside = 0;
    // Once the aiming has concluded and no callback is running, no trigger batch can be read any
    // more.
    EXPECT_FALSE(model.GetTrigger(1, 0, &outside));

    // The simulated shooter's pulse is 72; the trigger is pressed (600) in the half second before the shot.
    for (const auto& fired : m_host.fired) {
        if (fired.kind == Kind::PulseChanged) {
            EXPECT_NEAR(72, fired.value, 2);
        }
    }
    EXPECT_GE(m_host.count(Kind::HeartBeat), 2u);
    EXPECT_EQ(std::set<LONG>({100, 600}), triggerValues);
    // The slack of 20 records covers the last batch, whose callback has not run when the pump
    // stops.
    EXPECT_GE(static_cast<LONG>(triggerCounts), model.statTotalReceived() - 20); // All but the last batch.

    ASSERT_FALSE(m_host.aimings.empty());
    platform::com::ComPtr<IAimingTrace> trace;
    ASSERT_EQ(S_OK, m_host.aimings[0]->get_Trace(trace.put()));
    LONG channel = 0;
    // The trigger values travel in the trace as a user-data channel named _trigger. Its number is
    // looked up by name, and every point from First to Last holds one of the two levels.
    ASSERT_EQ(S_OK, trace->GetUserData(platform::com::Bstr(u"_trigger").get(), &channel));
    LONG first = 0;
    LONG last = 0;
    ASSERT_EQ(S_OK, trace->get_First(&first));
    ASSERT_EQ(S_OK, trace->get_Last(&last));
    std::set<LONG> stored;
    for (LONG i = first; i <= last; ++i) {
        LONG value = 0;
        ASSERT_EQ(S_OK, trace->get_UserData(channel, i, &value));
        stored.insert(value);
    }
    EXPECT_EQ(std::set<LONG>({100, 600}), stored);
    EXPECT_EQ(0, model.statTotalSkipped()); // Sequence numbers wrap at 16.
}

} // namespace
