/*
 * Tests the biathlon sensor model in two ways. Through the fixture's simulated serial device, it
 * checks the start-up and shutdown commands and the events an open model fires. It also hands
 * simulator-encoded packets straight to ParsePacket and ProcessRecords, which needs no port or
 * pump loop. The host's events are reduced to aiming steps and compared with start, shot,
 * conclusion and final conclusion per aiming. A Shot event's value is 1 for a missed shot and 0
 * otherwise, as the scripted-shot and lost-sight cases show.
 */
#include "talvolink/serial/TalvoBiathlon.h"

#include "talvolink/serial/tests/support/SerialSensorFixture.h"

#include "interfaces/talvodata/IShot.h"
#include "talvodata/tests/support/Events.h"
#include "tools/sensorsim/AimSample.h"
#include "tools/sensorsim/PacketEncoder.h"

#include <vector>

using talvolink::CTalvoBiathlon;
using talvolink::DeviceRecord;
using talvolink::testsupport::RecordingHost;
using Kind = talvolink::testsupport::RecordingHost::Kind;
using Bytes = std::vector<std::uint8_t>;

namespace {

class TalvoBiathlonTest : public talvolink::testsupport::SerialSensorFixture {
protected:
    // The aiming steps the host saw, each run of NewCoordinates left out.
    std::vector<Kind> steps() const
    {
        std::vector<Kind> seen;
        for (const RecordingHost::Fired& fired : m_host.fired) {
            if (fired.kind != Kind::NewCoordinates) {
                seen.push_back(fired.kind);
            }
        }
        return seen;
    }

    // As a biathlon practice sets the control.
    void setUpBiathlonPractice()
    {
        // With 5 s after the shot at 100 samples a second, an aiming stays open for 500 records
        // after each shot.
        m_host.settings[0].event = talvodata::testsupport::shippedEvent("BTLN");
        m_host.settings[0].maxTimeAfterShot = 5.0F;
        m_host.setSampleRate(100);
    }

    // The samples go straight to the model as records, as fast as it takes them.
    static void feed(CTalvoBiathlon& model, const std::vector<sensorsim::AimSample>& script)
    {
        std::vector<DeviceRecord> records;
        for (const sensorsim::AimSample& sample : script) {
            // The record is placed in the vector before parsing, so it is filled in place.
            // records.size() is then 1 for the first sample, so sequence numbers run 1, 2, … and
            // wrap to 0 after 31.
            DeviceRecord& record = records.emplace_back();
            ASSERT_TRUE(model.ParsePacket(sensorsim::encodeBiathlon(sample, records.size() % 32), record));
        }
        // All records go in as one batch, so no serial timing is involved and the steps can be
        // checked as soon as this returns.
        model.ProcessRecords(records);
    }
};

TEST_F(TalvoBiathlonTest, StartsAtItsOwnSpeedAndRate)
{
    m_host.setSampleRate(200);
    plugSensor(307, /*probe=*/false);
    openModel<CTalvoBiathlon>();
    // The model replaces the host's 200 with its own 100 samples a second.
    EXPECT_EQ(100, m_host.sampleRate());
    const auto commands = commandsOnce(2);
    ASSERT_EQ(2u, commands.size());
    // Command 8 is sent straight at 57600 with no slower start speed before it, and command 6
    // follows it.
    EXPECT_EQ(8, commands[0].code);
    EXPECT_EQ(Bytes({1, 0x1F, 0}), commands[0].arguments);
    EXPECT_EQ(57600u, commands[0].baud);
    EXPECT_EQ(6, commands[1].code); // State reset.
    closeModel();
    // Closing sends one more command, 9, as the third the sensor received. The wait gives the
    // simulator time to see it.
    EXPECT_TRUE(
        m_sensor->waitUntil([](const sensorsim::Observation& seen) { return seen.commands.size() >= 3; }, kPatience));
    EXPECT_EQ(9, m_sensor->observe().commands[2].code);
}

TEST_F(TalvoBiathlonTest, AHoldWithAShotBecomesAnAimingWithItsShot)
{
    plugSensor(307);
    sensorsim::HoldParameters hold;
    hold.sampleRate = 100;
    m_sensor->setScript(sensorsim::holdWithShot(sensorsim::SensorKind::Biathlon, hold));
    CTalvoBiathlon& model = openModel<CTalvoBiathlon>();

    ASSERT_TRUE(pumpUntilFired(Kind::FinalConcludeAiming));
    EXPECT_EQ(std::vector<Kind>({Kind::StartAiming, Kind::Shot, Kind::ConcludeAiming, Kind::FinalConcludeAiming}),
              steps());
    ASSERT_EQ(1u, m_host.aimings.size());
    platform::com::ComPtr<IAimingTrace> trace;
    ASSERT_EQ(S_OK, m_host.aimings[0]->get_Trace(trace.put()));
    LONG points = 0;
    ASSERT_EQ(S_OK, trace->get_Count(&points));
    // From the rise through 0.5 s after the shot, 2.5 s at 100 a second.
    EXPECT_NEAR(250, points, 5);
    // The hold settles on the middle target's centre: the last points before the shot lie within 10 mm of it.
    LONG x = 0;
    LONG y = 0;
    // points − 60 lies 0.6 s before the end of the trace, about 0.1 s before the shot: 250 − 60 =
    // 190, with the shot near point 200.
    ASSERT_EQ(S_OK, trace->_GetPoint(points - 60, &x, &y));
    EXPECT_NEAR(0, x, 1000);
    EXPECT_NEAR(0, y, 1000);
    EXPECT_EQ(0, model.statTotalSkipped());
    // Device 1 starts with a piezo sensitivity of 40.
    EXPECT_EQ(40, model.GetPiezoSensitivity(1));
}

TEST_F(TalvoBiathlonTest, LosingSightWithoutAShotEndsTheAimingWithAMissedShot)
{
    plugSensor(307);
    // Default samples carry no target. The 80 samples that follow, at level 120, start an aiming
    // that contains no piezo jolt.
    std::vector<sensorsim::AimSample> script(50); // No target in sight.
    sensorsim::AimSample onTarget;
    onTarget.x = 100;
    onTarget.level = 120;
    script.insert(script.end(), 80, onTarget);
    m_sensor->setScript(script);
    openModel<CTalvoBiathlon>();

    ASSERT_TRUE(pumpUntilFired(Kind::FinalConcludeAiming));
    EXPECT_EQ(std::vector<Kind>({Kind::StartAiming, Kind::Shot, Kind::ConcludeAiming, Kind::FinalConcludeAiming}),
              steps());
    for (const RecordingHost::Fired& fired : m_host.fired) {
        // Losing sight without a shot fills the aiming with a single missed shot.
        EXPECT_TRUE(fired.kind != Kind::Shot || fired.value == 1) << "a shot that was not missed";
    }
}

TEST_F(TalvoBiathlonTest, TheSimulatorsLoopedHoldIsOneAimingPerShotInABiathlonPractice)
{
    setUpBiathlonPractice();
    // Built with only the host: the test drives the model through ParsePacket and ProcessRecords
    // alone.
    CTalvoBiathlon model(m_host, nullptr);
    sensorsim::HoldParameters hold;
    hold.sampleRate = 100;
    const std::vector<sensorsim::AimSample> loop = sensorsim::holdWithShot(sensorsim::SensorKind::Biathlon, hold);
    constexpr int kRounds = 3;
    std::vector<sensorsim::AimSample> script;
    for (int round = 0; round < kRounds; ++round) {
        script.insert(script.end(), loop.begin(), loop.end());
    }
    feed(model, script);

    std::vector<Kind> expected;
    for (int round = 0; round < kRounds; ++round) {
        expected.insert(expected.end(),
                        {Kind::StartAiming, Kind::Shot, Kind::ConcludeAiming, Kind::FinalConcludeAiming});
    }
    EXPECT_EQ(expected, steps());
    for (const RecordingHost::Fired& fired : m_host.fired) {
        EXPECT_TRUE(fired.kind != Kind::Shot || fired.value == 0) << "a missed shot";
    }
    for (const auto& aiming : m_host.aimings) {
        platform::com::ComPtr<IShot> shot;
        ASSERT_EQ(S_OK, aiming->get_Shot(1, shot.put()));
        LONG index = 0;
        ASSERT_EQ(S_OK, shot->get_TraceIndex(&index));
        EXPECT_NEAR(200, index, 5) << "the trace holds the 2 s of aim before the shot";
        platform::com::ComPtr<IAimingTrace> trace;
        ASSERT_EQ(S_OK, aiming->get_Trace(trace.put()));
        LONG points = 0;
        ASSERT_EQ(S_OK, trace->get_Count(&points));
        // Five seconds at 100 a second put 500 points after the shot's point, so about 200 + 500 =
        // 700 in all.
        EXPECT_EQ(index + 500, points) << "the lowered rifle holds the aiming for 5 s after the shot";
    }
}

TEST_F(TalvoBiathlonTest, EveryShotOfABoutStaysInItsAiming)
{
    // A biathlete fires at the plate's targets a few seconds apart without lowering the rifle: each shot falls
    // within the time the aiming stays open after the one before.
    setUpBiathlonPractice();
    CTalvoBiathlon model(m_host, nullptr);
    sensorsim::AimSample onTarget;
    onTarget.level = 120;
    sensorsim::AimSample jolt = onTarget;
    jolt.piezo = 400;
    std::vector<sensorsim::AimSample> script;
    constexpr int kShots = 5;
    for (int shot = 0; shot < kShots; ++shot) {
        script.insert(script.end(), 300, onTarget); // 3 s between shots
        // Three jolt samples in a row make one shot, since the expected list holds one Shot per
        // group of jolts.
        script.insert(script.end(), 3, jolt);
    }
    // 600 empty samples, 6 s, outlast the 5 s after the last shot, so the aiming concludes and the
    // final conclusion follows.
    script.insert(script.end(), 600, sensorsim::AimSample{}); // Lowered.
    feed(model, script);

    std::vector<Kind> expected{Kind::StartAiming};
    expected.insert(expected.end(), kShots, Kind::Shot);
    expected.insert(expected.end(), {Kind::ConcludeAiming, Kind::FinalConcludeAiming});
    EXPECT_EQ(expected, steps());
}

TEST_F(TalvoBiathlonTest, ADamagedPacketIsARecordWithoutAim)
{
    CTalvoBiathlon model(m_host, nullptr);
    sensorsim::AimSample sample;
    sample.level = 120;
    // The packet is encoded with sequence number 7, and it is longer than the 27-byte prefix cut
    // from it below.
    Bytes packet = sensorsim::encodeBiathlon(sample, 7);
    DeviceRecord record{};
    ASSERT_TRUE(model.ParsePacket(packet, record));
    EXPECT_EQ(1, record.aimValid);

    // Flipping one bit in byte 5 still yields a parsed record, but with aimValid 0 and the
    // sequence number intact. A damaged aim loses only its point, not the record's place in the
    // count.
    packet[5] ^= 0x01;
    DeviceRecord damaged{};
    ASSERT_TRUE(model.ParsePacket(packet, damaged));
    EXPECT_EQ(0, damaged.aimValid);
    EXPECT_EQ(7, damaged.sequence);

    DeviceRecord truncated{};
    // A packet cut to 27 bytes is rejected outright and yields no record.
    EXPECT_FALSE(model.ParsePacket(std::span(packet).first(27), truncated));
}

} // namespace
