/*
 * Makes a uniquely named folder under the temporary folder with mkdtemp and removes it recursively
 * on destruction. Before removal, owner permissions are given back so that every entry can be
 * deleted. Also holds small helpers for tests: writing a text file, setting a file's times and
 * turning text into bytes.
 */
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>

namespace platform::fs::testing {

TemporaryFolder::TemporaryFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "talvo-test-XXXXXX").string();
    const char* created = ::mkdtemp(pattern.data());
    assert(created && "cannot create a temporary folder");
    m_path = created;
}

TemporaryFolder::~TemporaryFolder()
{
    // Every call below takes this error_code, so the destructor does not throw.
    std::error_code ignored;
    // Tests take permissions away; give them back so the removal can reach everything.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_path, ignored)) {
        // Adds owner read, write and execute and leaves the other bits as they are.
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TemporaryFolder::names() const
{
    std::vector<std::string> result;
    // This overload throws filesystem_error when the folder cannot be read.
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        result.push_back(entry.path().filename().string());
    }
    // Sorted so that the result does not depend on the order the directory lists its entries.
    std::sort(result.begin(), result.end());
    return result;
}

void writeText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream truncates the file and closes it at the end of the statement; a failure
    // goes unreported.
    std::ofstream(path, std::ios::binary) << text;
}

bool setChangedAt(const std::filesystem::path& path, std::chrono::seconds offset)
{
    // Whole seconds only; both the access and the modification time are set to it.
    const timespec when{::time(nullptr) + offset.count(), 0};
    const timespec times[2] = {when, when};
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace platform::fs::testing
