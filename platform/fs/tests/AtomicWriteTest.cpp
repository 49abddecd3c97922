/*
 * Exercises writeFileAtomically, checkWritable and removeInterruptedSaves on real folders. Each
 * test builds files, links, folders, permissions or refused locks, runs a save or the clean-up,
 * then checks both the content and the exact list of names in the folder, so a temporary file left
 * behind fails a test as surely as wrong bytes. The tests that chown files or plant another user's
 * link need root; one skips without it and another builds one case fewer. Each test gets its own
 * TemporaryFolder through the fixture member.
 */
#include "platform/fs/AtomicWrite.h"

#include "platform/fs/ReadFile.h"
#include "platform/fs/internal/TemporaryFile.h"
#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/RefusedLocks.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/testing/Matchers.h"
#include "platform/testing/Unprivileged.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform::fs;
using platform::fs::testing::bytesOf;
using platform::fs::testing::runWithRefusedLocks;
using platform::fs::testing::setChangedAt;
using platform::fs::testing::TemporaryFolder;
using platform::fs::testing::writeText;

namespace {

using namespace std::chrono_literals;

class AtomicWriteTest : public ::testing::Test {
protected:
    // A fatal ASSERT_THAT here returns only from this helper, so on a failed read the calling test
    // goes on with its next checks.
    void expectContent(const std::filesystem::path& path, const std::string& text)
    {
        const auto bytes = readWholeFile(path);
        ASSERT_THAT(bytes, IsOk());
        EXPECT_EQ(bytesOf(text), *bytes);
    }

    TemporaryFolder m_folder;
};

TEST_F(AtomicWriteTest, ReplaceWritesTheWholeContentEachTime)
{
    const auto path = m_folder / "doc.tdc";
    // The contents grow, then shrink to nothing, then grow to 100000 bytes and shrink again, so a
    // save that kept the old file's tail would show up; the names check after each save shows that
    // no temporary file is left.
    for (const std::string& text :
         std::vector<std::string>{"first", "a longer second content", "", std::string(100000, 'x'), "short"}) {
        SCOPED_TRACE(text.size());
        ASSERT_THAT(writeFileAtomically(path, bytesOf(text), WriteMode::Replace), IsOk());
        expectContent(path, text);
        EXPECT_EQ(std::vector<std::string>{"doc.tdc"}, m_folder.names());
    }
}

TEST_F(AtomicWriteTest, CleanUpRemovesOnlyWhatAnInterruptedSaveOfOursLeft)
{
    // What a save leaves when it is killed between linking its temporary file in and renaming it into place.
    const std::string ours = ".~talvo-partial.0123456789abcdef";
    enum class Kind { File, Locked, OtherUser, Link, Folder, Fifo, HardLinked };
    struct Entry {
        std::string name;
        Kind kind;
        bool removed;
    };
    // The removed flag is the expected outcome: only regular files named by a dot, a non-empty
    // start, the marker and exactly 16 lowercase hexadecimal digits go. Capitals, 15 or 17 digits,
    // a suffix, no leading dot, an empty start or no digits keep a file, as do a held lock,
    // another owner, a link, a folder, a fifo or a second hard link.
    const Entry entries[] = {
        {".notes.2024.12.10.1", Kind::File, false},
        {".backup.20241210.1.2.3", Kind::File, false},
        {".host.192.168.1.20", Kind::File, false},
        {".practice.talvo.1f3a.0.18c2d4e5f6.0", Kind::File, false}, // Another writer's, by its own rule.
        {".Ann 2026.talvo.7b.3.ff.1", Kind::File, false},
        {".practice.talvo" + ours, Kind::File, true},
        {".user.reg" + ours, Kind::File, true},
        {".\u0410\u043d\u043d\u0430 2026.talvo" + ours, Kind::File, true},
        {".empty.talvo" + ours, Kind::File, true},
        {".practice.talvo.~talvo-partial.fedcba9876543210", Kind::File, true},
        {".writing.talvo" + ours, Kind::Locked, false}, // A save in progress, here or on another machine.
        {".theirs.talvo" + ours, Kind::OtherUser, false},
        {".link.talvo" + ours, Kind::Link, false},
        {".folder.talvo" + ours, Kind::Folder, false},
        {".fifo.talvo" + ours, Kind::Fifo, false},
        {".hard.talvo" + ours, Kind::HardLinked, false},
        {"practice.talvo" + ours, Kind::File, false},
        {".practice.talvo.~talvo-partial.0123456789ABCDEF", Kind::File, false},
        {".practice.talvo.~talvo-partial.0123456789abcde", Kind::File, false},
        {".practice.talvo.~talvo-partial.0123456789abcdef0", Kind::File, false},
        {".practice.talvo" + ours + ".bak", Kind::File, false},
        {".practice.talvo.~talvo-partial", Kind::File, false},
        {ours, Kind::File, false},
        {".practice.talvo", Kind::File, false},
        {"practice.talvo", Kind::File, false},
        {".user.reg.lock", Kind::File, false},
        {".talvowatch.tmp", Kind::File, false},
    };
    // Pins the table's size, so adding or dropping a case is a deliberate change.
    static_assert(std::size(entries) == 27);
    const bool root = ::geteuid() == 0;
    writeText(m_folder / "linked", "linked");
    std::vector<int> locks;
    for (const Entry& entry : entries) {
        const auto path = m_folder / entry.name;
        switch (entry.kind) {
        case Kind::Link:
            std::filesystem::create_symlink("linked", path);
            break;
        case Kind::Folder:
            std::filesystem::create_directory(path);
            break;
        case Kind::Fifo:
            ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
            break;
        case Kind::HardLinked:
            std::filesystem::create_hard_link(m_folder / "linked", path);
            break;
        case Kind::OtherUser:
            if (!root) {
                continue; // Only root can give a file away.
            }
            writeText(path, "theirs");
            ASSERT_EQ(0, ::chown(path.c_str(), platform::testing::unprivilegedUser(), 0));
            break;
        case Kind::Locked:
            writeText(path, "partial");
            // The descriptor stays open in locks so the exclusive flock lasts through the
            // clean-up; it is closed only at the end of the test.
            locks.push_back(::open(path.c_str(), O_RDWR | O_CLOEXEC));
            ASSERT_EQ(0, ::flock(locks.back(), LOCK_EX));
            break;
        case Kind::File:
            // The entry named "empty" gets zero bytes, to show that an empty leftover is still
            // recognised and removed.
            writeText(path, entry.name.find("empty") == std::string::npos ? "partial" : "");
            break;
        }
        // Two hours back is past the rest the next test requires (a file changed 61 minutes ago is
        // removed, one changed 59 minutes ago is kept), so here only the name and the file's kind
        // decide.
        ASSERT_TRUE(setChangedAt(path, -2h));
    }
    removeInterruptedSaves(m_folder.path());
    for (const Entry& entry : entries) {
        std::error_code error;
        // symlink_status looks at the entry itself, so a kept link counts as present and a removed
        // name is not confused with the link's target.
        const bool gone = std::filesystem::symlink_status(m_folder / entry.name, error).type() ==
                          std::filesystem::file_type::not_found;
        EXPECT_EQ(entry.removed, gone) << entry.name;
    }
    // The symlink and the hard link both lead to this file; its unchanged content shows that the
    // clean-up neither wrote through them nor emptied the file they share.
    expectContent(m_folder / "linked", "linked");
    for (const int lock : locks) {
        ::close(lock);
    }
}

TEST_F(AtomicWriteTest, CleanUpTakesAMarkedFileOnlyOnceItHasRestedLongerThanAnySave)
{
    // Another machine's lock may not show here, and a file system that refuses locks shows none: only the file's
    // own time tells a leftover from a save in progress.
    struct Case {
        const char* name;
        std::chrono::seconds changed; // From now.
        bool removed;
    };
    // The limit lies between 59 and 61 minutes; a time ahead of this clock counts as a fresh save,
    // not as a very old one.
    const Case cases[] = {
        {"just made", 0s, false},  {"59 minutes ago", -59min, false},          {"61 minutes ago", -61min, true},
        {"a day ago", -24h, true}, {"an hour ahead of this clock", 1h, false},
    };
    const std::string name = ".practice.talvo.~talvo-partial.0123456789abcdef";
    // Each case runs once with locks working and once with every lock refused with ENOLCK, and the
    // outcome must be the same, because age alone decides.
    for (const int lockError : {0, ENOLCK}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lockError == 0 ? ", its lock free" : ", locks refused"));
            writeText(m_folder / name, "partial");
            ASSERT_TRUE(setChangedAt(m_folder / name, c.changed));
            if (lockError == 0) {
                removeInterruptedSaves(m_folder.path());
            } else {
                ASSERT_EQ("", runWithRefusedLocks(lockError, [&] { removeInterruptedSaves(m_folder.path()); }));
            }
            EXPECT_EQ(c.removed, !std::filesystem::exists(m_folder / name));
            // Removed before the next case, so each case starts from a newly written file.
            std::filesystem::remove(m_folder / name);
        }
    }
}

TEST_F(AtomicWriteTest, ALockTheFileSystemRefusesFailsTheSaveWithItsCauseAndOneItLacksDoesNot)
{
    // Where unnamed files are refused too, as on a network share: every save takes a marked name.
    struct Case {
        const char* name;
        int lockError;
        HRESULT expected;
    };
    // ENOLCK fails the save as STG_E_LOCKVIOLATION, while EOPNOTSUPP and ENOSYS mean the file
    // system has no locks at all, so the save goes ahead unlocked.
    const Case cases[] = {
        {"no locks available", ENOLCK, STG_E_LOCKVIOLATION},
        {"locks not supported", EOPNOTSUPP, S_OK},
        {"no lock call", ENOSYS, S_OK},
    };
    const auto path = m_folder / "doc.tdc";
    for (const Case& c : cases) {
        for (const WriteMode mode : {WriteMode::Replace, WriteMode::CreateOnly}) {
            SCOPED_TRACE(std::string(c.name) + (mode == WriteMode::Replace ? ", replace" : ", create"));
            std::filesystem::remove(path);
            if (mode == WriteMode::Replace) {
                writeText(path, "old");
            }
            ASSERT_EQ("", runWithRefusedLocks(c.lockError, [&] {
                          EXPECT_HR(c.expected, writeFileAtomically(path, bytesOf("new"), mode).code());
                      }));
            // The target exists afterwards if the save succeeded or if it was already there for a
            // Replace; with ENOLCK, CreateOnly must leave the folder empty.
            const bool made = c.expected == S_OK || mode == WriteMode::Replace;
            EXPECT_EQ(made ? std::vector<std::string>{"doc.tdc"} : std::vector<std::string>{}, m_folder.names())
                << "no temporary file stays";
            if (mode == WriteMode::Replace) {
                // A Replace that failed on the lock keeps "old" whole.
                expectContent(path, c.expected == S_OK ? "new" : "old");
            }
        }
    }
}

TEST_F(AtomicWriteTest, ATemporaryFileRemovedBeforeItIsInPlaceIsToldAsSuch)
{
    const auto path = m_folder / "doc.tdc";
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::CreateOnly}) {
        SCOPED_TRACE(mode == WriteMode::Replace ? "replace" : "create");
        // Named is forced so that the temporary file has a name in the folder that can be removed.
        auto file = internal::TemporaryFile::create(path, internal::TemporaryKind::Named);
        ASSERT_THAT(file, IsOk());
        const std::vector<std::string> names = m_folder.names();
        ASSERT_EQ(1u, names.size());
        std::filesystem::remove(m_folder / names.front()); // As another machine's clean-up did before it waited.
        const platform::Status published =
            mode == WriteMode::Replace ? (*file)->publishReplacing(path) : (*file)->publishNew(path);
        // Both ways of publishing report the vanished temporary file as STG_E_FILENOTFOUND instead
        // of putting anything under the target's name.
        EXPECT_THAT(published, FailsWith(STG_E_FILENOTFOUND));
        EXPECT_TRUE(m_folder.names().empty());
    }
}

TEST_F(AtomicWriteTest, ALinkIsFollowedOnlyWhereTheKernelProtectingSharedFoldersWould)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a link of another user can only be planted by root";
    }
    const uid_t other = platform::testing::unprivilegedUser();
    writeText(m_folder / "notes.txt", "notes");
    struct Case {
        const char* name;
        mode_t folderMode;
        bool folderOfOther;
        bool linkOfOther;
        bool linkAsFolder; // The link stands for a folder on the way, not for the file.
        HRESULT expected;
    };
    // Following is refused only when the folder is sticky and writable by all, and the link
    // belongs to neither the saving user (root here) nor the folder's owner: 01755 is sticky but
    // not writable by all, and 0777 has no sticky bit.
    const Case cases[] = {
        {"own link in a shared folder", 01777, false, false, false, S_OK},
        {"another user's link in a shared folder", 01777, false, true, false, STG_E_ACCESSDENIED},
        {"another user's link as a folder in a shared folder", 01777, false, true, true, STG_E_ACCESSDENIED},
        {"the owner's link in the owner's shared folder", 01777, true, true, false, S_OK},
        {"another user's link in a folder without the sticky bit", 0777, false, true, false, S_OK},
        {"another user's link in a sticky folder only its owner writes", 01755, false, true, false, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shared = m_folder / "shared";
        std::filesystem::create_directory(shared);
        ASSERT_EQ(0, ::chmod(shared.c_str(), c.folderMode));
        ASSERT_EQ(0, ::chown(shared.c_str(), c.folderOfOther ? other : 0, 0));
        // With linkAsFolder the link stands for m_folder, and the save path goes through it to
        // notes.txt; otherwise the link leads straight to notes.txt.
        const auto link = shared / (c.linkAsFolder ? "folder" : "ann.talvo");
        std::filesystem::create_symlink(c.linkAsFolder ? m_folder.path() : m_folder / "notes.txt", link);
        ASSERT_EQ(0, ::lchown(link.c_str(), c.linkOfOther ? other : 0, 0));
        const auto saved = c.linkAsFolder ? link / "notes.txt" : link;
        // Through one more link of our own in a folder of ours: every link on the way is judged where it is met.
        std::filesystem::create_symlink(saved, m_folder / "mine");
        EXPECT_HR(c.expected, writeFileAtomically(m_folder / "mine", bytesOf("practice"), WriteMode::Replace).code());
        expectContent(m_folder / "notes.txt", c.expected == S_OK ? "practice" : "notes");
        // The link in the shared folder is still a link whether or not the save went through it.
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        // Only the top-level names are listed, so this shows that no temporary file was left
        // beside notes.txt or beside mine.
        EXPECT_EQ((std::vector<std::string>{"mine", "notes.txt", "shared"}), m_folder.names());
        // Resets notes.txt and removes the shared folder and mine, so the next case starts the
        // same way.
        writeText(m_folder / "notes.txt", "notes");
        std::filesystem::remove_all(shared);
        std::filesystem::remove(m_folder / "mine");
    }
}

TEST_F(AtomicWriteTest, AReplaceThroughLinksWritesWhereTheyLeadAndKeepsThem)
{
    std::filesystem::create_directory(m_folder / "dotfiles");
    writeText(m_folder / "dotfiles" / "user.reg", "old");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::filesystem::path>> links; // Name, where it leads.
        std::string written;                                              // The file that takes the content.
    };
    // A relative target is resolved from the link's folder, a chain is followed to its end, and a
    // link to a missing file leads to a new file at the place it names.
    const Case cases[] = {
        {"relative", {{"a.reg", "dotfiles/user.reg"}}, "dotfiles/user.reg"},
        {"absolute", {{"a.reg", m_folder / "dotfiles" / "user.reg"}}, "dotfiles/user.reg"},
        {"chain", {{"a.reg", "b.reg"}, {"b.reg", "dotfiles/user.reg"}}, "dotfiles/user.reg"},
        {"to nothing yet", {{"a.reg", "dotfiles/new.reg"}}, "dotfiles/new.reg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, target] : c.links) {
            std::filesystem::create_symlink(target, m_folder / name);
        }
        ASSERT_THAT(writeFileAtomically(m_folder / "a.reg", bytesOf(c.name), WriteMode::Replace), IsOk());
        expectContent(m_folder / c.written, c.name);
        for (const auto& [name, target] : c.links) {
            // Each link still holds the same target afterwards: the save replaced the file at the
            // end of the chain, not the links.
            EXPECT_EQ(target, std::filesystem::read_symlink(m_folder / name));
            std::filesystem::remove(m_folder / name);
        }
    }
    // Links in a loop: the write stops and says so.
    std::filesystem::create_symlink("b.reg", m_folder / "a.reg");
    std::filesystem::create_symlink("a.reg", m_folder / "b.reg");
    // Two links pointing at each other never reach a file, and the write reports
    // kErrorCantResolveFilename.
    EXPECT_THAT(writeFileAtomically(m_folder / "a.reg", bytesOf("x"), WriteMode::Replace),
                FailsWith(kErrorCantResolveFilename));
    std::filesystem::remove(m_folder / "b.reg");
    std::filesystem::remove(m_folder / "a.reg");
    // A create never writes through a name that exists, a link included.
    std::filesystem::create_symlink("dotfiles/user.reg", m_folder / "a.reg");
    EXPECT_THAT(writeFileAtomically(m_folder / "a.reg", bytesOf("x"), WriteMode::CreateOnly),
                FailsWith(STG_E_FILEALREADYEXISTS));
    // The last case to write user.reg was "chain" ("to nothing yet" wrote new.reg), so "chain"
    // here shows that the refused create did not write through the link.
    expectContent(m_folder / "dotfiles" / "user.reg", "chain");
    EXPECT_EQ((std::vector<std::string>{"a.reg", "dotfiles"}), m_folder.names());
}

TEST_F(AtomicWriteTest, AnyNameTheFolderTakesCanBeWritten)
{
    // The longest names a Linux folder takes, in one-byte and in two-byte characters (the cut of the temporary
    // name must not split one).
    std::string twoByte;
    // 127 two-byte characters plus "a" make 255 bytes, the longest name.
    for (int i = 0; i < 127; ++i) {
        twoByte += "\u017c";
    }
    // With a one-byte dot, a 16-byte marker and 16 digits, at most 222 bytes of a 255-byte name
    // fit in the temporary name; for "a" plus two-byte characters, the cut must stop at 221 bytes
    // so that no character is split.
    for (const std::string& name : {std::string(255, 'n'), std::string(250, 'p') + ".tdc", "a" + twoByte}) {
        SCOPED_TRACE(name.size());
        // CreateOnly runs first, while the name is free, and then Replace runs over the file it
        // made.
        for (const WriteMode mode : {WriteMode::CreateOnly, WriteMode::Replace}) {
            ASSERT_THAT(writeFileAtomically(m_folder / name, bytesOf("content"), mode), IsOk());
        }
        expectContent(m_folder / name, "content");
        EXPECT_EQ(std::vector<std::string>{name}, m_folder.names());
        std::filesystem::remove(m_folder / name);
    }
}

TEST_F(AtomicWriteTest, CreateOnlyRefusesAnExistingNameAndKeepsIt)
{
    const auto path = m_folder / "doc.tdc";
    ASSERT_THAT(writeFileAtomically(path, bytesOf("original"), WriteMode::CreateOnly), IsOk());
    EXPECT_THAT(writeFileAtomically(path, bytesOf("intruder"), WriteMode::CreateOnly),
                FailsWith(STG_E_FILEALREADYEXISTS));
    expectContent(path, "original");

    std::filesystem::create_directory(m_folder / "folder");
    // A folder takes the name as surely as a file does, so CreateOnly refuses it too.
    EXPECT_THAT(writeFileAtomically(m_folder / "folder", bytesOf("x"), WriteMode::CreateOnly),
                FailsWith(STG_E_FILEALREADYEXISTS));
    EXPECT_EQ((std::vector<std::string>{"doc.tdc", "folder"}), m_folder.names());
}

TEST_F(AtomicWriteTest, RefusesToReplaceAFolder)
{
    std::filesystem::create_directory(m_folder / "doc.tdc");
    writeText(m_folder / "doc.tdc" / "inside", "kept");
    // A folder is never replaced, and what it holds stays untouched.
    EXPECT_THAT(writeFileAtomically(m_folder / "doc.tdc", bytesOf("new"), WriteMode::Replace),
                FailsWith(STG_E_ACCESSDENIED));
    EXPECT_EQ(std::vector<std::string>{"doc.tdc"}, m_folder.names());
    expectContent(m_folder / "doc.tdc" / "inside", "kept");
}

TEST_F(AtomicWriteTest, CheckWritableAnswersWhatAWriteWouldMeet)
{
    writeText(m_folder / "writable", "x");
    writeText(m_folder / "readonly", "x");
    ASSERT_EQ(0, ::chmod((m_folder / "readonly").c_str(), 0444));
    writeText(m_folder / "plain", "x");
    struct Case {
        std::string name;
        WriteMode mode;
        HRESULT expected;
    };
    // Absent names pass in both modes; an existing writable file passes only for Replace; a
    // read-only file is denied; a path below a regular file or below a missing folder is
    // STG_E_PATHNOTFOUND.
    const Case cases[] = {
        {"absent", WriteMode::Replace, S_OK},
        {"absent", WriteMode::CreateOnly, S_OK},
        {"writable", WriteMode::Replace, S_OK},
        {"writable", WriteMode::CreateOnly, STG_E_FILEALREADYEXISTS},
        {"readonly", WriteMode::Replace, STG_E_ACCESSDENIED},
        {"plain/below", WriteMode::Replace, STG_E_PATHNOTFOUND},
        {"missing/below", WriteMode::CreateOnly, STG_E_PATHNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_HR(c.expected, checkWritable(m_folder / c.name, c.mode).code());
    }
    // The checks create nothing in the folder.
    EXPECT_EQ((std::vector<std::string>{"plain", "readonly", "writable"}), m_folder.names());
}

TEST_F(AtomicWriteTest, FullDiskKeepsTheOldFile)
{
    const auto path = m_folder / "doc.tdc";
    writeText(path, "old content");
    // A file size limit fails the write as a full disk would, even for root.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &previous));
    rlimit limited = previous;
    // 5000 bytes against a 1000-byte limit is sure to fail in the middle of the write.
    limited.rlim_cur = 1000;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    const auto status = writeFileAtomically(path, std::vector<std::uint8_t>(5000, 7), WriteMode::Replace);
    // The limit and the signal handler are restored before any assertion on the result, so a
    // failed expectation cannot leave them in place.
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &previous));
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_THAT(status, FailsWith(STG_E_MEDIUMFULL));
    expectContent(path, "old content");
    EXPECT_EQ(std::vector<std::string>{"doc.tdc"}, m_folder.names());
}

TEST_F(AtomicWriteTest, ReportsMissingFolderAndMissingName)
{
    EXPECT_THAT(writeFileAtomically(m_folder / "absent" / "doc.tdc", bytesOf("x"), WriteMode::Replace),
                FailsWith(STG_E_PATHNOTFOUND));
    // A path ending in a separator has no file name, which gives STG_E_INVALIDNAME.
    EXPECT_THAT(writeFileAtomically(m_folder.path() / "", bytesOf("x"), WriteMode::Replace),
                FailsWith(STG_E_INVALIDNAME));
    EXPECT_TRUE(m_folder.names().empty());
}

TEST_F(AtomicWriteTest, ReplaceRefusesAReadOnlyFileAndKeepsOtherPermissions)
{
    const auto path = m_folder / "doc.tdc";
    writeText(path, "protected");
    ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
    EXPECT_THAT(writeFileAtomically(path, bytesOf("new"), WriteMode::Replace), FailsWith(STG_E_ACCESSDENIED));
    expectContent(path, "protected");

    // After the chmod to 0640 the Replace succeeds, and the new file has 0640 rather than a
    // default mode.
    ASSERT_EQ(0, ::chmod(path.c_str(), 0640));
    ASSERT_THAT(writeFileAtomically(path, bytesOf("new"), WriteMode::Replace), IsOk());
    struct stat status {};
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    EXPECT_EQ(0640u, status.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"doc.tdc"}, m_folder.names());
}

TEST_F(AtomicWriteTest, FolderWithoutWritePermissionIsAccessDenied)
{
    const auto folder = m_folder / "locked";
    std::filesystem::create_directory(folder);
    writeText(folder / "doc.tdc", "old");
    ASSERT_EQ(0, ::chmod(folder.c_str(), 0555));
    platform::testing::handOver(m_folder.path());
    // The saves run as the unprivileged user, because root would pass the permission check of the
    // 0555 folder.
    platform::testing::runUnprivileged([&] {
        for (const WriteMode mode : {WriteMode::Replace, WriteMode::CreateOnly}) {
            EXPECT_THAT(writeFileAtomically(folder / "doc.tdc", bytesOf("new"), mode), FailsWith(STG_E_ACCESSDENIED));
        }
    });
    expectContent(folder / "doc.tdc", "old");
}

} // namespace
