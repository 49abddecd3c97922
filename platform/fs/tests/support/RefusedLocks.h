#pragma once

#include <functional>
#include <string>

namespace platform::fs::testing {

/// Runs `body` on a thread of its own that meets every folder as a network share does whose locks are refused:
/// flock fails with `lockError` (ENOLCK where the share's lock service cannot be reached) and no folder makes an
/// unnamed file (EOPNOTSUPP). The kernel itself answers so, through a seccomp filter on that thread alone, so the
/// code under test runs unchanged and the rest of the process is not touched. Empty, or why the thread could not
/// be set up (then `body` did not run).
std::string runWithRefusedLocks(int lockError, const std::function<void()>& body);

} // namespace platform::fs::testing
