/*
 * Drives the USB read path through RecordingUsbDevice over a fake bus; this test device records
 * the data blocks, packets, read errors and time-outs its callbacks receive. OnReadComplete splits
 * a read into tagged blocks: a tag byte, a four-byte little-endian length, then that many bytes,
 * with 0x44 blocks going to data and 0x88 blocks to packets. Open on a WinUsb device is checked
 * with its pool of pending reads for order, stalls and errors. The driver loop used otherwise is
 * checked with short time-outs. waitFor and waitForPendingReads block until a condition holds, so
 * assertions run only after the reader has delivered.
 */
#include "talvolink/usb/tests/support/RecordingUsbDevice.h"

#include <gtest/gtest.h>

namespace talvolink {
namespace {

using namespace platform::usb;
using testsupport::RecordingUsbDevice;
using Bytes = std::vector<std::uint8_t>;

constexpr UsbId kTrigger{0x2D7A, 0x0012};  // Its reads are wrapped as packets.
constexpr UsbId kWireless{0x2D7A, 0x0022}; // Frames its reads itself.
const std::string kPath = "/dev/bus/usb/003/007";
// Upper bound for every wait, so a broken reader fails the test instead of hanging it.
constexpr std::chrono::seconds kPatience{10};

// Produces the bytes number, number + 1, and so on, each cut to 8 bits, so blocks differ by
// content and their order can be checked.
Bytes numbered(std::size_t length, int number)
{
    Bytes block(length);
    for (std::size_t i = 0; i < length; ++i) {
        block[i] = static_cast<std::uint8_t>(number + i);
    }
    return block;
}

TEST(UsbDeviceReaderTest, ReadCompleteSplitsTaggedBlocks)
{
    // In "unknown tag skipped" the 0x55 block's one byte is passed over by its length. In "block
    // past the end" the packet takes its two declared bytes, 1 and 0x44, and the 1, 0, 0, 0, 2
    // left yield nothing. A length beyond the read, 0xFFFFFFFF included, or a header under five
    // bytes drops the rest.
    const struct {
        const char* name;
        Bytes read;
        std::vector<Bytes> data;
        std::vector<Bytes> packets;
    } cases[] = {
        {"data then packet",
         {0x44, 5, 0, 0, 0, 1, 2, 3, 4, 5, 0x88, 3, 0, 0, 0, 6, 7, 8},
         {{1, 2, 3, 4, 5}},
         {{6, 7, 8}}},
        {"unknown tag skipped", {0x55, 1, 0, 0, 0, 9, 0x88, 1, 0, 0, 0, 7}, {}, {{7}}},
        {"empty block", {0x88, 0, 0, 0, 0}, {}, {{}}},
        {"block past the end", {0x88, 2, 0, 0, 0, 1, 0x44, 1, 0, 0, 0, 2}, {}, {{1, 0x44}}},
        {"length past the read", {0x44, 4, 0, 0, 0, 1, 2, 3}, {}, {}},
        {"huge length", {0x44, 0xFF, 0xFF, 0xFF, 0xFF, 1}, {}, {}},
        {"header cut", {0x88, 1, 0, 0}, {}, {}},
    };
    FakeUsbTransport bus;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh device for each case so recorded blocks do not carry over; it is never opened.
        RecordingUsbDevice device(bus);
        device.OnReadComplete(test.read);
        EXPECT_EQ(test.data, device.data);
        EXPECT_EQ(test.packets, device.packets);
    }
}

TEST(UsbDeviceReaderTest, PoolDeliversBlocksInOrderWrappedAsPackets)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    RecordingUsbDevice device(bus);
    ASSERT_TRUE(device.Open(kPath));
    // Open leaves 32 reads pending; the read pipe gets auto-clear-stall and raw I/O once, and one
    // reset.
    ASSERT_TRUE(fake.waitForPendingReads(32, kPatience));
    EXPECT_EQ(1u, fake.policy(0x81, PipePolicy::AutoClearStall));
    EXPECT_EQ(1u, fake.policy(0x81, PipePolicy::RawIo));
    EXPECT_EQ(1, fake.pipeResets());

    constexpr int kBlocks = 200; // Many more than the pool holds, so every read is submitted again.
    for (int i = 0; i < kBlocks; ++i) {
        // Lengths run from 1 to 200, so i % 512 never wraps here. Each read arrives whole as one
        // packet, since this product's reads are wrapped.
        fake.feed(numbered(1 + i % 512, i));
    }
    ASSERT_TRUE(device.waitFor([&] { return device.packets.size() == kBlocks; }));
    for (int i = 0; i < kBlocks; ++i) {
        ASSERT_EQ(numbered(1 + i % 512, i), device.packets[i]) << i;
    }
    EXPECT_TRUE(device.data.empty());
    // Every completed read was submitted again, so the pool is back at 32.
    EXPECT_TRUE(fake.waitForPendingReads(32, kPatience));
}

TEST(UsbDeviceReaderTest, SelfFramingDeviceGetsItsReadsAsTheyCame)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kWireless);
    RecordingUsbDevice device(bus);
    ASSERT_TRUE(device.Open(kPath));
    // This one read holds a data block {1, 2} and a packet {3}, which the device splits itself.
    fake.feed({0x44, 2, 0, 0, 0, 1, 2, 0x88, 1, 0, 0, 0, 3});
    ASSERT_TRUE(device.waitFor([&] { return device.packets.size() == 1; }));
    EXPECT_EQ((std::vector<Bytes>{{1, 2}}), device.data);
    EXPECT_EQ((std::vector<Bytes>{{3}}), device.packets);
}

TEST(UsbDeviceReaderTest, StalledPipeIsClearedAndReadingGoesOn)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    RecordingUsbDevice device(bus);
    ASSERT_TRUE(device.Open(kPath));
    ASSERT_TRUE(fake.waitForPendingReads(32, kPatience));
    // The stall is cleared once and the pipe is reset again, after which the fed byte still
    // arrives and no error is reported.
    fake.stall();
    fake.feed({42});
    ASSERT_TRUE(device.waitFor([&] { return device.packets.size() == 1; }));
    EXPECT_EQ(Bytes{42}, device.packets[0]);
    EXPECT_EQ(1, fake.haltsCleared());
    EXPECT_EQ(2, fake.pipeResets()); // At the start and after the stall.
    EXPECT_TRUE(device.errors.empty());
}

TEST(UsbDeviceReaderTest, ReadErrorsFollowTheErrorRule)
{
    // Not-found, invalid-handle, bad-command and aborted errors end reading and close the device.
    // A time-out or access-denied read is resubmitted, and the next feed still arrives.
    const struct {
        UsbError error;
        bool stops;
    } cases[] = {
        {kErrorFileNotFound, true},     {kErrorInvalidHandle, true}, {kErrorBadCommand, true},
        {kErrorOperationAborted, true}, {kErrorSemTimeout, false},   {kErrorAccessDenied, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.error);
        FakeUsbTransport bus;
        FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
        RecordingUsbDevice device(bus);
        ASSERT_TRUE(device.Open(kPath));
        ASSERT_TRUE(fake.waitForPendingReads(32, kPatience));
        fake.failRead(test.error);
        fake.feed({1});
        if (test.stops) {
            // Waits for the error rather than a packet, since a stopped reader delivers none.
            ASSERT_TRUE(device.waitFor([&] { return device.errors.size() == 1; }));
            EXPECT_EQ(test.error, device.errors[0]);
            EXPECT_FALSE(device.isOpen()); // Its OnReadError closed the handle.
        } else {
            ASSERT_TRUE(device.waitFor([&] { return device.packets.size() == 1; }));
            EXPECT_TRUE(fake.waitForPendingReads(32, kPatience)); // The failed read went back into the pool.
            EXPECT_TRUE(device.errors.empty());
        }
        // Close runs in both branches and must release the fake even when the reader already
        // closed the handle.
        device.Close();
        EXPECT_FALSE(fake.isOpen());
    }
}

TEST(UsbDeviceReaderTest, UnpluggedDeviceEndsTheReaderWithAReadError)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    RecordingUsbDevice device(bus);
    ASSERT_TRUE(device.Open(kPath));
    fake.feed({1});
    ASSERT_TRUE(device.waitFor([&] { return device.packets.size() == 1; }));
    // Unplugging surfaces as a bad-command read error, which ends the reader and closes the
    // handle.
    fake.unplug();
    ASSERT_TRUE(device.waitFor([&] { return !device.errors.empty(); }));
    EXPECT_EQ((std::vector<UsbError>{kErrorBadCommand}), device.errors);
    EXPECT_FALSE(device.isOpen());
    device.Close(); // Joins the finished reader; nothing hangs.
    EXPECT_FALSE(device.isReading());
    // The device is gone from the bus, so reopening fails with the open error text.
    EXPECT_FALSE(device.Open(kPath));
    EXPECT_EQ("Error opening device", device.errorText());
}

TEST(UsbDeviceReaderTest, ReadsThatCannotBeSubmittedAreReportedNotDropped)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    // Every read submission fails, and each failure must reach the recorded errors rather than
    // vanish.
    fake.failStep(FakeStep::SubmitRead, kErrorSemTimeout);
    RecordingUsbDevice device(bus);
    ASSERT_TRUE(device.Open(kPath));
    ASSERT_TRUE(device.waitFor([&] { return !device.errors.empty(); }));
    EXPECT_EQ(kErrorSemTimeout, device.errors[0]);
}

TEST(UsbDeviceReaderTest, DriverLoopReadsInOrderAndReportsTimeoutsAndErrors)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    // A non-WinUsb device makes Open use the driver loop instead of the read pool.
    fake.setWinUsb(false);
    RecordingUsbDevice device(bus);
    // Blocks are not split by tag here, so each 100-byte read arrives whole as data and none as
    // packets.
    device.setTaggedBlocks(false);
    device.setReadTimeout(std::chrono::milliseconds(1));
    ASSERT_TRUE(device.Open(kPath));
    ASSERT_FALSE(device.isWinUsb());
    // Waiting for a time-out first proves the 1 ms reads expire and the loop keeps going after
    // one.
    ASSERT_TRUE(device.waitFor([&] { return device.timeouts > 0; }));

    for (int i = 0; i < 50; ++i) {
        fake.feed(numbered(100, i));
    }
    ASSERT_TRUE(device.waitFor([&] { return device.data.size() == 50; }));
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(numbered(100, i), device.data[i]) << i;
    }
    EXPECT_TRUE(device.packets.empty());

    // A general failure ends the loop, is reported and closes the handle.
    fake.failRead(kErrorGenFailure);
    ASSERT_TRUE(device.waitFor([&] { return !device.errors.empty(); }));
    EXPECT_EQ(kErrorGenFailure, device.errors[0]);
    EXPECT_FALSE(device.isOpen());
    device.Close();
    EXPECT_FALSE(fake.isOpen());
}

TEST(UsbDeviceReaderTest, DriverLoopStopsWhenTimeoutAsksTo)
{
    FakeUsbTransport bus;
    FakeUsbDevice& fake = bus.plug(kPath, kTrigger);
    fake.setWinUsb(false);
    RecordingUsbDevice device(bus);
    // The time-out callback asks to stop, so the loop ends after its first time-out. The byte fed
    // after it is never read, and the count stays at 1.
    device.stopOnTimeout = true;
    device.setReadTimeout(std::chrono::milliseconds(1));
    ASSERT_TRUE(device.Open(kPath));
    ASSERT_TRUE(device.waitFor([&] { return device.timeouts == 1; }));
    fake.feed({1});
    device.Close();
    EXPECT_EQ(1, device.timeouts);
    EXPECT_TRUE(device.data.empty());
}

} // namespace
} // namespace talvolink
