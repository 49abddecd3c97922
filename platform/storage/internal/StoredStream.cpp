/*
 * Gives random access to compound file bytes, from a disk file or a private copy of memory, and
 * maps stream positions onto them through runs of consecutive sectors. The constructor folds a
 * sector chain into runs. `read` finds the run holding a position by binary search, then copies
 * run by run until `out` is full. Both byte sources read zeros past the end of the file.
 */
#include "platform/storage/internal/StoredStream.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::storage::internal {
namespace {

class DiskFileBytes final : public FileBytes {
public:
    explicit DiskFileBytes(fs::RandomAccessFile file) : m_file(std::move(file)) {}
    std::uint64_t size() const override { return m_file.size(); }
    Status read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        auto filled = m_file.readAt(offset, out);
        if (!filled) {
            return filled.error();
        }
        // Only the part of a last sector past the end the file had when opened reads as zeros: a file cut short
        // since must not turn into a stream of zeros.
        const std::uint64_t held = offset < m_file.size() ? m_file.size() - offset : 0;
        if (*filled < std::min<std::uint64_t>(out.size(), held)) {
            return Error{STG_E_READFAULT, "the file ends at " + std::to_string(offset + *filled) + ", short of the " +
                                              std::to_string(m_file.size()) + " bytes it had when opened"};
        }
        std::memset(out.data() + *filled, 0, out.size() - *filled);
        return {};
    }

private:
    fs::RandomAccessFile m_file;
};

class MemoryFileBytes final : public FileBytes {
public:
    explicit MemoryFileBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    std::uint64_t size() const override { return m_bytes.size(); }
    Status read(std::uint64_t offset, std::span<std::uint8_t> out) const override
    {
        // Clamping start makes an offset past the end read as all zeros. Example: with 100 bytes,
        // offset 96 and an out of 8, 4 bytes are copied and 4 zeroed.
        const std::size_t start = static_cast<std::size_t>(std::min<std::uint64_t>(offset, m_bytes.size()));
        const std::size_t count = std::min(out.size(), m_bytes.size() - start);
        std::memcpy(out.data(), m_bytes.data() + start, count);
        std::memset(out.data() + count, 0, out.size() - count);
        return {};
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace

std::shared_ptr<const FileBytes> FileBytes::of(fs::RandomAccessFile file)
{
    return std::make_shared<DiskFileBytes>(std::move(file));
}

std::shared_ptr<const FileBytes> FileBytes::of(std::span<const std::uint8_t> bytes)
{
    return std::make_shared<MemoryFileBytes>(bytes);
}

StoredStream::StoredStream(std::shared_ptr<const FileBytes> file, std::span<const std::uint32_t> sectors,
                           std::size_t sectorSize, std::uint64_t size)
    : m_file(std::move(file)), m_size(size)
{
    // A run begins at the first sector and wherever a sector does not follow the one before it.
    // Example with 512-byte sectors: chain 3, 4, 9 gives runs {0, 2048} and {1024, 5120}, and
    // sector 4 just extends the first run.
    for (std::size_t i = 0; i < sectors.size(); ++i) {
        if (i == 0 || sectors[i] != sectors[i - 1] + 1) {
            m_runs.push_back({std::uint64_t{i} * sectorSize, (std::uint64_t{sectors[i]} + 1) * sectorSize});
        }
    }
}

Status StoredStream::read(std::uint64_t position, std::span<std::uint8_t> out) const
{
    if (out.empty()) {
        return {};
    }
    // The run holding `position` is the last one that starts at or before it.
    auto run = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                [](std::uint64_t at, const Run& r) { return at < r.streamOffset; }) -
               1;
    for (; !out.empty(); ++run) {
        // Each run ends at the next run's start, and the last at m_size, so bytes of a last sector
        // past the stream's size are never read. Continuing the example with size 1300, position
        // 1000 and 100 bytes: 24 bytes come from file offset 3048, then 76 from 5120.
        const std::uint64_t end = run + 1 == m_runs.end() ? m_size : (run + 1)->streamOffset;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), end - position));
        if (Status status = m_file->read(run->fileOffset + (position - run->streamOffset), out.first(count)); !status) {
            return status;
        }
        out = out.subspan(count);
        position += count;
    }
    return {};
}

} // namespace platform::storage::internal
