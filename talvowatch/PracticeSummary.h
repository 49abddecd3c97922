#pragma once

#include "catalogcache/CatalogRecord.h"
#include "platform/com/Result.h"
#include "talvodata/DocumentSummary.h"

#include <filesystem>

namespace talvowatch {

class EventDefinitions;

/// The catalog record of the file at `path` as the document model reads it: event, shooter, comments, position,
/// date, match shots and totals, correction coefficient and file version. A file that is no readable, valid
/// practice gives a record of file version 0 with everything else empty. Path, size and file time are the
/// caller's to fill in. `saved` is what talvodata::readSavedSummary gave for the file (read on any thread): it
/// serves where it was scored with the installed definition of its event; elsewhere the whole document is read
/// and scored.
catalogcache::CatalogRecord summarisePractice(const std::filesystem::path& path,
                                              platform::Result<talvodata::DocumentSummary> saved,
                                              const EventDefinitions& events);

} // namespace talvowatch
