#include "platform/fs/MadeFolders.h"

#include "platform/fs/internal/SystemError.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {

Result<MadeFolders> MadeFolders::make(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> missing;
    for (std::filesystem::path step = folder.lexically_normal(); !step.empty(); step = step.parent_path()) {
        struct stat status {};
        if (::stat(step.c_str(), &status) == 0 || step == step.parent_path()) {
            break;
        }
        if (!step.has_filename()) {
            continue; // A trailing separator names the same folder.
        }
        missing.push_back(step);
    }
    MadeFolders made;
    for (auto step = missing.rbegin(); step != missing.rend(); ++step) {
        if (::mkdir(step->c_str(), 0777) == 0) {
            made.m_made.push_back(*step);
        } else if (errno != EEXIST) { // Made by another program meanwhile, it is not ours to remove.
            const int error = errno;
            made.removeIfEmpty();
            return internal::systemError(error, "cannot make the folder", *step, internal::Access::Write);
        }
    }
    return made;
}

void MadeFolders::removeIfEmpty()
{
    for (auto folder = m_made.rbegin(); folder != m_made.rend(); ++folder) {
        if (::rmdir(folder->c_str()) != 0) {
            break; // Not empty, or not ours to remove any more: neither are the folders above it.
        }
    }
    m_made.clear();
}

} // namespace platform::fs
