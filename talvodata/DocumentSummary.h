#pragma once

#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/ITalvoDocument.h"
#include "platform/com/Result.h"
#include "platform/com/Stream.h"
#include "platform/com/Types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace talvodata {

/// What a catalog lists of a practice. Saved beside the document's contents in a stream of its own, so that an
/// index reads a few hundred bytes instead of every trace.
struct DocumentSummary {
    std::u16string eventShortName;
    std::u16string shooter;
    /// The named values "_comments" and "_position" when they are strings, else empty.
    std::u16string comments;
    std::u16string position;
    /// The enter time and correction coefficient of the first match shot's aiming, else of the first sighting
    /// shot's; 0 without shots.
    DATE date = 0;
    std::int32_t coefficient = 0;
    /// Over the match shots, hidden ones left out: their number, the sum of each result truncated, and the sum.
    std::int32_t matchShots = 0;
    std::int32_t integerTotal = 0;
    float decimalTotal = 0;
    /// The version of the document's contents.
    std::int32_t fileVersion = 0;
    /// The event definition the results were scored with (eventIdentity).
    std::uint64_t eventIdentity = 0;

    bool operator==(const DocumentSummary&) const = default;
};

/// What ties a saved summary to the "Contents" it was written with: the stream's size and a hash of its first and
/// last kProofSpan bytes, read without the traces between them.
struct ContentsProof {
    static constexpr std::size_t kProofSpan = 2048;

    std::uint64_t size = 0;
    std::uint64_t hash = 0;

    bool operator==(const ContentsProof&) const = default;
};

/// The name of the summary's stream in a document file.
inline constexpr char16_t kSummaryStream[] = u"Summary";

/// The summary of a valid document, computed from its aimings and values.
DocumentSummary summariseDocument(ITalvoDocument& document);
/// A hash of the event's whole definition as it saves it: a changed target, ring or scoring changes it. 0 for an
/// event that cannot be saved.
std::uint64_t eventIdentity(IEventParams& event);
/// The proof of the whole stream `contents`, whose seek pointer it leaves at the end. Errors: the stream's.
platform::Result<ContentsProof> proveContents(IStream& contents);

HRESULT writeSummary(IStream* stream, const DocumentSummary& summary, const ContentsProof& proof);
/// E_FAIL for a record that is short, of an unknown version, whose texts do not fit in it, or with figures no
/// scoring gives (negative counts, totals beyond 10.9 a shot, a date no calendar holds).
HRESULT readSummary(IStream* stream, DocumentSummary& summary, ContentsProof& proof);

/// The summary saved in the document file at `path`, read from the summary and the two ends of its contents, its
/// aimings left unread. An error when the file is no practice document of a version this model reads, has no
/// summary (files saved before summaries were), or one that is not proved to belong to the contents beside it or
/// holds a number no practice can have: the caller then loads the whole document. Whether the event definition
/// is still the one the results were scored with is the caller's to check.
platform::Result<DocumentSummary> readSavedSummary(const std::filesystem::path& path);

} // namespace talvodata
