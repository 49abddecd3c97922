/*
 * Runs SerialPort over a bare pseudo-terminal. PlainPty opens a master, the fixture opens its
 * slave path with openSerialDevice, and tests write the device's bytes into the master. The tests
 * pin down termios round-trips and refusals, the absence of modem lines, how read and write
 * time-outs end a call, purging, exclusive opening and the errors for paths that are not ports.
 */
#include "platform/serial/SerialPort.h"

#include "platform/serial/tests/support/TemporaryFolder.h"
#include "platform/testing/Matchers.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

using namespace platform::serial;

namespace {

// A pseudo-terminal nobody simulates: the port is the termios backend alone, without modem lines. The test writes the
// device's bytes into the master.
class PlainPty {
public:
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    PlainPty() : m_master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        char name[64] = {};
        // m_path stays empty if any step fails, and SetUp asserts on that before opening.
        if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0 &&
            ::ptsname_r(m_master, name, sizeof name) == 0) {
            m_path = name;
        }
    }
    ~PlainPty() { ::close(m_master); }
    PlainPty(const PlainPty&) = delete;
    PlainPty& operator=(const PlainPty&) = delete;

    const std::string& path() const { return m_path; }
    void send(const std::string& bytes)
    {
        ASSERT_EQ(ssize_t(bytes.size()), ::write(m_master, bytes.data(), bytes.size()));
    }

private:
    int m_master;
    std::string m_path;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_pty.path().empty());
        auto port = openSerialDevice(m_pty.path());
        ASSERT_THAT(port, IsOk());
        m_port = std::move(*port);
    }

    std::string read(std::size_t count)
    {
        std::vector<std::uint8_t> buffer(count);
        auto done = m_port->read(buffer);
        EXPECT_THAT(done, IsOk());
        // A failed read gives an empty string after EXPECT_THAT has already recorded the failure.
        return done ? std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*done)) : "";
    }

    PlainPty m_pty;
    std::unique_ptr<SerialPort> m_port;
};

TEST_F(SerialPortTest, SettingsRoundTripThroughTermios)
{
    // Every case keeps 8 data bits and no parity, the only framing a bare pty accepts according to
    // the refused cases below. Only the speed and stop bits vary.
    const SerialSettings cases[] = {
        {1200, 8, Parity::None, StopBits::Two},  {9600, 8, Parity::None, StopBits::One},
        {19200, 8, Parity::None, StopBits::Two}, {38400, 8, Parity::None, StopBits::Two},
        {57600, 8, Parity::None, StopBits::Two}, {115200, 8, Parity::None, StopBits::One},
    };
    for (const SerialSettings& settings : cases) {
        SCOPED_TRACE(settings.baudRate);
        ASSERT_THAT(m_port->setSettings(settings), IsOk());
        auto read = m_port->settings();
        ASSERT_THAT(read, IsOk());
        EXPECT_EQ(settings, *read);
    }
}

TEST_F(SerialPortTest, RefusedSettingsKeepThePreviousOnes)
{
    const SerialSettings previous{19200, 8, Parity::None, StopBits::Two};
    ASSERT_THAT(m_port->setSettings(previous), IsOk());
    const SerialSettings refused[] = {
        {1234, 8, Parity::None, StopBits::One}, // No termios speed code.
        {0, 8, Parity::None, StopBits::One},    // Would hang up the line.
        {9600, 9, Parity::None, StopBits::One}, // Too many data bits.
        {9600, 4, Parity::None, StopBits::One}, // Too few.
        {1200, 7, Parity::None, StopBits::Two}, // A pseudo-terminal keeps 8 data bits.
        {9600, 8, Parity::Even, StopBits::One}, // And no parity.
    };
    for (const SerialSettings& settings : refused) {
        SCOPED_TRACE(::testing::Message() << settings.baudRate << " " << settings.dataBits);
        auto status = m_port->setSettings(settings);
        ASSERT_THAT(status, FailsWith(E_INVALIDARG));
        // The error detail names the device path.
        EXPECT_NE(std::string::npos, status.error().detail.find(m_pty.path()));
        auto kept = m_port->settings();
        ASSERT_THAT(kept, IsOk());
        EXPECT_EQ(previous, *kept);
    }
}

TEST_F(SerialPortTest, APseudoTerminalHasNoModemLines)
{
    EXPECT_THAT(m_port->modemStatus(), FailsWith(kNotSupported));
    EXPECT_THAT(m_port->setLine(OutputLine::Dtr, LineLevel::On), FailsWith(kNotSupported));
}

TEST_F(SerialPortTest, ATotalTimeOutReturnsTheBytesThatCame)
{
    const SerialTimeouts cases[] = {{0, 0, 20, 0, 0}, {0, 2, 0, 0, 0}, {50, 1, 10, 0, 0}};
    for (const SerialTimeouts& timeouts : cases) {
        SCOPED_TRACE(::testing::Message() << timeouts.readTotalMultiplier << " " << timeouts.readTotalConstant);
        // Empty time-outs make the first read wait for data. After "a" is read, "bc" is already
        // queued, so the timed read returns those two and the next one returns empty when its
        // time-out ends.
        m_port->setTimeouts({});
        m_pty.send("abc");
        EXPECT_EQ("a", read(1)); // Waits for the burst.
        m_port->setTimeouts(timeouts);
        EXPECT_EQ("bc", read(10));
        EXPECT_EQ("", read(10));
    }
}

TEST_F(SerialPortTest, AnIntervalTimeOutEndsAReadAfterTheBurst)
{
    m_port->setTimeouts({20, 0, 0, 0, 0});
    m_pty.send("burst");
    // 5 bytes of 282 asked for: the read ends once the gap after the burst passes the interval,
    // not when the buffer fills.
    EXPECT_EQ("burst", read(282));
}

TEST_F(SerialPortTest, WithoutTimeOutsAReadFillsTheBuffer)
{
    m_port->setTimeouts({});
    m_pty.send("abcdef");
    // With no time-outs a read stops at the buffer size and the rest stays queued: 6 sent minus 4
    // read leaves 2 waiting.
    EXPECT_EQ("abcd", read(4));
    auto waiting = m_port->bytesWaiting();
    ASSERT_THAT(waiting, IsOk());
    EXPECT_EQ(2u, *waiting);
    EXPECT_EQ("ef", read(2));
}

TEST_F(SerialPortTest, ImmediateReadsTakeOnlyWhatIsWaiting)
{
    // Both settings make a read return at once with what is queued: "y" first, then nothing.
    const SerialTimeouts cases[] = {{kMaxTimeout, 0, 0, 0, 0}, {kMaxTimeout, kMaxTimeout, 20, 0, 0}};
    for (const SerialTimeouts& timeouts : cases) {
        SCOPED_TRACE(timeouts.readTotalMultiplier);
        m_port->setTimeouts({});
        m_pty.send("xy");
        EXPECT_EQ("x", read(1)); // Waits for the burst.
        m_port->setTimeouts(timeouts);
        EXPECT_EQ("y", read(8));
        EXPECT_EQ("", read(8));
    }
}

TEST_F(SerialPortTest, AWriteTimeOutReturnsTheBytesTaken)
{
    // Far more than a pseudo-terminal buffers while nobody reads the other side.
    const std::vector<std::uint8_t> bytes(4 << 20, 0x55);
    // The write stops once the pty stops taking bytes and reports a count above zero but below the
    // 4 MiB offered.
    m_port->setTimeouts({0, 0, 0, 0, 20});
    auto written = m_port->write(bytes);
    ASSERT_THAT(written, IsOk());
    EXPECT_GT(*written, 0u);
    EXPECT_LT(*written, bytes.size());
}

TEST_F(SerialPortTest, PurgeDropsWhatWasReceived)
{
    m_port->setTimeouts({});
    m_pty.send("stale");
    EXPECT_EQ("s", read(1));
    // Purging drops the four bytes "tale" still queued, so the next read gets only "new".
    ASSERT_THAT(m_port->purge(PurgeQueue::Input), IsOk());
    m_pty.send("new");
    EXPECT_EQ("new", read(3));
}

TEST_F(SerialPortTest, ASecondOpenerIsRefusedUntilTheFirstCloses)
{
    auto second = openSerialDevice(m_pty.path());
    // The fixture's port is still open. The refusal is E_ACCESSDENIED with "in use" in its detail,
    // and a new open succeeds once the first port is closed.
    ASSERT_THAT(second, FailsWith(E_ACCESSDENIED));
    EXPECT_NE(std::string::npos, second.error().detail.find("in use"));
    m_port.reset();
    EXPECT_THAT(openSerialDevice(m_pty.path()), IsOk());
}

TEST_F(SerialPortTest, OpeningFailsClearlyForWhatIsNoPort)
{
    support::TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string missing = (folder.path() / "ttyUSB9").string();
    const std::string file = (folder.path() / "file").string();
    std::ofstream(file) << "not a terminal";

    auto absent = openSerialDevice(missing);
    // A missing path gives kPortNotFound with the path in the detail. A regular file gives
    // E_INVALIDARG.
    ASSERT_THAT(absent, FailsWith(kPortNotFound));
    EXPECT_NE(std::string::npos, absent.error().detail.find(missing));
    EXPECT_THAT(openSerialDevice(file), FailsWith(E_INVALIDARG));
}

} // namespace
