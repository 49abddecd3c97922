#pragma once

#include "platform/com/Result.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace platform::kernel {

/// Gives the first `size` bytes of the file `fd` (extending it where shorter) memory of their own before a shared
/// mapping of them is touched: a byte left as a hole, on a full memory file system, is only found missing when it is
/// first touched, by a SIGBUS. `path` names the file and `what` what it holds, for the error.
/// Errors: STG_E_MEDIUMFULL ("<folder> is full: no room for <what> <name>"), STG_E_ACCESSDENIED with the cause.
Status backMapping(int fd, std::size_t size, const std::filesystem::path& path, std::string_view what);

} // namespace platform::kernel
