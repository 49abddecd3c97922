/*
 * Runs the whole program against a recording sound output and scripted fake devices, and checks
 * which installed sounds it plays. The fixture indexes every shipped wave file by its sample
 * bytes, so played() and waitForPlayed() can turn each buffer handed to the output back into a
 * sound name. run() posts the test body to the event loop before RunProgram starts that loop. The
 * body starts a practice, does its work, then stops the practice and exits, so RunProgram returns
 * only once the body has finished. SoundDialogs answers the practice and calibration dialogs
 * without a user, and a parameterised suite repeats one check over several user locales.
 */
#include "platform/fs/ProgramFolder.h"
#include "talvodesk/app/CalibrationDlg.h"
#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/MainFrame.h"
#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/tests/support/ProgramRun.h"
#include "talvodesk/core/frame/LanguageCommands.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/options/StringTable.h"
#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"

#include "talvodata/tests/support/Events.h"

#include "interfaces/talvolink/Guids.h"
#include "platform/com/ClassTable.h"
#include "platform/registry/tests/support/RegistryFixture.h"
#include "platform/sound/WaveDiskFile.h"
#include "platform/sound/tests/support/RecordingBackend.h"
#include "platform/testing/Matchers.h"

#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace talvodesk;
using platform::com::ComPtr;
namespace fs = std::filesystem;

namespace {

// How long waitForPlayed polls before it gives up: 20 s, well beyond the 7.5 s wait in the SP1
// test.
constexpr int kPatienceMs = 20000;

/// Starts every practice on the given event, and runs the calibration dialog as the test says.
class SoundDialogs final : public FrameDialogs {
public:
    // The device in the request is connected before the answer is given. If connecting fails, the
    // dialog counts as cancelled and no practice starts.
    std::optional<StartPracticeChoice> startPractice(QWidget*, const StartPracticeRequest& request) override
    {
        if (FAILED(request.device->put_Connected(VARIANT_TRUE))) {
            return std::nullopt;
        }
        return StartPracticeChoice{event, u"Ann", -1, u"FAKE-0001"};
    }
    void calibrate(QWidget* owner, const CalibrationRequest& request) override
    {
        // With no handler set, calibration is skipped, so tests that never calibrate need not set
        // one.
        if (calibrating) {
            calibrating(owner, request);
        }
    }

    // Set by run() before the frame starts a practice, so every practice uses the event the test
    // asked for.
    ComPtr<IEventParams> event;
    // Stands in for the calibration dialog; empty means calibration does nothing.
    std::function<void(QWidget*, const CalibrationRequest&)> calibrating;
};

/// The program on a recording sound output and a scripted device, with the sounds built beside the tests, which
/// are laid out as they are installed.
class ProgramSoundsTest : public platform::registry::testing::RegistryFixture {
protected:
    // User data goes under the fixture's folder: HOME points there and XDG_DATA_HOME is cleared.
    // Every message box is answered No.
    ProgramSoundsTest()
    {
        setEnvironment("HOME", folder().c_str());
        setEnvironment("XDG_DATA_HOME", nullptr);
        SetMessageBoxAnswerer([](const MessageBoxRequest&) { return IDNO; });
        // Only files whose samples read non-empty are indexed. When two files hold the same bytes,
        // emplace keeps the first one met. Directory order is not fixed, so which of the two names
        // played() reports is not fixed either.
        for (const auto& entry : fs::directory_iterator(platform::fs::dataFolder("sounds"))) {
            const std::string name = entry.path().stem().string();
            if (std::vector<std::uint8_t> data = soundData(name); !data.empty()) {
                m_names.emplace(std::move(data), name);
            }
        }
    }
    // Clears the answerer so a later fixture does not inherit this one.
    ~ProgramSoundsTest() override { SetMessageBoxAnswerer({}); }

    /// Runs the program on `event` with the device's events coming from `device`.
    void run(const char* event, const std::function<void(MainFrame&)>& body)
    {
        // Each output the program opens is a fresh RecordingBackend on the same shared log, so
        // played() sees the sounds of every output.
        const SoundOutput output = [this] {
            return std::make_unique<platform::sound::testing::RecordingBackend>(m_log);
        };
        // A zero-delay timer runs only once RunProgram's loop turns, when the frame exists.
        // Capturing by reference is sound because run() blocks until RunProgram returns.
        QTimer::singleShot(0, qApp, [&] {
            auto* frame = dynamic_cast<MainFrame*>(FrameServices());
            ASSERT_NE(frame, nullptr);
            // From the program's own event manager, as the device's aimings are.
            dialogs.event = talvodata::testsupport::shippedEvent(event);
            // When the program creates CLSID_TalvoDevice, it gets a FakeTalvoDevice wired to the
            // connection point of `device`, so events scripted on `device` reach the program. The
            // factory reads `device` only when called, after it has been assigned.
            platform::com::ClassTable::instance().registerClass(
                {talvolink::CLSID_TalvoDevice, "Test.TalvoDevice.1", "Test.TalvoDevice",
                 [this](REFIID riid, void** object) {
                     auto fake = platform::com::makeComObject<testsupport::FakeTalvoDevice>(device->connectionPoint());
                     fake->modelVersion = 300;
                     return fake->QueryInterface(riid, object);
                 }});
            // StartPractice goes through dialogs.startPractice, which connects the device;
            // devicePresent confirms that happened.
            frame->runCommand(cmd::StartPractice);
            EXPECT_TRUE(frame->devicePresent());
            body(*frame);
            // Stopping and exiting after the body ends the loop, which lets RunProgram return.
            frame->runCommand(cmd::StopPractice);
            frame->runCommand(cmd::Exit);
        });
        // Made before the loop runs, so the posted lambda and the class factory find it.
        device = std::make_unique<testsupport::FakeDevice>(event);
        const std::vector<std::string_view> none;
        // No command-line arguments; the program must exit with 0.
        EXPECT_EQ(0, RunProgram(none, dialogs, output));
    }

    /// The installed sounds played so far, by name, in order.
    std::vector<std::string> played()
    {
        // The log is read under its mutex, so a sound being recorded cannot change it midway.
        std::lock_guard lock(m_log->mutex);
        std::vector<std::string> names;
        // `played` holds indices into `sounds`, so a buffer played twice shows twice. Any buffer
        // that matches no indexed file gets the placeholder name.
        for (const std::size_t sound : m_log->played) {
            const auto found = m_names.find(m_log->sounds[sound]);
            names.push_back(found == m_names.end() ? "(not an installed sound)" : found->second);
        }
        return names;
    }
    /// Waits until the installed sound of this name has played; a sound that another name shares counts too.
    bool waitForPlayed(const std::string& name)
    {
        // An unknown name or an unreadable file gives empty data, and the wait fails at once
        // instead of polling.
        const std::vector<std::uint8_t> wanted = soundData(name);
        return !wanted.empty() &&
               QTest::qWaitFor(
                   [&] {
                       std::lock_guard lock(m_log->mutex);
                       return std::any_of(m_log->played.begin(), m_log->played.end(),
                                          [&](std::size_t sound) { return m_log->sounds[sound] == wanted; });
                   },
                   kPatienceMs);
    }

    SoundDialogs dialogs;
    std::unique_ptr<testsupport::FakeDevice> device;

private:
    /// The samples of an installed sound as the program hands them to the output; empty when there is none.
    static std::vector<std::uint8_t> soundData(const std::string& name)
    {
        platform::sound::CWaveDiskFile wave;
        if (FAILED(wave.Open(platform::fs::dataFolder("sounds") / (name + ".wav"), nullptr,
                             platform::sound::WaveOpenMode::Read))) {
            return {};
        }
        // The buffer is sized from the file's reported sample size, and the read asks for exactly
        // that many bytes.
        std::vector<std::uint8_t> data(wave.GetSize());
        DWORD read = 0;
        (void)wave.Read(data.data(), wave.GetSize(), &read); // a short read shows as an unknown sound
        return data;
    }

    std::shared_ptr<platform::sound::testing::RecordingBackend::Log> m_log =
        std::make_shared<platform::sound::testing::RecordingBackend::Log>();
    /// Sounds by their size, then byte for byte: not by std::vector's <=>, whose memcmp GCC 12 takes for one that
    /// reads past the largest object there can be.
    struct BySizeThenBytes {
        bool operator()(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) const
        {
            // Sizes decide first: 3 bytes sorts before 4 whatever the contents. Only equal sizes
            // are compared with memcmp, so memcmp never reads past either buffer.
            return a.size() != b.size() ? a.size() < b.size() : std::memcmp(a.data(), b.data(), a.size()) < 0;
        }
    };
    // Key is a sound's sample bytes, value its file stem, such as "Attention" or "Load.1034".
    std::map<std::vector<std::uint8_t>, std::string, BySizeThenBytes> m_names;
};

// In SP1, Load is played before Attention, and Unload after the five sighting aimings made once
// the window opens.
TEST_F(ProgramSoundsTest, TheRangeOfficerOfSP1CallsLoadAttentionAndUnloadAroundTheSightingSeries)
{
    run("SP1", [&](MainFrame& frame) {
        ASSERT_TRUE(waitForPlayed("Attention"));
        QTest::qWait(7500); // The window opens 7 s after "Attention".
        // Five aimings sent through the fake device must all count as sighting shots.
        for (int shot = 0; shot < 5; ++shot) {
            (void)device->aiming();
        }
        EXPECT_EQ(frame.sightingShots(), 5U);
        ASSERT_TRUE(waitForPlayed("Unload"));
    });
    std::vector<std::string> prompts = played();
    // Per-shot sounds are dropped so that only the range officer's prompts are compared, in the
    // order they played.
    std::erase_if(prompts, [](const std::string& name) { return name == "Shot" || name.starts_with("Result "); });
    EXPECT_EQ(prompts, (std::vector<std::string>{"Load", "Attention", "Unload"}));
}

/// Where a shot breaks from the centre for AR10 to score `score`: the trace's second point, in its units.
long breachScoring(const char* score)
{
    // A scratch device outside the program, used only to score trial traces.
    testsupport::FakeDevice scratch("AR10");
    // Tries x = 1 to 1999 with a two-point trace, (0,0) then (x,0), and returns the first x whose
    // shot result prints as `score` at one decimal. For example, a result of 9.68 prints as "9.7".
    // It returns 0 when a step fails or no x matches, and the caller asserts against 0.
    for (long x = 1; x < 2000; ++x) {
        ComPtr<IAiming> aiming = scratch.newAiming();
        ComPtr<IAimingTrace> trace;
        ComPtr<IShot> shot;
        float result = 0;
        if (FAILED(aiming->get_Trace(trace.put())) || FAILED(trace->_Add(0, 0)) || FAILED(trace->_Add(x, 0)) ||
            FAILED(aiming->AddShot(VARIANT_FALSE, shot.put())) || FAILED(shot->get_Result(&result))) {
            return 0;
        }
        char text[16];
        std::snprintf(text, sizeof text, "%3.1f", double{result});
        if (std::string_view(text) == score) {
            return x;
        }
    }
    return 0;
}

TEST_F(ProgramSoundsTest, AShotOfNinePointSevenSoundsAndIsSpokenAsResultNinePointSeven)
{
    // The offset from the centre that AR10 scores as 9.7, found before the program starts.
    const long x = breachScoring("9.7");
    ASSERT_NE(x, 0);
    run("AR10", [&](MainFrame& frame) {
        ComPtr<IAiming> aiming = device->newAiming();
        device->startAiming(aiming.get());
        // The point before the shot lies x from the centre, as the scratch trace's second point
        // did, so the shot should score the same.
        device->coordinates(aiming.get(), 2, x, 0);
        (void)device->shot(aiming.get());
        device->coordinates(aiming.get(), 10, 0, 0);
        device->conclude(aiming.get());
        device->finalConclude();
        ComPtr<IShot> current;
        float result = 0;
        ASSERT_TRUE(frame.document().GetCurrentShot(current) && current);
        ASSERT_EQ(S_OK, current->get_Result(&result));
        // The tolerance allows for the one-decimal rounding breachScoring used to pick x.
        EXPECT_NEAR(result, 9.7F, 0.05F);
        ASSERT_TRUE(waitForPlayed("Result 9.7"));
    });
    // Exactly these two sounds, in this order, for the whole run.
    EXPECT_EQ(played(), (std::vector<std::string>{"Shot", "Result 9.7"}));
}

/// A user's locale with its locale id, and the locale of the Language menu's item for the language it reads and
/// hears.
struct UserLocale {
    // Shown as the test's name.
    const char* name;
    // Stored under the Locale setting before the program starts.
    LCID lcid;
    // Matched against LanguageCommand::locale; it also names the language files and the
    // "Load.<language>" sound.
    LCID language;
};

// gtest prints the locale's name in failure messages instead of raw bytes.
void PrintTo(const UserLocale& locale, std::ostream* out)
{
    *out << locale.name;
}

class ProgramLocaleTest : public ProgramSoundsTest, public ::testing::WithParamInterface<UserLocale> {};

TEST_P(ProgramLocaleTest, EveryCountryOfAShippedLanguageReadsItsTableAndHearsItsVoice)
{
    const UserLocale& locale = GetParam();
    const auto root = OpenSettingsRoot();
    ASSERT_TRUE(root);
    // Written before run(), so the program reads this locale when it starts.
    ASSERT_THAT(root->setDword(u"Locale", locale.lcid), IsOk());
    // The string table of the locale's language, loaded directly to give the texts the program
    // should show.
    const auto table = StringTable::load(platform::fs::dataFolder("lang") /
                                         (std::string(LanguageFilesOf(locale.language)->library) + ".lang"));
    ASSERT_TRUE(table) << table.error().detail;
    const auto item = std::find_if(LanguageMenu().begin(), LanguageMenu().end(),
                                   [&](const LanguageCommand& command) { return command.locale == locale.language; });
    ASSERT_NE(item, LanguageMenu().end());
    run("SP1", [&](MainFrame& frame) {
        // String 35100 of the table, up to its first newline, must be the title of the first menu.
        const QString fileMenu = QString::fromStdU16String(*table->find(35100)).section(QLatin1Char('\n'), 0, 0);
        EXPECT_EQ(frame.menuBar()->actions().front()->text(), fileMenu);
        // Command states are refreshed before reading, so the checked mark reflects the current
        // language.
        frame.refreshCommandStates();
        EXPECT_TRUE(frame.action(item->id)->isChecked());
        // For example, both Spanish locales expect "Load.1034".
        EXPECT_TRUE(waitForPlayed("Load." + std::to_string(locale.language)));
    });
}

// Each country maps to the language named in its third field. The name generator gives tests names
// such as Countries/ProgramLocaleTest.es_MX.
INSTANTIATE_TEST_SUITE_P(Countries, ProgramLocaleTest,
                         ::testing::Values(UserLocale{"es_ES", 0x0C0A, 1034}, UserLocale{"es_MX", 0x080A, 1034},
                                           UserLocale{"de_AT", 0x0C07, 1031}, UserLocale{"fr_CA", 0x0C0C, 1036},
                                           UserLocale{"pt_PT", 0x0816, 1046}, UserLocale{"ar_EG", 0x0C01, 1025},
                                           UserLocale{"zh_SG", 0x1004, 2052}, UserLocale{"zh_HK", 0x0C04, 1028}),
                         [](const ::testing::TestParamInfo<UserLocale>& tried) {
                             return std::string(tried.param.name);
                         });

TEST_F(ProgramSoundsTest, TheCalibrationDialogPlaysTheShotSound)
{
    bool calibrated = false;
    // A real calibration dialog is shown, one aiming is sent while it is open, and the dialog is
    // then accepted.
    dialogs.calibrating = [&](QWidget* owner, const CalibrationRequest& request) {
        CCalibrationDlg dialog(request, owner);
        dialog.show();
        (void)device->aiming();
        dialog.done(QDialog::Accepted);
        calibrated = true;
    };
    run("AR10", [&](MainFrame& frame) { frame.runCommand(cmd::AdjustSensor); });
    EXPECT_TRUE(calibrated);
    // The only sound in the whole run is the shot heard during calibration.
    EXPECT_EQ(played(), std::vector<std::string>{"Shot"});
}

} // namespace
