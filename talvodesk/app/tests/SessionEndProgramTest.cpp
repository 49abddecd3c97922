#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/Program.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/views/FrameServices.h"
#include "talvowatch/tests/support/PracticeFile.h"

#include "interfaces/talvodata/Guids.h"
#include "interfaces/talvodata/ITalvoDocument.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSessionManager>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

/// What the session test tells the program it runs in a child process: the practice to open, and the folder its
/// fixture made for the user's folders.
constexpr const char* kPracticeSetting = "TALVO_SESSION_PRACTICE";
constexpr const char* kHomeSetting = "TALVO_SESSION_HOME";

std::string textOf(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

/// The practices in `folder`.
std::vector<fs::path> practicesIn(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".talvo") {
            found.push_back(entry.path());
        }
    }
    return found;
}

platform::com::ComPtr<ITalvoDocument> load(const fs::path& practice)
{
    platform::com::ComPtr<ITalvoDocument> document;
    EXPECT_EQ(S_OK, CoCreateInstance(talvodata::CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid,
                                     document.putVoid()));
    EXPECT_EQ(S_OK, document->put_FileName(platform::com::Bstr(practice.string()).get()));
    EXPECT_EQ(S_OK, document->Load());
    return document;
}

LONG aimingsIn(const fs::path& practice)
{
    platform::com::ComPtr<IAimingCollection> aimings;
    LONG count = -1;
    if (SUCCEEDED(load(practice)->get_Aimings(aimings.put()))) {
        EXPECT_EQ(S_OK, aimings->get_Count(&count));
    }
    return count;
}

std::string commentsOf(const fs::path& practice)
{
    platform::com::Variant comments;
    EXPECT_EQ(S_OK, load(practice)->get_Value(platform::com::Bstr("_comments").get(), comments.put()));
    return comments.type() == VT_BSTR ? platform::com::utf16ToUtf8(platform::com::viewOf(comments.get().bstrVal))
                                      : std::string();
}

/// A folder nobody can write into for as long as it lives: a read-only disk of its own for root, whom permissions
/// do not stop, else a folder without write permission.
class UnwritableFolder {
public:
    explicit UnwritableFolder(fs::path folder) : m_folder(std::move(folder))
    {
        fs::create_directories(m_folder);
        if (::geteuid() == 0) {
            m_made = ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
            m_mounted = m_made;
        } else {
            fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
            m_made = true;
        }
    }
    ~UnwritableFolder()
    {
        if (m_mounted) {
            (void)::umount2(m_folder.c_str(), MNT_DETACH); // A test folder: the fixture removes what is left.
        } else {
            fs::permissions(m_folder, fs::perms::owner_all);
        }
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    /// False for root without the right to mount.
    bool made() const { return m_made; }

private:
    fs::path m_folder;
    bool m_made = false;
    bool m_mounted = false;
};

/// The program with its user folders in a temporary folder; message boxes answered Yes and recorded.
class SessionEndProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    SessionEndProgramTest()
    {
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", (folder() / "data").c_str());
        SetMessageBoxAnswerer([this](const MessageBoxRequest& box) {
            boxes.push_back(box.text.toStdString());
            return IDYES;
        });
    }
    ~SessionEndProgramTest() override { SetMessageBoxAnswerer({}); }

    fs::path practice()
    {
        talvowatch::testsupport::PracticeSpec spec;
        spec.matchShots = 3;
        spec.sightingShots = 1;
        spec.comments = u"windy";
        const fs::path path = folder() / "ann.talvo";
        EXPECT_TRUE(talvowatch::testsupport::writePractice(path, spec));
        return path;
    }

    /// The boxes of a start of the program that opens nothing.
    std::vector<std::string> nextStart()
    {
        boxes.clear();
        EXPECT_EQ(0, testsupport::RunProgramWith({}, dialogs, [](MainFrame&) {}));
        return boxes;
    }

    /// What the next start says of a practice kept from `own` as `copy`.
    static std::string keptNotice(const fs::path& own, const fs::path& copy)
    {
        return "As a desktop session was ending, the practice \"" + own.string() +
               "\" had changes that were not saved. They were kept as \"" + copy.filename().string() +
               "\" in the folder \"" + copy.parent_path().string() + "\".";
    }

    FrameDialogs dialogs;
    std::vector<std::string> boxes;
};

// The program of the next test, in a process of its own: it opens the practice, deletes its sighting shots and
// tells the parent on descriptor 3, then runs until the session ends.
TEST_F(SessionEndProgramTest, ChildRunsAModifiedPracticeUntilTheSessionEnds)
{
    const char* practice = std::getenv(kPracticeSetting);
    const char* home = std::getenv(kHomeSetting);
    if (practice == nullptr || home == nullptr) {
        GTEST_SKIP() << "run as the program of TheEndOfTheSessionKeepsTheModifiedPracticeAndWritesTheSettings";
    }
    setEnvironment("HOME", home);
    setEnvironment("XDG_CONFIG_HOME", home);
    QTimer::singleShot(0, qApp, [] {
        auto* frame = dynamic_cast<MainFrame*>(FrameServices());
        ASSERT_NE(frame, nullptr);
        frame->runCommand(cmd::DeleteSightingShots);
        ASSERT_TRUE(frame->document().IsModified());
        ASSERT_EQ(1, ::write(3, "m", 1));
    });
    const std::vector<std::string_view> arguments{practice};
    EXPECT_EQ(0, RunProgram(arguments, dialogs));
}

TEST_F(SessionEndProgramTest, TheEndOfTheSessionKeepsTheModifiedPracticeAndWritesTheSettings)
{
    const fs::path own = practice();
    const std::string before = textOf(own);
    int modified[2];
    ASSERT_EQ(0, ::pipe2(modified, O_CLOEXEC));
    const pid_t program = platform::fs::testing::startProgram(
        fs::read_symlink("/proc/self/exe"), {"--gtest_filter=SessionEndProgramTest.ChildRuns*"},
        {std::string(kPracticeSetting) + "=" + own.string(), std::string(kHomeSetting) + "=" + folder().string()},
        {{3, {}, modified[1]}, {1, folder() / "program.out"}, {2, folder() / "program.err"}});
    ::close(modified[1]);
    ASSERT_GT(program, 0);
    pollfd ready{modified[0], POLLIN, 0};
    char note = 0;
    const bool told = ::poll(&ready, 1, 60000) == 1 && ::read(modified[0], &note, 1) == 1;
    ::close(modified[0]);
    EXPECT_TRUE(told) << textOf(folder() / "program.err");
    EXPECT_EQ(0, ::kill(program, SIGTERM));
    int status = 0;
    ASSERT_EQ(program, ::waitpid(program, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << textOf(folder() / "program.out");

    // Nobody answered the save question: the file the user opened is as it was, the practice is in the catalog.
    EXPECT_EQ(before, textOf(own));
    const auto kept = practicesIn(folder() / "Talvo catalog");
    ASSERT_EQ(1U, kept.size());
    EXPECT_EQ(3, aimingsIn(kept.front())) << "the sighting aiming was deleted";
    EXPECT_NE(std::string::npos, textOf(folder() / "program.err")
                                     .find("the desktop session is ending; the modified practice was kept as \"" +
                                           kept.front().string() + "\""))
        << textOf(folder() / "program.err");
    // The catalog tells the copy from the file it came from; the file keeps its own comments.
    EXPECT_EQ("Kept as a session was ending, with the changes that \"" + own.string() + "\" does not hold.\nwindy",
              commentsOf(kept.front()));
    EXPECT_EQ("windy", commentsOf(own));
    const auto root = OpenSettingsRoot();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->dword(u"Zoomed")) << "the frame's placement";
    EXPECT_TRUE(root->dword(u"Locale"));
    EXPECT_TRUE(root->openSubkey(u"Options")) << "the options";

    // The next start tells of it, once.
    EXPECT_EQ(std::vector<std::string>{keptNotice(own, kept.front())}, nextStart());
    EXPECT_EQ(std::vector<std::string>{}, nextStart());
}

TEST_F(SessionEndProgramTest, ThePracticeIsKeptWhereAFolderTakesItAndToldAtTheNextStart)
{
    struct Case {
        const char* name;
        bool commitData;        // Else a logout, as SIGTERM brings it.
        bool unwritableCatalog; // A removed stick, a read-only disk.
        fs::path keptIn;
    };
    const fs::path catalog = folder() / "Talvo catalog";
    for (const Case& c : {Case{"commit-data request", true, false, catalog},
                          Case{"logout with an unwritable catalog", false, true, folder() / "data" / "talvo"}}) {
        SCOPED_TRACE(c.name);
        const fs::path own = practice();
        std::optional<UnwritableFolder> blocked;
        if (c.unwritableCatalog && !blocked.emplace(catalog).made()) {
            std::cerr << "no folder that root cannot write without the right to mount: " << c.name << " left out\n";
            continue;
        }
        std::vector<fs::path> kept;
        boxes.clear();
        EXPECT_EQ(0, testsupport::RunProgramWith({own.string()}, dialogs, [&](MainFrame& frame) {
                      frame.runCommand(cmd::DeleteSightingShots);
                      boxes.clear();
                      if (c.commitData) {
                          auto* manager = qGuiApp->findChild<QSessionManager*>();
                          ASSERT_NE(manager, nullptr) << "Qt was built without session management";
                          // A cancelled logout may ask twice: the practice unchanged since is not kept again.
                          emit qGuiApp->commitDataRequest(*manager);
                          emit qGuiApp->commitDataRequest(*manager);
                          EXPECT_TRUE(frame.isVisible());
                          EXPECT_TRUE(frame.document().IsModified());
                      } else {
                          // What the session manager's last word does: a quit sent to the application.
                          QEvent quit(QEvent::Quit);
                          QCoreApplication::sendEvent(qApp, &quit);
                          EXPECT_FALSE(frame.isVisible());
                      }
                      kept = practicesIn(c.keptIn);
                  }));
        blocked.reset();
        ASSERT_EQ(1U, kept.size());
        EXPECT_EQ(3, aimingsIn(kept.front())) << "the sighting aiming was deleted";
        // After a commit-data request the user closes the program, and is asked about the practice as ever.
        EXPECT_EQ(c.commitData ? std::vector<std::string>{"Document was changed. Save changes to this file?"}
                               : std::vector<std::string>{},
                  boxes);
        EXPECT_EQ(std::vector<std::string>{keptNotice(own, kept.front())}, nextStart());
        fs::remove(kept.front());
    }
}

TEST_F(SessionEndProgramTest, SettingsThatCannotBeWrittenAtTheEndAreReported)
{
    // The settings' disk fills up while the program runs: a small file system of its own (root only).
    const fs::path settings = folder() / "talvo";
    fs::create_directories(settings);
    if (::mount("tmpfs", settings.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no disk of its own to fill without root";
    }
    const auto hive = platform::registry::hiveFile(platform::registry::Hive::CurrentUser);
    ASSERT_TRUE(hive);
    EXPECT_EQ(0, testsupport::RunProgramWith({}, dialogs, [&](MainFrame&) {
                  std::ofstream filler(settings / "filler", std::ios::binary);
                  const std::string chunk(4096, 'x');
                  while (filler.write(chunk.data(), chunk.size())) {
                  }
              }));
    (void)::umount2(settings.c_str(), MNT_DETACH); // A test folder: the fixture removes what is left.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ("The settings could not be saved to \"" + hive->string() + "\": the disk is full.", boxes.back());
}

} // namespace
