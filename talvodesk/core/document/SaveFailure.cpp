#include "talvodesk/core/document/SaveFailure.h"

#include "talvodesk/core/options/DocumentStrings.h"
#include "talvodesk/core/options/TextFormat.h"

#include "platform/fs/AtomicWrite.h"
#include "platform/fs/Attributes.h"

#include <cstdint>

namespace talvodesk {
namespace {

/// Whether the nearest of `path` and the folders above it that exists is something else than a folder.
bool fileInTheWay(const std::filesystem::path& path)
{
    for (std::filesystem::path step = path; !step.empty(); step = step.parent_path()) {
        std::error_code error;
        const auto status = std::filesystem::status(step, error);
        if (std::filesystem::exists(status)) {
            return !std::filesystem::is_directory(status);
        }
        if (step == step.parent_path()) {
            break;
        }
    }
    return false;
}

std::uint32_t causeOf(HRESULT hr, const std::filesystem::path& path)
{
    switch (hr) {
    case STG_E_MEDIUMFULL:
        return strings::kDiskFull;
    case STG_E_DISKISWRITEPROTECTED:
        return strings::kDiskReadOnly;
    case STG_E_PATHNOTFOUND:
        return fileInTheWay(path) ? strings::kFileInTheWay : strings::kFolderGone;
    case E_INVALIDARG:
        return strings::kValueNotStored;
    case platform::fs::kErrorCantResolveFilename:
        return strings::kLinkLoop;
    case STG_E_LOCKVIOLATION:
        return strings::kLocksUnavailable;
    case STG_E_FILENOTFOUND: // A write whose folder is there misses only its own temporary file.
        return strings::kTemporaryFileGone;
    default:
        break;
    }
    // A read-only mark that a save could not lift fails it without a code of its own.
    std::error_code error;
    if (const auto readOnly = platform::fs::isReadOnly(path);
        std::filesystem::is_regular_file(path, error) && readOnly && *readOnly) {
        return strings::kFileReadOnly;
    }
    return hr == STG_E_ACCESSDENIED || hr == E_ACCESSDENIED ? strings::kNoPermission : strings::kNotWritten;
}

} // namespace

std::u16string SaveFailureCause(const CTalvoAppModule* module, HRESULT hr, const std::filesystem::path& path)
{
    return FormatResText(module, causeOf(hr, path), {});
}

} // namespace talvodesk
