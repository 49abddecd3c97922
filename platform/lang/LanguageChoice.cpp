/*
 * Maps a locale id to the language entry whose table, language file and help file the product
 * uses, splitting Chinese by country into Traditional and Simplified. It also picks the locale
 * from the stored "Locale" setting or the user's locale. loadLanguage turns the entry's file stem
 * into a ".lang" file in the given folder, and English needs no file.
 */
#include "platform/lang/LanguageChoice.h"

#include "platform/registry/Key.h"
#include "platform/text/Locale.h"

#include <array>
#include <string>

namespace platform::lang {

namespace {

// The low ten bits of a locale id are its primary language; bits 10 to 15 are its sublanguage.
constexpr std::uint32_t kPrimaryLanguageMask = 0x3FF;
constexpr std::uint32_t kEnglish = 9;
constexpr std::uint32_t kChinese = 4;

constexpr std::array<LanguageFiles, 16> kLanguages{{
    {1025, "talvoara", kDefaultHelpFile, true},
    {1031, "talvodeu", "talvodeu.chm"},
    {1034, "talvoesp", kDefaultHelpFile},
    {1036, "talvofra", kDefaultHelpFile},
    {1038, "talvohun", kDefaultHelpFile},
    {1040, "talvoita", kDefaultHelpFile},
    {1041, "talvojpn", kDefaultHelpFile},
    {1042, "talvokor", kDefaultHelpFile},
    {1043, "talvonl", kDefaultHelpFile},
    {1044, "talvonor", kDefaultHelpFile},
    {1045, "talvopol", kDefaultHelpFile},
    {1046, "talvobra", kDefaultHelpFile},
    {1049, "talvorus", "talvorus.chm"},
    {1054, "talvotha", kDefaultHelpFile},
    {1055, "talvotrk", "talvotrk.chm"},
    {1066, "talvovit", "talvovit.chm"},
}};

constexpr LanguageFiles kTraditionalChinese{1028, "talvocht", kDefaultHelpFile};
constexpr LanguageFiles kSimplifiedChinese{2052, "talvochs", kDefaultHelpFile};

// The sublanguages of Chinese, by the country of the locale.
constexpr std::uint32_t kTaiwan = 1;
constexpr std::uint32_t kChina = 2;
constexpr std::uint32_t kHongKong = 3;
constexpr std::uint32_t kSingapore = 4;
constexpr std::uint32_t kMacao = 5;

} // namespace

std::optional<LanguageFiles> languageFilesOf(std::uint32_t lcid)
{
    const std::uint32_t primary = lcid & kPrimaryLanguageMask;
    if (primary == kChinese) {
        // Chinese entries differ by sublanguage, so the primary language alone cannot choose:
        // 0x0804 gives 0x804 >> 10 = 2, Simplified; 0x0404 gives 1, Traditional; an unlisted
        // sublanguage gives nothing.
        switch ((lcid & 0xFFFF) >> 10) {
        case kTaiwan:
        case kHongKong:
        case kMacao:
            return kTraditionalChinese;
        case kChina:
        case kSingapore:
            return kSimplifiedChinese;
        default:
            return std::nullopt;
        }
    }
    // Only primary languages are compared, so a locale of any country finds its language's entry:
    // 3082 & 0x3FF = 10 = 1034 & 0x3FF.
    for (const LanguageFiles& entry : kLanguages) {
        if ((entry.languageId & kPrimaryLanguageMask) == primary) {
            return entry;
        }
    }
    return std::nullopt;
}

bool isEnglish(std::uint32_t lcid)
{
    return (lcid & kPrimaryLanguageMask) == kEnglish;
}

bool readsRightToLeft(std::uint32_t lcid)
{
    const std::optional<LanguageFiles> files = languageFilesOf(lcid);
    return files && files->rightToLeft;
}

std::optional<std::uint16_t> tableLanguageOf(std::uint32_t lcid)
{
    // The table holds no English entry, so English is answered before the lookup.
    if (isEnglish(lcid)) {
        return static_cast<std::uint16_t>(kEnglishUnitedStates);
    }
    const std::optional<LanguageFiles> files = languageFilesOf(lcid);
    return files ? std::optional(files->languageId) : std::nullopt;
}

std::uint32_t chosenLocale(const registry::Key* settingsRoot, std::uint32_t threadLocale)
{
    if (settingsRoot) {
        // Any value that comes back is used as it is, zero included; the thread locale is used
        // only when none does.
        if (const auto stored = settingsRoot->dword(u"Locale")) {
            return *stored;
        }
    }
    return threadLocale;
}

std::optional<LanguageTable> loadLanguage(std::uint32_t lcid, const std::filesystem::path& folder)
{
    const std::optional<LanguageFiles> files = isEnglish(lcid) ? std::nullopt : languageFilesOf(lcid);
    if (!files) {
        return std::nullopt;
    }
    // For 1031 this reads "talvodeu.lang" in the folder.
    auto table = LanguageTable::load(folder / (std::string(files->library) + ".lang"));
    if (!table) {
        return std::nullopt;
    }
    return std::move(*table);
}

std::uint32_t userLocale()
{
    const auto root = registry::Key::open(registry::Hive::CurrentUser, kSettingsKey);
    // A settings key that cannot be opened is passed as null, so the locale from
    // text::userLocaleId is used.
    return chosenLocale(root ? &*root : nullptr, text::userLocaleId());
}

} // namespace platform::lang
