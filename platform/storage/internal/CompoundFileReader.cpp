/*
 * Parses a whole compound file into a tree of Elements. read runs its steps in a fixed order:
 * header, FAT, mini FAT, directory, root check, mini stream, then the storage tree. Each later
 * step relies on tables the earlier ones filled. Every chain walked marks its sectors in a shared
 * bitmap, so sectors shared between the mini FAT, directory, mini stream and streams are found as
 * corruption. Small streams are copied out of the mini stream into memory. Large ones become
 * StoredStream objects that read from the kept file later.
 */
#include "platform/storage/internal/CompoundFileReader.h"

#include "platform/storage/internal/Format.h"
#include "platform/storage/internal/StoredStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

namespace platform::storage::internal {
namespace {

// Marks a chain whose length is known only from its end mark, as with the directory.
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

Error corrupt(std::string detail)
{
    return Error{STG_E_DOCFILECORRUPT, std::move(detail)};
}

Error invalidHeader(std::string detail)
{
    return Error{STG_E_INVALIDHEADER, std::move(detail)};
}

std::string number(std::uint64_t value)
{
    return std::to_string(value);
}

// Rounds up: 200 bytes are 4 mini sectors of 64.
std::uint64_t sectorsFor(std::uint64_t size, std::uint64_t unit)
{
    return size / unit + (size % unit != 0 ? 1 : 0);
}

// Selects the FAT and regular sectors, or the mini FAT and mini sectors.
enum class Space { Regular, Mini };

/// One pass over the header, tables and directory of a compound file; streams of the mini stream are copied out
/// of it, the others stay in the file until read. Every sector handed out by a chain is marked used, so a chain
/// that loops or two streams that share sectors are corruption, and the data read can never exceed the file's size.
class Reader {
public:
    // A Reader serves a single read(); the sector bitmaps are never cleared between uses.
    explicit Reader(std::shared_ptr<const FileBytes> file) : m_file(std::move(file)) {}

    Result<std::shared_ptr<Element>> read();

private:
    Status readHeader();
    Status readFat();
    Status readMiniFat();
    Status readDirectory();
    Status readTree(Element& root);
    Result<std::vector<std::uint32_t>> chain(std::uint32_t start, Space space, std::size_t needed,
                                             const std::string& what);
    Result<std::vector<std::uint32_t>> streamChain(std::uint32_t start, std::uint64_t size, Space space,
                                                   const std::string& what);
    Status readMiniStream();
    Status copySector(std::uint32_t sector, std::uint8_t* destination) const;
    const std::uint8_t* header(std::size_t offset) const { return m_header.data() + offset; }
    const std::uint8_t* entry(std::uint32_t id) const { return m_directory.data() + id * kDirectoryEntrySize; }
    std::uint64_t streamSize(std::uint32_t id) const;
    Result<std::shared_ptr<Element>> readEntry(std::uint32_t id);

    std::shared_ptr<const FileBytes> m_file;
    std::array<std::uint8_t, kHeaderSize> m_header{};
    std::uint16_t m_version = 0;
    std::size_t m_sectorSize = 0;
    std::uint32_t m_sectorCount = 0;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_miniFat;
    // A sector marked here by one chain is refused to every other chain.
    std::vector<bool> m_usedSectors;
    // Sized to the mini stream in readMiniStream, so no mini chain can pass before that runs.
    std::vector<bool> m_usedMiniSectors;
    // The directory's sectors copied end to end; entry(id) relies on id being below m_entryCount.
    std::vector<std::uint8_t> m_directory;
    std::uint32_t m_entryCount = 0;
    std::vector<std::uint8_t> m_miniStream;
};

// The steps run in order: chain() needs the FAT, readMiniStream needs entry 0, and readTree's
// small streams need the mini stream.
Result<std::shared_ptr<Element>> Reader::read()
{
    if (Status status = readHeader(); !status) {
        return status.error();
    }
    if (Status status = readFat(); !status) {
        return status.error();
    }
    if (Status status = readMiniFat(); !status) {
        return status.error();
    }
    if (Status status = readDirectory(); !status) {
        return status.error();
    }
    // Entry 0 is tested before any of its fields are used as the root.
    if (static_cast<ObjectType>(entry(0)[kObjectTypeOffset]) != ObjectType::Root) {
        return corrupt("directory entry 0 is not the root storage");
    }
    auto root = std::make_shared<Element>();
    root->type = ElementType::Storage;
    root->clsid = com::guidFromBytes(entry(0) + kClsidOffset);
    if (Status status = readMiniStream(); !status) {
        return status.error();
    }
    if (Status status = readTree(*root); !status) {
        return status.error();
    }
    return root;
}

Status Reader::readMiniStream()
{
    // The root entry's stream is the mini stream, whole mini sectors of it.
    const std::uint64_t size = streamSize(0);
    // Walked in regular sectors and marked used, so no large stream can share them.
    auto sectors = streamChain(readU32(entry(0) + kStartSectorOffset), size, Space::Regular, "mini stream");
    if (!sectors) {
        return sectors.error();
    }
    // Rounded up to whole mini sectors and zero-filled: 200 bytes give 256, the last 56 zeros.
    m_miniStream.resize(static_cast<std::size_t>(sectorsFor(size, kMiniSectorSize) * kMiniSectorSize));
    // Only the stream's `size` bytes are read, leaving the padding at zero.
    if (Status status = StoredStream(m_file, *sectors, m_sectorSize, size).read(0, std::span(m_miniStream).first(size));
        !status) {
        return status;
    }
    // One flag per mini sector; a mini chain beyond them is out of range.
    m_usedMiniSectors.assign(m_miniStream.size() / kMiniSectorSize, false);
    return {};
}

// Reads and checks the fixed header. It sets the sector size and the number of sectors the file
// can hold, and sizes the used-sector bitmap to match.
Status Reader::readHeader()
{
    const std::uint64_t fileSize = m_file->size();
    if (fileSize < kHeaderSize) {
        return invalidHeader("file of " + number(fileSize) + " bytes is too short for a compound file header");
    }
    if (Status status = m_file->read(0, m_header); !status) {
        return status;
    }
    if (!hasCompoundFileSignature(m_header)) {
        return invalidHeader("no compound file signature");
    }
    if (readU16(header(kByteOrderOffset)) != kByteOrderMark) {
        return invalidHeader("byte order mark is not 0xfffe");
    }
    m_version = readU16(header(kMajorVersionOffset));
    const std::uint16_t shift = readU16(header(kSectorShiftOffset));
    if (!(m_version == kVersion3 && shift == kVersion3SectorShift) &&
        !(m_version == kVersion4 && shift == kVersion4SectorShift)) {
        return invalidHeader("version " + number(m_version) + " with sector shift " + number(shift) +
                             " is not a version 3 or 4 compound file");
    }
    if (readU16(header(kMiniSectorShiftOffset)) != kMiniSectorShift ||
        readU32(header(kMiniStreamCutoffOffset)) != kMiniStreamCutoff) {
        return invalidHeader("mini sector shift or mini stream cutoff is not the standard one");
    }
    m_sectorSize = std::size_t{1} << shift;
    // The header takes the place of one sector; a last sector cut short by the end of the file still counts.
    const std::uint64_t sectors = fileSize > m_sectorSize ? sectorsFor(fileSize - m_sectorSize, m_sectorSize) : 0;
    // Capped so that the sector count never exceeds the sector numbers the format allows.
    m_sectorCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, kMaxRegularSector + 1ull));
    m_usedSectors.assign(m_sectorCount, false);
    return {};
}

// Sector n starts one sector-size past its own offset, because the header fills sector -1.
Status Reader::copySector(std::uint32_t sector, std::uint8_t* destination) const
{
    return m_file->read((static_cast<std::uint64_t>(sector) + 1) * m_sectorSize, {destination, m_sectorSize});
}

Status Reader::readFat()
{
    const std::uint32_t fatSectors = readU32(header(kFatSectorCountOffset));
    const std::uint32_t difatSectors = readU32(header(kDifatSectorCountOffset));
    // Bounds both counts by the file's sectors before either loop runs or the vector is reserved.
    if (fatSectors > m_sectorCount || difatSectors > m_sectorCount) {
        return corrupt("header counts " + number(fatSectors) + " FAT and " + number(difatSectors) +
                       " DIFAT sectors in a file of " + number(m_sectorCount) + " sectors");
    }
    std::vector<std::uint32_t> locations;
    locations.reserve(fatSectors);
    for (std::size_t i = 0; i < std::min<std::size_t>(fatSectors, kHeaderDifatCount); ++i) {
        locations.push_back(readU32(header(kHeaderDifatOffset + 4 * i)));
    }
    // The last slot of each DIFAT sector links to the next, so 512-byte sectors hold 127
    // locations.
    const std::size_t perDifatSector = m_sectorSize / 4 - 1;
    std::vector<std::uint8_t> buffer(m_sectorSize);
    std::uint32_t next = readU32(header(kFirstDifatSectorOffset));
    // Ends at the header's DIFAT count, so a DIFAT that loops is refused instead of read forever.
    for (std::uint32_t read = 0; locations.size() < fatSectors; ++read) {
        if (read == difatSectors || next >= m_sectorCount) {
            return corrupt("DIFAT chain ends after " + number(read) + " sectors, short of " + number(fatSectors) +
                           " FAT sectors");
        }
        if (Status status = copySector(next, buffer.data()); !status) {
            return status;
        }
        for (std::size_t i = 0; i < perDifatSector && locations.size() < fatSectors; ++i) {
            locations.push_back(readU32(buffer.data() + 4 * i));
        }
        next = readU32(buffer.data() + 4 * perDifatSector);
    }
    const std::size_t perSector = m_sectorSize / 4;
    // The FAT can have more entries than the file has sectors; chain() uses the smaller of the two
    // as its limit.
    m_fat.resize(locations.size() * perSector);
    for (std::size_t i = 0; i < locations.size(); ++i) {
        // Each location is checked before its sector is read, so a FAT sector outside the file is
        // refused.
        if (locations[i] >= m_sectorCount) {
            return corrupt("FAT sector " + number(locations[i]) + " is past the end of the file (" +
                           number(m_sectorCount) + " sectors)");
        }
        if (Status status = copySector(locations[i], buffer.data()); !status) {
            return status;
        }
        for (std::size_t j = 0; j < perSector; ++j) {
            m_fat[i * perSector + j] = readU32(buffer.data() + 4 * j);
        }
    }
    return {};
}

// Follows table links from `start`, marking each sector used, until `needed` sectors or the end
// mark. A kUnlimited walk ends only at the mark, or at a sector out of range or already used.
Result<std::vector<std::uint32_t>> Reader::chain(std::uint32_t start, Space space, std::size_t needed,
                                                 const std::string& what)
{
    const bool mini = space == Space::Mini;
    const std::vector<std::uint32_t>& table = mini ? m_miniFat : m_fat;
    std::vector<bool>& used = mini ? m_usedMiniSectors : m_usedSectors;
    // The table's length and the real sector count both bound a sector number.
    const std::size_t limit = std::min(table.size(), used.size());
    std::vector<std::uint32_t> sectors;
    // Each step marks a sector never used before, so the walk ends after at most `limit` steps.
    for (std::uint32_t current = start; sectors.size() < needed && current != kEndOfChain; current = table[current]) {
        // The end mark is caught by the loop condition first; any other number at or past the
        // limit is refused.
        if (current >= limit) {
            return corrupt(what + " runs to " + (mini ? "mini " : "") + "sector " + number(current) +
                           ", out of range (" + number(limit) + " sectors)");
        }
        // Reached for a loop within one chain, and for sectors that two chains share.
        if (used[current]) {
            return corrupt(what + " reaches " + (mini ? "mini " : "") + "sector " + number(current) + " a second time");
        }
        used[current] = true;
        sectors.push_back(current);
    }
    // A counted chain that meets its end mark before `needed` sectors is refused.
    if (needed != kUnlimited && sectors.size() < needed) {
        return corrupt(what + " ends after " + number(sectors.size()) + " sectors, short of its size (" +
                       number(needed) + " sectors)");
    }
    return sectors;
}

// Converts a byte size into a sector count and refuses sizes larger than the space has, before any
// walk or allocation.
Result<std::vector<std::uint32_t>> Reader::streamChain(std::uint32_t start, std::uint64_t size, Space space,
                                                       const std::string& what)
{
    const std::size_t unit = space == Space::Mini ? kMiniSectorSize : m_sectorSize;
    const std::uint64_t needed = sectorsFor(size, unit);
    const std::size_t available = space == Space::Mini ? m_usedMiniSectors.size() : m_usedSectors.size();
    // A regular stream of 4097 bytes with 4096-byte sectors needs 2 of them.
    if (needed > available) {
        return corrupt(what + " claims " + number(size) + " bytes, more than the file holds");
    }
    return chain(start, space, static_cast<std::size_t>(needed), what);
}

Status Reader::readMiniFat()
{
    const std::uint32_t miniFatSectors = readU32(header(kMiniFatSectorCountOffset));
    // With no mini FAT, m_miniFat stays empty, and any non-empty small stream later fails as out
    // of range.
    if (miniFatSectors == 0) {
        return {};
    }
    // The mini FAT's sectors are marked used, so the directory or a stream cannot also claim them.
    auto sectors = chain(readU32(header(kFirstMiniFatSectorOffset)), Space::Regular, miniFatSectors, "mini FAT");
    if (!sectors) {
        return sectors.error();
    }
    const std::size_t perSector = m_sectorSize / 4;
    std::vector<std::uint8_t> buffer(m_sectorSize);
    m_miniFat.resize(sectors->size() * perSector);
    for (std::size_t i = 0; i < sectors->size(); ++i) {
        if (Status status = copySector((*sectors)[i], buffer.data()); !status) {
            return status;
        }
        for (std::size_t j = 0; j < perSector; ++j) {
            m_miniFat[i * perSector + j] = readU32(buffer.data() + 4 * j);
        }
    }
    return {};
}

Status Reader::readDirectory()
{
    // The directory's length is known only from its end mark.
    auto sectors = chain(readU32(header(kFirstDirectorySectorOffset)), Space::Regular, kUnlimited, "directory");
    if (!sectors) {
        return sectors.error();
    }
    if (sectors->empty()) {
        return corrupt("directory is empty");
    }
    // The directory must be copied whole, because readTree and readEntry index it by entry id.
    m_directory.resize(sectors->size() * m_sectorSize);
    for (std::size_t i = 0; i < sectors->size(); ++i) {
        if (Status status = copySector((*sectors)[i], m_directory.data() + i * m_sectorSize); !status) {
            return status;
        }
    }
    // Every slot the directory's sectors hold, counting unused entries, is a valid id.
    m_entryCount = static_cast<std::uint32_t>(m_directory.size() / kDirectoryEntrySize);
    return {};
}

// Reads the size field of any entry, streams and the root alike.
std::uint64_t Reader::streamSize(std::uint32_t id) const
{
    const std::uint64_t size = readU64(entry(id) + kStreamSizeOffset);
    // Version 3 files written by old implementations may leave garbage in the high half.
    return m_version == kVersion3 ? size & 0xFFFFFFFFu : size;
}

// Builds the Element for a single directory entry and fetches its data. Storage entries get only a
// name and a class. Stream entries get their chain checked and their bytes copied or referenced.
Result<std::shared_ptr<Element>> Reader::readEntry(std::uint32_t id)
{
    const std::uint8_t* bytes = entry(id);
    const std::uint16_t nameBytes = readU16(bytes + kNameLengthOffset);
    // At least one character and its terminator, within the field, and a whole number of UTF-16
    // units.
    if (nameBytes < 4 || nameBytes > kNameFieldSize || nameBytes % 2 != 0) {
        return corrupt("directory entry " + number(id) + " has a name of " + number(nameBytes) + " bytes");
    }
    auto element = std::make_shared<Element>();
    // Stops before the terminator: 10 bytes hold 5 units, and 4 become the name.
    for (std::size_t i = 0; i + 1 < nameBytes / 2u; ++i) {
        element->name.push_back(static_cast<char16_t>(readU16(bytes + 2 * i)));
    }
    const auto type = static_cast<ObjectType>(bytes[kObjectTypeOffset]);
    // A storage's children are added later by readTree.
    if (type == ObjectType::Storage) {
        element->type = ElementType::Storage;
        element->clsid = com::guidFromBytes(bytes + kClsidOffset);
        return element;
    }
    // Any type other than storage or stream, including a second root, is refused.
    if (type != ObjectType::Stream) {
        return corrupt("directory entry " + number(id) + " has object type " + number(bytes[kObjectTypeOffset]));
    }
    element->type = ElementType::Stream;
    const std::uint64_t size = streamSize(id);
    // The cutoff alone selects the space, whatever the file records.
    const Space space = size < kMiniStreamCutoff ? Space::Mini : Space::Regular;
    auto sectors =
        streamChain(readU32(bytes + kStartSectorOffset), size, space, "stream of directory entry " + number(id));
    if (!sectors) {
        return sectors.error();
    }
    // A large stream keeps the file and its chain and is read on demand.
    if (space == Space::Regular) {
        element->stored = std::make_shared<StoredStream>(m_file, *sectors, m_sectorSize, size);
        return element;
    }
    element->data.resize(static_cast<std::size_t>(size));
    for (std::size_t i = 0; i < sectors->size(); ++i) {
        // The last mini sector may be partial: 100 bytes copy 64 and then 36.
        const std::size_t count = std::min<std::size_t>(kMiniSectorSize, element->data.size() - i * kMiniSectorSize);
        std::memcpy(element->data.data() + i * kMiniSectorSize, m_miniStream.data() + (*sectors)[i] * kMiniSectorSize,
                    count);
    }
    return element;
}

// Walks the sibling trees of each storage with explicit stacks and attaches every entry to the
// storage whose child tree reached it. Each entry id is allowed only once, and each storage may
// hold a name only once.
Status Reader::readTree(Element& root)
{
    struct Pending {
        Element* storage;
        std::uint32_t siblingTree;
        std::size_t depth;
    };
    // Guards against a loop, and against an entry shared by two storages.
    std::vector<bool> visited(m_entryCount, false);
    // Entry 0 is marked first, so no sibling or child link can reach the root again.
    visited[0] = true;
    // The root counts as depth 1, and its children become its first sibling tree.
    std::vector<Pending> storages{{&root, readU32(entry(0) + kChildOffset), 1}};
    // Both walks keep their own stacks: sibling trees of hostile files may be as deep as they are long.
    while (!storages.empty()) {
        // Storages found during a sibling walk are pushed and expanded later, keeping both stacks
        // flat.
        const Pending pending = storages.back();
        storages.pop_back();
        std::vector<std::uint32_t> siblings{pending.siblingTree};
        while (!siblings.empty()) {
            const std::uint32_t id = siblings.back();
            siblings.pop_back();
            if (id == kNoStream) {
                continue;
            }
            if (id >= m_entryCount) {
                return corrupt("directory points to entry " + number(id) + ", past its " + number(m_entryCount) +
                               " entries");
            }
            if (visited[id]) {
                return corrupt("directory entry " + number(id) + " is reached twice");
            }
            visited[id] = true;
            auto element = readEntry(id);
            if (!element) {
                return element.error();
            }
            Element* child = element->get();
            // The name is copied into the map key before the Element is moved, so `child` stays
            // valid.
            if (!pending.storage->children.emplace(child->name, std::move(*element)).second) {
                return corrupt("directory entry " + number(id) + " repeats a name of its storage");
            }
            // Both subtrees are pushed; kNoStream ends each branch.
            siblings.push_back(readU32(entry(id) + kLeftSiblingOffset));
            siblings.push_back(readU32(entry(id) + kRightSiblingOffset));
            if (child->type == ElementType::Storage) {
                // Refuses a storage found at the deepest level, so storages nest at most
                // kMaxStorageDepth deep, counting the root.
                if (pending.depth == kMaxStorageDepth) {
                    return corrupt("storages nested deeper than " + number(kMaxStorageDepth) + " levels");
                }
                storages.push_back({child, readU32(entry(id) + kChildOffset), pending.depth + 1});
            }
        }
    }
    return {};
}

} // namespace

// A span shorter than the signature is not a compound file.
bool hasCompoundFileSignature(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= kSignature.size() && std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

// A fresh Reader per call, so the used-sector bitmaps start empty.
Result<std::shared_ptr<Element>> readCompoundFile(std::shared_ptr<const FileBytes> file)
{
    return Reader(std::move(file)).read();
}

} // namespace platform::storage::internal
