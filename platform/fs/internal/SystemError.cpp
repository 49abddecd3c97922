/*
 * Turns errno values into storage HRESULTs with a detail text naming the operation and path. For
 * ENOENT it checks the folder to tell a missing file from a missing folder. folderOf supplies that
 * folder: the parent, or "." for a bare name.
 */
#include "platform/fs/internal/SystemError.h"

#include "platform/com/ErrorText.h"
#include "platform/fs/AtomicWrite.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace platform::fs::internal {
namespace {

bool folderExists(const std::filesystem::path& path)
{
    struct stat status {};
    return ::stat(folderOf(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

HRESULT codeFor(int error, const std::filesystem::path& path, Access access)
{
    switch (error) {
    case ENOENT:
        // For example, ENOENT on "a/b.txt" is STG_E_FILENOTFOUND when "a" is a folder, and
        // STG_E_PATHNOTFOUND when "a" is missing or not a folder.
        return folderExists(path) ? STG_E_FILENOTFOUND : STG_E_PATHNOTFOUND;
    case ENOTDIR:
        return STG_E_PATHNOTFOUND;
    case EEXIST:
        return STG_E_FILEALREADYEXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return STG_E_ACCESSDENIED;
    case EROFS:
        return STG_E_DISKISWRITEPROTECTED;
    case ENOLCK:
        return STG_E_LOCKVIOLATION;
    case ELOOP:
        return kErrorCantResolveFilename;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return STG_E_MEDIUMFULL;
    case ENAMETOOLONG:
        return STG_E_INVALIDNAME;
    case ENOMEM:
        return STG_E_INSUFFICIENTMEMORY;
    default:
        return access == Access::Read ? STG_E_READFAULT : STG_E_WRITEFAULT;
    }
}

} // namespace

Error systemError(int error, std::string_view operation, const std::filesystem::path& path, Access access)
{
    std::string detail(operation);
    // The detail reads as the operation, the path in quotes, a colon, then the system's text for
    // the error.
    detail += " '" + path.string() + "': " + platform::com::errorText(error);
    return Error{codeFor(error, path, access), std::move(detail)};
}

Error writeError(int error, std::string_view operation, const std::filesystem::path& path)
{
    return systemError(error, operation, path, Access::Write);
}

std::filesystem::path folderOf(const std::filesystem::path& path)
{
    // "b.txt" gives ".", and "/b" gives "/".
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

} // namespace platform::fs::internal
