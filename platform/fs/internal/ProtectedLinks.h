#pragma once

#include "platform/com/Result.h"

#include <filesystem>

namespace platform::fs::internal {

/// The absolute path `path` leads to, every symbolic link on the way followed as the kernel follows it with its
/// protection of shared folders on (fs.protected_symlinks), whatever this machine's setting: in a sticky
/// world-writable folder only a link of this user or of the folder's owner, so another user's link planted there
/// cannot turn a save onto a file it names. A name that is not there (yet) ends the following; what lies past it is
/// kept as written, for the write itself to meet.
/// Errors: STG_E_ACCESSDENIED (a link the kernel would not follow), kErrorCantResolveFilename (links in a loop).
Result<std::filesystem::path> followLinks(const std::filesystem::path& path);

} // namespace platform::fs::internal
