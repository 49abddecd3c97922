/*
 * Reads single streams of a compound file's root storage by fetching only the pages it needs, from
 * a file or from a caller's buffer. Opening parses the header, collects the FAT sector locations
 * from the header and the DIFAT, walks the directory chain and reads root entry 0. Each request
 * then goes through stream, which searches the root's sibling tree and caches the entry by name.
 * walkedStream then checks and caches the stream's whole chain, and copy gathers the bytes. Every
 * byte comes through bytesAt, which keeps the pages it has read as chunks. Pointers into those
 * chunks are also cached in m_fatRead and m_miniFatRead.
 */
#include "platform/storage/CompoundFileGlance.h"

#include "platform/storage/internal/Format.h"

#include <algorithm>
#include <cstring>

namespace platform::storage {

using namespace internal;

namespace {

// Files are read in whole pages, which hold whole sectors of either version: the first page of a file our writer
// made holds the header, the directory, the small streams and the start of the large one.
constexpr std::size_t kPageSize = 4096;

// Builds the error for a file whose structure contradicts itself.
Error corrupt(std::string detail)
{
    return Error{STG_E_DOCFILECORRUPT, std::move(detail)};
}

/// Whether a directory entry carries exactly this name.
bool isNamed(const std::uint8_t* entry, std::u16string_view name)
{
    // The stored length counts bytes including the terminating zero, so "Data" must record 10. A
    // name too long for the field never matches. The terminator itself is not compared.
    if (readU16(entry + kNameLengthOffset) != 2 * (name.size() + 1) || 2 * (name.size() + 1) > kNameFieldSize) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (readU16(entry + 2 * i) != name[i]) {
            return false;
        }
    }
    return true;
}

// Rounds up: unitsFor(4097, 4096) is 2 and unitsFor(0, 4096) is 0.
std::uint64_t unitsFor(std::uint64_t size, std::uint64_t unit)
{
    return size / unit + (size % unit != 0 ? 1 : 0);
}

} // namespace

Result<std::unique_ptr<CompoundFileGlance>> CompoundFileGlance::open(const std::filesystem::path& path)
{
    auto file = fs::RandomAccessFile::open(path);
    if (!file) {
        return file.error();
    }
    const std::uint64_t size = file->size();
    // The file is moved into the glance before the header is read, so every later read goes
    // through the same handle.
    std::unique_ptr<CompoundFileGlance> glance(new CompoundFileGlance(std::move(file).value(), {}, size));
    if (Status read = glance->readHeader(); !read) {
        // Header errors are prefixed with the path; errors in memory are not.
        return Error{read.code(), path.string() + ": " + read.error().detail};
    }
    return glance;
}

Result<std::unique_ptr<CompoundFileGlance>> CompoundFileGlance::openInMemory(std::span<const std::uint8_t> bytes)
{
    // No file, so bytesAt copies from `bytes`, which is never copied whole and must stay alive.
    std::unique_ptr<CompoundFileGlance> glance(new CompoundFileGlance(std::nullopt, bytes, bytes.size()));
    if (Status read = glance->readHeader(); !read) {
        return read.error();
    }
    return glance;
}

CompoundFileGlance::CompoundFileGlance(std::optional<fs::RandomAccessFile> file, std::span<const std::uint8_t> bytes,
                                       std::uint64_t size)
    : m_file(std::move(file)), m_bytes(bytes), m_fileSize(size)
{
}

CompoundFileGlance::~CompoundFileGlance() = default;

Status CompoundFileGlance::readHeader()
{
    // Checked before bytesAt, which would otherwise return zeros for a missing header.
    if (m_fileSize < kHeaderSize) {
        return Error{STG_E_INVALIDHEADER, "too short for a compound file header"};
    }
    auto first = bytesAt(0);
    if (!first) {
        return first.error();
    }
    const std::uint8_t* header = *first;
    m_version = readU16(header + kMajorVersionOffset);
    const std::uint16_t shift = readU16(header + kSectorShiftOffset);
    // Only version 3 with 512-byte sectors or version 4 with 4096-byte sectors is accepted, with
    // the standard mini sector shift and cutoff. The later arithmetic relies on these.
    if (!std::equal(kSignature.begin(), kSignature.end(), header) ||
        readU16(header + kByteOrderOffset) != kByteOrderMark ||
        !((m_version == kVersion3 && shift == kVersion3SectorShift) ||
          (m_version == kVersion4 && shift == kVersion4SectorShift)) ||
        readU16(header + kMiniSectorShiftOffset) != kMiniSectorShift ||
        readU32(header + kMiniStreamCutoffOffset) != kMiniStreamCutoff) {
        return Error{STG_E_INVALIDHEADER, "not a compound file of a version and sector size read here"};
    }
    // Kept as a copy, so the header stays readable even if the chunk vector grows and reallocates.
    m_header.assign(header, header + kHeaderSize);
    m_sectorShift = shift;
    m_sectorSize = std::size_t{1} << shift;
    // A last sector cut short by the end of the file still counts, its missing bytes zero.
    const std::uint64_t sectors = m_fileSize > m_sectorSize ? unitsFor(m_fileSize - m_sectorSize, m_sectorSize) : 0;
    // Capped so that every sector number is below the range the format reserves for marks.
    m_sectorCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegularSector + 1ull));

    const std::uint32_t fatSectors = readU32(m_header.data() + kFatSectorCountOffset);
    const std::uint32_t difatSectors = readU32(m_header.data() + kDifatSectorCountOffset);
    // Both counts are bounded by the file's sectors before any loop uses them.
    if (fatSectors > m_sectorCount || difatSectors > m_sectorCount) {
        return corrupt("more FAT or DIFAT sectors than the file holds");
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(fatSectors, kHeaderDifatCount); ++i) {
        m_fatSectors.push_back(readU32(m_header.data() + kHeaderDifatOffset + 4 * i));
    }
    // Each DIFAT sector holds sector-size/4 entries, and the last one links to the next DIFAT
    // sector: with 512-byte sectors that leaves 127 FAT locations per DIFAT sector.
    const std::size_t perDifatSector = m_sectorSize / 4 - 1;
    std::uint32_t difat = readU32(m_header.data() + kFirstDifatSectorOffset);
    // Stops at the header's DIFAT count or at a link out of the file, so a looping DIFAT cannot
    // run forever. The FAT sectors themselves are only located here and are read later through
    // tableSector.
    for (std::uint32_t read = 0; m_fatSectors.size() < fatSectors; ++read) {
        if (read == difatSectors || difat >= m_sectorCount) {
            return corrupt("the DIFAT ends short of its FAT sectors");
        }
        auto bytes = sector(difat);
        if (!bytes) {
            return bytes.error();
        }
        for (std::size_t i = 0; i < perDifatSector && m_fatSectors.size() < fatSectors; ++i) {
            m_fatSectors.push_back(readU32(*bytes + 4 * i));
        }
        difat = readU32(*bytes + 4 * perDifatSector);
    }
    // The directory's length is known only from its end mark, so the whole chain is walked.
    auto directory =
        chain(Table::Fat, readU32(m_header.data() + kFirstDirectorySectorOffset), kWholeChain, "the directory");
    if (!directory) {
        return directory.error();
    }
    if (directory->empty()) {
        return corrupt("the directory is empty");
    }
    // Set only after the chain checks pass, because entry() indexes into it.
    m_directory = std::move(directory).value();
    return readRootEntry();
}

Status CompoundFileGlance::readRootEntry()
{
    auto root = entry(0);
    if (!root) {
        return root.error();
    }
    // A damaged file could put another kind of entry first; the search for streams starts from
    // this entry's child.
    if (static_cast<ObjectType>((*root)[kObjectTypeOffset]) != ObjectType::Root) {
        return corrupt("directory entry 0 is not the root storage");
    }
    m_rootClass = com::guidFromBytes(*root + kClsidOffset);
    m_rootChild = readU32(*root + kChildOffset);
    // The root entry's start sector and size describe the mini stream, which holds the small
    // streams.
    m_miniStreamStart = readU32(*root + kStartSectorOffset);
    const std::uint64_t size = readU64(*root + kStreamSizeOffset);
    // Version 3 files written by old implementations may leave garbage in the high half.
    m_miniStreamSize = m_version == kVersion3 ? size & 0xFFFFFFFFu : size;
    return {};
}

Result<const std::uint8_t*> CompoundFileGlance::bytesAt(std::uint64_t offset)
{
    // A linear search, which is cheap because a file of this writer's making yields only a few
    // chunks.
    auto chunk = std::find_if(m_chunks.begin(), m_chunks.end(),
                              [offset](const Chunk& c) { return c.start <= offset && offset < c.start + c.size; });
    if (chunk == m_chunks.end()) {
        // The file's last two pages come in one read: they hold the FAT of a file our writer made and, before it,
        // the end of its largest stream.
        const std::uint64_t pages = unitsFor(m_fileSize, kPageSize) * kPageSize;
        // Rounds the file up to whole pages: a file of 10,000 bytes gives 12,288, so any offset
        // from 4096 up is read as one chunk of 8192 bytes starting at 4096.
        const bool nearEnd = pages >= 2 * kPageSize && offset >= pages - 2 * kPageSize;
        // Other offsets get the single page that contains them, so offset 5000 in a large file
        // reads 4096 to 8192.
        Chunk read{nearEnd ? pages - 2 * kPageSize : offset / kPageSize * kPageSize,
                   nearEnd ? 2 * kPageSize : kPageSize, nullptr};
        read.bytes = std::make_unique_for_overwrite<std::uint8_t[]>(read.size);
        std::size_t filled = 0;
        if (m_file) {
            // Asking only for what the file holds spares the read that would find its end.
            const std::size_t held =
                read.start < m_fileSize
                    ? static_cast<std::size_t>(std::min<std::uint64_t>(read.size, m_fileSize - read.start))
                    : 0;
            // A chunk starting past the end asks for zero bytes. Everything past the bytes
            // obtained is zeroed below.
            auto got = m_file->readAt(read.start, {read.bytes.get(), held});
            if (!got) {
                return got.error();
            }
            filled = *got;
        } else if (read.start < m_bytes.size()) {
            filled = static_cast<std::size_t>(std::min<std::uint64_t>(read.size, m_bytes.size() - read.start));
            std::memcpy(read.bytes.get(), m_bytes.data() + read.start, filled);
        }
        // Pads beyond the end of the file, so a last sector cut short reads as zeros.
        std::memset(read.bytes.get() + filled, 0, read.size - filled);
        m_chunks.push_back(std::move(read));
        // Points at the new chunk; chunks never move their bytes, so pointers returned earlier
        // stay valid.
        chunk = m_chunks.end() - 1;
    }
    // An offset beyond the rounded end of the file lands outside even the end chunk; that chunk is
    // kept anyway.
    if (offset - chunk->start >= chunk->size) {
        return corrupt("offset " + std::to_string(offset) + " lies past the end of the file");
    }
    return chunk->bytes.get() + (offset - chunk->start);
}

// Sector 0 starts at byte 512 in a version 3 file. Either sector size divides 4096, so a sector
// never straddles two pages.
Result<const std::uint8_t*> CompoundFileGlance::sector(std::uint32_t number)
{
    // Sectors count from the one after the header; either size divides a block, so a sector lies in one.
    return bytesAt((std::uint64_t{number} + 1) * m_sectorSize);
}

Result<const std::uint8_t*> CompoundFileGlance::tableSector(Table table, std::uint32_t current)
{
    const std::vector<std::uint32_t>& sectors = table == Table::Fat ? m_fatSectors : m_miniFat;
    std::vector<const std::uint8_t*>& read = table == Table::Fat ? m_fatRead : m_miniFatRead;
    // Each table sector holds sector-size/4 entries, so with 512-byte sectors the entry of sector
    // 300 lies in table sector 2.
    const std::size_t index = current / (m_sectorSize / 4);
    // Table locations are checked only when first used, so a FAT sector out of the file fails the
    // chain that reaches it.
    if (index >= sectors.size() || sectors[index] >= m_sectorCount) {
        return corrupt("a chain runs to sector " + std::to_string(current) + ", past its table");
    }
    // Grows the cache to the table's length on the first call; later calls leave it unchanged.
    read.resize(sectors.size(), nullptr);
    if (read[index] == nullptr) {
        auto bytes = sector(sectors[index]);
        if (!bytes) {
            return bytes.error();
        }
        read[index] = *bytes;
    }
    return read[index];
}

Result<std::vector<std::uint32_t>> CompoundFileGlance::chain(Table table, std::uint32_t start, std::uint64_t count,
                                                             const char* what)
{
    // Mini sectors are bounded by the mini stream's size, and regular sectors by the file.
    const std::uint64_t limit =
        table == Table::Fat ? m_sectorCount : unitsFor(m_miniStreamSize, kMiniSectorSize); // Sectors there are.
    // A claimed count beyond the sectors that exist is refused before the vector is reserved, so a
    // huge size cannot allocate.
    if (count != kWholeChain && count > limit) {
        return corrupt(std::string(what) + " claims more sectors than the file holds");
    }
    // Each sector at most once: a chain that comes back on itself is damaged, and the walk ends.
    std::vector<std::uint8_t> visited(static_cast<std::size_t>(limit), 0);
    std::vector<std::uint32_t> sectors;
    sectors.reserve(static_cast<std::size_t>(std::min(count, limit)));
    // A table sector holds 2^entryShift entries, 128 or 1024: a shift finds the sector of an entry.
    const unsigned entryShift = m_sectorShift - 2;
    const std::uint8_t* entries = nullptr;
    std::uint32_t entriesAt = 0;
    std::uint32_t current = start;
    // A whole chain runs to its end mark, while a counted one stops after `count` sectors and
    // never reads past the sectors it needs.
    while (count == kWholeChain ? current != kEndOfChain : sectors.size() < count) {
        // The end mark is above any limit, so a counted chain that ends early falls here and is
        // reported as short.
        if (current >= limit || visited[current] != 0) {
            return corrupt(std::string(what) + (current == kEndOfChain ? " ends short of its size"
                                                                       : " leaves the file or comes back on itself"));
        }
        visited[current] = 1;
        sectors.push_back(current);
        // Stops before looking up the next link, so the table sector after the last needed sector
        // is never read.
        if (sectors.size() == count) {
            break;
        }
        // Consecutive sectors usually share a table sector, so the table is fetched again only
        // when the chain leaves it.
        if (entries == nullptr || current >> entryShift != entriesAt) {
            auto held = tableSector(table, current);
            if (!held) {
                return held.error();
            }
            entries = *held;
            entriesAt = current >> entryShift;
        }
        // With 512-byte sectors, sector 300 reads entry 300 & 127 = 44 of its table sector.
        current = readU32(entries + 4 * (current & ((1u << entryShift) - 1)));
    }
    return sectors;
}

Result<const std::uint8_t*> CompoundFileGlance::entry(std::uint32_t id)
{
    // The directory's chain gives its sectors in order, and entry id lies in sector id / perSector
    // at slot id % perSector.
    const std::size_t perSector = m_sectorSize / kDirectoryEntrySize;
    if (id / perSector >= m_directory.size()) {
        return corrupt("the directory points past its " + std::to_string(m_directory.size() * perSector) + " entries");
    }
    auto bytes = sector(m_directory[id / perSector]);
    if (!bytes) {
        return bytes.error();
    }
    return *bytes + (id % perSector) * kDirectoryEntrySize;
}

Result<CompoundFileGlance::Stream*> CompoundFileGlance::stream(std::u16string_view name)
{
    // Found entries are cached by name, so later lookups skip the search, and so do the Stream
    // objects and the chains they hold.
    if (auto known = m_streams.find(name); known != m_streams.end()) {
        return &known->second;
    }
    // The root's children are a tree of siblings; a damaged one may loop, so each entry is visited once.
    std::vector<bool> visited(m_directory.size() * (m_sectorSize / kDirectoryEntrySize), false);
    std::vector<std::uint32_t> pending{m_rootChild};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        // The no-stream mark ends a branch of the tree.
        if (id == kNoStream) {
            continue;
        }
        if (id >= visited.size() || visited[id]) {
            return corrupt("the directory reaches entry " + std::to_string(id) + " twice or past its end");
        }
        visited[id] = true;
        auto bytes = entry(id);
        if (!bytes) {
            return bytes.error();
        }
        const std::uint8_t* found = *bytes;
        if (isNamed(found, name)) {
            // A storage carrying the name ends the search, with the same error as no match.
            if (static_cast<ObjectType>(found[kObjectTypeOffset]) != ObjectType::Stream) {
                break;
            }
            const std::uint64_t size = readU64(found + kStreamSizeOffset);
            Stream stream;
            stream.size = m_version == kVersion3 ? size & 0xFFFFFFFFu : size;
            stream.start = readU32(found + kStartSectorOffset);
            // Sizes below the cutoff live in mini sectors of the mini stream, and the rest in
            // regular sectors.
            stream.isMini = stream.size < kMiniStreamCutoff;
            return &m_streams.emplace(std::u16string(name), std::move(stream)).first->second;
        }
        // Both subtrees are searched, since the name's place in the tree is not relied on.
        pending.push_back(readU32(found + kLeftSiblingOffset));
        pending.push_back(readU32(found + kRightSiblingOffset));
    }
    return Error{STG_E_FILENOTFOUND, "no stream of that name"};
}

// Reads the mini FAT's chain and the mini stream's chain once; m_miniFat becomes the sector list
// through which tableSector reads the mini FAT.
Status CompoundFileGlance::readMiniStreamFrame()
{
    if (m_miniFrameRead) {
        return {};
    }
    const std::uint32_t miniFatSectors = readU32(m_header.data() + kMiniFatSectorCountOffset);
    auto miniFat =
        chain(Table::Fat, readU32(m_header.data() + kFirstMiniFatSectorOffset), miniFatSectors, "the mini FAT");
    if (!miniFat) {
        return miniFat.error();
    }
    // The mini stream's container chain is counted in regular sectors: a mini stream of 1000 bytes
    // with 512-byte sectors needs 2.
    auto container = chain(Table::Fat, m_miniStreamStart, unitsFor(m_miniStreamSize, m_sectorSize), "the mini stream");
    if (!container) {
        return container.error();
    }
    m_miniFat = std::move(miniFat).value();
    m_miniContainer = std::move(container).value();
    // Set only after both chains succeed, so a failure is tried again on the next call.
    m_miniFrameRead = true;
    return {};
}

Result<CompoundFileGlance::Stream*> CompoundFileGlance::walkedStream(std::u16string_view name)
{
    auto found = stream(name);
    // Returns the error, or the stream whose chain is already known.
    if (!found || (*found)->chain) {
        return found;
    }
    Stream& walked = **found;
    if (walked.isMini) {
        if (Status frame = readMiniStreamFrame(); !frame) {
            return frame.error();
        }
    }
    // A stream of 100 bytes in the mini stream needs 2 mini sectors.
    const std::uint64_t units = unitsFor(walked.size, walked.isMini ? kMiniSectorSize : m_sectorSize);
    auto sectors = chain(walked.isMini ? Table::MiniFat : Table::Fat, walked.start, units, "a stream");
    if (!sectors) {
        return sectors.error();
    }
    // Cached in the map's Stream, so the chain is checked once per name.
    walked.chain = std::move(sectors).value();
    return &walked;
}

Status CompoundFileGlance::copy(const Stream& stream, std::uint64_t offset, std::size_t length,
                                std::vector<std::uint8_t>& out)
{
    const std::uint64_t unit = stream.isMini ? kMiniSectorSize : m_sectorSize;
    // Gathers the bytes one piece at a time, each piece ending at a sector boundary or at
    // `length`.
    out.reserve(length);
    while (out.size() < length) {
        const std::uint64_t at = offset + out.size();
        const std::uint64_t within = at % unit;
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(unit - within, length - out.size()));
        // The chain's index is the unit of the stream that holds `at`; read() keeps `at` below the
        // stream's size, and so below the chain's length.
        std::uint64_t regular = (*stream.chain)[static_cast<std::size_t>(at / unit)];
        std::uint64_t inSector = within;
        if (stream.isMini) {
            // A mini sector lies inside one sector of the mini stream.
            const std::uint64_t inContainer = regular * kMiniSectorSize + within;
            // A mini sector number is checked only against the mini stream's container here: with
            // 512-byte sectors, mini sector 10 at offset 5 is byte 645 of the container, in its
            // sector 1 at 133.
            if (inContainer / m_sectorSize >= m_miniContainer.size()) {
                return corrupt("a mini sector lies past the mini stream");
            }
            regular = m_miniContainer[static_cast<std::size_t>(inContainer / m_sectorSize)];
            inSector = inContainer % m_sectorSize;
        }
        auto bytes = sector(static_cast<std::uint32_t>(regular));
        if (!bytes) {
            return bytes.error();
        }
        out.insert(out.end(), *bytes + inSector, *bytes + inSector + count);
    }
    return {};
}

// Needs only the directory entry, not the chain, so no table is read.
Result<std::uint64_t> CompoundFileGlance::streamSize(std::u16string_view name)
{
    auto found = stream(name);
    if (!found) {
        return found.error();
    }
    return (*found)->size;
}

Result<std::vector<std::uint8_t>> CompoundFileGlance::read(std::u16string_view name, std::uint64_t offset,
                                                           std::size_t length)
{
    // Walking the chain first means even an empty read of a damaged stream fails.
    auto found = walkedStream(name);
    if (!found) {
        return found.error();
    }
    const Stream& walked = **found;
    std::vector<std::uint8_t> bytes;
    const std::size_t count =
        offset < walked.size ? static_cast<std::size_t>(std::min<std::uint64_t>(length, walked.size - offset)) : 0;
    if (Status copied = copy(walked, offset, count, bytes); !copied) {
        return copied.error();
    }
    return bytes;
}

} // namespace platform::storage
