/*
 * Tests how CTalvoAppModule picks its language: from the stored "Locale" setting or, when none is
 * stored, from the thread's locale. It loads the matching ".lang" file from the test folder and
 * picks the help file, the right-to-left layout and the table language. It falls back to English
 * when the file is damaged, missing or lacks a text. Term writes the chosen locale back and leaves
 * the module reading English. Further tests check that the catalog programs read the same file and
 * how StringTable::parse treats each line.
 */
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Settings.h"

#include "catalogcache/CatalogEnglish.h"
#include "catalogcache/CatalogTexts.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/testing/Matchers.h"

#include <vector>

using namespace talvodesk;
using platform::registry::Key;

namespace {

class AppModuleTest : public platform::registry::testing::RegistryFixture {
protected:
    // Each test starts with an empty "lang" folder and the settings root opened in the fixture's
    // registry.
    AppModuleTest()
    {
        std::filesystem::create_directories(folder() / "lang");
        m_root = OpenSettingsRoot();
    }
    // The module's environment: the settings root, the thread locale (0x409 unless given), and the
    // fixture's language and help folders.
    CTalvoAppModule::Environment environment(LCID threadLocale = 0x409)
    {
        return {&*m_root, threadLocale, folder() / "lang", folder() / "help"};
    }
    void installLanguage(const char* library, const std::string& text)
    {
        // Language files are named after their library, as in "talvodeu.lang".
        writeText(folder() / "lang" / (std::string(library) + ".lang"), text);
    }
    /// The chosen language in the settings; none leaves the thread's locale to choose.
    void storeLocale(std::optional<DWORD> locale)
    {
        if (locale) {
            ASSERT_THAT(m_root->setDword(u"Locale", *locale), IsOk());
        } else {
            ASSERT_THAT(m_root->deleteValue(u"Locale"), IsOk());
        }
    }

    std::optional<Key> m_root;
};

TEST_F(AppModuleTest, LocaleChoosesTheLanguageFileAndHelpOrFallsBackToEnglish)
{
    for (const char* library : {"talvorus", "talvoara", "talvocht", "talvochs", "talvodeu", "talvotrk"}) {
        installLanguage(library, "# translated\n128\tx\n");
    }
    // A line without a tab, so this file fails to parse and its language falls back.
    installLanguage("talvofra", "128 no tab\n");
    struct Case {
        std::optional<DWORD> stored;
        LCID thread;
        LCID lcid;
        const char* help;
        bool rtl;
        const char16_t* title;
        std::uint16_t table; // The language id the table and its sounds are kept under.
    };
    // Each case gives the stored choice and the thread locale, then the locale, help file,
    // direction, text 128 and table language the module ends with; where a translation loads, text
    // 128 is the installed "x".
    const Case cases[] = {
        {0x0419, 0x409, 0x0419, "talvorus.chm", false, u"x", 1049},
        {std::nullopt, 0x0419, 0x0419, "talvorus.chm", false, u"x", 1049},
        {0x0809, 0x419, 0x0809, "talvodesk.chm", false, u"Talvo Professional", 1033},
        {0x0401, 0x409, 0x0401, "talvodesk.chm", true, u"x", 1025},
        {0x0C01, 0x409, 0x0C01, "talvodesk.chm", true, u"x", 1025}, // Egypt
        {0x0404, 0x409, 0x0404, "talvodesk.chm", false, u"x", 1028},
        {0x0804, 0x409, 0x0804, "talvodesk.chm", false, u"x", 2052},
        {0x0C04, 0x419, 0x0C04, "talvodesk.chm", false, u"x", 1028},                 // Hong Kong reads Traditional
        {0x1004, 0x419, 0x1004, "talvodesk.chm", false, u"x", 2052},                 // Singapore reads Simplified
        {0x1404, 0x419, 0x1404, "talvodesk.chm", false, u"x", 1028},                 // Macao reads Traditional
        {0x7C04, 0x419, 0x409, "talvodesk.chm", false, u"Talvo Professional", 1033}, // No country.
        {0x0407, 0x409, 0x0407, "talvodeu.chm", false, u"x", 1031},
        {0x0C07, 0x409, 0x0C07, "talvodeu.chm", false, u"x", 1031}, // Austria
        {0x041F, 0x409, 0x041F, "talvotrk.chm", false, u"x", 1055},
        {0x040C, 0x409, 0x409, "talvodesk.chm", false, u"Talvo Professional", 1033}, // A damaged file.
        {0x0410, 0x409, 0x409, "talvodesk.chm", false, u"Talvo Professional", 1033}, // No file.
        {0x0405, 0x409, 0x409, "talvodesk.chm", false, u"Talvo Professional", 1033}, // No entry.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.value_or(c.thread));
        ASSERT_NO_FATAL_FAILURE(storeLocale(c.stored));
        CTalvoAppModule module;
        // Init succeeds even where the language falls back.
        EXPECT_HR(S_OK, module.Init(environment(c.thread)));
        EXPECT_EQ(c.lcid, module.m_lcid);
        EXPECT_EQ(folder() / "help" / c.help, module.m_szHelpFile);
        EXPECT_EQ(c.rtl, module.m_bRTL);
        EXPECT_EQ(c.title, module.LoadString(128));
        EXPECT_EQ(c.table, module.tableLanguageId());
        // No installed file has 61224, so every case shows the English format.
        EXPECT_EQ(u"%-3.1f mm", module.LoadString(61224)); // English where a translation lacks it.
        // The server timings are the same under every language.
        EXPECT_EQ(5000u, module.m_serverTimeout);
        EXPECT_EQ(1000u, module.m_serverPause);
        ASSERT_TRUE(module.Term(&*m_root));
        // Term stores the locale the module ended with, so a stored choice that fell back is
        // overwritten with 0x409.
        EXPECT_EQ(c.lcid, *m_root->dword(u"Locale"));
        // After Term the module reads the English table again.
        EXPECT_EQ(u"Talvo Professional", module.LoadString(128));
    }
}

TEST_F(AppModuleTest, TheCatalogProgramsReadTheLanguageFileTheProgramReads)
{
    // Only the talvodeu file is installed, so the last two cases, stored 0x0409 and stored 0x0410,
    // read the English texts.
    installLanguage("talvodeu", "37000\tX-TALVO Shooter Training System\n37100\tX-Open catalog\n");
    struct Case {
        std::optional<DWORD> stored;
        LCID thread;
        const char16_t* report;
        const char16_t* tray;
    };
    for (const Case& c : {Case{0x0407, 0x409, u"X-TALVO Shooter Training System", u"X-Open catalog"},
                          Case{std::nullopt, 0x0407, u"X-TALVO Shooter Training System", u"X-Open catalog"},
                          Case{0x0409, 0x0407, u"TALVO Shooter Training System", u"Open catalog"},
                          Case{0x0410, 0x409, u"TALVO Shooter Training System", u"Open catalog"}}) {
        SCOPED_TRACE(c.stored.value_or(c.thread));
        ASSERT_NO_FATAL_FAILURE(storeLocale(c.stored));
        CTalvoAppModule module;
        (void)module.Init(environment(c.thread));
        EXPECT_EQ(c.report, module.LoadString(37000));
        EXPECT_EQ(c.tray, module.LoadString(catalogcache::kOpenCatalogText)); // One file serves every program.
        // The catalog's texts are loaded on their own, from the same locale choice and folder as
        // the module.
        const catalogcache::CatalogTexts catalog(
            platform::lang::loadLanguage(platform::lang::chosenLocale(&*m_root, c.thread), folder() / "lang"));
        EXPECT_EQ(c.tray, catalog.text(catalogcache::kOpenCatalogText));
        EXPECT_EQ(u"Quit", catalog.text(catalogcache::kQuitText));
    }
}

TEST_F(AppModuleTest, LanguageFilesAreCheckedLineByLine)
{
    EXPECT_EQ(u"a\nb\t\\c", *StringTable::parse("7\ta\\nb\\t\\\\c\r\n\n#x\n")->find(7));
    // Rejected in turn: a repeated id, a non-numeric id, too large an id, a negative id, a
    // dangling backslash, an unknown escape and a line without a tab; any one of these fails the
    // whole parse.
    for (const char* bad : {"7\tx\n7\ty\n", "x\ty\n", "70000\ty\n", "-1\ty\n", "7\tend\\\n", "7\t\\q\n", "7\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_THAT(StringTable::parse(bad), FailsWith(E_FAIL));
    }
}

} // namespace
