#include "talvolink/usb/UsbDeviceReader.h"

#include "talvolink/usb/UsbDevice.h"

#include <algorithm>
#include <array>
#include <deque>
#include <vector>

namespace talvolink {

using namespace platform::usb;

namespace {

// The longest single wait; a stop wakes it at once, so this only bounds how often the stop event is looked at when
// the wake-up is missed.
constexpr std::chrono::milliseconds kWaitSlice{100};

// These devices frame their reads themselves; every other device's read is one packet.
constexpr std::uint16_t kSelfFramingProducts[] = {0x22, 0x0E};

bool stopRequested(platform::kernel::Event& stop)
{
    return stop.wait(std::chrono::milliseconds{0});
}

// What a failed read means for the pool: go on, or stop for good.
enum class ErrorRule { Continue, Stop };

ErrorRule applyErrorRule(UsbConnection& connection, std::uint8_t pipeId, UsbError error)
{
    switch (error) {
    case kErrorFileNotFound:
    case kErrorInvalidHandle:
    case kErrorBadCommand:
    case kErrorOperationAborted:
        return ErrorRule::Stop;
    case kErrorGenFailure:
        return connection.resetPipe(pipeId) == kErrorSuccess ? ErrorRule::Continue : ErrorRule::Stop;
    default:
        return ErrorRule::Continue;
    }
}

// The WinUSB pipe reads in flight. Finished reads are handed on in the order they were submitted, even when a later
// one is reaped first; the first error the error rule stops on is kept as fatal.
class ReadPool {
public:
    ReadPool(UsbConnection& connection, std::uint8_t pipe)
        : m_connection(connection), m_pipe(pipe), m_requests(UsbDeviceReader::kReadCount)
    {
    }

    // Submits every free read. One that cannot be submitted stays free and is tried again in the next round, so the
    // pool never shrinks for good. False when reading ends: a stop, a fatal error, or not one read in flight.
    bool submitFree(platform::kernel::Event& stop)
    {
        bool submitted = false;
        UsbError submitError = kErrorSuccess;
        for (std::uint32_t tag = 0; tag < m_requests.size(); ++tag) {
            Request& request = m_requests[tag];
            if (request.busy) {
                continue;
            }
            if (stopRequested(stop)) {
                return false;
            }
            const Transfer result = m_connection.submitRead(m_pipe, tag, request.buffer);
            if (result.error == kErrorIoPending || result.succeeded()) {
                request.busy = true;
                request.done = result.succeeded();
                request.result = result;
                m_order.push_back(tag);
                submitted = true;
            } else if (applyErrorRule(m_connection, m_pipe, result.error) == ErrorRule::Stop) {
                m_fatal = result.error;
                return false;
            } else {
                submitError = result.error;
            }
        }
        if (m_order.empty() && !submitted) {
            // Not one read could be submitted: the sensor would fall silent without a word.
            m_fatal = submitError;
            return false;
        }
        return true;
    }

    // Hands on the finished reads at the head of the order; false when the error rule stops reading.
    template <typename Deliver> bool handOn(const Deliver& deliver)
    {
        while (!m_order.empty() && m_requests[m_order.front()].done) {
            Request& request = m_requests[m_order.front()];
            m_order.pop_front();
            request.busy = false;
            request.done = false;
            if (request.result.succeeded()) {
                if (request.result.length > 0) {
                    deliver(std::span(request.buffer).first(std::min(request.result.length, kReadSize)));
                }
            } else if (applyErrorRule(m_connection, m_pipe, request.result.error) == ErrorRule::Stop) {
                m_fatal = request.result.error;
                return false;
            }
        }
        return true;
    }

    // Marks the read a wait reaped as finished; false when the completion is none of the pool's reads in flight.
    bool complete(const UsbConnection::Wait& wait)
    {
        if (!wait.completion || wait.completion->tag >= m_requests.size() || !m_requests[wait.completion->tag].busy) {
            return false;
        }
        Request& finished = m_requests[wait.completion->tag];
        finished.done = true;
        finished.result = wait.completion->result;
        return true;
    }

    bool idle() const { return m_order.empty(); }
    void fail(UsbError error) { m_fatal = error; }
    UsbError fatal() const { return m_fatal; }

private:
    static constexpr std::size_t kReadSize = UsbDeviceReader::kReadSize;

    struct Request {
        std::array<std::uint8_t, kReadSize> buffer{};
        bool busy = false; // Submitted and not yet handed on.
        bool done = false;
        Transfer result;
    };

    UsbConnection& m_connection;
    std::uint8_t m_pipe;
    std::vector<Request> m_requests;
    std::deque<std::uint32_t> m_order; // Busy requests in the order they were submitted.
    UsbError m_fatal = kErrorSuccess;
};

} // namespace

void UsbDeviceReader::Run(platform::kernel::Event& stop)
{
    if (m_device.isWinUsb()) {
        runWinUsb(stop);
    } else {
        runDriver(stop);
    }
}

void UsbDeviceReader::WakeRun()
{
    if (UsbConnection* connection = m_device.connection()) {
        connection->wake();
    }
}

void UsbDeviceReader::deliver(std::span<const std::uint8_t> bytes)
{
    const std::uint16_t product = m_device.productId();
    if (std::ranges::find(kSelfFramingProducts, product) != std::end(kSelfFramingProducts)) {
        m_device.OnReadComplete(bytes);
    } else {
        m_device.OnPacketRead(bytes);
    }
}

void UsbDeviceReader::runWinUsb(platform::kernel::Event& stop)
{
    UsbConnection* connection = m_device.connection();
    if (connection == nullptr) {
        return;
    }
    const std::uint8_t pipe = m_device.readPipe().pipeId;
    (void)connection->setPipePolicy(pipe, PipePolicy::AutoClearStall, 1); // best effort, as the device needs none
    (void)connection->setPipePolicy(pipe, PipePolicy::RawIo, 1);          // As above.
    (void)connection->resetPipe(pipe); // Best effort: a stall that stays shows as a read error.

    ReadPool pool(*connection, pipe);
    const auto handOn = [&] { return pool.handOn([this](std::span<const std::uint8_t> bytes) { deliver(bytes); }); };
    while (pool.submitFree(stop) && handOn()) {
        if (pool.idle()) {
            continue;
        }
        const UsbConnection::Wait wait = connection->waitRead(kWaitSlice);
        if (stopRequested(stop)) {
            break;
        }
        if (wait.error != kErrorSuccess) {
            pool.fail(wait.error);
            break;
        }
        if (pool.complete(wait) && !handOn()) {
            break;
        }
    }
    (void)connection->abortPipe(pipe); // the requests' buffers are free once it returns
    if (pool.fatal() != kErrorSuccess && !stopRequested(stop)) {
        bool stopFlag = false;
        m_device.OnReadError(pool.fatal(), stopFlag);
        m_device.eventLost.raise();
    }
}

void UsbDeviceReader::runDriver(platform::kernel::Event& stop)
{
    std::vector<std::uint8_t> buffer(m_device.readBufferSize());
    const std::chrono::milliseconds timeout = m_device.readTimeout();
    bool pending = false;
    bool done = false;
    bool lost = false;
    // A failed read goes to OnReadError; reading ends when it asks to stop or closed the handle.
    const auto readFailed = [&](UsbError error) {
        bool stopFlag = false;
        m_device.OnReadError(error, stopFlag);
        lost = stopFlag || !m_device.isOpen();
        return lost;
    };
    while (!done && !stopRequested(stop)) {
        UsbConnection* connection = m_device.connection();
        if (connection == nullptr) {
            return;
        }
        if (!pending) {
            const Transfer read = connection->submitRead(kDriverReadPipe, 0, buffer);
            if (read.succeeded()) {
                m_device.OnReadComplete(std::span(buffer).first(read.length));
                continue;
            }
            if (read.error != kErrorIoPending) {
                done = readFailed(read.error);
                continue;
            }
            pending = true;
        }
        const auto started = std::chrono::steady_clock::now();
        const bool limited = timeout != std::chrono::milliseconds::max();
        bool waiting = true;
        while (waiting) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
            const auto slice =
                limited ? std::min(kWaitSlice, std::max(timeout - waited, std::chrono::milliseconds{0})) : kWaitSlice;
            const UsbConnection::Wait wait = connection->waitRead(slice);
            if (stopRequested(stop)) {
                break;
            }
            waiting = false;
            if (wait.error != kErrorSuccess) {
                done = readFailed(wait.error);
            } else if (wait.completion) {
                pending = false;
                const Transfer& result = wait.completion->result;
                if (result.succeeded()) {
                    m_device.OnReadComplete(std::span(buffer).first(std::min(result.length, buffer.size())));
                } else {
                    done = readFailed(result.error);
                }
            } else if (limited && waited + slice >= timeout) {
                bool stopFlag = false;
                m_device.OnReadTimeout(stopFlag);
                done = stopFlag;
            } else {
                waiting = true;
            }
        }
    }
    if (pending) {
        if (UsbConnection* connection = m_device.connection()) {
            (void)connection->abortPipe(kDriverReadPipe); // Best effort: the reads end with the device anyway.
        }
    }
    if (lost && !stopRequested(stop)) {
        m_device.eventLost.raise();
    }
}

} // namespace talvolink
