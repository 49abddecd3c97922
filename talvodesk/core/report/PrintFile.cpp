#include "talvodesk/core/report/PrintFile.h"

#include "talvodata/UniqueName.h"

#include "platform/text/Ascii.h"

#include <system_error>

namespace talvodesk {

namespace {

bool unfit(char16_t c)
{
    return c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos;
}

} // namespace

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
    std::u16string fit;
    for (const char16_t c : name) {
        fit += unfit(c) ? u'-' : c;
    }
    // A leading dot would hide the file, a trailing one or blank is lost on some systems.
    constexpr std::u16string_view kEnds = u" .";
    const std::size_t first = fit.find_first_not_of(kEnds);
    fit = first == std::u16string::npos ? u"Talvo" : fit.substr(first, fit.find_last_not_of(kEnds) + 1 - first);
    std::error_code error;
    const std::filesystem::path& folder = std::filesystem::is_directory(documents, error) ? documents : home;
    return folder / std::filesystem::path(fit + u".pdf");
}

} // namespace talvodesk
