/*
 * Resolves a path name by name, keeping a stack of names still to walk. A name that is not a link
 * is appended to the path reached so far. A link's own names are pushed on top to be walked next,
 * starting again from the root when its target is absolute. A link in a sticky world-writable
 * folder is refused unless wouldFollow allows it, and more than kMostLinks links end with ELOOP.
 * The first name lstat cannot inspect ends the walk, with the remaining names joined on
 * unresolved.
 */
#include "platform/fs/internal/ProtectedLinks.h"

#include "platform/fs/internal/SystemError.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fs::internal {
namespace {

constexpr int kMostLinks = 40; // As the kernel follows.

/// Whether the kernel that protects links follows `link`, met in `folder`.
bool wouldFollow(const struct stat& link, const struct stat& folder)
{
    // Both the sticky bit and the write bit for others must be set: a mode of 1777 is shared, 0777
    // is not.
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

/// Puts the names of `path` on `ahead`, the first on top.
void pushNames(std::vector<std::filesystem::path>& ahead, const std::filesystem::path& path)
{
    const std::filesystem::path relative = path.relative_path();
    const std::vector<std::filesystem::path> names(relative.begin(), relative.end());
    // Pushed in reverse, so the first name of the path ends on top, at the back.
    ahead.insert(ahead.end(), names.rbegin(), names.rend());
}

/// `path` followed by the names on `ahead`, as written.
std::filesystem::path joined(std::filesystem::path path, std::vector<std::filesystem::path>& ahead)
{
    for (; !ahead.empty(); ahead.pop_back()) {
        path /= ahead.back();
    }
    return path;
}

} // namespace

Result<std::filesystem::path> followLinks(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        return writeError(error.value(), "cannot find the folder of", path);
    }
    std::vector<std::filesystem::path> ahead;
    pushNames(ahead, absolute);
    std::filesystem::path reached = absolute.root_path();
    int links = 0;
    while (!ahead.empty()) {
        const std::filesystem::path name = std::move(ahead.back());
        ahead.pop_back();
        // An empty name comes from a trailing separator.
        if (name.empty() || name == ".") {
            continue;
        }
        if (name == "..") {
            // `reached` already has its links resolved, so in "a/link/.." the ".." goes to the
            // parent of the link's target, not back to "a".
            reached = reached.parent_path(); // Of a folder with its links followed, as the kernel goes up.
            continue;
        }
        const std::filesystem::path next = reached / name;
        struct stat link {};
        if (::lstat(next.c_str(), &link) != 0) {
            // Any lstat failure ends the walk, not only a missing name; the write that follows
            // meets the same error itself.
            return joined(next, ahead);
        }
        if (!S_ISLNK(link.st_mode)) {
            reached = next;
            continue;
        }
        struct stat folder {};
        if (::stat(reached.c_str(), &folder) != 0) {
            return writeError(errno, "cannot inspect the folder of", next);
        }
        if (!wouldFollow(link, folder)) {
            return Error{STG_E_ACCESSDENIED, "will not follow the link '" + next.string() + "' of user " +
                                                 std::to_string(link.st_uid) + " in the shared folder '" +
                                                 reached.string() + "'"};
        }
        const std::filesystem::path target = std::filesystem::read_symlink(next, error);
        if (error) {
            return writeError(error.value(), "cannot follow the link", next);
        }
        // Counted after reading the link, so the 41st link met fails.
        if (++links > kMostLinks) {
            return writeError(ELOOP, "cannot follow the links of", path);
        }
        // A relative target is walked from `reached`, which is still the link's folder, because
        // `next` was never taken as reached.
        if (target.is_absolute()) {
            reached = target.root_path();
        }
        pushNames(ahead, target);
    }
    return reached;
}

} // namespace platform::fs::internal
