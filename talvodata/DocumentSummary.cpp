/*
 * Builds a short summary of a practice document and stores it as a versioned record tied to the
 * document's contents stream. The record is tied by a proof: the stream's size and a hash of its
 * first and last kProofSpan bytes. summariseDocument gathers the event, shooter, comments,
 * position, first shot's date and coefficient, and the match totals through the document's
 * interfaces. writeSummary stores them together with a proof from proveContents. readSavedSummary
 * opens the compound file without loading the document and reads the summary and the contents'
 * head and tail. It accepts the summary only when the proof, the file version and the plausibility
 * checks all hold for the contents found.
 */
#include "talvodata/DocumentSummary.h"

#include "talvodata/TalvoDocument.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/IAimingCollection.h"
#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/IShotCollection.h"
#include "platform/com/Bstr.h"
#include "platform/com/LittleEndian.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/StreamForms.h"
#include "platform/com/Variant.h"
#include "platform/storage/CompoundFileGlance.h"
#include "platform/time/OleDate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace talvodata {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// Version 1 had no proof: such a summary is never believed, the whole document is read instead.
constexpr std::int32_t kSummaryVersion = 2;
// A summary is a few hundred bytes; anything far larger is no summary of ours.
constexpr std::size_t kLargestSummary = 1 << 20;
// The smallest record a shot can have (version 1: version, missed, trace index, time), so a count of match shots
// that the contents could not hold is a damaged one.
constexpr std::uint64_t kSmallestShotRecord = 20;
// No shot scores above 10.9; a total above 11 a shot cannot come from scoring, whatever float sums round to.
constexpr float kHighestShotTotal = 11.0f;

/// A hash of bytes taken eight at a time in four lanes: quick enough to run over a few kilobytes of every practice
/// an index reads, and spread well enough that damaged bytes change it.
class ByteHash {
public:
    // Whole 32-byte chunks give one word to each lane. The 0 to 31 bytes left over are zero-padded
    // into a last chunk, which is mixed even when it is empty. For 40 bytes, one full chunk is
    // mixed, then 8 bytes followed by 24 zeros.
    void add(std::span<const std::uint8_t> bytes)
    {
        std::size_t at = 0;
        for (; at + 32 <= bytes.size(); at += 32) {
            for (std::size_t lane = 0; lane < 4; ++lane) {
                m_lanes[lane] = mix(m_lanes[lane], wordAt(bytes.data() + at + 8 * lane));
            }
        }
        std::array<std::uint8_t, 32> last{};
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), last.begin());
        for (std::size_t lane = 0; lane < 4; ++lane) {
            m_lanes[lane] = mix(m_lanes[lane], wordAt(last.data() + 8 * lane));
        }
    }
    // A single word goes into the first lane only.
    void addWord(std::uint64_t word) { m_lanes[0] = mix(m_lanes[0], word); }
    std::uint64_t value() const
    {
        // Folds the lanes in order, so the same words in other lanes give another value.
        std::uint64_t hash = 0;
        for (const std::uint64_t lane : m_lanes) {
            hash = mix(hash, lane);
        }
        return hash;
    }

private:
    /// The little-endian word at `bytes`, loaded as one on the hosts we build for.
    static std::uint64_t wordAt(const std::uint8_t* bytes)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        // On a little-endian host the copied word already has the value; elsewhere it is assembled
        // from its bytes, so every host computes the same hash.
        return std::endian::native == std::endian::little ? word
                                                          : platform::com::loadLittleEndian<std::uint64_t>(bytes);
    }
    static std::uint64_t mix(std::uint64_t hash, std::uint64_t word)
    {
        // Multiplying after the xor spreads each word's bits upward; the right shift folds high
        // bits back into the low ones.
        hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
        return hash ^ hash >> 29;
    }

    std::array<std::uint64_t, 4> m_lanes{0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u,
                                         0x082EFA98EC4E6C89u};
};

// Mixing in the size makes two streams that share a head and tail but differ in length hash
// differently. For a stream no longer than the span, head and tail are both the whole stream.
std::uint64_t contentsHash(std::uint64_t size, std::span<const std::uint8_t> head, std::span<const std::uint8_t> tail)
{
    ByteHash hash;
    hash.addWord(size);
    hash.add(head);
    hash.add(tail);
    return hash.value();
}

/// Totals that scoring can give for the count, and a date a calendar holds.
bool holdsPossibleFigures(const DocumentSummary& summary)
{
    // Widened to 64 bits so that 10 * shots cannot overflow, and negative counts are rejected
    // first. For 30 shots, integerTotal may be at most 300 and decimalTotal at most 330.
    const auto shots = static_cast<std::int64_t>(summary.matchShots);
    return shots >= 0 && summary.integerTotal >= 0 && summary.integerTotal <= 10 * shots && summary.decimalTotal >= 0 &&
           summary.decimalTotal <= kHighestShotTotal * static_cast<float>(shots) &&
           (summary.date == 0 || platform::time::toCalendarTime(summary.date).hasValue());
}

HRESULT readExactly(IStream& stream, std::vector<std::uint8_t>& bytes)
{
    ULONG read = 0;
    // A short read counts as a failure, so a caller never hashes a partly filled buffer.
    RETURN_IF_FAILED(stream.Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read));
    return read == bytes.size() ? S_OK : E_FAIL;
}

std::u16string textValue(ITalvoDocument& document, const char* key)
{
    Variant value;
    // A missing key or a value that is not a string gives empty text.
    if (FAILED(document.get_Value(Bstr(key).get(), value.put())) || value.type() != VT_BSTR) {
        return {};
    }
    return std::u16string(Bstr::copyOf(value.get().bstrVal).view());
}

/// The shots of the match or the sighting aimings, hidden ones left out; null when they cannot be had.
ComPtr<IShotCollection> shotsOf(IAimingCollection& aimings, bool match)
{
    ComPtr<IAimingCollection> part;
    ComPtr<IShotCollection> shots;
    if (FAILED(match ? aimings.get_Match(part.put()) : aimings.get_Sighting(part.put())) || !part ||
        FAILED(part->get_Shots(VARIANT_FALSE, shots.put()))) {
        return nullptr;
    }
    return shots;
}

/// The enter time and coefficient of the first shot's aiming; false when the collection has no shot.
bool firstShotTiming(IShotCollection* shots, DocumentSummary& summary)
{
    LONG count = 0;
    ComPtr<IShot> shot;
    ComPtr<IAimingAttr> attributes;
    // Items are numbered from 1, as the loop in summariseShots also shows.
    if (shots == nullptr || FAILED(shots->get_Count(&count)) || count < 1 || FAILED(shots->get_Item(1, shot.put())) ||
        FAILED(shot->get_Attr(attributes.put()))) {
        return false;
    }
    DATE date = 0;
    LONG coefficient = 0;
    (void)attributes->get_EnterTime(&date);           // A failure keeps 0.
    (void)attributes->get_FCoefficient(&coefficient); // Likewise.
    // Both values are stored even when a getter failed; a failed getter leaves them at 0.
    summary.date = date;
    summary.coefficient = static_cast<std::int32_t>(coefficient);
    return true;
}

void summariseShots(ITalvoDocument& document, DocumentSummary& summary)
{
    ComPtr<IAimingCollection> aimings;
    if (FAILED(document.get_Aimings(aimings.put())) || !aimings) {
        return;
    }
    const ComPtr<IShotCollection> match = shotsOf(*aimings, true);
    LONG count = 0;
    if (match && SUCCEEDED(match->get_Count(&count))) {
        for (LONG i = 1; i <= count; ++i) {
            ComPtr<IShot> shot;
            float result = 0;
            if (SUCCEEDED(match->get_Item(i, shot.put())) && SUCCEEDED(shot->get_Result(&result))) {
                // Each result is truncated before it is added to the integer total, so 10.4 and
                // 9.8 give 19 there and 20.2 in the decimal total.
                summary.integerTotal += static_cast<std::int32_t>(result);
                summary.decimalTotal += result;
            }
        }
        // The count is that of the collection, even when some items could not be read.
        summary.matchShots = static_cast<std::int32_t>(count);
    }
    // The sighting shots are used when the match has no shot or its first shot carries no date.
    // That call overwrites the coefficient too.
    if (!firstShotTiming(match.get(), summary) || summary.date == 0) {
        (void)firstShotTiming(shotsOf(*aimings, false).get(), summary); // No sighting shot keeps what there is.
    }
}

HRESULT writeText(IStream* stream, const std::u16string& text)
{
    return platform::com::writeBstr(stream, Bstr(text).get());
}

HRESULT readText(IStream* stream, std::u16string& text)
{
    Bstr read;
    RETURN_IF_FAILED(platform::com::readBstr(stream, read));
    text = std::u16string(read.view());
    return S_OK;
}

} // namespace

DocumentSummary summariseDocument(ITalvoDocument& document)
{
    DocumentSummary summary;
    LONG fileVersion = 0;
    (void)document.get_FileVersion(&fileVersion); // A failure keeps 0: the file then lists as "other".
    summary.fileVersion = static_cast<std::int32_t>(fileVersion);
    ComPtr<IEventParams> event;
    Bstr shortName;
    if (SUCCEEDED(document.get_Event(event.put())) && event && SUCCEEDED(event->get_ShortName(shortName.put()))) {
        summary.eventShortName = std::u16string(shortName.view());
        // The identity is taken only when the event and its short name could be read.
        summary.eventIdentity = eventIdentity(*event);
    }
    Bstr shooter;
    (void)document.get_ShooterName(shooter.put()); // A failure leaves it empty.
    summary.shooter = std::u16string(shooter.view());
    summary.comments = textValue(document, "_comments");
    summary.position = textValue(document, "_position");
    summariseShots(document, summary);
    return summary;
}

std::uint64_t eventIdentity(IEventParams& event)
{
    // The event is saved to memory and the saved bytes are hashed, so events that save the same
    // bytes share an identity. An event that cannot be saved gives 0.
    auto saved = platform::com::makeComObject<platform::com::MemoryStream>();
    if (FAILED(platform::com::writeObject(saved.get(), &event))) {
        return 0;
    }
    ByteHash hash;
    hash.add(saved->bytes());
    return hash.value();
}

platform::Result<ContentsProof> proveContents(IStream& contents)
{
    STATSTG stat{};
    if (const HRESULT hr = contents.Stat(&stat, STATFLAG_NONAME); FAILED(hr)) {
        return platform::Error{hr, "the contents cannot be measured"};
    }
    // A stream shorter than the span is read whole, as both head and tail.
    const std::size_t span = static_cast<std::size_t>(std::min<std::uint64_t>(stat.size, ContentsProof::kProofSpan));
    std::vector<std::uint8_t> head(span);
    std::vector<std::uint8_t> tail(span);
    const auto from = static_cast<LONGLONG>(stat.size - span);
    if (FAILED(contents.Seek(0, STREAM_SEEK_SET, nullptr)) || FAILED(readExactly(contents, head)) ||
        FAILED(contents.Seek(from, STREAM_SEEK_SET, nullptr)) || FAILED(readExactly(contents, tail))) {
        return platform::Error{E_FAIL, "the contents cannot be read back"};
    }
    return ContentsProof{stat.size, contentsHash(stat.size, head, tail)};
}

HRESULT writeSummary(IStream* stream, const DocumentSummary& summary, const ContentsProof& proof)
{
    using namespace platform::com;
    // Layout: the record version, the file version, then size, hash and event identity, each as a
    // low and a high 32-bit half. Then come the four texts, the date, the coefficient, the shot
    // count and both totals. readSummary reads in this same order.
    RETURN_IF_FAILED(writeInt32(stream, kSummaryVersion));
    RETURN_IF_FAILED(writeInt32(stream, summary.fileVersion));
    for (const std::uint64_t value : {proof.size, proof.hash, summary.eventIdentity}) {
        RETURN_IF_FAILED(writeUInt32(stream, static_cast<std::uint32_t>(value)));
        RETURN_IF_FAILED(writeUInt32(stream, static_cast<std::uint32_t>(value >> 32)));
    }
    for (const std::u16string* text :
         {&summary.eventShortName, &summary.shooter, &summary.comments, &summary.position}) {
        RETURN_IF_FAILED(writeText(stream, *text));
    }
    RETURN_IF_FAILED(writeDouble(stream, summary.date, "the summary's date"));
    RETURN_IF_FAILED(writeInt32(stream, summary.coefficient));
    RETURN_IF_FAILED(writeInt32(stream, summary.matchShots));
    RETURN_IF_FAILED(writeInt32(stream, summary.integerTotal));
    return writeFloat(stream, summary.decimalTotal, "the summary's total");
}

HRESULT readSummary(IStream* stream, DocumentSummary& summary, ContentsProof& proof)
{
    using namespace platform::com;
    std::int32_t version = 0;
    // Fields are read into locals, so a failure leaves the caller's summary and proof unchanged.
    DocumentSummary read;
    ContentsProof readProof;
    if (FAILED(readInt32(stream, version)) || version != kSummaryVersion ||
        FAILED(readInt32(stream, read.fileVersion))) {
        return E_FAIL;
    }
    for (std::uint64_t* value : {&readProof.size, &readProof.hash, &read.eventIdentity}) {
        std::uint32_t low = 0;
        std::uint32_t high = 0;
        if (FAILED(readUInt32(stream, low)) || FAILED(readUInt32(stream, high))) {
            return E_FAIL;
        }
        *value = std::uint64_t{high} << 32 | low;
    }
    for (std::u16string* text : {&read.eventShortName, &read.shooter, &read.comments, &read.position}) {
        if (FAILED(readText(stream, *text))) {
            return E_FAIL;
        }
    }
    // Values that are not finite are rejected, and so are figures scoring cannot give.
    if (FAILED(readDouble(stream, read.date)) || FAILED(readInt32(stream, read.coefficient)) ||
        FAILED(readInt32(stream, read.matchShots)) || FAILED(readInt32(stream, read.integerTotal)) ||
        FAILED(readFloat(stream, read.decimalTotal)) || !std::isfinite(read.date) ||
        !std::isfinite(read.decimalTotal) || !holdsPossibleFigures(read)) {
        return E_FAIL;
    }
    summary = std::move(read);
    proof = readProof;
    return S_OK;
}

platform::Result<DocumentSummary> readSavedSummary(const std::filesystem::path& path)
{
    auto glance = platform::storage::CompoundFileGlance::open(path);
    if (!glance) {
        return glance.error();
    }
    platform::storage::CompoundFileGlance& file = **glance;
    const auto contentsSize = file.streamSize(u"Contents");
    // At most kLargestSummary bytes are read; anything larger is not taken as a summary.
    const auto saved = file.read(kSummaryStream, 0, kLargestSummary);
    if (file.rootClass() != CLSID_TalvoDocument || !contentsSize || !saved) {
        return platform::Error{E_FAIL, path.string() + ": no practice summary"};
    }
    const std::uint64_t size = *contentsSize;
    const std::uint64_t span = std::min<std::uint64_t>(size, ContentsProof::kProofSpan);
    // Head and tail are taken by the same rule as in proveContents, so the proof can be recomputed
    // without loading the document.
    const auto head = file.read(u"Contents", 0, static_cast<std::size_t>(span));
    const auto tail = file.read(u"Contents", size - span, static_cast<std::size_t>(span));
    DocumentSummary summary;
    ContentsProof proof;
    const auto stream = platform::com::makeComObject<platform::com::MemoryStream>(*saved);
    // A summary belongs to the contents it proves, of the version it names, with no more shots than they hold.
    if (!head || !tail || head->size() < 4 || FAILED(readSummary(stream.get(), summary, proof)) ||
        proof != ContentsProof{size, contentsHash(size, *head, *tail)} ||
        static_cast<std::int32_t>(platform::com::loadLittleEndian<std::uint32_t>(head->data())) !=
            summary.fileVersion ||
        summary.fileVersion < 1 || summary.fileVersion > CTalvoDocument::kFileVersion ||
        static_cast<std::uint64_t>(summary.matchShots) * kSmallestShotRecord > size) {
        return platform::Error{E_FAIL, path.string() + ": the practice summary does not hold for its contents"};
    }
    return summary;
}

} // namespace talvodata
