/*
 * Base of the device models: it sets up the serial port, moves records from a reader thread to the
 * owner thread, counts received and skipped records, and frames commands to the sensor.
 * QueueRecord puts each record in a fixed ring under m_lock and posts a Drain message to a hidden
 * window. drain, run by that message or by a 10 ms timer, takes the whole ring in one batch and
 * hands it to ProcessRecords. Close and the destructor signal m_closing first, so a writer waiting
 * on a full ring stops before the reader is joined. Most model hooks here have defaults that
 * report nothing or do nothing.
 */
#include "talvolink/DeviceModel.h"

#include "platform/time/Clock.h"
#include "platform/ui/MessageWindow.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <numeric>
#include <utility>

namespace talvolink {

namespace {

constexpr std::uintptr_t kDrainTimer = 1;
constexpr std::chrono::milliseconds kDrainInterval{10};
constexpr std::chrono::milliseconds kFullRingStep{50};
constexpr std::chrono::milliseconds kFullRingLimit{1000};
constexpr std::chrono::milliseconds kCommandPause{50};
constexpr std::size_t kMaxCommandBytes = 127;
// The ring holds this many seconds of records at the sample rate, so 200 per second gives 1000
// slots. One slot always stays empty to tell a full ring from an empty one, so 999 are usable.
constexpr LONG kRingSeconds = 5;

} // namespace

CGenericTalvo::CGenericTalvo(DeviceHost& host, std::unique_ptr<platform::serial::SerialPort> port)
    : m_host(host), m_port(std::move(port))
{
}

CGenericTalvo::~CGenericTalvo()
{
    // Close normally ran already; a model destroyed without it must still not leave its reader running.
    m_closing.set();
    // Joined before m_windowOpen is cleared, so no reader is left to post to a window being
    // destroyed.
    m_reader.reset();
    platform::kernel::LockGuard guard(m_lock);
    m_windowOpen = false;
}

bool CGenericTalvo::Close()
{
    m_ownerThread.assertOwnerThread();
    m_closed = true;
    // Signalled before the join, so a writer stuck in QueueRecord's wait returns and the reader
    // can end.
    m_closing.set();
    m_reader.reset(); // Sets the reader's stop event and joins it.
    Stop();
    if (m_port && m_haveSavedTimeouts) {
        m_port->setTimeouts(m_savedTimeouts);
    }
    {
        platform::kernel::LockGuard guard(m_lock);
        m_ring.clear();
        // With no slots, tryQueue drops whatever a late writer still queues.
        m_ring.shrink_to_fit();
        m_readIndex = 0;
        m_writeIndex = 0;
        m_windowOpen = false;
    }
    m_window.reset();
    m_port.reset();
    return true;
}

// Defaults: no value, feature, trigger or packet is reported, and the setters and hooks do
// nothing.
bool CGenericTalvo::GetValue(LONG /*index*/, VARIANT* /*result*/)
{
    return false;
}
bool CGenericTalvo::PutValue(LONG /*index*/, const VARIANT& /*value*/)
{
    return false;
}
bool CGenericTalvo::SemaphoreAvailable()
{
    return false;
}
bool CGenericTalvo::PulseAvailable()
{
    return false;
}
bool CGenericTalvo::TriggerControlAvailable()
{
    return false;
}
bool CGenericTalvo::LedsBrightnessAvailable()
{
    return false;
}
LONG CGenericTalvo::GetLedsBrightness()
{
    return 0;
}
void CGenericTalvo::PutLedsBrightness(LONG /*value*/) {}
bool CGenericTalvo::LampsBrightnessAvailable()
{
    return false;
}
LONG CGenericTalvo::GetLampsBrightness()
{
    return 0;
}
void CGenericTalvo::PutLampsBrightness(LONG /*value*/) {}
int CGenericTalvo::PacketLength()
{
    return 0;
}
std::uint32_t CGenericTalvo::BaudRate()
{
    return 0;
}
platform::serial::StopBits CGenericTalvo::StopBits()
{
    return platform::serial::StopBits::One;
}
bool CGenericTalvo::PutSemaphore(enumSemaphoreMode /*mode*/)
{
    return false;
}
bool CGenericTalvo::PutSubTarget(LONG /*nSubDevice*/, LONG /*value*/)
{
    return true;
}
bool CGenericTalvo::GetTrigger(LONG /*nSubDevice*/, LONG /*index*/, LONG* /*value*/)
{
    return false;
}
void CGenericTalvo::GetData(std::array<float, 9>& /*values*/) {}
bool CGenericTalvo::ParsePacket(std::span<const std::uint8_t> /*packet*/, DeviceRecord& /*record*/)
{
    return false;
}
void CGenericTalvo::BeginRecords(int /*count*/) {}
void CGenericTalvo::FlushCoordinates() {}
void CGenericTalvo::SetupPort() {}
void CGenericTalvo::ApplyEventTarget() {}
// Start and StartReader succeed by default, so Open on these defaults succeeds without any reader
// thread.
bool CGenericTalvo::Start()
{
    return true;
}
void CGenericTalvo::ConcludeCurrentAiming(LONG /*nSubDevice*/) {}
void CGenericTalvo::Reset(LONG /*nSubDevice*/) {}
void CGenericTalvo::OnCorrectionChanged() {}
void CGenericTalvo::PutCalibrationMode() {}
void CGenericTalvo::PutFiringPoint() {}
void CGenericTalvo::AddShot(VARIANT_BOOL /*vbUnlimited*/) {}
void CGenericTalvo::OnAppMessage(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
void CGenericTalvo::OnAppMessage1(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
void CGenericTalvo::OnTimer(WPARAM /*wParam*/, LPARAM /*lParam*/) {}
bool CGenericTalvo::StartReader()
{
    return true;
}
// With this default, reconnect never acts.
bool CGenericTalvo::IdentifyAgain()
{
    return false;
}

void CGenericTalvo::ProcessRecords(std::span<const DeviceRecord> records)
{
    m_ownerThread.assertOwnerThread(); // The state machines and all their events run on the control's thread.
    BeginRecords(static_cast<int>(records.size()));
    m_received += static_cast<LONG>(records.size());
    for (const DeviceRecord& record : records) {
        if (m_closed) {
            return; // A sink disconnected the device.
        }
        const int sequence = record.sequence;
        // A modulus of 0 or less turns off skip counting. A last number of -1 marks the first
        // record after a ring reset, and nothing is counted for it.
        if (m_lastSequence != -1 && SequenceModulus() > 0) {
            // A repeated number lowers the count by one; a wrap adds the modulus back.
            m_skipped += sequence - m_lastSequence - 1;
            // Modulus 256, last 254, next 1: 1 - 254 - 1 = -254, plus 256 gives 2 skipped (255 and
            // 0).
            if (sequence < m_lastSequence) {
                m_skipped += SequenceModulus();
            }
        }
        OnRecord(record);
        m_lastSequence = sequence;
    }
    FlushCoordinates();
}

bool CGenericTalvo::tryQueue(const DeviceRecord& record)
{
    platform::kernel::LockGuard guard(m_lock);
    const std::size_t capacity = m_ring.size();
    if (capacity == 0) {
        // Reported as queued so that QueueRecord does not retry against a ring that is gone.
        return true; // No ring: dropped.
    }
    // With 1000 slots, read index 990 and write index 5, this gives (5 + 1000 - 990) % 1000 = 15
    // records waiting.
    const std::size_t used = (m_writeIndex + capacity - m_readIndex) % capacity;
    if (used >= capacity - 1) {
        return false;
    }
    m_ring[m_writeIndex] = record;
    m_writeIndex = (m_writeIndex + 1) % capacity;
    // Only one Drain message is in flight at a time. Records queued before the window opens wait
    // for the drain timer.
    if (!m_drainPending && m_windowOpen) {
        m_drainPending = true;
        m_window->post(kDeviceMessage, static_cast<WPARAM>(DeviceMessage::Drain), 0);
    }
    return true;
}

void CGenericTalvo::QueueRecord(const DeviceRecord& record)
{
    platform::time::Clock& clock = m_host.clock();
    const std::chrono::milliseconds started = clock.steadyNow();
    // Retries every 50 ms for up to one second, then drops the record. A wait cut short by
    // m_closing ends the retries at once.
    while (!tryQueue(record)) {
        if (clock.steadyNow() - started >= kFullRingLimit) {
            return;
        }
        {
            // The ring is full: make sure a drain is on its way, whether or not one is pending.
            platform::kernel::LockGuard guard(m_lock);
            if (m_windowOpen) {
                m_drainPending = true;
                m_window->post(kDeviceMessage, static_cast<WPARAM>(DeviceMessage::Drain), 0);
            }
        }
        if (m_closing.wait(kFullRingStep, clock)) {
            return;
        }
    }
}

void CGenericTalvo::drain()
{
    std::vector<DeviceRecord> batch;
    {
        platform::kernel::LockGuard guard(m_lock);
        const std::size_t capacity = m_ring.size();
        if (capacity != 0) {
            // The whole backlog is taken at once, and moving the read index to the write index
            // frees every slot for the writer.
            const std::size_t count = (m_writeIndex + capacity - m_readIndex) % capacity;
            batch.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                batch.push_back(m_ring[(m_readIndex + i) % capacity]);
            }
            m_readIndex = m_writeIndex;
        }
        // Cleared as the batch is taken, so a record queued while it is processed brings its own message.
        m_drainPending = false;
    }
    if (batch.empty()) {
        return;
    }
    const DispatchScope dispatch(m_host); // Its end may delete this model: nothing may follow.
    // Records run outside m_lock, so the writer can keep queuing while sinks handle events.
    ProcessRecords(batch);
}

void CGenericTalvo::postDeviceMessage(DeviceMessage message, LPARAM lParam)
{
    platform::kernel::LockGuard guard(m_lock);
    if (m_windowOpen) {
        m_window->post(kDeviceMessage, static_cast<WPARAM>(message), lParam);
    }
}

void CGenericTalvo::postAppMessage(UINT message, WPARAM wParam)
{
    platform::kernel::LockGuard guard(m_lock);
    if (m_windowOpen) {
        m_window->post(message, wParam, 0);
    }
}

void CGenericTalvo::startTimer(std::uintptr_t id, std::chrono::milliseconds interval)
{
    if (m_window) {
        m_window->setTimer(id, interval);
    }
}

void CGenericTalvo::onDeviceMessage(WPARAM wParam, LPARAM lParam)
{
    // An unknown message code is ignored.
    switch (static_cast<DeviceMessage>(wParam)) {
    case DeviceMessage::Drain:
        drain();
        return;
    case DeviceMessage::Disconnected:
        m_host.fireDisconnected();
        return;
    case DeviceMessage::Reconnect:
        reconnect();
        return;
    case DeviceMessage::Timeout:
        m_host.fireTimeout(static_cast<LONG>(lParam));
        return;
    }
}

void CGenericTalvo::reconnect()
{
    // Posted rounds may pile up while the lines are down; only the first one after they came up acts.
    if (lineUp() || !m_port || !IdentifyAgain()) {
        return;
    }
    platform::serial::SerialSettings settings;
    settings.baudRate = BaudRate();
    settings.dataBits = 8;
    settings.parity = platform::serial::Parity::None;
    settings.stopBits = StopBits();
    (void)m_port->setSettings(settings); // A port that refuses them shows up as silence (Timeout events).
    (void)m_port->purge(platform::serial::PurgeQueue::Input); // Stale bytes are dropped by framing anyway.
    // Records left from before the lines went down are discarded, not processed.
    resetRing();
    Reconfigure();
    // Only a successful Start marks the line up, so a failed round lets a later Reconnect message
    // try again.
    setLineUp(Start());
    if (lineUp()) {
        m_host.fireReconnected();
    }
}

void CGenericTalvo::resetRing()
{
    // Only the indices are reset; the old slot contents stay but are never read.
    platform::kernel::LockGuard guard(m_lock);
    m_readIndex = 0;
    m_writeIndex = 0;
    m_drainPending = false;
    // Counting restarts with the next record, so the reconnection gap is not counted as skipped.
    m_lastSequence = -1;
}

void CGenericTalvo::openLink()
{
    // Cleared so that a model opened again can wait on it once more.
    m_closing.reset();
    m_window = std::make_unique<platform::ui::MessageWindow>();
    m_window->setHandler(kDeviceMessage, [this](WPARAM wParam, LPARAM lParam) { onDeviceMessage(wParam, lParam); });
    m_window->setHandler(kAppMessage, [this](WPARAM wParam, LPARAM lParam) { OnAppMessage(wParam, lParam); });
    m_window->setHandler(kAppMessage1, [this](WPARAM wParam, LPARAM lParam) { OnAppMessage1(wParam, lParam); });
    m_window->setTimerHandler([this](std::uintptr_t timerId) {
        if (timerId == kDrainTimer) {
            drain(); // May delete this model.
            return;
        }
        OnTimer(timerId, 0);
    });
    m_window->setTimer(kDrainTimer, kDrainInterval);
    {
        platform::kernel::LockGuard guard(m_lock);
        // A sample rate of 0 or less still gives 5 slots, 4 of them usable.
        m_ring.assign(static_cast<std::size_t>(kRingSeconds * std::max<LONG>(m_host.sampleRate(), 1)), DeviceRecord{});
        // Set under the lock only after the ring and handlers exist, so no writer posts to a
        // half-built window.
        m_windowOpen = true;
    }
    resetRing();
}

void CGenericTalvo::setModelTimer(std::uintptr_t timerId, std::chrono::milliseconds interval)
{
    // The drain timer's id is reserved; reusing it would send that model timer to drain instead of
    // OnTimer.
    assert(timerId != kDrainTimer && "the drain timer is the base's");
    if (m_window) {
        m_window->setTimer(timerId, interval);
    }
}

bool CGenericTalvo::Open()
{
    m_ownerThread.assertOwnerThread(); // The hidden window belongs to this thread.
    if (m_port) {
        // Restored by Close, and only when this flag was set here.
        m_savedTimeouts = m_port->timeouts();
        m_haveSavedTimeouts = true;
        platform::serial::SerialTimeouts timeouts;
        timeouts.writeTotalMultiplier = 1000;
        timeouts.writeTotalConstant = 1000;
        m_port->setTimeouts(timeouts);
        platform::serial::SerialSettings settings;
        settings.baudRate = BaudRate();
        settings.dataBits = 8;
        settings.parity = platform::serial::Parity::None;
        settings.stopBits = StopBits();
        if (!m_port->setSettings(settings)) {
            m_host.setLastErrorText("cannot set up the serial port " + m_port->devicePath());
            // Fails before the window and ring exist, so nothing needs undoing.
            return false;
        }
        (void)m_port->purge(platform::serial::PurgeQueue::Input); // Stale bytes are dropped by framing anyway.
    }
    openLink();
    Reconfigure();
    // A failed Start leaves the window and ring open; Close releases them.
    if (!Start()) {
        return false;
    }
    setLineUp(true);
    return StartReader();
}

void CGenericTalvo::Reconfigure()
{
    SetupPort();
    ApplyEventTarget();
}

bool CGenericTalvo::startReaderThread(platform::kernel::Thread::Body body)
{
    auto started = platform::kernel::Thread::start(std::move(body));
    if (!started) {
        m_host.setLastErrorText("cannot start the reader thread");
        return false;
    }
    m_reader = std::move(started.value());
    return true;
}

bool CGenericTalvo::DevicePresent()
{
    if (!m_port) {
        return false;
    }
    const auto status = m_port->modemStatus();
    // Both CTS and DSR must be up. A modem status that cannot be read counts as absent.
    return status && status->cts && status->dsr;
}

void CGenericTalvo::BeginCommand(std::uint8_t code)
{
    // Starts a new command whose first byte is the code and drops any unsent bytes.
    m_command.assign(1, code);
}

bool CGenericTalvo::AddCommandByte(std::uint8_t value)
{
    // 127 bytes at most, code included, so the wire frame with its checksum is at most 128 bytes.
    if (m_command.size() >= kMaxCommandBytes) {
        return false;
    }
    m_command.push_back(value);
    return true;
}

bool CGenericTalvo::SendCommand()
{
    if (!m_port || m_command.empty()) {
        return false;
    }
    std::vector<std::uint8_t> wire = m_command;
    const auto sum =
        std::accumulate(m_command.begin(), m_command.end(), std::uint8_t{0},
                        [](std::uint8_t total, std::uint8_t byte) { return static_cast<std::uint8_t>(total + byte); });
    // The checksum is the complement of the byte sum, so all bytes sent add up to 0xFF modulo 256.
    // For example, bytes 0x10 and 0x20 sum to 0x30 and get 0xCF.
    wire.push_back(static_cast<std::uint8_t>(~sum));
    const auto written = m_port->write(wire);
    // The sensor needs a pause between commands; a closing model does not wait for it.
    (void)m_closing.wait(kCommandPause, m_host.clock());
    // A short write counts as a failure.
    return written && written.value() == wire.size();
}

} // namespace talvolink
