#pragma once

#include "platform/com/Result.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace platform::fs {

/// A regular file open for reading at any offset, so that a reader of a few of its parts never reads it whole.
/// Thread rule: any thread (reads keep no position).
class RandomAccessFile {
public:
    /// Errors as readWholeFile's.
    static Result<RandomAccessFile> open(const std::filesystem::path& path);

    RandomAccessFile(RandomAccessFile&& other) noexcept;
    RandomAccessFile& operator=(RandomAccessFile&& other) noexcept;
    RandomAccessFile(const RandomAccessFile&) = delete;
    RandomAccessFile& operator=(const RandomAccessFile&) = delete;
    ~RandomAccessFile();

    /// The size when the file was opened.
    std::uint64_t size() const { return m_size; }
    /// Fills `out` from `offset` on, fewer bytes at the end of the file; the number read. Errors: STG_E_READFAULT.
    Result<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) const;
    int descriptor() const { return m_descriptor; }

    /// Adopts an open descriptor (closed on destruction) of a file of `size` bytes.
    RandomAccessFile(int descriptor, std::uint64_t size) : m_descriptor(descriptor), m_size(size) {}

private:
    int m_descriptor;
    std::uint64_t m_size;
};

/// The whole content of a regular file.
/// Errors: STG_E_FILENOTFOUND (no such file), STG_E_PATHNOTFOUND (missing folder), STG_E_ACCESSDENIED (no
/// permission, or a folder), STG_E_INSUFFICIENTMEMORY (too large to hold), STG_E_READFAULT (any other failure).
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path);

/// The whole content of a regular file of at most `limit` bytes; a longer one is STG_E_INSUFFICIENTMEMORY, refused
/// before anything is read, with its size in the detail. Other errors as above.
Result<std::vector<std::uint8_t>> readWholeFile(const std::filesystem::path& path, std::size_t limit);

/// At most the first `limit` bytes of a regular file (fewer when it is shorter). Errors as readWholeFile's.
Result<std::vector<std::uint8_t>> readFileStart(const std::filesystem::path& path, std::size_t limit);

} // namespace platform::fs
