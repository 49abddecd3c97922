/*
 * Drives SensorSimulator through a real serial device, opened at its programPath, the way a
 * program would. The fixture creates model 300, opens the port and waits for power. Each test then
 * writes checksummed commands or toggles DTR and RTS, and polls the simulator's Observation with
 * waitUntil. Every wait is bounded by kPatience and must return true, so a simulator that never
 * reaches a state fails the test rather than hanging it.
 */
#include "tools/sensorsim/SensorSimulator.h"

#include "platform/serial/SerialPort.h"
#include "platform/testing/Matchers.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

using platform::serial::LineLevel;
using platform::serial::OutputLine;
using platform::serial::Parity;
using platform::serial::SerialSettings;
using platform::serial::StopBits;
using sensorsim::Observation;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The bound on each waitUntil; it returns false once this passes without the predicate holding.
constexpr std::chrono::milliseconds kPatience{10000};

class SensorSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto sensor = sensorsim::SensorSimulator::create(300);
        ASSERT_THAT(sensor, IsOk());
        m_sensor = std::move(*sensor);
        auto port = platform::serial::openSerialDevice(m_sensor->programPath());
        ASSERT_THAT(port, IsOk());
        m_port = std::move(*port);
        // No test writes until the simulator reports power, so nothing a test sends can arrive
        // before power is on.
        ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return seen.powered; }, kPatience));
    }

    // Sends a command with its checksum at `baud`, 8 data bits, two stop bits.
    void command(Bytes bytes, std::uint32_t baud, bool goodChecksum = true)
    {
        // The settings are set again before every command, so a test can switch speed between
        // commands, as the refusal test does.
        ASSERT_THAT(m_port->setSettings({baud, 8, Parity::None, StopBits::Two}), IsOk());
        // The sum is kept as an unsigned int and truncated only when appended: for {2, 1} the sum
        // is 3, so a good checksum byte is 0xFC and a bad one is 3.
        const auto sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
        bytes.push_back(static_cast<std::uint8_t>(goodChecksum ? ~sum : sum));
        ASSERT_THAT(m_port->write(bytes), IsOk());
    }

    // Counts are compared with >=, so a wait for earlier totals is still met after later entries
    // arrive.
    bool waitForSeen(std::size_t commands, std::size_t faults)
    {
        return m_sensor->waitUntil(
            [&](const Observation& seen) { return seen.commands.size() >= commands && seen.faults.size() >= faults; },
            kPatience);
    }

    std::unique_ptr<sensorsim::SensorSimulator> m_sensor;
    std::unique_ptr<platform::serial::SerialPort> m_port;
};

TEST_F(SensorSimulatorTest, RefusesCommandsAtTheWrongSpeedOrWithAWrongChecksum)
{
    // Each refused command adds one entry to faults and none to commands, so the expected fault
    // total grows by one per step.
    command({2, 1}, 9600); // The sensor listens at 19200 until told otherwise.
    ASSERT_TRUE(waitForSeen(0, 1));
    command({2, 1}, 19200, /*goodChecksum=*/false);
    ASSERT_TRUE(waitForSeen(0, 2));
    // A lone byte is written with no checksum byte appended.
    ASSERT_THAT(m_port->write(Bytes{77}), IsOk()); // No such command: the byte is dropped.
    ASSERT_TRUE(waitForSeen(0, 3));
    // This command is the only one accepted; after it, the command at 19200 below is refused as
    // the fourth fault.
    command({2, 0}, 19200); // Now at 9600.
    ASSERT_TRUE(waitForSeen(1, 3));
    command({16, 0x18, 0x6A}, 19200);
    ASSERT_TRUE(waitForSeen(1, 4));

    // One snapshot is taken, so all the checks below see the same counts.
    const Observation seen = m_sensor->observe();
    ASSERT_EQ(1u, seen.commands.size());
    EXPECT_EQ(2, seen.commands[0].code);
    EXPECT_NE(std::string::npos, seen.faults[0].find("at 9600 baud"));
    EXPECT_NE(std::string::npos, seen.faults[1].find("checksum"));
    EXPECT_NE(std::string::npos, seen.faults[2].find("unknown command 77"));
    EXPECT_NE(std::string::npos, seen.faults[3].find("listens at 9600 baud"));
}

TEST_F(SensorSimulatorTest, StreamsPacketsOnceStartedAndForgetsItAllWithoutPower)
{
    command({2, 1}, 19200);
    command({16, 0x18, 0x6A}, 19200);
    command({13, 1, 0, 0}, 19200);
    // Ten packets sent shows the stream is running before the speed and the bytes are checked.
    ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return seen.packetsSent >= 10; }, kPatience));
    EXPECT_EQ(200, m_sensor->observe().sampleRate);
    Bytes packet(8);
    m_port->setTimeouts({});
    ASSERT_THAT(m_port->read(packet), IsOk());
    EXPECT_TRUE(std::any_of(packet.begin(), packet.end(), [](std::uint8_t b) { return (b & 0x80) != 0; }));

    // Dropping DTR removes power; waiting for streaming to stop shows the simulator noticed.
    ASSERT_THAT(m_port->setLine(OutputLine::Dtr, LineLevel::Off), IsOk());
    ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return !seen.streaming; }, kPatience));
    ASSERT_THAT(m_port->setLine(OutputLine::Dtr, LineLevel::On), IsOk());
    ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return seen.powered; }, kPatience));
    // The three earlier commands stay counted, so a fourth accepted command makes four, and an
    // empty faults list shows 19200 worked again.
    command({2, 1}, 19200); // Back at its initial speed.
    ASSERT_TRUE(waitForSeen(4, 0));
    EXPECT_TRUE(m_sensor->observe().faults.empty());
}

TEST_F(SensorSimulatorTest, AnswersOnlyAProbesEdge)
{
    // Raising RTS at another framing, or together with the power, is not a probe.
    ASSERT_THAT(m_port->setLine(OutputLine::Rts, LineLevel::Off), IsOk());
    // This edge comes at the port's framing before any setSettings call, so the simulator counts
    // it as ignored.
    ASSERT_THAT(m_port->setLine(OutputLine::Rts, LineLevel::On), IsOk());
    ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return seen.ignoredRtsEdges >= 1; }, kPatience));

    ASSERT_THAT(m_port->setSettings({1200, 7, Parity::None, StopBits::Two}), IsOk());
    ASSERT_THAT(m_port->setLine(OutputLine::Rts, LineLevel::Off), IsOk());
    // The same edge at 1200 baud with 7 data bits is the one answered; pnpAnswers must reach
    // exactly 1.
    ASSERT_THAT(m_port->setLine(OutputLine::Rts, LineLevel::On), IsOk());
    ASSERT_TRUE(m_sensor->waitUntil([](const Observation& seen) { return seen.pnpAnswers == 1; }, kPatience));
    // The expected bytes come from the simulator's own profile, so the read below knows how many
    // bytes to take.
    const std::string expected = m_sensor->profile().pnpAnswer("00012345");
    std::string answer(expected.size(), '\0');
    m_port->setTimeouts({});
    ASSERT_THAT(m_port->read({reinterpret_cast<std::uint8_t*>(answer.data()), answer.size()}), IsOk());
    EXPECT_EQ(expected, answer);
    // The answer must begin with this prefix, at position 0.
    EXPECT_EQ(0u, expected.find("(01TLV300\\00012345\\"));
}

TEST(SensorSimulatorCreateTest, KnowsOnlyTheSerialModels)
{
    // Only 300 is shown to succeed; 301 must fail with E_INVALIDARG.
    EXPECT_THAT(sensorsim::SensorSimulator::create(301), FailsWith(E_INVALIDARG));
}

} // namespace
