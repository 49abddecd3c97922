#pragma once

#include "platform/com/Result.h"
#include "platform/fs/ReadFile.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::storage::internal {

/// The bytes of a compound file being read: the file itself, or a copy of bytes handed over in memory.
/// Thread rule: immutable (reads keep no position).
class FileBytes {
public:
    static std::shared_ptr<const FileBytes> of(fs::RandomAccessFile file);
    static std::shared_ptr<const FileBytes> of(std::span<const std::uint8_t> bytes);
    virtual ~FileBytes() = default;

    virtual std::uint64_t size() const = 0;
    /// Fills `out` from `offset` on, with zeros past the end of the file. Errors: STG_E_READFAULT.
    virtual Status read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

/// A stream of a compound file that is still only in the file: the runs of consecutive sectors its chain holds, in
/// the stream's order. Opening a file checks every chain but reads a stream only when it is wanted, so a large
/// stream is never held twice. Thread rule: immutable.
class StoredStream {
public:
    /// The stream of `size` bytes in `sectors` of `sectorSize` bytes, sector n starting at byte (n + 1) x sectorSize.
    StoredStream(std::shared_ptr<const FileBytes> file, std::span<const std::uint32_t> sectors, std::size_t sectorSize,
                 std::uint64_t size);

    std::uint64_t size() const { return m_size; }
    /// Fills `out` from `position` of the stream on; `out` must end within the stream. Errors: STG_E_READFAULT.
    Status read(std::uint64_t position, std::span<std::uint8_t> out) const;

private:
    struct Run {
        std::uint64_t streamOffset;
        std::uint64_t fileOffset;
    };

    std::shared_ptr<const FileBytes> m_file;
    std::vector<Run> m_runs; // Each run ends where the next begins in the stream, the last at m_size.
    std::uint64_t m_size;
};

} // namespace platform::storage::internal
