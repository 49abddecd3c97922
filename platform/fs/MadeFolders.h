#pragma once

#include "platform/com/Result.h"

#include <filesystem>
#include <vector>

namespace platform::fs {

/// The folders one write made for itself, so that a write that fails leaves the folders as they were.
/// Owner thread only.
class MadeFolders {
public:
    /// Makes `folder` and every missing folder above it. Errors as writeFileAtomically's, for the first folder that
    /// could not be made; what was made before it is removed again.
    static Result<MadeFolders> make(const std::filesystem::path& folder);

    /// Removes the folders made, deepest first, each only while it is empty (a file another program put there in the
    /// meantime keeps it).
    void removeIfEmpty();

private:
    std::vector<std::filesystem::path> m_made;
};

} // namespace platform::fs
