/*
 * Tests the compound file reader on inputs its own writer did not lay out. These are a hand-built
 * 4096-byte-sector file, a fixture file, a stream whose sectors are out of order, a folder of
 * malformed files, nesting deeper than the reader accepts, and thousands of random mutations. The
 * little-endian writers put16, put32 and putEntry build or patch raw images. version3File and
 * version4File provide the base images, and each mutated image goes through exerciseCompoundFile,
 * which aborts when reading, glancing and rewriting disagree.
 */
#include "platform/storage/CompoundFile.h"

#include "platform/com/Bstr.h"
#include "platform/fs/ReadFile.h"
#include "platform/storage/tests/support/StorageHelpers.h"
#include "platform/testing/Matchers.h"

#include <cstring>
#include <random>

using namespace platform::storage;
using namespace platform::storage::testing;
using platform::com::ComPtr;

namespace {

constexpr CLSID kDocumentClass = platform::com::makeGuid("6B1D5A34-8C2E-4F0B-9E27-3D41A5C6B708");
// kEnd ends a sector chain in the FAT or mini FAT, and kFree marks an unused sector or a missing
// directory link.
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;

// Stores the value low byte first; put16(bytes, 0, 0x1234) gives 0x34 and then 0x12.
void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Fills one 128-byte directory entry: the UTF-16 name from offset 0, its length in bytes counting
// a terminator at 64, type and colour at 66 and 67, the left, right and child links at 68, 72 and
// 76, the first sector at 116 and the size at 120. For "Small" the length is (5 + 1) * 2 = 12. The
// left link is always kFree, so trees built here only branch to the right.
void putEntry(std::vector<std::uint8_t>& bytes, std::size_t offset, const std::u16string& name, std::uint8_t type,
              std::uint8_t color, std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint32_t size)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        put16(bytes, offset + 2 * i, name[i]);
    }
    put16(bytes, offset + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
    bytes[offset + 66] = type;
    bytes[offset + 67] = color;
    put32(bytes, offset + 68, kFree);
    put32(bytes, offset + 72, right);
    put32(bytes, offset + 76, child);
    put32(bytes, offset + 116, start);
    put32(bytes, offset + 120, size);
}

/// A version 4 file (4096-byte sectors) laid out by hand: sector 0 FAT, 1 directory, 2 mini FAT, 3 mini stream,
/// 4 and 5 the stream "BigStream" (5000 bytes); "Small" (100 bytes) lives in mini sectors 0 and 1.
std::vector<std::uint8_t> version4File()
{
    constexpr std::size_t kSector = 4096;
    // The image is the header, padded to a whole sector, followed by sectors 0 to 5, hence seven
    // sectors.
    std::vector<std::uint8_t> bytes(kSector * 7);
    const std::uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(bytes.data(), signature, sizeof signature);
    // The header fields sit at the offsets the compound file format fixes. Among them, offset 44
    // gives the FAT sector count and offset 48 the first directory sector, both read the same way
    // by checkDirectoryTrees, and offset 76 starts the list of FAT sectors.
    put16(bytes, 24, 0x3E);
    put16(bytes, 26, 4);
    put16(bytes, 28, 0xFFFE);
    put16(bytes, 30, 12);
    put16(bytes, 32, 6);
    put32(bytes, 40, 1);
    put32(bytes, 44, 1);
    put32(bytes, 48, 1);
    put32(bytes, 56, 4096);
    put32(bytes, 60, 2);
    put32(bytes, 64, 1);
    put32(bytes, 68, kEnd);
    put32(bytes, 76, 0);
    // Only the first slot of the header's 109-slot FAT sector list is used, since one FAT sector
    // is enough; the rest are marked free.
    for (std::size_t i = 1; i < 109; ++i) {
        put32(bytes, 76 + 4 * i, kFree);
    }
    // Sector n starts one sector in because the header fills the first 4096 bytes; sector(0) is at
    // 4096 and sector(5) at 24576.
    auto sector = [&](std::size_t n) { return kSector * (n + 1); };
    // Sectors 1, 2 and 3 each end a one-sector chain, and sector 4 links to 5, which ends
    // BigStream's two-sector chain.
    const std::uint32_t fat[] = {0xFFFFFFFD, kEnd, kEnd, kEnd, 5, kEnd};
    for (std::size_t i = 0; i < kSector / 4; ++i) {
        put32(bytes, sector(0) + 4 * i, i < std::size(fat) ? fat[i] : kFree);
        // The mini FAT chains mini sector 0 to mini sector 1, the two mini sectors that hold
        // Small's 100 bytes.
        put32(bytes, sector(2) + 4 * i, i == 0 ? 1 : i == 1 ? kEnd : kFree);
    }
    // All 32 entries of the directory sector start with no left, right or child link, so the
    // entries after the third are empty.
    for (std::size_t i = 0; i < kSector / 128; ++i) {
        put32(bytes, sector(1) + 128 * i + 68, kFree);
        put32(bytes, sector(1) + 128 * i + 72, kFree);
        put32(bytes, sector(1) + 128 * i + 76, kFree);
    }
    // The root's child is entry 1, Small, whose right sibling is BigStream. Small is black (colour
    // 1) and BigStream red (colour 0), in the order nameLess gives, since the shorter name "Small"
    // sorts first. The root's mini stream starts in sector 3 and holds 128 bytes.
    putEntry(bytes, sector(1), u"Root Entry", 5, 1, kFree, 1, 3, 128);
    const auto clsid = platform::com::guidToBytes(kDocumentClass);
    // The class identifier sits at offset 80 of the root entry, which is where Stat finds
    // kDocumentClass.
    std::memcpy(bytes.data() + sector(1) + 80, clsid.data(), clsid.size());
    putEntry(bytes, sector(1) + 128, u"Small", 2, 1, 2, kFree, 0, 100);
    putEntry(bytes, sector(1) + 256, u"BigStream", 2, 0, kFree, kFree, 4, 5000);
    const auto small = pattern(100, 1);
    std::memcpy(bytes.data() + sector(3), small.data(), small.size());
    const auto big = pattern(5000, 2);
    std::memcpy(bytes.data() + sector(4), big.data(), big.size());
    return bytes;
}

// Builds an image with the library's own writer: five root streams and five streams in "Nested",
// with sizes from 0 to 5000 bytes.
std::vector<std::uint8_t> version3File()
{
    auto storage = createCompoundFileInMemory();
    EXPECT_HR(S_OK, storage->SetClass(kDocumentClass));
    ComPtr<IStorage> nested;
    EXPECT_HR(S_OK, storage->CreateStorage(u"Nested", STGM_CREATE | STGM_READWRITE, nested.put()));
    const std::size_t sizes[] = {0, 10, 100, 600, 5000};
    for (std::size_t i = 0; i < std::size(sizes); ++i) {
        // u'0' + i turns the index into the digit of the name, Stream0 to Stream4; each name gets
        // its own seed, offset by 5 inside Nested.
        EXPECT_HR(S_OK, writeStream(*storage, u"Stream" + std::u16string(1, u'0' + i), pattern(sizes[i], i)));
        EXPECT_HR(S_OK, writeStream(*nested, u"Inner" + std::u16string(1, u'0' + i), pattern(sizes[i], i + 5)));
    }
    auto bytes = compoundFileBytes(*storage);
    EXPECT_THAT(bytes, IsOk());
    // EXPECT is used instead of ASSERT because the function returns a value; if serialising fails,
    // it returns an empty image.
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

TEST(CompoundFileReaderTest, ReadsVersion4Files)
{
    auto opened = openCompoundFileInMemory(version4File());
    ASSERT_THAT(opened, IsOk());
    STATSTG stat;
    ASSERT_HR(S_OK, (*opened)->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(kDocumentClass, stat.clsid);
    // The name is asked in lower case and still finds "Small", so this lookup ignores ASCII case.
    const auto small = readStream(**opened, u"small");
    ASSERT_THAT(small, IsOk());
    EXPECT_EQ(pattern(100, 1), *small);
    const auto big = readStream(**opened, u"BigStream");
    ASSERT_THAT(big, IsOk());
    EXPECT_EQ(pattern(5000, 2), *big);
}

// A stream whose chain runs backwards through the file, read in pieces that cross from one sector to the other.
TEST(CompoundFileReaderTest, ReadsPiecesOfAStreamWhoseSectorsAreOutOfOrder)
{
    constexpr std::size_t kSector = 4096;
    auto bytes = version4File();
    const auto big = pattern(5000, 2);
    // BigStream now starts in sector 5 and goes on in sector 4.
    put32(bytes, kSector + 4 * 4, kEnd);
    put32(bytes, kSector + 4 * 5, 4);
    // The directory sector is at 2 * kSector, and BigStream's entry at +256 gets start sector 5 in
    // its field at 116.
    put32(bytes, 2 * kSector + 256 + 116, 5);
    // Sector 5, at file offset 6 * kSector, takes the first 4096 bytes, and sector 4, at 5 *
    // kSector, takes the remaining 904.
    std::memcpy(bytes.data() + 6 * kSector, big.data(), kSector);
    std::memcpy(bytes.data() + 5 * kSector, big.data() + kSector, big.size() - kSector);
    auto opened = openCompoundFileInMemory(bytes);
    ASSERT_THAT(opened, IsOk());
    ComPtr<IStream> stream;
    ASSERT_HR(S_OK, (*opened)->OpenStream(u"BigStream", STGM_READ | STGM_SHARE_EXCLUSIVE, stream.put()));
    struct Piece {
        std::size_t position;
        ULONG asked;
        ULONG read;
    };
    // Each piece gives a position, the bytes asked and the bytes expected. From 4090, 12 bytes
    // cross from the first sector into the second, and from 4096, 904 bytes read exactly the
    // second. From 4999, asking 5 returns only the last byte, and at 5000 the read returns 0 bytes
    // with S_OK.
    const Piece pieces[] = {{0, 5000, 5000}, {4090, 12, 12}, {4096, 904, 904}, {4999, 5, 1}, {5000, 5, 0}};
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.position);
        ASSERT_HR(S_OK, stream->Seek(static_cast<LONGLONG>(piece.position), STREAM_SEEK_SET, nullptr));
        std::vector<std::uint8_t> read(piece.asked);
        ULONG count = 0;
        ASSERT_HR(S_OK, stream->Read(read.data(), piece.asked, &count));
        ASSERT_EQ(piece.read, count);
        EXPECT_TRUE(std::equal(read.begin(), read.begin() + count, big.begin() + piece.position));
    }
}

// Laid out by hand, unlike our writer: two directory sectors, a storage between its siblings, a class identifier.
TEST(CompoundFileReaderTest, ReadsAFileOurWriterDidNotMake)
{
    const auto bytes = platform::fs::readWholeFile(TALVO_STORAGE_DATA_DIR "/handmade-version3.cfb");
    ASSERT_THAT(bytes, IsOk());
    auto opened = openCompoundFileInMemory(*bytes);
    ASSERT_THAT(opened, IsOk());
    STATSTG stat;
    ASSERT_HR(S_OK, (*opened)->Stat(&stat, STATFLAG_NONAME));
    EXPECT_EQ(platform::com::makeGuid("03020100-0504-0706-0809-0A0B0C0D0E0F"), stat.clsid);
    ComPtr<IStorage> nested;
    ASSERT_HR(S_OK, (*opened)->OpenStorage(u"Nested", STGM_READ, nested.put()));
    const std::tuple<IStorage*, std::u16string, std::vector<std::uint8_t>> streams[] = {
        {opened->get(), u"Big", pattern(5000, 3)},
        {opened->get(), u"Contents", pattern(100, 1)},
        {nested.get(), u"Inner", pattern(10, 2)},
    };
    for (const auto& [storage, name, content] : streams) {
        SCOPED_TRACE(platform::com::utf16ToUtf8(name));
        const auto read = readStream(*storage, name);
        ASSERT_THAT(read, IsOk());
        EXPECT_EQ(content, *read);
    }
}

// Each file's name begins with the result it must give.
TEST(CompoundFileReaderTest, MalformedFilesFailWithTheirNamedResult)
{
    // Every file must start with one of these prefixes, or the test fails for it; the matching
    // prefix gives the expected result.
    const std::pair<std::string, HRESULT> prefixes[] = {
        {"docfilecorrupt-", STG_E_DOCFILECORRUPT},
        {"invalidheader-", STG_E_INVALIDHEADER},
    };
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TALVO_STORAGE_DATA_DIR "/malformed")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto bytes = platform::fs::readWholeFile(entry.path());
        ASSERT_THAT(bytes, IsOk());
        const auto prefix = std::find_if(std::begin(prefixes), std::end(prefixes),
                                         [&](const auto& p) { return name.starts_with(p.first); });
        ASSERT_NE(std::end(prefixes), prefix) << "no expected result in the name";
        EXPECT_THAT(openCompoundFileInMemory(*bytes), FailsWith(prefix->second));
        ++count;
    }
    // At least 10 files must have been checked, so a folder that lost its files cannot pass.
    EXPECT_GE(count, 10u);
}

TEST(CompoundFileReaderTest, RefusesStoragesNestedTooDeep)
{
    // Levels count the root storage too; 256 is the most the reader takes.
    for (const int levels : {256, 257}) {
        SCOPED_TRACE(levels);
        auto root = createCompoundFileInMemory();
        ComPtr<IStorage> storage = root;
        // Starting at level 1, levels - 1 storages are created below the root, so 257 levels means
        // 256 nested storages.
        for (int level = 1; level < levels; ++level) {
            ComPtr<IStorage> child;
            ASSERT_HR(S_OK, storage->CreateStorage(u"Level", STGM_CREATE | STGM_READWRITE, child.put()));
            storage = child;
        }
        const auto bytes = compoundFileBytes(*root);
        ASSERT_THAT(bytes, IsOk());
        // The writer serialises the 257-level tree without complaint; only the reader refuses it.
        EXPECT_HR(levels <= 256 ? S_OK : STG_E_DOCFILECORRUPT, openCompoundFileInMemory(*bytes).code());
    }
}

TEST(CompoundFileReaderTest, RandomMutationsFailCleanlyOrRoundTrip)
{
    // Even rounds mutate the writer's image and odd rounds the hand-built one.
    const std::vector<std::uint8_t> bases[] = {version3File(), version4File()};
    // The replacement words are small counts, 0x7F, 0x1000, the largest signed 32-bit value,
    // several values near the top of the 32-bit range, and kEnd and kFree.
    const std::uint32_t specials[] = {0,          1,          2,          0x7F, 0x1000, 0x7FFFFFFF,
                                      0xFFFFFFFA, 0xFFFFFFFC, 0xFFFFFFFD, kEnd, kFree};
    // A fixed seed makes every run apply the same mutations, so a failure reproduces.
    std::mt19937 random(20261208);
    std::size_t opened = 0;
    std::size_t refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<std::uint8_t> bytes = bases[round % 2];
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int change = 0; change < changes; ++change) {
            // Half the changes hit the header and the first sectors, where the structure lives.
            const std::size_t span = random() % 2 ? bytes.size() : std::min<std::size_t>(bytes.size(), 2048);
            const std::size_t offset = random() % span;
            // Case 0 truncates at offset, case 1 overwrites the aligned 32-bit word holding
            // offset, and cases 2 and 3 set one byte at random, so half the changes are single
            // bytes.
            switch (random() % 4) {
            case 0:
                bytes.resize(offset);
                break;
            case 1:
                // The aligned offset is never above offset, so checking offset + 4 keeps the word
                // inside the image.
                if (offset + 4 <= bytes.size()) {
                    put32(bytes, offset & ~std::size_t{3}, specials[random() % std::size(specials)]);
                }
                break;
            default:
                bytes[offset] = static_cast<std::uint8_t>(random());
                break;
            }
            // An empty image leaves nothing to change, and a span of 0 would make random() % span
            // divide by zero.
            if (bytes.empty()) {
                break;
            }
        }
        // exerciseCompoundFile aborts the process when an accepted image does not glance, describe
        // and round-trip the same; the next statement counts whether the reader accepted the
        // image.
        exerciseCompoundFile(bytes);
        (openCompoundFileInMemory(bytes) ? opened : refused) += 1;
    }
    // Both outcomes occur, so the mutations neither miss the structure nor always destroy it.
    EXPECT_GT(opened, 100u);
    EXPECT_GT(refused, 100u);
}

} // namespace
