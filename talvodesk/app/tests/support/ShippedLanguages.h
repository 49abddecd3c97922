#pragma once

#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/StringTable.h"

#include "platform/fs/ProgramFolder.h"

#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace talvodesk::testsupport {

inline constexpr LCID kEnglish = 1033;

/// The Language menu's command of the locale.
inline cmd::Id languageCommand(LCID locale)
{
    for (const LanguageCommand& language : LanguageMenu()) {
        if (language.locale == locale) {
            return language.id;
        }
    }
    ADD_FAILURE() << "no Language menu item for " << locale;
    return 0;
}

/// The table the program loads for the locale, from the shipped files; nothing when none ships.
inline std::optional<StringTable> shippedTable(LCID locale)
{
    if (locale == kEnglish) {
        return StringTable::english();
    }
    const std::filesystem::path file =
        platform::fs::dataFolder("lang") / (std::string(LanguageFilesOf(locale)->library) + ".lang");
    if (!std::filesystem::exists(file)) {
        return std::nullopt;
    }
    auto table = StringTable::load(file);
    EXPECT_TRUE(table) << table.error().detail;
    return table ? std::optional(std::move(*table)) : std::nullopt;
}

/// One line of a table's text; a command's entry is "<status hint>\n<tool tip>".
inline QString tableText(const StringTable& table, std::uint32_t number, int line = 0)
{
    const std::u16string* text = table.find(number);
    return text ? QString::fromStdU16String(*text).section(QLatin1Char('\n'), line, line) : QString();
}

/// The folder the screenshots of the program's windows go to: TALVO_SCREENSHOT_DIR, else the build's.
inline std::filesystem::path screenshotFolder()
{
    const char* chosen = std::getenv("TALVO_SCREENSHOT_DIR");
    return chosen != nullptr && *chosen != '\0' ? std::filesystem::path(chosen)
                                                : std::filesystem::path(TALVO_SCREENSHOTS);
}

} // namespace talvodesk::testsupport
