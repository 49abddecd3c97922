/*
 * Reads and writes the cache's byte layout: a 64-byte header, then records of fixed little-endian
 * fields followed by five UTF-16 strings and a 2-byte end mark. Offsets are fixed constants, and
 * load and store handle each field's byte order. walkRecords runs checkRecord on each record
 * before visiting it. The readers of single records trust that check and do no bounds checks of
 * their own, so they may only be given offsets the walk has passed.
 */
#include "catalogcache/CatalogRecord.h"

#include "catalogcache/internal/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

namespace catalogcache {

using internal::load;
using internal::store;

namespace {

// Header fields.
constexpr std::size_t kVersionAt = 0;
constexpr std::size_t kSizeAt = 4;
constexpr std::size_t kLiveDocumentsAt = 8;
constexpr std::size_t kLiveOthersAt = 12;
constexpr std::size_t kDeletedAt = 16;
constexpr std::size_t kCompactingAt = 20;
constexpr std::size_t kReservedAt = 24;
// The reserved bytes run from 24 to 59, so the end mark at 60 closes the 64-byte header
// (kHeaderSize).
constexpr std::size_t kReservedLength = 36;
constexpr std::size_t kEndMarkAt = 60;

// Record fields.
constexpr std::size_t kStateAt = 0;
constexpr std::size_t kMarkAt = 1;
constexpr std::size_t kLengthAt = 5;
constexpr std::size_t kFileVersionAt = 9;
constexpr std::size_t kFileSizeAt = 13;
constexpr std::size_t kFileTimeLowAt = 17;
constexpr std::size_t kFileTimeHighAt = 21;
constexpr std::size_t kDateAt = 25;
constexpr std::size_t kMatchShotsAt = 33;
constexpr std::size_t kIntegerTotalAt = 37;
constexpr std::size_t kDecimalTotalAt = 41;
constexpr std::size_t kCoefficientAt = 45;
// The five 32-bit lengths fill 49 to 68 and the strings start at 69. With empty strings the 2-byte
// end mark then gives 69 + 2 = 71 bytes, which is kFixedRecordLength.
constexpr std::size_t kStringLengthsAt = 49;
constexpr std::size_t kStringsAt = 69;
constexpr std::size_t kStringCount = 5;

/// Pointers to the record's five strings, in the order the cache keeps them.
template <typename Record> std::array<decltype(&std::declval<Record&>().path), kStringCount> stringsOf(Record& record)
{
    // Writing and reading both pair the lengths at 49, 53, … with the strings in this order, so
    // changing it would misread every existing cache.
    return {&record.path, &record.event, &record.shooter, &record.comments, &record.position};
}

platform::Error corrupt(const std::string& what, std::size_t offset)
{
    // For example, "record without its mark at offset 64".
    return platform::Error{STG_E_DOCFILECORRUPT, what + " at offset " + std::to_string(offset)};
}

/// The length of the record at `offset` when it is sound and ends by `limit`.
platform::Result<std::size_t> checkRecord(std::span<const std::uint8_t> cache, std::size_t offset, std::size_t limit)
{
    // walkRecords only calls this with offset < limit, so the subtraction cannot wrap. At least 71
    // bytes must remain before any fixed field is read.
    if (limit - offset < kFixedRecordLength) {
        return corrupt("record runs past the end", offset);
    }
    const std::uint8_t* record = cache.data() + offset;
    // State bytes 0 to 2 are accepted. readFields later casts the byte unchecked on the strength
    // of this test.
    if (record[kStateAt] > static_cast<std::uint8_t>(RecordState::Other)) {
        return corrupt("record of unknown state " + std::to_string(record[kStateAt]), offset);
    }
    if (load<std::uint32_t>(record + kMarkAt) != kRecordMark) {
        return corrupt("record without its mark", offset);
    }
    // Summed in 64 bits so that five lengths near INT32_MAX cannot wrap before being compared.
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < kStringCount; ++i) {
        const auto length = load<std::int32_t>(record + kStringLengthsAt + 4 * i);
        if (length < 0) {
            return corrupt("record with a negative string length", offset);
        }
        units += static_cast<std::uint64_t>(length);
    }
    const std::uint64_t expected = kFixedRecordLength + 2 * units;
    // For example, strings of 3, 0, 0, 0 and 2 units require a stored length of exactly 71 + 2 × 5
    // = 81. A negative stored length is refused before the unsigned comparison.
    if (load<std::int32_t>(record + kLengthAt) < 0 || load<std::uint32_t>(record + kLengthAt) != expected) {
        return corrupt("record whose length does not match its strings", offset);
    }
    // Bounded only after the length has been checked against the strings, so no string or end mark
    // is read past `limit`.
    if (expected > limit - offset) {
        return corrupt("record runs past the end", offset);
    }
    // The end mark sits in the record's last two bytes. For an 81-byte record at offset 64, it is
    // read at offset 143.
    if (load<std::uint16_t>(record + expected - 2) != kRecordEndMark) {
        return corrupt("record without its end mark", offset);
    }
    // The cast keeps the value, since `expected` is at most limit - offset.
    return static_cast<std::size_t>(expected);
}

std::size_t lengthOf(const std::uint8_t* at, std::size_t lengthAt)
{
    // Only called for checked records, where every length is non-negative, so the cast keeps the
    // value.
    return static_cast<std::size_t>(load<std::int32_t>(at + lengthAt));
}

/// The string whose length is at `lengthAt` and whose units begin at `textAt`, both within the record `at`.
std::u16string readText(const std::uint8_t* at, std::size_t lengthAt, std::size_t textAt)
{
    // Sized first and then filled in one copy. A zero length gives an empty string and copies
    // nothing.
    std::u16string text(lengthOf(at, lengthAt), u'\0');
    std::memcpy(text.data(), at + textAt, 2 * text.size()); // Little-endian, as load() makes sure.
    return text;
}

/// The fixed fields of the record at `offset`; the strings are left to the caller.
template <typename Text> BasicCatalogRecord<Text> readFields(std::span<const std::uint8_t> cache, std::size_t offset)
{
    const std::uint8_t* at = cache.data() + offset;
    BasicCatalogRecord<Text> record;
    // The state byte is cast without a check, relying on checkRecord's bound of 0 to 2.
    record.state = static_cast<RecordState>(at[kStateAt]);
    record.fileVersion = load<std::int32_t>(at + kFileVersionAt);
    // Reads the file time from its two 32-bit halves, using the same code as readStamp.
    const FileStamp stamp = readStamp(cache, offset);
    record.fileSize = stamp.fileSize;
    record.fileTime = stamp.fileTime;
    record.date = load<double>(at + kDateAt);
    record.matchShots = load<std::int32_t>(at + kMatchShotsAt);
    record.integerTotal = load<std::int32_t>(at + kIntegerTotalAt);
    record.decimalTotal = load<float>(at + kDecimalTotalAt);
    record.coefficient = load<std::int32_t>(at + kCoefficientAt);
    return record;
}

} // namespace

CatalogHeader readHeader(std::span<const std::uint8_t> cache)
{
    const std::uint8_t* at = cache.data();
    // The braces follow CatalogHeader's member order, where endMark comes before compacting, not
    // the order of the bytes.
    return CatalogHeader{load<std::int32_t>(at + kVersionAt),       load<std::int32_t>(at + kSizeAt),
                         load<std::int32_t>(at + kLiveDocumentsAt), load<std::int32_t>(at + kLiveOthersAt),
                         load<std::int32_t>(at + kDeletedAt),       load<std::int32_t>(at + kEndMarkAt),
                         load<std::int32_t>(at + kCompactingAt)};
}

void writeHeader(std::span<std::uint8_t> cache, const CatalogHeader& header)
{
    std::uint8_t* at = cache.data();
    store(at + kVersionAt, header.version);
    store(at + kSizeAt, header.size);
    store(at + kLiveDocumentsAt, header.liveDocuments);
    store(at + kLiveOthersAt, header.liveOthers);
    store(at + kDeletedAt, header.deleted);
    store(at + kCompactingAt, header.compacting);
    // Bytes 24 to 59 are zeroed on every write. The compaction mark at 20 lies before them and is
    // stored above.
    std::fill_n(at + kReservedAt, kReservedLength, std::uint8_t{0});
    store(at + kEndMarkAt, header.endMark);
}

bool isSoundHeader(const CatalogHeader& header)
{
    // A header that still carries kCompactingMark fails here, so the reader treats a cache left
    // mid-compaction as damaged. A size of 0 passes.
    return header.version == kCacheVersion && header.endMark == kHeaderEndMark && header.size >= 0 &&
           header.liveDocuments >= 0 && header.liveOthers >= 0 && header.deleted >= 0 && header.compacting == 0;
}

std::size_t recordLength(const CatalogRecord& record)
{
    std::size_t units = 0;
    for (const std::u16string* text : stringsOf(record)) {
        units += text->size();
    }
    // For example, a path of 4 units with the other strings empty gives 71 + 8 = 79 bytes.
    return kFixedRecordLength + 2 * units;
}

void writeRecord(std::span<std::uint8_t> to, const CatalogRecord& record)
{
    std::uint8_t* at = to.data();
    // Stored as a signed 32-bit value, which checkRecord rejects if it is negative.
    const auto length = static_cast<std::int32_t>(recordLength(record));
    at[kStateAt] = static_cast<std::uint8_t>(record.state);
    store(at + kMarkAt, kRecordMark);
    store(at + kLengthAt, length);
    store(at + kFileVersionAt, record.fileVersion);
    store(at + kFileSizeAt, record.fileSize);
    // The 64-bit time is split into low and high halves, which readStamp joins again.
    store(at + kFileTimeLowAt, static_cast<std::uint32_t>(record.fileTime));
    store(at + kFileTimeHighAt, static_cast<std::uint32_t>(record.fileTime >> 32));
    store(at + kDateAt, record.date);
    store(at + kMatchShotsAt, record.matchShots);
    store(at + kIntegerTotalAt, record.integerTotal);
    store(at + kDecimalTotalAt, record.decimalTotal);
    store(at + kCoefficientAt, record.coefficient);
    std::size_t text = kStringsAt;
    std::size_t lengthAt = kStringLengthsAt;
    // Each length goes into the next 4-byte slot from 49. The units follow one another from 69
    // with no gaps between strings.
    for (const std::u16string* value : stringsOf(record)) {
        store(at + lengthAt, static_cast<std::int32_t>(value->size()));
        lengthAt += 4;
        for (const char16_t unit : *value) {
            store(at + text, static_cast<std::uint16_t>(unit));
            text += 2;
        }
    }
    // `text` is now 69 + 2 × units, which is the stored length minus 2. That is where checkRecord
    // looks for the end mark.
    store(at + text, kRecordEndMark);
}

CatalogRecord readRecord(std::span<const std::uint8_t> cache, std::size_t offset)
{
    const std::uint8_t* at = cache.data() + offset;
    CatalogRecord record = readFields<std::u16string>(cache, offset);
    std::size_t text = kStringsAt;
    std::size_t lengthAt = kStringLengthsAt;
    for (std::u16string* value : stringsOf(record)) {
        *value = readText(at, lengthAt, text);
        // Strings lie back to back, so each one starts where the previous one ended.
        text += 2 * value->size();
        lengthAt += 4;
    }
    return record;
}

CatalogRecordView readRecordView(std::span<const std::uint8_t> cache, std::size_t offset, char16_t*& text)
{
    const std::uint8_t* at = cache.data() + offset;
    CatalogRecordView record = readFields<std::u16string_view>(cache, offset);
    // Derived from the stored length, not from the five lengths. For an 81-byte record, (81 − 71)
    // / 2 = 5 units are copied at once.
    const std::size_t units = textLength(load<std::uint32_t>(at + kLengthAt));
    std::memcpy(text, at + kStringsAt, 2 * units);
    std::size_t lengthAt = kStringLengthsAt;
    for (std::u16string_view* value : stringsOf(record)) {
        *value = {text, lengthOf(at, lengthAt)};
        // `text` advances past this record's units, so the caller's pointer is ready for the next
        // record.
        text += value->size();
        lengthAt += 4;
    }
    return record;
}

std::u16string readPath(std::span<const std::uint8_t> cache, std::size_t offset)
{
    // The path is the first string, so its length is at 49 and its units start at 69.
    return readText(cache.data() + offset, kStringLengthsAt, kStringsAt);
}

FileStamp readStamp(std::span<const std::uint8_t> cache, std::size_t offset)
{
    const std::uint8_t* at = cache.data() + offset;
    return FileStamp{load<std::uint32_t>(at + kFileTimeLowAt) |
                         static_cast<std::uint64_t>(load<std::uint32_t>(at + kFileTimeHighAt)) << 32,
                     load<std::int32_t>(at + kFileSizeAt)};
}

void writeState(std::span<std::uint8_t> cache, std::size_t offset, RecordState state)
{
    // Writes one byte at the record's start, with no check of the offset or the state.
    cache[offset + kStateAt] = static_cast<std::uint8_t>(state);
}

platform::Status walkRecords(std::span<const std::uint8_t> cache, const std::function<void(const RecordPlace&)>& visit)
{
    if (cache.size() < kHeaderSize) {
        return corrupt("cache shorter than its header", 0);
    }
    const CatalogHeader header = readHeader(cache);
    if (!isSoundHeader(header)) {
        return corrupt("unknown version or damaged header", 0);
    }
    // A header that claims more bytes than the cache holds is capped at the cache's size, and no
    // record past the header's size is walked.
    const std::size_t limit = std::min(cache.size(), static_cast<std::size_t>(header.size));
    // Kept in 64 bits so the sum of two 32-bit counts cannot overflow. With both counts at 0, no
    // record is visited.
    std::int64_t liveLeft = std::int64_t{header.liveDocuments} + header.liveOthers;
    std::size_t offset = kHeaderSize;
    // Deleted records are visited but not counted. The walk stops at the last live record, so
    // deleted records after it are never met.
    while (liveLeft > 0) {
        // The bytes ran out before all the live records the header counts were found.
        if (offset >= limit) {
            return corrupt("live records missing", offset);
        }
        auto length = checkRecord(cache, offset, limit);
        if (!length) {
            return length.error();
        }
        const auto state = static_cast<RecordState>(cache[offset + kStateAt]);
        liveLeft -= state == RecordState::Deleted ? 0 : 1;
        visit(RecordPlace{offset, *length, state});
        // `offset` stays at most `limit`, because checkRecord bounded the length by limit -
        // offset.
        offset += *length;
    }
    return {};
}

} // namespace catalogcache
