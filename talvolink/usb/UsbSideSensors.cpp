/*
 * Manages the trigger and pulse side sensors on the shared USB transport and reports their data to
 * the DeviceHost as sub-device 1. Pulse heartbeats arrive on the pulse reader, which stores the
 * latest beat under m_beatLock and calls postBeat. Later, onBeatMessage takes that beat and fires
 * the heartbeat and any pulse-rate change. Trigger values are sampled with nextTrigger into a
 * batch that beginBatch starts and flushBatch fires and clears. openMissing reopens whichever
 * sensor is closed.
 */
#include "talvolink/usb/UsbSideSensors.h"

#include "talvolink/DeviceHost.h"

#include "interfaces/talvodata/IAimingTrace.h"
#include "platform/com/Bstr.h"

#include <utility>

namespace talvolink {

using platform::usb::InterfaceClass;

namespace {

constexpr LONG kSubDevice = 1;
constexpr std::uint8_t kStopRequest = 0x84;
constexpr std::uint8_t kSwitchRequest = 0x90;

// Opens the first device of the class that enumeration reports. The result is false if enumeration
// fails, finds nothing, or Open fails.
bool openFirstPresent(platform::usb::UsbTransport& transport, UsbDevice& device, InterfaceClass interfaceClass)
{
    const auto found = transport.enumerate(interfaceClass);
    return found && !found.value().empty() && device.Open(found.value().front().path);
}

} // namespace

UsbSideSensors::UsbSideSensors(DeviceHost& host, platform::usb::UsbTransport& transport, std::function<void()> postBeat)
    : m_host(host), m_transport(transport), m_postBeat(std::move(postBeat)), m_trigger(transport),
      m_pulse(transport, host.clock())
{
    // Only the newest beat is stored, so a beat not yet consumed by onBeatMessage is overwritten.
    m_pulse.eventHeartBeat.hook([this](DATE beat) {
        {
            platform::kernel::LockGuard lock(m_beatLock);
            m_lastBeat = beat;
        }
        m_postBeat();
    });
}

bool UsbSideSensors::openMissing()
{
    // Returns true only when the trigger sensor was opened by this call. A newly opened pulse
    // sensor clears the stored beat and the rate state so that the rate starts fresh.
    bool triggerOpened = false;
    if (!m_trigger.isOpen() && openFirstPresent(m_transport, m_trigger, InterfaceClass::TriggerSensor)) {
        (void)m_trigger.SendVendorCommand(kSwitchRequest, 1, 0); // a sensor that misses it stays silent
        triggerOpened = true;
    }
    if (!m_pulse.isOpen() && openFirstPresent(m_transport, m_pulse, InterfaceClass::PulseSensor)) {
        {
            platform::kernel::LockGuard lock(m_beatLock);
            m_lastBeat = 0.0;
        }
        m_rate.reset();
    }
    return triggerOpened;
}

void UsbSideSensors::stop()
{
    (void)m_trigger.SendVendorCommand(kStopRequest, 0, 0); // closed or gone: nothing to stop
    (void)m_pulse.SendVendorCommand(kStopRequest, 0, 0);   // As above.
}

void UsbSideSensors::close()
{
    // Each Close joins its reader, so no beat is posted once this returns.
    m_pulse.Close();
    m_trigger.Close();
}

void UsbSideSensors::beginBatch(std::size_t records)
{
    m_batch.begin(records);
}

std::optional<std::int16_t> UsbSideSensors::nextTrigger()
{
    if (!m_trigger.isOpen()) {
        return std::nullopt;
    }
    // The value is the trigger sensor's filtered reading converted by TriggerValue, and it is also
    // added to the current batch.
    const std::int16_t value = TriggerValue(m_trigger.CurrentValue());
    m_batch.append(value);
    return value;
}

void UsbSideSensors::flushBatch()
{
    // Fires only for a non-empty batch, then empties it so that each value is reported once.
    if (const LONG count = m_batch.count(); count > 0) {
        m_host.fireTrigger(kSubDevice, count); // Its sinks read the values with GetTrigger.
        m_batch.clear();
    }
}

void UsbSideSensors::startTrace(IAimingTrace& trace, bool triggerData)
{
    // Channel 0 means no channel, and recordTrigger then writes nothing. The "_trigger" channel is
    // added when the sensor is open or trigger data is requested.
    m_channel = 0;
    if (!m_trigger.isOpen() && !triggerData) {
        return;
    }
    LONG index = 0;
    const platform::com::Bstr name(u"_trigger");
    if (SUCCEEDED(trace.AddUserData(name.get(), &index))) {
        m_channel = index;
    }
}

void UsbSideSensors::recordTrigger(IAimingTrace& trace, std::int16_t value)
{
    LONG last = 0;
    // The value is attached to the trace's last point.
    if (m_channel != 0 && SUCCEEDED(trace.get_Last(&last))) {
        (void)trace.put_UserData(m_channel, last, value); // a trace without the point keeps no value
    }
}

void UsbSideSensors::onBeatMessage()
{
    DATE beat = 0.0;
    {
        platform::kernel::LockGuard lock(m_beatLock);
        // Exchanging with 0 consumes the beat, so each beat fires at most once. A value of 0 means
        // no beat is waiting.
        beat = std::exchange(m_lastBeat, 0.0);
    }
    if (beat == 0.0) {
        return;
    }
    const DispatchScope dispatch(m_host);
    m_host.fireHeartBeat(kSubDevice, 0, beat);
    // A pulse change is fired only when the rate tracker yields a value for this beat.
    if (const auto rate = m_rate.onBeat(beat)) {
        m_host.firePulseChanged(kSubDevice, *rate);
    }
}

} // namespace talvolink
