/*
 * Reserves the blocks behind a file's first bytes with posix_fallocate and turns a failure into an
 * Error that names the file.
 */
#include "platform/kernel/MappedBacking.h"

#include "platform/com/ErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <string>

namespace platform::kernel {

Status backMapping(int fd, std::size_t size, const std::filesystem::path& path, std::string_view what)
{
    // posix_fallocate returns its error number rather than setting errno.
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error == 0) {
        return {};
    }
    // Running out of space and running out of quota both read as a full folder.
    if (error == ENOSPC || error == EDQUOT) {
        return Error{STG_E_MEDIUMFULL, path.parent_path().string() + " is full: no room for " + std::string(what) +
                                           " " + path.filename().string()};
    }
    return Error{STG_E_ACCESSDENIED,
                 "cannot reserve " + std::string(what) + " " + path.string() + ": " + com::errorText(error)};
}

} // namespace platform::kernel
