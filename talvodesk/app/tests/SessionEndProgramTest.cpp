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
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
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

LONG aimingsIn(const fs::path& practice)
{
    platform::com::ComPtr<ITalvoDocument> document;
    EXPECT_EQ(S_OK, CoCreateInstance(talvodata::CLSID_TalvoDocument, nullptr, CLSCTX_ALL, ITalvoDocument::kIid,
                                     document.putVoid()));
    EXPECT_EQ(S_OK, document->put_FileName(platform::com::Bstr(practice.string()).get()));
    EXPECT_EQ(S_OK, document->Load());
    platform::com::ComPtr<IAimingCollection> aimings;
    LONG count = -1;
    if (SUCCEEDED(document->get_Aimings(aimings.put()))) {
        EXPECT_EQ(S_OK, aimings->get_Count(&count));
    }
    return count;
}

/// The program with its user folders in a temporary folder; message boxes answered Yes and recorded.
class SessionEndProgramTest : public platform::registry::testing::RegistryFixture {
protected:
    SessionEndProgramTest()
    {
        setEnvironment("HOME", folder().c_str());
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
        const fs::path path = folder() / "ann.talvo";
        EXPECT_TRUE(talvowatch::testsupport::writePractice(path, spec));
        return path;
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
    EXPECT_NE(std::string::npos,
              textOf(folder() / "program.err")
                  .find("the session ended; the modified practice was kept as \"" + kept.front().string() + "\""))
        << textOf(folder() / "program.err");
    const auto root = OpenSettingsRoot();
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->dword(u"Zoomed")) << "the frame's placement";
    EXPECT_TRUE(root->dword(u"Locale"));
    EXPECT_TRUE(root->openSubkey(u"Options")) << "the options";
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
