/*
 * Checks the language tables in the program's "lang" data folder against the built-in English
 * table. The installed English template must equal the built-in table, and the built-in table must
 * survive being written out and parsed back. kNamedTexts lists the string numbers the code uses;
 * each must appear once and have English text. Every other .lang file must hold each template
 * number and no other, with the same conversions and line breaks as the English text and no
 * decimal comma. Each menu language except locale 1033 must have its table among the shipped
 * files.
 */
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/DocumentStrings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/StringTable.h"
#include "talvodesk/core/options/ViewStrings.h"

#include "platform/com/Bstr.h"
#include "platform/fs/ProgramFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

// Matched by file name alone, so the same name picks the template out of the data folder and
// leaves it out of the per-language loop.
const fs::path kTemplate = "talvodesk.en.lang";

/// What a translation must keep of a text: its conversions ("%d", "%1!d!", "%-3.1f", "%%") in order, and its line
/// breaks, which split hints from tips and Hide shot from Restore shot.
std::vector<std::string> placeholders(const std::u16string& text)
{
    // Alternatives, tried left to right: "%%"; "%" with a number and an optional "!...!" format,
    // as in "%1!d!"; printf flags, width, precision and a letter, as in "%-3.1f" (flag "-", width
    // "3", precision ".1", letter "f"); or a bare newline. Being static, the pattern is compiled
    // once for all calls.
    static const std::regex conversion(R"(%(%|[0-9]+(![^!]*!)?|[-+ #0]*[0-9]*(\.[0-9]+)?[a-zA-Z])|\n)");
    // std::regex works on char strings, so the UTF-16 text is matched as UTF-8 and the pieces
    // found are UTF-8 too.
    const std::string utf8 = platform::com::utf16ToUtf8(text);
    std::vector<std::string> found;
    // Collects each match in text order. Callers compare the vectors element by element, so a
    // translation fails if it reorders two conversions or drops a line break, as well as if it
    // changes one.
    for (auto it = std::sregex_iterator(utf8.begin(), utf8.end(), conversion); it != std::sregex_iterator(); ++it) {
        found.push_back(it->str());
    }
    return found;
}

/// The program writes every number it shows with a decimal point ("10.0" in the shot list, on the info page and
/// the axes); a text with "10,0" would show two separators on one screen.
bool hasDecimalComma(const std::u16string& text)
{
    // A digit, a comma and a digit: "10,0" and "1,000" match, while "1, 2" does not because of the
    // space.
    static const std::regex decimalComma("[0-9],[0-9]");
    return std::regex_search(platform::com::utf16ToUtf8(text), decimalComma);
}

// clang-format off
/// Every string-table number the code names outside the graphs and the catalog.
constexpr std::uint32_t kNamedTexts[] = {
    strings::kProgramTitle, strings::kKeySpace, strings::kKeyReturn,
    strings::kIdleText, strings::kUntitled, strings::kUnableToSave, strings::kChooseFolder, strings::kDeleteAllQuestion,
    strings::kDeleteSightingQuestion, strings::kPrintFailed, strings::kUnableToLoad, strings::kUnableToSwitch,
    strings::kRestoreShotQuestion, strings::kHideShotQuestion, strings::kMailFailed, strings::kNotAPractice,
    strings::kPracticesFilter, strings::kPreviewPageText, strings::kSettingsUnwritten, strings::kNoHelpViewerText,
    strings::kOpenCaption, strings::kOpenModelCaption, strings::kBrowserMissing, strings::kOkText, strings::kCancelText,
    strings::kYesText, strings::kNoText, strings::kEventLabel, strings::kMillimetresUnit, strings::kAboutTitle,
    strings::kAboutVersion, strings::kAboutWarning, strings::kCalibrationTitle, strings::kCalibrationAdjust,
    strings::kCalibrationUsbOptical, strings::kCalibrationImageSensor, strings::kCalibrationUltraSensitive,
    strings::kCalibrationFilterForeign, strings::kCalibrationPreview, strings::kCalibrationFiftyHertz,
    strings::kCalibrationSixtyHertz, strings::kCalibrationPiezo, strings::kCalibrationLeds, strings::kCalibrationLamps,
    strings::kCalibrationBattery, strings::kCalibrationDistance, strings::kOptionsTitle, strings::kOptionsIntervalLabel,
    strings::kOptionsAddLabel, strings::kOptionsFrequencyLabel, strings::kPageSetupTitle, strings::kPageSetupToFile,
    strings::kPageSetupOrientation, strings::kPageSetupPortrait, strings::kPageSetupLandscape,
    strings::kPageSetupMargins, strings::kPageSetupLeft, strings::kPageSetupRight, strings::kPageSetupTop,
    strings::kPageSetupBottom, strings::kPageSetupPrinter, strings::kPageSetupPaper, strings::kPrintTargetTitle,
    strings::kPrintTargetScoreRings, strings::kPrintTargetClip, strings::kPrintTargetMeters,
    strings::kPrintTargetTargetType, strings::kPrintTargetDistance, strings::kPrintTargetPreview,
    strings::kShotsParametersTitle, strings::kShotsParametersDispersion, strings::kShotsParametersShotMoment,
    strings::kShotsParametersCoefficient, strings::kShotsParametersInterval, strings::kShotsParametersCoincide,
    strings::kSecondsUnit, strings::kStartPracticeTitle, strings::kStartPracticePosition, strings::kStartPracticeIssf,
    strings::kStartPracticeMilitary, strings::kStartPracticeOther, strings::kStartPracticeNra,
    strings::kStartPracticeConnected, strings::kStartPracticeShooter, strings::kStartPracticeStart,
    strings::kStartPracticeSwitch, strings::kProneText, strings::kStandingText, strings::kKneelingText,
    strings::kAskSaveChanges, strings::kOpeningDocument, strings::kSavingDocument, strings::kCatalogFolderUnmade,
    strings::kCatalogFolderUnwritable, strings::kNotSavedTo, strings::kSavedInstead, strings::kDiskFull,
    strings::kDiskReadOnly, strings::kFileReadOnly, strings::kNoPermission, strings::kFolderGone,
    strings::kValueNotStored, strings::kNotWritten, strings::kFileInTheWay, strings::kFontFace,
    strings::kMillimetresFormat, strings::kSecondsFormat, strings::kShotNumber, strings::kClickContinueText,
    strings::kSecondsLeftText, strings::kSecondsOrShotsLeftText, strings::kSeriesHeaderTexts,
    strings::kSeriesMissedText, strings::kSeriesGroupTitleText, strings::kSeriesSightingText, strings::kSeriesMatchText,
    strings::kReportTitle, strings::kPiezoRejectIntervalText
};
// clang-format on

TEST(LanguageTablesTest, TheInstalledTemplateIsTheBuiltInTable)
{
    // Reads the file in the program's data folder and prints the error detail if it cannot be
    // loaded.
    const auto english = StringTable::load(platform::fs::dataFolder("lang") / kTemplate);
    ASSERT_TRUE(english) << english.error().detail;
    // Compares the whole id-to-text contents, so an extra, missing or changed text on either side
    // fails.
    EXPECT_EQ(english->texts(), StringTable::english().texts());
    // A round trip: the built-in table written out as file text and parsed again must give the
    // same texts, which keeps the writer and the parser in step.
    EXPECT_EQ(StringTable::parse(StringTable::english().fileText())->texts(), StringTable::english().texts());
}

TEST(LanguageTablesTest, EveryNamedNumberIsNamedOnceAndHasABuiltInText)
{
    std::set<std::uint32_t> seen;
    for (const std::uint32_t id : kNamedTexts) {
        // Labels every failure of this pass with the number, so an empty built-in text names its
        // id.
        SCOPED_TRACE(id);
        // insert's second member is false for a number already in the set, which catches two
        // constants with the same value.
        EXPECT_TRUE(seen.insert(id).second) << "named twice";
        EXPECT_FALSE(StringTable::englishText(id).empty());
    }
}

TEST(LanguageTablesTest, EveryShippedTableHasEveryNumberOfTheTemplateWithItsPlaceholders)
{
    const auto english = StringTable::load(platform::fs::dataFolder("lang") / kTemplate);
    ASSERT_TRUE(english) << english.error().detail;
    std::set<std::string> shipped;
    // Visits every entry of the data folder; only .lang files other than the template are checked.
    for (const auto& entry : fs::directory_iterator(platform::fs::dataFolder("lang"))) {
        if (entry.path().extension() != ".lang" || entry.path().filename() == kTemplate) {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        // The stem drops only the last extension, so "talvodesk.en.lang" gives "talvodesk.en";
        // these names are matched below against the libraries of the menu's languages.
        shipped.insert(entry.path().stem().string());
        // A text whose conversions do not match is dropped on loading, so it shows here as missing.
        const auto table = StringTable::load(entry.path());
        // ASSERT ends the whole test at the first table that does not load, before any of its
        // texts are checked.
        ASSERT_TRUE(table) << table.error().detail;
        for (const auto& [id, text] : english->texts()) {
            const std::u16string* translated = table->find(id);
            // ASSERT ends the test here, so the next lines never dereference a null text.
            ASSERT_NE(translated, nullptr) << "no text " << id;
            EXPECT_FALSE(translated->empty()) << id;
            // Conversions and line breaks must match in order, so "%1!d! of %2!d!" translated with
            // the two swapped fails.
            EXPECT_EQ(placeholders(*translated), placeholders(text)) << id;
            EXPECT_FALSE(hasDecimalComma(*translated)) << id;
        }
        // The reverse check: a table may not carry numbers that the template lacks.
        for (const auto& [id, text] : table->texts()) {
            EXPECT_NE(english->find(id), nullptr) << "a number the template does not have: " << id;
        }
    }
    // Every language of the menu ships the table the language module loads for it.
    for (const LanguageCommand& language : LanguageMenu()) {
        // Skips the entry with locale 1033; each other locale's library name from LanguageFilesOf
        // must be one of the stems collected above.
        if (language.locale != 1033) {
            EXPECT_TRUE(shipped.contains(std::string(LanguageFilesOf(language.locale)->library))) << language.locale;
        }
    }
}

} // namespace
