/*
 * Builds a practice's print name from its cleaned shooter name and first match shot time, and the
 * PDF path offered for a name, falling back to fixed names when nothing is left.
 */
#include "talvodesk/core/report/PrintFile.h"

#include "talvodata/PracticeFileName.h"

#include "platform/text/Ascii.h"

#include <system_error>

namespace talvodesk {

std::u16string PracticePrintName(std::u16string_view shooterName, DATE firstMatchShot)
{
    std::u16string name = talvodata::cleanShooterName(shooterName);
    if (name.empty()) {
        name = u"Untitled";
    }
    const auto time = firstMatchShot != 0 ? talvodata::uniqueNameTime(firstMatchShot) : std::nullopt;
    return time ? name + u' ' + platform::text::widenAscii(*time) : name;
}

std::filesystem::path DefaultPrintFile(std::u16string_view name, const std::filesystem::path& documents,
                                       const std::filesystem::path& home)
{
    std::u16string fit = talvodata::cleanFileName(name);
    // A name may end with a separator, which some systems lose from a file name.
    fit.erase(fit.find_last_not_of(u" .") + 1);
    if (fit.empty()) {
        fit = u"Talvo";
    }
    std::error_code error;
    const std::filesystem::path& folder = std::filesystem::is_directory(documents, error) ? documents : home;
    return folder / std::filesystem::path(fit + u".pdf");
}

} // namespace talvodesk
