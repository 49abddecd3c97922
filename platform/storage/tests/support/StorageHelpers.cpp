/*
 * Test helpers shared by the storage tests. pattern builds repeatable content, and writeStream and
 * readStream move it through IStorage. describeTree renders a storage tree with per-stream
 * checksums, so two trees can be compared as strings. exerciseCompoundFile checks that an image,
 * its glance and its rewritten copy agree, aborting otherwise. checkDirectoryTrees reads the
 * directory of a 512-byte-sector image straight from its bytes and reports red-black tree
 * violations as text.
 */
#include "platform/storage/tests/support/StorageHelpers.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/LittleEndian.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/CompoundFileGlance.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace platform::storage::testing {

using com::ComPtr;

std::vector<std::uint8_t> pattern(std::size_t size, unsigned seed)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t j = 0; j < size; ++j) {
        // Byte j is j * 31 + seed * 7 + j / 256, cut to 8 bits. Since 31 * 256 is a multiple of
        // 256, the first two terms repeat every 256 bytes; the last term shifts each 256-byte
        // block by one, so a block at the wrong offset still differs. With seed 0, byte 0 is 0 and
        // byte 256 is 1.
        bytes[j] = static_cast<std::uint8_t>(j * 31 + seed * 7 + (j >> 8));
    }
    return bytes;
}

HRESULT writeStream(IStorage& storage, const std::u16string& name, std::span<const std::uint8_t> bytes)
{
    ComPtr<IStream> stream;
    // STGM_CREATE replaces a stream of that name if one already exists.
    RETURN_IF_FAILED(storage.CreateStream(name.c_str(), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, stream.put()));
    ULONG written = 0;
    RETURN_IF_FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written));
    // A short write that still returns success is reported as STG_E_WRITEFAULT.
    return written == bytes.size() ? S_OK : STG_E_WRITEFAULT;
}

Result<std::vector<std::uint8_t>> readStream(IStorage& storage, const std::u16string& name)
{
    ComPtr<IStream> stream;
    if (const HRESULT hr = storage.OpenStream(name.c_str(), STGM_READ | STGM_SHARE_EXCLUSIVE, stream.put());
        FAILED(hr)) {
        return Error{hr, "cannot open stream"};
    }
    STATSTG stat;
    if (const HRESULT hr = stream->Stat(&stat, STATFLAG_NONAME); FAILED(hr)) {
        return Error{hr, "cannot stat stream"};
    }
    // One byte more than the recorded size is asked for, so a stream that yields more than Stat
    // says comes back longer and fails comparisons instead of being cut to size.
    std::vector<std::uint8_t> bytes(stat.size + 1);
    ULONG read = 0;
    if (const HRESULT hr = stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read); FAILED(hr)) {
        return Error{hr, "cannot read stream"};
    }
    // Only the bytes actually read are kept, so a short read returns fewer bytes rather than zero
    // padding.
    bytes.resize(read);
    return bytes;
}

namespace {

// Appends one line per element, recursing into storages with two more spaces of indent. A storage
// line ends in "/" and its class identifier, and a stream line gives its size and a 32-bit hash.
// Failures become marker lines, so two descriptions match only if they fail at the same places.
void describe(IStorage& storage, const std::string& indent, std::string& out)
{
    std::vector<STATSTG> elements;
    if (FAILED(storage.ListElements(&elements))) {
        out += indent + "<cannot list>\n";
        return;
    }
    for (const STATSTG& element : elements) {
        out += indent + com::utf16ToUtf8(element.name);
        if (element.type == STGTY_STORAGE) {
            out += "/ " + com::guidToString(element.clsid) + "\n";
            ComPtr<IStorage> child;
            if (FAILED(storage.OpenStorage(element.name.c_str(), STGM_READ, child.put()))) {
                out += indent + "<cannot open>\n";
                continue;
            }
            describe(*child, indent + "  ", out);
            continue;
        }
        const auto bytes = readStream(storage, element.name);
        if (!bytes) {
            out += " <cannot read>\n";
            continue;
        }
        std::uint32_t sum = 0;
        for (const std::uint8_t byte : *bytes) {
            // The sum wraps modulo 2^32; bytes 1 and 2 give 1 * 31 + 2 = 33.
            sum = sum * 31 + byte;
        }
        char text[64];
        std::snprintf(text, sizeof text, " %zu bytes, sum %08x\n", bytes->size(), sum);
        out += text;
    }
}

} // namespace

std::string describeTree(IStorage& storage)
{
    STATSTG stat;
    // If Stat fails, the class line is left out and the description starts with the elements.
    std::string out = SUCCEEDED(storage.Stat(&stat, STATFLAG_NONAME)) ? com::guidToString(stat.clsid) + "\n" : "";
    describe(storage, "", out);
    return out;
}

namespace {

/// A glance reads the root's streams as the whole file gives them wherever the whole file reads; elsewhere it
/// reads what it can, never past what it was given.
void glanceAtRootStreams(std::span<const std::uint8_t> bytes, IStorage* whole)
{
    auto glance = CompoundFileGlance::openInMemory(bytes);
    // A null whole means the reader refused the bytes; the glance may then fail or read anything,
    // and only its surviving is checked.
    if (!whole) {
        for (const char16_t* name : {u"Contents", u"Summary", u"BigStream", u"Small", u"Big"}) {
            (void)(glance ? (*glance)->read(name, 0, 1 << 20) : glance.error()); // Hostile: anything but a crash.
        }
        return;
    }
    std::vector<STATSTG> elements;
    // An image the full reader accepts must also open as a glance, and the process aborts
    // otherwise.
    if (!glance || FAILED(whole->ListElements(&elements))) {
        std::fprintf(stderr, "a file that reads whole does not glance\n");
        std::abort();
    }
    for (const STATSTG& element : elements) {
        // Only streams are compared; storages give an Error and are skipped, as are streams
        // readStream cannot read.
        const auto content = element.type == STGTY_STREAM ? readStream(*whole, element.name) : Error{};
        if (!content) {
            continue;
        }
        const std::size_t size = content->size();
        const auto glanced = (*glance)->read(element.name, 0, size);
        // The tail read starts at the middle and asks for the full size, which the glance clips at
        // the end, so it must equal the second half of the content; for 5 bytes that is 3 bytes
        // from offset 2.
        const auto tail = (*glance)->read(element.name, size / 2, size);
        if (!glanced || *glanced != *content || !tail ||
            !std::equal(tail->begin(), tail->end(), content->begin() + static_cast<std::ptrdiff_t>(size / 2))) {
            std::fprintf(stderr, "a glance reads another stream %s than the whole file\n",
                         com::utf16ToUtf8(element.name).c_str());
            std::abort();
        }
    }
}

} // namespace

void exerciseCompoundFile(std::span<const std::uint8_t> bytes)
{
    auto opened = openCompoundFileInMemory(bytes);
    // The glance runs before the early return, so it is also tried on every image the reader
    // refuses.
    glanceAtRootStreams(bytes, opened ? opened->get() : nullptr);
    if (!opened) {
        return;
    }
    const std::string tree = describeTree(**opened);
    // Every image the reader accepts must serialise again, and a failure aborts.
    auto written = compoundFileBytes(**opened);
    if (!written) {
        std::abort();
    }
    auto reopened = openCompoundFileInMemory(*written);
    // The reopened copy must describe identically, down to class identifiers, sizes and hashes.
    if (!reopened || describeTree(**reopened) != tree) {
        std::fprintf(stderr, "round trip changed the tree:\n%s", tree.c_str());
        std::abort();
    }
}

namespace {

// The caller must make sure offset + 4 lies within bytes.
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    return platform::com::loadLittleEndian<std::uint32_t>(&bytes[offset]);
}

// One directory entry as checkDirectoryTrees reads it: the low bytes of the name, type, colour and
// the left, right and child links.
struct Entry {
    std::string name;
    int type;
    int color;
    std::uint32_t left, right, child;
};

// Orders names by length first, then character by character with a to z folded to upper case.
// "Small" sorts before "BigStream" because 5 is less than 9, and "abc" before "ABD" because C is
// less than D. Names equal apart from case give false both ways.
bool nameLess(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
        const char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
        if (x != y) {
            return x < y;
        }
    }
    return false;
}

} // namespace

std::string checkDirectoryTrees(std::span<const std::uint8_t> bytes)
{
    // Sectors are taken to be 512 bytes, with the header filling the first one, so sector n begins
    // at 512 * (n + 1).
    constexpr std::size_t kSector = 512;
    auto sectorOffset = [](std::uint32_t sector) { return kSector + std::size_t{sector} * kSector; };
    std::vector<std::uint32_t> fat;
    // Only the header's own list of at most 109 FAT sectors is read, and each FAT sector adds 128
    // entries.
    for (std::uint32_t i = 0; i < u32(bytes, 44) && i < 109; ++i) {
        const std::size_t at = sectorOffset(u32(bytes, 76 + 4 * i));
        for (std::size_t j = 0; j < kSector / 4; ++j) {
            fat.push_back(u32(bytes, at + 4 * j));
        }
    }
    std::vector<Entry> entries;
    // The directory chain is followed through the FAT until a value past the table, such as kEnd;
    // the cap of 100000 entries stops a chain that loops.
    for (std::uint32_t sector = u32(bytes, 48); sector < fat.size() && entries.size() < 100000; sector = fat[sector]) {
        for (std::size_t i = 0; i < kSector / 128; ++i) {
            const std::size_t at = sectorOffset(sector) + i * 128;
            Entry entry;
            // The stored length counts bytes including the terminator, so c + 1 < length leaves
            // the terminator out, and only the low byte of each UTF-16 unit is kept.
            const std::size_t length = (bytes[at + 64] | bytes[at + 65] << 8) / 2;
            for (std::size_t c = 0; c + 1 < length; ++c) {
                entry.name.push_back(static_cast<char>(bytes[at + 2 * c]));
            }
            entry.type = bytes[at + 66];
            entry.color = bytes[at + 67];
            entry.left = u32(bytes, at + 68);
            entry.right = u32(bytes, at + 72);
            entry.child = u32(bytes, at + 76);
            entries.push_back(entry);
        }
    }
    std::string problems;
    // Returns the black height of the subtree, checking order and colours on the way.
    std::function<int(std::uint32_t, const std::string*, const std::string*, bool)> check =
        [&](std::uint32_t id, const std::string* low, const std::string* high, bool parentRed) -> int {
        if (id == 0xFFFFFFFF) {
            return 1;
        }
        const Entry& entry = entries.at(id);
        if ((low && !nameLess(*low, entry.name)) || (high && !nameLess(entry.name, *high))) {
            problems += entry.name + " is out of order\n";
        }
        // Colour 0 counts as red and any other value as black.
        const bool red = entry.color == 0;
        if (red && parentRed) {
            problems += entry.name + " is red below a red entry\n";
        }
        const int left = check(entry.left, low, &entry.name, red);
        const int right = check(entry.right, &entry.name, high, red);
        if (left != right) {
            problems += entry.name + " has unequal black heights\n";
        }
        // The child link leads to the top of a storage's own sibling tree, which must be black and
        // is checked without inherited bounds.
        if (entry.child != 0xFFFFFFFF) {
            if (entries.at(entry.child).color == 0) {
                problems += "the sibling tree below " + entry.name + " has a red top\n";
            }
            (void)check(entry.child, nullptr, nullptr, false);
        }
        return left + (red ? 0 : 1);
    };
    (void)check(0, nullptr, nullptr, false);
    return problems;
}

} // namespace platform::storage::testing
