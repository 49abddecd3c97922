#pragma once

#include "platform/com/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>

namespace platform::fs {

/// A chain of symbolic links that never ends (HRESULT_FROM_WIN32(ERROR_CANT_RESOLVE_FILENAME)).
inline constexpr HRESULT kErrorCantResolveFilename = makeHresult(0x80070781);

enum class WriteMode {
    /// Creates the file or replaces it as a whole.
    Replace,
    /// Creates the file only if nothing by that name exists yet.
    CreateOnly,
};

/// Writes `bytes` as the whole content of `path` so that a crash, a full disk or a refused rename never leaves a
/// damaged or half-written file: the bytes go to a temporary file in the same folder, unnamed where the file system
/// allows, else under a hidden name carrying the program's marker, held under an exclusive flock while written;
/// flushed to the disk, it is renamed into place. On failure the temporary file is removed and an existing file
/// keeps its content. A replace through a symbolic link writes the file the link leads to and keeps the link, where
/// the kernel protecting shared folders would follow it (not another user's link in a sticky world-writable
/// folder); a file with other hard links is split from them. A file system that has no locks at all takes the
/// temporary file without one; one that refuses the lock fails the write.
/// Errors: STG_E_FILEALREADYEXISTS (CreateOnly and the name exists), STG_E_ACCESSDENIED (no permission, a link not
/// to be followed, or Replace on a read-only file), STG_E_DISKISWRITEPROTECTED (a read-only file system),
/// STG_E_PATHNOTFOUND (missing folder), STG_E_FILENOTFOUND (the temporary file was removed before it was put in
/// place), STG_E_LOCKVIOLATION (the lock was refused: "no locks available"), kErrorCantResolveFilename (links in a
/// loop), STG_E_MEDIUMFULL (disk or quota full), STG_E_WRITEFAULT (any other write failure).
Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, WriteMode mode);

/// Removes what saves into `folder` left when their program was killed before the rename: regular files of this
/// user carrying the marker of writeFileAtomically's temporary names, unchanged for over an hour (a lock taken on
/// another machine may not show here) and whose lock no writer holds. Never a link, a folder or anything else.
/// writeFileAtomically does it after each write; errors are ignored (the next save tries again).
void removeInterruptedSaves(const std::filesystem::path& folder);

/// The checks writeFileAtomically makes before it writes anything, for callers that write later and must report
/// a bad name, a missing folder, a read-only file or (CreateOnly) an existing name at once, following links as the
/// write does. The no-replace rename still decides in the end: a name taken in between fails the write with
/// STG_E_FILEALREADYEXISTS.
Status checkWritable(const std::filesystem::path& path, WriteMode mode);

} // namespace platform::fs
