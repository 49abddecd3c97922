#pragma once

#include "platform/com/Types.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace talvodesk {

/// The name a practice is printed to file under, the name its own file has in the catalog: its shooter name made fit
/// for a file name ("Untitled" when nothing is left), a space and its first match shot's entry time as
/// "dd-mm-yy HH-MM-SS"; the name alone without that time (0 or outside the calendar). No locale takes part.
std::u16string PracticePrintName(std::u16string_view shooterName, DATE firstMatchShot);

/// The file a print to PDF named `name` is offered as: the name cleaned as a practice's file name is (so it holds no
/// character a file name cannot hold on any system the file may be copied to), blanks and dots at its end left off,
/// and ".pdf" added; "Talvo.pdf" when nothing is left. It lies in `documents` when that is a folder, else in `home`.
std::filesystem::path DefaultPrintFile(std::u16string_view name, const std::filesystem::path& documents,
                                       const std::filesystem::path& home);

} // namespace talvodesk
