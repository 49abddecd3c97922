#pragma once

#include "platform/com/Result.h"
#include "platform/fs/AtomicWrite.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace platform::fs::internal {

/// How the temporary file of an atomic write is made.
enum class TemporaryKind {
    /// Unnamed (O_TMPFILE) where the folder's file system makes one, else Named.
    Unnamed,
    /// A hidden name carrying the program's marker from the start.
    Named,
};

/// The name of every temporary file a save gives a name: "." + the start of the target's name + this marker +
/// 16 lowercase hexadecimal digits drawn at random. Nothing in it depends on the process, so programs in other pid
/// namespaces or on other machines sharing the folder recognise each other's.
inline constexpr std::string_view kTemporaryMarker = ".~talvo-partial.";

/// Whether `name` is one that a save of this program gives its temporary file.
bool isTemporaryName(std::string_view name);

/// A temporary file beside a target, written and then published under the target's name. It holds an exclusive
/// flock for its whole life where the file system has locks, and is never older than a save: the clean-up of
/// another program never takes it for left over. It removes the name it gave itself unless it was published. Owner
/// thread only.
class TemporaryFile {
public:
    /// Makes the file in `target`'s folder. Errors as writeFileAtomically's.
    static Result<std::unique_ptr<TemporaryFile>> create(const std::filesystem::path& target, TemporaryKind kind);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int descriptor() const { return m_descriptor; }

    /// Puts the written and flushed file in place of `target`: replacing what is there, or (CreateOnly) failing with
    /// STG_E_FILEALREADYEXISTS when the name is taken.
    Status publishReplacing(const std::filesystem::path& target);
    Status publishNew(const std::filesystem::path& target);

private:
    TemporaryFile(int descriptor, std::filesystem::path name);
    /// Gives an unnamed file a marked name beside `target`.
    Status linkIn(const std::filesystem::path& target);

    int m_descriptor;
    /// Empty while the file has no name.
    std::filesystem::path m_name;
};

/// writeFileAtomically with the temporary file of `kind`, for the tests of the named form on file systems that make
/// unnamed ones.
Status writeFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, WriteMode mode,
                           TemporaryKind kind);

} // namespace platform::fs::internal
