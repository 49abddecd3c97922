#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Result.h"
#include "platform/fs/ReadFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::storage {

/// A look at a few streams of a compound file's root storage that reads only their sectors and those that lead to
/// them (the header, the FAT sectors their chains run through, the directory and, for a small stream, the mini
/// FAT and the mini stream), never the whole file: for an index that wants a small stream kept beside a large one.
/// Every number read is checked against the file before it is used, as openCompoundFile checks it.
/// Thread rule: owner thread only.
class CompoundFileGlance {
public:
    /// Reads the header and the root's directory entry. Errors: those of platform::fs::RandomAccessFile::open,
    /// STG_E_INVALIDHEADER (not a compound file, or a version or sector size we do not read),
    /// STG_E_DOCFILECORRUPT (a damaged directory).
    static Result<std::unique_ptr<CompoundFileGlance>> open(const std::filesystem::path& path);
    /// The same over the bytes of a whole file, which must outlive the glance.
    static Result<std::unique_ptr<CompoundFileGlance>> openInMemory(std::span<const std::uint8_t> bytes);
    ~CompoundFileGlance();
    CompoundFileGlance(const CompoundFileGlance&) = delete;
    CompoundFileGlance& operator=(const CompoundFileGlance&) = delete;

    const CLSID& rootClass() const { return m_rootClass; }
    /// The size of the root storage's stream `name`. Errors: STG_E_FILENOTFOUND (no stream of that name),
    /// STG_E_DOCFILECORRUPT.
    Result<std::uint64_t> streamSize(std::u16string_view name);
    /// At most `length` bytes of the root storage's stream `name` from `offset` on, fewer at its end. The whole
    /// chain of the stream is checked first: STG_E_DOCFILECORRUPT when it leaves the file, meets a sector twice or
    /// ends short of the stream's size. Other errors as streamSize's, and STG_E_READFAULT.
    Result<std::vector<std::uint8_t>> read(std::u16string_view name, std::uint64_t offset, std::size_t length);

private:
    /// A stream found in the directory, with its chain once it has been walked.
    struct Stream {
        std::uint64_t size = 0;
        std::uint32_t start = 0;
        bool isMini = false;
        std::optional<std::vector<std::uint32_t>> chain;
    };
    enum class Table { Fat, MiniFat };
    static constexpr std::uint64_t kWholeChain = ~std::uint64_t{0};

    CompoundFileGlance(std::optional<fs::RandomAccessFile> file, std::span<const std::uint8_t> bytes,
                       std::uint64_t size);

    Status readHeader();
    Status readRootEntry();
    /// The file's bytes from `offset` to the end of its chunk, zero past the end of the file.
    Result<const std::uint8_t*> bytesAt(std::uint64_t offset);
    /// The bytes of a regular sector.
    Result<const std::uint8_t*> sector(std::uint32_t number);
    /// The sector of the FAT or mini FAT that holds the entry of `sector`.
    Result<const std::uint8_t*> tableSector(Table table, std::uint32_t sector);
    /// The first `count` sectors of a chain, or all of them up to its end mark for kWholeChain.
    Result<std::vector<std::uint32_t>> chain(Table table, std::uint32_t start, std::uint64_t count, const char* what);
    Result<const std::uint8_t*> entry(std::uint32_t id);
    Result<Stream*> stream(std::u16string_view name);
    Result<Stream*> walkedStream(std::u16string_view name);
    /// Appends `length` bytes from `offset` of a stream whose chain is known.
    Status copy(const Stream& stream, std::uint64_t offset, std::size_t length, std::vector<std::uint8_t>& out);
    Status readMiniStreamFrame();

    std::optional<fs::RandomAccessFile> m_file;
    std::span<const std::uint8_t> m_bytes; // The whole file when there is no m_file.
    std::uint64_t m_fileSize;
    /// What has been read of the file, a few chunks for a file our writer made.
    struct Chunk {
        std::uint64_t start = 0;
        std::size_t size = 0;
        std::unique_ptr<std::uint8_t[]> bytes;
    };
    std::vector<Chunk> m_chunks; // Moving one keeps its bytes where they are.
    std::vector<std::uint8_t> m_header;
    std::uint16_t m_version = 0;
    unsigned m_sectorShift = 0;
    std::size_t m_sectorSize = 0;
    std::uint32_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fatSectors;
    std::vector<const std::uint8_t*> m_fatRead;     // The FAT sectors read so far, by their place in the FAT.
    std::vector<const std::uint8_t*> m_miniFatRead; // Likewise for the mini FAT.
    std::vector<std::uint32_t> m_directory;         // The directory's chain.
    std::vector<std::uint32_t> m_miniFat;           // The mini FAT's chain, once read.
    std::vector<std::uint32_t> m_miniContainer;     // The mini stream's chain, once read.
    std::uint64_t m_miniStreamSize = 0;
    std::uint32_t m_miniStreamStart = 0;
    bool m_miniFrameRead = false;
    CLSID m_rootClass{};
    std::uint32_t m_rootChild = 0;
    std::map<std::u16string, Stream, std::less<>> m_streams;
};

} // namespace platform::storage
