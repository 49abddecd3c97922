/*
 * Reads a sensor's serial stream on the reader thread and turns it into queued records, telling
 * the model of line breaks, reconnection and silence. Run polls once a round until the stop event
 * fires: it checks the CTS and DSR lines, holds off after a break until the model marks the line
 * up, then appends waiting bytes to a buffer that SplitPackets cuts into packets for ParsePacket
 * and QueueRecord.
 */
#include "talvolink/serial/SerialReader.h"

#include "talvolink/DeviceModel.h"
#include "talvolink/serial/PacketFramer.h"
#include "talvolink/serial/PnpProbe.h"

#include "platform/kernel/Event.h"
#include "platform/serial/SerialPort.h"
#include "platform/time/Clock.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace talvolink {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kSilence = 1000ms;

bool linesUp(platform::serial::SerialPort& port)
{
    // An unplugged adapter fails the call: its lines are gone as well.
    const auto status = port.modemStatus();
    return status && status->cts && status->dsr;
}

} // namespace

void SerialReader::Run(platform::serial::SerialPort& port, platform::kernel::Event& stop)
{
    platform::time::Clock& clock = m_host.clock();
    const LONG rate = m_host.sampleRate();
    const auto packetLength = static_cast<std::size_t>(std::max(m_model.PacketLength(), 1));
    // A second of packets, and never less than two, so a carried half packet always leaves room to read.
    std::vector<std::uint8_t> buffer(packetLength * static_cast<std::size_t>(std::max<LONG>(rate, 2)));
    // One poll per sample period, at least 1 ms: 100 samples a second polls every 10 ms, 2000
    // every 1 ms, and no rate every 10 ms.
    const std::chrono::milliseconds round = rate > 0 ? std::chrono::milliseconds(std::max<LONG>(1000 / rate, 1)) : 10ms;
    std::size_t fill = 0;
    std::chrono::milliseconds idleSince = clock.steadyNow();

    // Runs on the reader thread: a packet ParsePacket rejects is only counted, never queued.
    const PacketHandler onPacket = [this](std::span<const std::uint8_t> packet) {
        DeviceRecord record{};
        if (m_model.ParsePacket(packet, record)) {
            m_model.QueueRecord(record);
        } else {
            m_model.countInvalidPacket();
        }
    };

    while (!stop.wait(round, clock)) {
        if (!linesUp(port)) {
            if (m_model.lineUp()) {
                m_model.setLineUp(false);
                m_model.postDeviceMessage(DeviceMessage::Disconnected);
            }
            continue;
        }
        if (!m_model.lineUp()) {
            // The exchange posts Reconnect once per break, however many rounds pass before the
            // model marks the line up; restarting the idle mark keeps the break's silence from
            // being posted as a time-out.
            if (!m_reconnectAsked.exchange(true)) {
                m_model.postDeviceMessage(DeviceMessage::Reconnect);
                idleSince = clock.steadyNow();
                fill = 0; // Bytes from before the break belong to no packet.
            }
            continue;
        }
        // Cleared once the line is up, so the next break can post Reconnect again.
        m_reconnectAsked.store(false);
        const auto waiting = port.bytesWaiting();
        if (waiting && *waiting > 0) {
            const std::size_t wanted = std::min(*waiting, buffer.size() - fill);
            const auto read = port.read(std::span(buffer).subspan(fill, wanted));
            if (read && *read > 0) {
                // SplitPackets's result becomes the fill that the next read appends after.
                fill = SplitPackets(buffer, fill + *read, packetLength, onPacket);
                idleSince = clock.steadyNow();
            }
            continue;
        }
        const std::chrono::milliseconds silent = clock.steadyNow() - idleSince;
        // Whole seconds are announced: 2500 ms of silence posts 2.
        if (silent > kSilence) {
            // The idle mark stays, so the seconds announced grow while the silence lasts.
            m_model.postDeviceMessage(DeviceMessage::Timeout, static_cast<LPARAM>(silent / 1000ms));
            // The extra second spaces the Timeout messages out; a stop during it ends the run at
            // once.
            if (stop.wait(kSilence, clock)) {
                return;
            }
        }
    }
}

bool SerialReader::identifyAgain(platform::serial::SerialPort* port)
{
    // No port counts as a different device.
    const bool same = port && IdentifiesConnectedModel(*port, m_host);
    if (!same) {
        reconnectionFailed();
    }
    return same;
}

} // namespace talvolink
