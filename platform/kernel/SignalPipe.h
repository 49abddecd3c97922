#pragma once

#include "platform/com/Result.h"

#include <csignal>
#include <initializer_list>
#include <memory>
#include <vector>

namespace platform::kernel {

/// Turns signals into bytes on a pipe that an event loop or a poll reads, so that whatever answers a signal runs
/// outside its handler: the handler only writes, keeping errno as it found it. The signals' earlier handlers come
/// back when it goes. Thread rule: one at a time in a process, made and destroyed on one thread; the read end is the
/// reader's.
class SignalPipe {
public:
    /// Catches the signals `numbers`. Errors: the pipe cannot be made; the signals then keep the handlers they had.
    static Result<std::unique_ptr<SignalPipe>> catchSignals(std::initializer_list<int> numbers);
    ~SignalPipe();
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;

    /// Readable while a caught signal is not drained; non-blocking.
    int readEnd() const { return m_readEnd; }
    /// Reads what the signals wrote; whether any came since the last drain.
    bool drain();

private:
    SignalPipe(int readEnd, int writeEnd) : m_readEnd(readEnd), m_writeEnd(writeEnd) {}

    int m_readEnd;
    int m_writeEnd;
    std::vector<std::pair<int, struct sigaction>> m_previous;
};

} // namespace platform::kernel
