/*
 * Builds a catalog record for a practice file: from its saved summary when that was scored with
 * the installed identity of its event, otherwise from the whole document loaded and scored, its
 * event then found by the loaded summary's short name.
 */
#include "talvowatch/PracticeSummary.h"

#include "talvowatch/EventDefinitions.h"

#include "talvodata/DocumentSummary.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/ITalvoDocument.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"

#include <optional>

namespace talvowatch {

using catalogcache::CatalogRecord;
using platform::com::Bstr;
using platform::com::ComPtr;
using talvodata::DocumentSummary;

namespace {

/// The summary of the whole document, read and scored; nothing when it is no valid practice.
std::optional<DocumentSummary> loadedSummary(const std::filesystem::path& path)
{
    ComPtr<ITalvoDocument> document;
    VARIANT_BOOL valid = VARIANT_FALSE;
    // Any failed step ends the chain, and a document counts only when Valid is exactly
    // VARIANT_TRUE.
    if (FAILED(CoCreateInstance(talvodata::CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid,
                                document.putVoid())) ||
        FAILED(document->put_FileName(Bstr(path.string()).get())) || FAILED(document->Load()) ||
        FAILED(document->get_Valid(&valid)) || valid != VARIANT_TRUE) {
        return std::nullopt;
    }
    return talvodata::summariseDocument(*document);
}

} // namespace

CatalogRecord summarisePractice(const std::filesystem::path& path, platform::Result<DocumentSummary> saved,
                                const EventDefinitions& events)
{
    std::optional<EventDefinitions::Installed> event = saved ? events.find(saved->eventShortName) : std::nullopt;
    std::optional<DocumentSummary> summary;
    // A saved summary whose event is not installed, or whose identity differs from the installed
    // one, is not used: the document is read instead and its event looked up again by the short
    // name it carries.
    if (event && event->identity == saved->eventIdentity) {
        summary = std::move(saved).value();
    } else {
        summary = loadedSummary(path);
        event = summary ? events.find(summary->eventShortName) : std::nullopt;
    }
    if (!event) {
        // No installed event, or no valid document: the record stays default-built.
        return {};
    }
    CatalogRecord record;
    record.fileVersion = summary->fileVersion;
    record.event = event->listedName;
    record.shooter = summary->shooter.empty() ? u"Unknown" : summary->shooter;
    record.comments = summary->comments;
    record.position = summary->position;
    record.date = summary->date;
    record.coefficient = summary->coefficient;
    record.matchShots = summary->matchShots;
    record.integerTotal = summary->integerTotal;
    record.decimalTotal = summary->decimalTotal;
    return record;
}

} // namespace talvowatch
