#pragma once

#include <filesystem>
#include <string>

namespace platform::fs::testing {

/// A folder on a memory file system of 64 KiB, filled to the last block, for the tests of what a full disk does.
/// Mounting needs root: elsewhere the folder is not made and skipReason says why. Unmounted on destruction.
class FullFolder {
public:
    FullFolder();
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;
    ~FullFolder();

    /// Empty when the folder is mounted and full.
    const std::string& skipReason() const { return m_skipReason; }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
    std::string m_skipReason;
};

} // namespace platform::fs::testing
