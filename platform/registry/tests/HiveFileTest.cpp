/*
 * Tests the hive files through Key: the REGEDIT4 text written, hand-written text read, damaged or
 * hostile files refused, two processes writing at once, placement by environment variables,
 * read-only and linked files, and the limit on key depth. Each failing case also checks that the
 * file's bytes are unchanged.
 */
#include "platform/registry/Key.h"

#include "platform/registry/tests/support/RegistryFixture.h"

#include "platform/testing/Matchers.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform::registry;

namespace {

// The hive files as files: their form, where they live, damage and several writers at once.
using HiveFileTest = platform::registry::testing::RegistryFixture;

TEST_F(HiveFileTest, WritesReadableRegeditText)
{
    // Each level of the path gets its own header below, from the root down, each after a blank
    // line.
    const auto key = Key::create(Hive::CurrentUser, u"software\\Talvo\\Talvo Professional");
    ASSERT_THAT(key, IsOk());
    ASSERT_THAT(key->setDword(u"ReplaySpeed", 100), IsOk());
    ASSERT_THAT(key->setString(u"ShooterName", u"Anna \"A\\B\" \u00c5"), IsOk());
    const std::uint8_t rect[] = {1, 0, 0, 0, 0xFF};
    ASSERT_THAT(key->setValue(u"WindowRectOpen", REG_BINARY, rect), IsOk());
    ASSERT_THAT(key->setValue(u"Short", REG_DWORD, std::span(rect, 2)), IsOk());
    ASSERT_THAT(key->setString(u"", u"unnamed"), IsOk());
    // "Software" keeps the spelling the fresh hive gave it though "software" was asked for; 100 is
    // written as hex 00000064; quotes and backslashes are escaped and the non-ASCII letter is
    // written as UTF-8; two bytes typed REG_DWORD cannot form a dword line, so they are written as
    // hex(4); the unnamed value is written as @.
    EXPECT_EQ("REGEDIT4\n"
              "\n[HKEY_CURRENT_USER]\n"
              "\n[HKEY_CURRENT_USER\\Software]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Talvo]\n"
              "\n[HKEY_CURRENT_USER\\Software\\Talvo\\Talvo Professional]\n"
              "\"ReplaySpeed\"=dword:00000064\n"
              "\"ShooterName\"=\"Anna \\\"A\\\\B\\\" \xC3\x85\"\n"
              "\"WindowRectOpen\"=hex:01,00,00,00,ff\n"
              "\"Short\"=hex(4):01,00\n"
              "@=\"unnamed\"\n",
              readText(userHive()));
}

TEST_F(HiveFileTest, ReadsHandWrittenFiles)
{
    // Covers CRLF line ends, a comment line, spaces after a header, a one-digit dword, a raw type
    // number and a second header for the same key in other letter case, whose value joins the
    // first's.
    writeText(userHive(), "REGEDIT4\r\n"
                          "; written by hand\r\n"
                          "[HKEY_CURRENT_USER\\Software\\Talvo\\Options]   \r\n"
                          "\"SoundEnabled\"=dword:1\r\n"
                          "\"Path\"=hex(2):41,00,00,00\r\n"
                          "@=\"default\"\r\n"
                          "\n"
                          "[hkey_current_user\\software\\talvo\\options]\n"
                          "\"Later\"=hex:\n");
    // Key names are matched without regard to case.
    const auto key = Key::open(Hive::CurrentUser, u"software\\talvo\\OPTIONS");
    ASSERT_THAT(key, IsOk());
    EXPECT_EQ(1u, *key->dword(u"SoundEnabled"));
    EXPECT_EQ(2u, key->value(u"Path")->type);
    EXPECT_EQ(u"default", *key->string(u""));
    EXPECT_EQ(REG_BINARY, key->value(u"Later")->type);
    EXPECT_TRUE(key->value(u"Later")->data.empty());
}

TEST_F(HiveFileTest, DamagedFileIsReportedAndKept)
{
    struct Case {
        const char* text;
        const char* detail;
    };
    // Each case pairs a text with the reason and line its error must name; among them are a header
    // under the other hive's root, an empty key name from a doubled or trailing backslash, a
    // nine-digit dword, a \n escape, a continued hex line, a quoted empty name (the unnamed value
    // is @) and names differing only in case, even under two headers for one key.
    const Case cases[] = {
        {"", "empty"},
        {"\n\n", "empty"},
        {"REGEDIT5\n", "line 1: does not begin with REGEDIT4"},
        {"REGEDIT4\n\"A\"=dword:00000001\n", "line 2: value outside any key"},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n", "line 2: malformed key header"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\Software\n", "line 2: malformed key header"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\\\Software]\n", "line 2: malformed key header"},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\]\n", "line 2: malformed key header"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:000000012\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"unterminated\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"text\"x\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=\"bad \\n escape\"\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:01,2\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:01,\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:0g\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex(123456789):00\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=hex:01,02,\\\n  03\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"\"=dword:00000001\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\nA=dword:00000001\n", "line 3: malformed value"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:00000001\n\"a\"=dword:00000002\n", "line 4: value named twice"},
        {"REGEDIT4\n[HKEY_CURRENT_USER]\n\"A\"=dword:00000001\n[HKEY_CURRENT_USER]\n\"a\"=hex:\n",
         "line 5: value named twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeText(userHive(), c.text);
        const auto opened = Key::open(Hive::CurrentUser, u"");
        ASSERT_THAT(opened, FailsWith(kErrorBadHive));
        EXPECT_NE(std::string::npos, opened.error().detail.find(userHive().string())) << opened.error().detail;
        EXPECT_NE(std::string::npos, opened.error().detail.find(c.detail)) << opened.error().detail;
        // Creating a key must fail too, rather than overwrite the damaged text.
        EXPECT_THAT(Key::create(Hive::CurrentUser, u"software\\Talvo"), FailsWith(kErrorBadHive));
        EXPECT_EQ(c.text, readText(userHive()));
    }
}

TEST_F(HiveFileTest, DamageFoundWhileWritingLeavesTheFileAlone)
{
    // The key is opened while the hive is sound, so the damage is found only when each change
    // reads the file again.
    const auto key = Key::create(Hive::CurrentUser, u"software");
    ASSERT_THAT(key, IsOk());
    const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\software]\n\"A\"=dword:zz\n";
    writeText(userHive(), damaged);
    EXPECT_THAT(key->setDword(u"B", 1), FailsWith(kErrorBadHive));
    EXPECT_THAT(key->deleteValue(u"A"), FailsWith(kErrorBadHive));
    EXPECT_THAT(key->deleteSubkey(u"X"), FailsWith(kErrorBadHive));
    EXPECT_EQ(damaged, readText(userHive()));
}

TEST_F(HiveFileTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Each value is a separate locked read-change-write of the whole file, so an update lost to a
    // race would show as a missing name.
    constexpr int kValuesPerProcess = 200;
    const auto key = Key::create(Hive::CurrentUser, u"software\\Talvo\\Talvo Professional");
    ASSERT_THAT(key, IsOk());
    int start[2];
    ASSERT_EQ(0, ::pipe(start));
    pid_t children[2];
    for (int child = 0; child < 2; ++child) {
        children[child] = ::fork();
        ASSERT_GE(children[child], 0);
        // The child first closes its copy of the write end, since an open copy would keep its own
        // read from ever reaching end of file.
        if (children[child] == 0) {
            ::close(start[1]);
            char ignored;
            (void)::read(start[0], &ignored, 1); // Returns when the parent closes its end: both start together.
            for (int i = 0; i < kValuesPerProcess; ++i) {
                const std::string name = "p" + std::to_string(child) + "v" + std::to_string(i);
                // _exit ends the child without running exit handlers or test teardown in it; a
                // failed write shows as exit status 1.
                if (!key->setDword(std::u16string(name.begin(), name.end()), static_cast<DWORD>(i))) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
    }
    ::close(start[0]);
    ::close(start[1]);
    // Closing both of the parent's ends above released both children at once; each must exit with
    // 0.
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto values = key->values();
    ASSERT_THAT(values, IsOk());
    // 2 × 200 = 400 values show that no write lost another's.
    EXPECT_EQ(2u * kValuesPerProcess, values->size());
    for (int child = 0; child < 2; ++child) {
        // Every 37th index, 0 to 185, six per child, is checked for its value.
        for (int i = 0; i < kValuesPerProcess; i += 37) {
            const std::string name = "p" + std::to_string(child) + "v" + std::to_string(i);
            EXPECT_EQ(static_cast<DWORD>(i), *key->dword(std::u16string(name.begin(), name.end()))) << name;
        }
    }
}

TEST_F(HiveFileTest, HivesLiveWhereTheEnvironmentSays)
{
    ASSERT_THAT(Key::create(Hive::CurrentUser, u"software\\Talvo"), IsOk());
    EXPECT_TRUE(std::filesystem::exists(userHive()));
    // The machine hive does not exist yet; reading it gives a fresh tree holding only "Software",
    // so "Software\Talvo" is not found.
    EXPECT_THAT(Key::open(Hive::LocalMachine, u"Software\\Talvo"), FailsWith(kErrorFileNotFound));

    ASSERT_THAT(Key::create(Hive::LocalMachine, u"Software\\Talvo")->setString(u"InstallDir2", u"/srv/catalog"),
                IsOk());
    // Without TALVO_MACHINE_REGISTRY the machine hive is machine.reg in the same talvo folder,
    // under its own root name.
    EXPECT_EQ(0u, readText(folder() / "talvo" / "machine.reg").find("REGEDIT4\n\n[HKEY_LOCAL_MACHINE]\n"));

    const std::filesystem::path elsewhere = folder() / "elsewhere" / "site.reg";
    // The variable names the whole file; its missing folder is created when the hive is first
    // written.
    setEnvironment("TALVO_MACHINE_REGISTRY", elsewhere.c_str());
    EXPECT_THAT(Key::open(Hive::LocalMachine, u"Software\\Talvo"), FailsWith(kErrorFileNotFound));
    ASSERT_THAT(Key::create(Hive::LocalMachine, u"Software\\Talvo"), IsOk());
    EXPECT_TRUE(std::filesystem::exists(elsewhere));

    // A relative XDG_CONFIG_HOME is ignored in favour of $HOME/.config.
    const std::filesystem::path home = folder() / "home";
    setEnvironment("HOME", home.c_str());
    setEnvironment("XDG_CONFIG_HOME", "relative");
    ASSERT_THAT(Key::create(Hive::CurrentUser, u"software\\Home"), IsOk());
    EXPECT_TRUE(std::filesystem::exists(home / ".config" / "talvo" / "user.reg"));
    // With XDG_CONFIG_HOME unset, the same $HOME/.config file is found.
    setEnvironment("XDG_CONFIG_HOME", nullptr);
    EXPECT_THAT(Key::open(Hive::CurrentUser, u"software\\Home"), IsOk());
    setEnvironment("HOME", nullptr);
    // With neither variable set no hive can be located, which fails with E_FAIL.
    EXPECT_THAT(Key::open(Hive::CurrentUser, u"software"), FailsWith(E_FAIL));
}

TEST_F(HiveFileTest, ReadOnlyHiveFailsTheWriteAndKeepsTheFile)
{
    const auto key = Key::create(Hive::CurrentUser, u"software");
    ASSERT_THAT(key, IsOk());
    ASSERT_THAT(key->setDword(u"A", 1), IsOk());
    const std::string before = readText(userHive());
    std::filesystem::permissions(userHive(), std::filesystem::perms::owner_read);
    EXPECT_THAT(key->setDword(u"A", 2), FailsWith(STG_E_ACCESSDENIED));
    EXPECT_THAT(key->deleteValue(u"A"), FailsWith(STG_E_ACCESSDENIED));
    EXPECT_EQ(before, readText(userHive()));
    // Reading still works, and the file holds the old value.
    EXPECT_EQ(1u, *key->dword(u"A"));
    // Writing what is already there changes nothing, so it needs no write.
    EXPECT_THAT(key->setDword(u"A", 1), IsOk());
    // Creating a key that exists likewise changes nothing and writes nothing.
    EXPECT_THAT(Key::create(Hive::CurrentUser, u"software"), IsOk());
}

TEST_F(HiveFileTest, ALinkedHiveIsWrittenWhereItLeadsAndStaysALink)
{
    // As dotfile managers keep it: the settings file a link into a folder of their own.
    const auto kept = folder() / "dotfiles" / "user.reg";
    std::filesystem::create_directories(kept.parent_path());
    std::filesystem::create_directories(userHive().parent_path());
    writeText(kept, "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\Talvo]\n\"A\"=dword:00000001\n");
    std::filesystem::create_symlink(kept, userHive());
    const auto key = Key::create(Hive::CurrentUser, u"software\\Talvo");
    ASSERT_THAT(key, IsOk());
    // The write goes through the link into the file it points at, and the link is left in place.
    ASSERT_THAT(key->setDword(u"A", 2), IsOk());
    EXPECT_TRUE(std::filesystem::is_symlink(userHive()));
    EXPECT_NE(std::string::npos, readText(kept).find("\"A\"=dword:00000002"));
}

TEST_F(HiveFileTest, KeyPathsReachAtMostFiveHundredAndTwelveKeysDown)
{
    // pathOf(n) builds a path n keys deep: "software" followed by n − 1 "k" keys.
    const auto pathOf = [](std::size_t depth) {
        std::u16string path = u"software";
        for (std::size_t i = 1; i < depth; ++i) {
            path += u"\\k";
        }
        return path;
    };
    EXPECT_THAT(Key::create(Hive::CurrentUser, pathOf(512)), IsOk());
    EXPECT_THAT(Key::create(Hive::CurrentUser, pathOf(513)), FailsWith(E_INVALIDARG));
    auto deep = Key::open(Hive::CurrentUser, pathOf(500));
    ASSERT_THAT(deep, IsOk());
    // 500 keys deep plus a twelve-key subkey path reaches 512 exactly; a thirteenth key makes 513.
    EXPECT_THAT(deep->createSubkey(u"a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l"), IsOk());
    EXPECT_THAT(deep->createSubkey(u"a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m"), FailsWith(E_INVALIDARG));
    // What was written reads back.
    EXPECT_THAT(Key::open(Hive::CurrentUser, pathOf(512)), IsOk());
}

TEST_F(HiveFileTest, HostileFilesAreRejected)
{
    // Each hostile file in this folder, named at build time, in turn replaces the user hive.
    const std::filesystem::path folder = TALVO_MALFORMED_DIR;
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = readText(entry.path());
        writeText(userHive(), text);
        EXPECT_THAT(Key::open(Hive::CurrentUser, u"software"), FailsWith(kErrorBadHive));
        EXPECT_THAT(Key::create(Hive::CurrentUser, u"software\\Talvo"), FailsWith(kErrorBadHive));
        EXPECT_EQ(text, readText(userHive()));
        ++count;
    }
    // At least one file must have been tried, so an empty or wrong folder cannot pass unnoticed.
    EXPECT_GT(count, 0u);
}

} // namespace
