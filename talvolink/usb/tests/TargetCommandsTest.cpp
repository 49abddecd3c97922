/*
 * Exercises the target command layer against a fake USB bus and a manual clock. TargetCommands
 * sends command bytes through a UsbWirelessTarget whose vendor requests are answered by a scripted
 * fake device. Its sleep callback advances the clock, so retries run without real waiting. The
 * fixture's script records the time of every 0xF0 request and fails a set number of them, which
 * lets each case count attempts and check their spacing. Pure helpers for sub-target pairs, lamp
 * bytes, emitter current regulation, pulse rates and trigger batches are checked with tables of
 * inputs and expected outputs.
 */
#include "talvolink/usb/TargetCommands.h"
#include "talvolink/usb/EmitterRegulation.h"
#include "talvolink/usb/UsbAimingRules.h"
#include "talvolink/usb/UsbWirelessTarget.h"

#include "platform/time/ManualClock.h"
#include "platform/usb/UsbTransportFake.h"

#include <gtest/gtest.h>

#include <vector>

namespace talvolink {
namespace {

using namespace platform::usb;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// A receiver whose command request fails `failures` times (each at once), then succeeds.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeUsbDevice& fake = m_bus.plug("/dev/bus/usb/001/007", {0x2D7A, 0x0010});
        // One bulk in pipe at 0x81 gives the receiver a read pipe, so Open passes its pipe checks.
        fake.setPipes({{PipeType::Bulk, 0x81, 64, 0}});
        // Only 0xF0 requests are counted and possibly failed; every other request, and any 0xF0
        // after the failures run out, succeeds with the whole buffer.
        fake.setVendorScript([this](const SetupPacket& setup, std::span<std::uint8_t> data) {
            if (setup.request == 0xF0) {
                m_attempts.push_back(m_clock.steadyNow());
                if (m_failures > 0) {
                    --m_failures;
                    return Transfer{kErrorGenFailure, 0};
                }
            }
            if (setup.request == 0x82) {
                data[4] = 1; // Target 5.
            }
            return Transfer{kErrorSuccess, data.size()};
        });
        m_fake = &fake;
        // Set before Open so the receiver is opened for vendor requests alone.
        m_receiver.setUsesReader(false);
        ASSERT_TRUE(m_receiver.Open("/dev/bus/usb/001/007"));
    }

    FakeUsbTransport m_bus;
    FakeUsbDevice* m_fake = nullptr;
    UsbWirelessTarget m_receiver{m_bus};
    platform::time::ManualClock m_clock;
    // Members are built in declaration order, so this must come after m_receiver and m_clock,
    // which it references. The sleep lambda advances the manual clock, so a retry delay moves
    // steadyNow forward at once.
    TargetCommands m_commands{m_receiver, m_clock, [this](std::chrono::milliseconds d) { m_clock.advance(d); }};
    // Times of each 0xF0 request, read back against the start of a send.
    std::vector<std::chrono::milliseconds> m_attempts;
    // How many 0xF0 requests still fail before one succeeds.
    int m_failures = 0;
};

TEST_F(CommandsTest, RetriesEvery50msWithinTheWindow)
{
    struct Case {
        CommandTiming timing;
        int failures;
        bool sent;
        std::size_t attempts;
    };
    // Zone commands get one attempt only, so a single failure loses the send. Quick commands
    // retry: with two failures the third try, at 100 ms, succeeds, and with endless failures six
    // tries fit, at 0 to 250 ms. Brightness commands fit eleven tries, at 0 to 500 ms.
    const std::vector<Case> cases{
        {kZoneCommand, 1, false, 1},    {kZoneCommand, 0, true, 1},           {kQuickCommand, 2, true, 3},
        {kQuickCommand, 100, false, 6}, {kBrightnessCommand, 100, false, 11},
    };
    const Bytes bytes{command::kLamps, 1, 2};
    for (const Case& c : cases) {
        // Reset for each case because the fixture state outlives each send.
        m_attempts.clear();
        m_failures = c.failures;
        const auto start = m_clock.steadyNow();
        EXPECT_EQ(m_commands.send(3, bytes, c.timing), c.sent);
        ASSERT_EQ(m_attempts.size(), c.attempts) << c.timing.retryWindow.count();
        for (std::size_t i = 0; i < m_attempts.size(); ++i) {
            // Attempt i comes exactly 50 ms × i after the start, e.g. the third at 100 ms, since
            // only the sleep callback moves the clock.
            EXPECT_EQ(m_attempts[i] - start, 50ms * static_cast<int>(i));
        }
    }
    // The final request carries the command: its index is the target number and its data are the
    // command bytes unchanged.
    const FakeRequest last = m_fake->requests().back();
    EXPECT_EQ(last.setup.value, 500); // A time-out of 0 means 500 ms.
    EXPECT_EQ(last.setup.index, 3);
    EXPECT_EQ(last.data, bytes);
}

TEST_F(CommandsTest, BadTargetsAndLengthsFailWithoutTransfer)
{
    // Counted first so the check below shows that none of the three rejected sends reached the
    // device.
    const std::size_t before = m_fake->requests().size();
    // Target 17 is rejected, as are a 17-byte command and an empty one.
    EXPECT_FALSE(m_commands.send(17, Bytes{command::kStartWireless}, kQuickCommand));
    EXPECT_FALSE(m_commands.send(1, Bytes(17, 0), kQuickCommand));
    EXPECT_FALSE(m_commands.send(1, Bytes{}, kQuickCommand));
    EXPECT_EQ(m_fake->requests().size(), before);
    // Comes from the fixture's 0x82 answer, in which only byte 4 is set.
    EXPECT_EQ(m_commands.firstPresentTarget(), 5);
}

TEST(SubTargetTest, PairsByModeKindAndFiringPoint)
{
    struct Case {
        bool wireless;
        int kind;
        long firingPoint;
        int a;
        int b;
    };
    // With wireless set, kind 2 picks its pair by firing point, while kinds 3 and 0 get 10 and 16.
    // Without wireless the pairs differ again. In every case the parity is the firing point modulo
    // 2.
    const std::vector<Case> cases{
        {true, 2, 1, 10, 16}, {true, 2, 2, 12, 14}, {true, 2, 3, 18, 22},  {true, 8, 4, 20, 26},  {true, 5, 5, 24, 28},
        {true, 3, 6, 10, 16}, {true, 0, 3, 10, 16}, {false, 2, 3, 16, 18}, {false, 0, 4, 12, 14},
    };
    for (const Case& c : cases) {
        const SubTargetPair pair = SelectSubTargetPair(c.wireless, c.kind, c.firingPoint);
        EXPECT_EQ(pair.a, c.a) << c.firingPoint;
        EXPECT_EQ(pair.b, c.b) << c.firingPoint;
        EXPECT_EQ(pair.parity, c.firingPoint % 2);
    }
}

TEST(LampsTest, BitsAndByteOrder)
{
    // Lamp n of a row is bit n − 1: Hit 2 gives 0x02, and Miss 1 and 5 give 0x01 | 0x10 = 0x11.
    LampBytes lamps = SwitchLamp({}, LampRow::Hit, 2, LampState::On);
    lamps = SwitchLamp(lamps, LampRow::Miss, 1, LampState::On);
    lamps = SwitchLamp(lamps, LampRow::Miss, 5, LampState::On);
    EXPECT_EQ(lamps.hit, 0x02);
    EXPECT_EQ(lamps.miss, 0x11);
    // The row order in the command depends on the target: target 3 puts hit before miss, target 18
    // puts miss before hit, and the first byte is 0x32 either way.
    EXPECT_EQ(LampCommand(lamps, 3), (std::array<std::uint8_t, 3>{0x32, 0x02, 0x11}));
    EXPECT_EQ(LampCommand(lamps, 18), (std::array<std::uint8_t, 3>{0x32, 0x11, 0x02}));
    lamps = SwitchLamp(lamps, LampRow::Miss, 1, LampState::Off);
    EXPECT_EQ(lamps.miss, 0x10);
    // Lamp 9 lies beyond the row's 8 bits, so switching it changes nothing.
    EXPECT_EQ(SwitchLamp(lamps, LampRow::Hit, 9, LampState::On).hit, 0x02);
}

TEST(EmitterRegulationTest, SpotsAndLevels)
{
    // A spot off by more than 100 scales its current; a close one keeps it; a dark one gets the maximum.
    EXPECT_EQ(RegulateSpots(kOpticalControllerRule, {30000, 30000}, {1500.0, 1250.0}, 1200.0, false),
              (Currents{24000, 30000}));
    // A near-zero spot gets 63488; the 60000 spot would scale to 30000 × 1200 / 60000 = 600 but
    // comes out as 4096.
    EXPECT_EQ(RegulateSpots(kOpticalControllerRule, {30000, 30000}, {1.0, 60000.0}, 1200.0, false),
              (Currents{63488, 4096}));
    EXPECT_EQ(RegulateSpots(kWirelessTargetRule, {100, 60}, {500.0, 500.0}, 500.0, true), (Currents{50, 50}));
    // Level 70 halves its current to 40000 × 35 / 70 = 20000, while level 35 keeps 40000.
    EXPECT_EQ(RegulateLevels({40000, 40000}, {70, 35}, false, false), (Currents{20000, 40000}));
    EXPECT_EQ(RegulateLevels({100, 100}, {1, 34}, false, true), (Currents{215, 100}));
    EXPECT_EQ(RegulateLevels({3000, 2500}, {35, 35}, true, false), (Currents{2000, 2000}));
}

TEST(EmitterRegulationTest, CountdownBetweenAdjustments)
{
    // Each adjustment is scaled from the currents last given to setCurrents, so the test feeds
    // back each applied result before the next call.
    EmitterRegulator regulator;
    regulator.setCurrents({30000, 30000});
    const std::vector<double> bright(8, 300.0);
    const std::vector<double> dim(8, 40.0);
    // The dim 40-valued vector brings no adjustment, though the same spots give one with the
    // bright vector.
    EXPECT_FALSE(regulator.onSpots(kOpticalControllerRule, dim, {1500.0, 1500.0}, 1200.0, false));
    const auto first = regulator.onSpots(kOpticalControllerRule, bright, {1500.0, 1500.0}, 1200.0, false);
    ASSERT_TRUE(first);
    // 1500 is 300 above 1200, so 30000 × 1200 / 1500 = 24000.
    EXPECT_EQ(*first, (Currents{24000, 24000}));
    regulator.setCurrents(*first);
    // The next 25 calls fall inside the countdown and return nothing, even though the spots are
    // still off.
    for (int i = 0; i < 25; ++i) {
        EXPECT_FALSE(regulator.onSpots(kOpticalControllerRule, bright, {1500.0, 1500.0}, 1200.0, false));
    }
    const auto second = regulator.onSpots(kOpticalControllerRule, bright, {1500.0, 1500.0}, 1200.0, false);
    ASSERT_TRUE(second);
    // On the 26th call, 24000 × 1200 / 1500 = 19200.
    EXPECT_EQ(*second, (Currents{19200, 19200}));
    regulator.setCurrents(*second);
    for (int i = 0; i < 25; ++i) {
        EXPECT_FALSE(regulator.onSpots(kOpticalControllerRule, bright, {1250.0, 1250.0}, 1200.0, false));
    }
    // Currents that would not change end the regulation.
    EXPECT_FALSE(regulator.onSpots(kOpticalControllerRule, bright, {1250.0, 1250.0}, 1200.0, false));
    // -1 marks that regulation has ended.
    EXPECT_EQ(regulator.countdown(), -1);
}

TEST(PulseRateTest, RegularBeatsOnly)
{
    // One millisecond as a fraction of a day, so beat times are DATE values.
    constexpr double kMs = 1.0 / 86400000.0;
    struct Case {
        std::vector<double> beatsMs;
        std::vector<LONG> rates;
    };
    // Steady 800 ms beats give 60000 / 800 = 75 per minute, reported once even after a fifth beat;
    // 1000 ms gives 60 and 600 ms gives 100. A 150 ms gap breaks the run, and 2100 ms beats report
    // nothing.
    const std::vector<Case> cases{
        {{0, 800, 1600, 2400}, {75}},        {{0, 800, 1600, 2400, 3200}, {75}}, {{0, 800, 950, 1750}, {}},
        {{0, 1000, 2000, 3000, 4000}, {60}}, {{0, 600, 1200, 1800}, {100}},      {{0, 2100, 4200, 6300}, {}},
    };
    for (const Case& c : cases) {
        // A fresh PulseRate for each case, so no beats carry over.
        PulseRate rate;
        std::vector<LONG> reported;
        for (const double ms : c.beatsMs) {
            if (const auto r = rate.onBeat(45000.0 + ms * kMs)) {
                reported.push_back(*r);
            }
        }
        EXPECT_EQ(reported, c.rates) << c.beatsMs.size();
    }
}

TEST(TriggerBatchTest, AnnouncedOnceAndClamped)
{
    // Below 0 clamps to 0, 401 maps to 100, and a huge value stops at 1023.
    EXPECT_EQ(TriggerValue(-5.0), 0);
    EXPECT_EQ(TriggerValue(401.0), 100);
    EXPECT_EQ(TriggerValue(1e9), 1023);
    TriggerBatch batch;
    batch.begin(2);
    batch.append(7);
    batch.append(9);
    EXPECT_EQ(batch.count(), 2);
    LONG value = 0;
    // Indexes run from 0 to count − 1, so 2 and −1 fail.
    EXPECT_TRUE(batch.value(1, &value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(batch.value(2, &value));
    EXPECT_FALSE(batch.value(-1, &value));
    batch.clear();
    EXPECT_EQ(batch.count(), 0);
}

} // namespace
} // namespace talvolink
