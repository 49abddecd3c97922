/*
 * Buffers 16-bit trigger readings from the reader's packets under requestLock. CurrentValue runs
 * them through a low-pass filter and returns the filter's latest output.
 */
#include "talvolink/usb/UsbTriggerSensor.h"

#include "talvolink/usb/Bytes.h"

namespace talvolink {

using platform::kernel::LockGuard;
using platform::kernel::RecursiveMutex;

bool UsbTriggerSensor::Initialize()
{
    LockGuard<RecursiveMutex> lock(requestLock());
    m_values.clear();
    (void)m_filter.Design(0.05, FilterKind::LowPass, 0.05, 2); // fixed, valid parameters
    return true;
}

void UsbTriggerSensor::OnReadError(platform::usb::UsbError /*error*/, bool& stop)
{
    CloseHandle();
    // Setting stop ends reading after the handle is closed.
    stop = true;
}

void UsbTriggerSensor::OnPacket(std::span<const std::uint8_t> bytes)
{
    // Packets shorter than two bytes are ignored, and only the first two bytes of a packet are
    // read.
    if (bytes.size() < 2) {
        return;
    }
    LockGuard<RecursiveMutex> lock(requestLock());
    m_values.push_back(static_cast<double>(bytes::le16(bytes, 0)));
}

// Feeds the buffered readings in arrival order. With nothing buffered, the previous output is
// returned unchanged.
double UsbTriggerSensor::CurrentValue()
{
    LockGuard<RecursiveMutex> lock(requestLock());
    for (const double value : m_values) {
        (void)m_filter.Step(value); // Only the last output is read.
    }
    m_values.clear();
    return m_filter.lastOutput();
}

} // namespace talvolink
