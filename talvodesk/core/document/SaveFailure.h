#pragma once

#include "platform/com/HResult.h"

#include <filesystem>
#include <string>

namespace talvodesk {

class CTalvoAppModule;

/// Why a write of `path` (a file, or a folder to be made) failed, in the module's language (English without one),
/// from the write's result: the disk is full, the disk is read-only, the file is read-only, no permission, the
/// folder is gone, a file is in the way, a value that cannot be stored, links in a loop, locks not available, the
/// temporary file removed meanwhile, else a write error.
std::u16string SaveFailureCause(const CTalvoAppModule* module, HRESULT hr, const std::filesystem::path& path);

} // namespace talvodesk
