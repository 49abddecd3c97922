/*
 * Tests PortMap, which maps COM numbers to device paths either from an override string of
 * COMn=/path entries or by scanning a sysfs-like class/tty folder. parse accepts a lower-case
 * "com", spaces around an entry and one trailing comma. It rejects every malformed entry with
 * E_INVALIDARG and a detail naming TALVO_SERIAL_PORTS. Unlisted numbers fail with kPortNotFound,
 * and numbers outside 1 to kMaxComNumber fail with E_INVALIDARG. FakeSysfs builds the folder that
 * enumerate reads.
 */
#include "platform/serial/PortMap.h"

#include "platform/serial/SerialPort.h"
#include "platform/serial/tests/support/TemporaryFolder.h"
#include "platform/testing/Matchers.h"

#include <fstream>

using namespace platform::serial;

namespace {

TEST(PortMapTest, ParsesTheOverrideList)
{
    auto map = PortMap::parse("COM1=/dev/pts/5, com12=/dev/ttyUSB0 ,COM256=/dev/ttyACM0,");
    ASSERT_THAT(map, IsOk());
    EXPECT_EQ("/dev/pts/5", *map->devicePath(1));
    EXPECT_EQ("/dev/ttyUSB0", *map->devicePath(12));
    EXPECT_EQ("/dev/ttyACM0", *map->devicePath(256));
    // COM2 is in range but never listed, so the failure is "not found" rather than "invalid".
    EXPECT_THAT(map->devicePath(2), FailsWith(kPortNotFound));
}

TEST(PortMapTest, RejectsBadOverrideEntries)
{
    const char* const cases[] = {
        "COM1",              // No path.
        "PORT1=/dev/ttyS0",  // Not a COM name.
        "COM=/dev/ttyS0",    // No number.
        "COMx=/dev/ttyS0",   // Not a number.
        "COM0=/dev/ttyS0",   // Below COM1.
        "COM257=/dev/ttyS0", // Above the highest port.
        "COM1=ttyS0",        // Relative path.
        "COM1=",             // Empty path.
        "COM1=/a,,COM2=/b",  // Empty entry.
        "COM1=/a,COM1=/b",   // One number twice.
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        auto map = PortMap::parse(text);
        ASSERT_THAT(map, FailsWith(E_INVALIDARG));
        // Every rejection names the variable the text came from, so a user knows what to correct.
        EXPECT_NE(std::string::npos, map.error().detail.find("TALVO_SERIAL_PORTS"));
    }
}

TEST(PortMapTest, RejectsNumbersOutsideTheComRange)
{
    auto map = PortMap::parse("COM1=/dev/ttyS0");
    ASSERT_THAT(map, IsOk());
    EXPECT_THAT(map->devicePath(0), FailsWith(E_INVALIDARG));
    EXPECT_THAT(map->devicePath(kMaxComNumber + 1), FailsWith(E_INVALIDARG));
    // -1 is rejected as out of range rather than wrapped to a large port.
    EXPECT_THAT(map->devicePath(-1), FailsWith(E_INVALIDARG));
}

class FakeSysfs {
public:
    // classTty exists before any add, so enumerate sees an empty folder rather than a missing one.
    FakeSysfs() { std::filesystem::create_directories(classTty()); }

    std::filesystem::path classTty() const { return m_folder.path() / "class" / "tty"; }

    // A tty entry; with a device it gets a `device` link as sysfs has, with a type a `type` attribute.
    void add(const std::string& name, bool hasDevice, const char* type = nullptr)
    {
        const auto entry = classTty() / name;
        std::filesystem::create_directories(entry);
        if (hasDevice) {
            const auto device = m_folder.path() / "devices" / name;
            std::filesystem::create_directories(device);
            // Entries with this link count as ports in the expected list below; ttyUSB3 lacks the
            // link and is left out.
            std::filesystem::create_directory_symlink(device, entry / "device");
        }
        if (type) {
            std::ofstream(entry / "type") << type << "\n";
        }
    }

private:
    support::TemporaryFolder m_folder;
};

TEST(PortMapTest, EnumeratesRealPortsInAStableOrder)
{
    FakeSysfs sysfs;
    sysfs.add("tty0", false);
    sysfs.add("ptmx", false);
    sysfs.add("console", false);
    sysfs.add("ttyS0", true, "0"); // Registered by the 8250 driver without hardware.
    sysfs.add("ttyS10", true, "4");
    sysfs.add("ttyS2", true, "4");
    sysfs.add("ttyS1", true, "4");
    sysfs.add("ttyAMA0", true, "91");
    sysfs.add("ttyUSB10", true);
    sysfs.add("ttyUSB2", true);
    sysfs.add("ttyUSB3", false); // Its adapter is gone.
    sysfs.add("ttyACM0", true);
    sysfs.add("ttyGS0", true); // A gadget port is not a serial port to a sensor.

    const PortMap map = PortMap::enumerate(sysfs.classTty(), "/dev");
    // The expected order: ttyAMA first, then ttyS by number (1, 2, 10, not 1, 10, 2), then ttyUSB
    // by number, then ttyACM. ttyS0 with type 0, entries without a device link and ttyGS0 are
    // absent. COM numbers count up from 1.
    const char* const expected[] = {"/dev/ttyAMA0", "/dev/ttyS1",    "/dev/ttyS2",  "/dev/ttyS10",
                                    "/dev/ttyUSB2", "/dev/ttyUSB10", "/dev/ttyACM0"};
    int comNumber = 1;
    for (const char* path : expected) {
        SCOPED_TRACE(comNumber);
        auto device = map.devicePath(comNumber++);
        ASSERT_THAT(device, IsOk());
        EXPECT_EQ(path, *device);
    }
    // Seven ports were mapped, so COM8 is not found.
    EXPECT_THAT(map.devicePath(comNumber), FailsWith(kPortNotFound));
}

TEST(PortMapTest, EnumeratingAMissingFolderGivesNoPorts)
{
    support::TemporaryFolder folder;
    // A missing folder gives no ports rather than an error.
    const PortMap map = PortMap::enumerate(folder.path() / "absent", "/dev");
    EXPECT_THAT(map.devicePath(1), FailsWith(kPortNotFound));
}

} // namespace
