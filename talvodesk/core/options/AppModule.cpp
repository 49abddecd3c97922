/*
 * Keeps the process-wide interface language. Init picks a locale through
 * platform::lang::chosenLocale from the settings root and the thread locale, then hands it to
 * SetLanguage. SetLanguage loads that language's string table from the language folder, sets the
 * help file and the right-to-left flag, and falls back to built-in English when it cannot.
 * SwitchLanguage tries the new locale on a scratch module first and commits only on success. Term
 * writes the locale back. LoadString reads the loaded table and falls back to the English text.
 */
#include "talvodesk/core/options/AppModule.h"

#include "platform/fs/ProgramFolder.h"

#include "platform/registry/Key.h"
#include "platform/text/Locale.h"

#include <string>

namespace talvodesk {

CTalvoAppModule::Environment CTalvoAppModule::programEnvironment(const platform::registry::Key* settingsRoot)
{
    return Environment{settingsRoot, platform::text::userLocaleId(), platform::fs::dataFolder("lang"),
                       platform::fs::dataFolder("help")};
}

HRESULT CTalvoAppModule::Init(const Environment& environment)
{
    // Init sets the server times back to the same values the member initialisers give.
    m_serverTimeout = 5000;
    m_serverPause = 1000;
    SetLanguage(platform::lang::chosenLocale(environment.settingsRoot, environment.threadLocale), environment);
    return S_OK;
}

void CTalvoAppModule::SetLanguage(LCID lcid, const Environment& environment)
{
    // Reset to the English state before any lookup, so that each early return below leaves a
    // consistent English language with the default help file.
    m_lcid = lcid;
    m_bRTL = false;
    m_language.reset();
    m_szHelpFile = environment.helpFolder / kDefaultHelpFile;
    // An English locale other than 0x409 returns here and keeps its own lcid with no table.
    if (platform::lang::isEnglish(lcid)) {
        return;
    }
    const std::optional<LanguageFiles> files = LanguageFilesOf(lcid);
    if (files) {
        auto table = StringTable::load(environment.languageFolder / (std::string(files->library) + ".lang"));
        if (table) {
            m_language = std::move(*table);
            m_szHelpFile = environment.helpFolder / files->helpFile;
            m_bRTL = files->rightToLeft;
            return;
        }
    }
    // On failure only the lcid still differs from the English state set above. SwitchLanguage
    // detects the failure by this change: a Spanish lcid whose file is missing comes back as
    // 0x409.
    m_lcid = kEnglishUnitedStates;
}

bool CTalvoAppModule::SwitchLanguage(LCID lcid, const Environment& environment)
{
    if (lcid == m_lcid) {
        return true;
    }
    // A scratch module takes the load so that a failed switch leaves this module's table, help
    // file and flag untouched.
    CTalvoAppModule switched;
    switched.SetLanguage(lcid, environment);
    if (switched.m_lcid != lcid) {
        return false;
    }
    m_lcid = lcid;
    m_bRTL = switched.m_bRTL;
    m_szHelpFile = std::move(switched.m_szHelpFile);
    m_language = std::move(switched.m_language);
    if (environment.settingsRoot) {
        // Term writes it again and tells of a failure; meanwhile the other programs keep the language they show.
        (void)environment.settingsRoot->setDword(u"Locale", m_lcid); // Written and told again at exit.
    }
    return true;
}

platform::Status CTalvoAppModule::Term(const platform::registry::Key* settingsRoot)
{
    m_language.reset();
    // Without a root nothing is written and a default-constructed Status is returned.
    return settingsRoot ? settingsRoot->setDword(u"Locale", m_lcid) : platform::Status{};
}

std::uint16_t CTalvoAppModule::tableLanguageId() const
{
    // The locale in force is English or one whose table loaded.
    return platform::lang::tableLanguageOf(m_lcid).value_or(static_cast<std::uint16_t>(kEnglishUnitedStates));
}

const CTalvoAppModule& ModuleOrEnglish(const CTalvoAppModule* module)
{
    // Default-constructed, so it holds 0x409 and no table and answers every LoadString from the
    // English texts. It is built once, on the first call.
    static const CTalvoAppModule s_english;
    return module != nullptr ? *module : s_english;
}

std::u16string_view CTalvoAppModule::LoadString(std::uint32_t id) const
{
    if (m_language) {
        if (const std::u16string* text = m_language->find(id)) {
            return *text;
        }
    }
    return StringTable::englishText(id);
}

} // namespace talvodesk
