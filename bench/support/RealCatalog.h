#pragma once

#include <filesystem>

namespace bench {

/// The shooter folders of a real catalog: 100 of them in ten groups, so that "group 0" is a catalog of a tenth.
std::filesystem::path realCatalogShooterFolder(const std::filesystem::path& catalog, int shooter);

/// Whether the practices carry the summary this version saves, or only their contents, as an earlier version saved
/// them.
enum class Summaries { Saved, Absent };

/// Fills `catalog` with `count` real practices (60 aimings held as kRealHold, about 157 KB each; ten distinct ones
/// copied over), practice i in shooter folder i % 100. False when the AR10 event file is missing.
bool writeRealCatalog(const std::filesystem::path& catalog, int count, Summaries summaries = Summaries::Saved);

} // namespace bench
