#include "tools/speechgen/SpokenLines.h"

#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path soundsSource()
{
    const char* source = std::getenv("TALVO_SOURCE_DIR");
    return fs::path(source ? source : ".") / "data" / "sounds";
}

/// What espeak-ng's program prints with `arguments`, reading `input` (a descriptor) when it is not -1. Nothing when
/// it cannot be run or fails.
std::optional<std::string> espeakOutput(const std::vector<std::string>& arguments, int input = -1)
{
    const platform::fs::testing::TemporaryFolder folder;
    std::vector<platform::fs::testing::ChildDescriptor> descriptors{{1, folder / "output"}};
    if (input != -1) {
        descriptors.push_back({0, {}, input});
    }
    const pid_t pid = platform::fs::testing::startProgram(TALVO_ESPEAK, arguments, {}, descriptors);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::ifstream output(folder / "output");
    return std::string(std::istreambuf_iterator<char>(output), {});
}

/// What espeak-ng's program says for each of `lines` in `voice`, in its phoneme notation, all from one run: a
/// line's clauses with " | " between. Nothing when espeak-ng cannot be run.
std::optional<std::vector<std::string>> phonemesOf(const std::string& voice,
                                                   const std::vector<speechgen::SpokenLine>& lines)
{
    const platform::fs::testing::TemporaryFolder folder;
    {
        // A blank line ends a paragraph, which espeak-ng answers with a blank line of its own.
        std::ofstream text(folder / "text");
        for (const speechgen::SpokenLine& line : lines) {
            text << line.words << "\n\n";
        }
    }
    // Read from its input, espeak-ng speaks a line at a time, as speechgen speaks each sound.
    const int text = open((folder / "text").c_str(), O_RDONLY | O_CLOEXEC);
    const auto output = espeakOutput({"-q", "-x", "-v", voice}, text);
    close(text);
    if (!output) {
        return std::nullopt;
    }
    std::vector<std::string> said;
    std::istringstream phonemes(*output);
    std::string clause;
    bool within = false;
    while (std::getline(phonemes, clause)) {
        if (clause.empty()) {
            within = false;
        } else if (within) {
            said.back() += " | " + clause;
        } else {
            said.push_back(clause);
            within = true;
        }
    }
    return said;
}

/// The release of the installed espeak-ng, as its program names it ("eSpeak NG text-to-speech: 1.51  Data at:
/// ..."): the word after the first colon. Nothing when it cannot be run or names none.
std::optional<std::string> installedRelease()
{
    const auto version = espeakOutput({"--version"});
    const std::size_t colon = version ? version->find(':') : std::string::npos;
    std::string release;
    if (colon != std::string::npos) {
        std::istringstream(version->substr(colon + 1)) >> release;
    }
    return release.empty() ? std::nullopt : std::optional(release);
}

/// The release of espeak-ng a transcription was checked with, as its first line names it ("# The phonemes
/// espeak-ng 1.51 says for ..."); empty when it names none.
std::string checkedRelease(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    std::smatch release;
    return std::regex_search(line, release, std::regex("^# The phonemes espeak-ng (\\S+) says")) ? release[1].str()
                                                                                                 : std::string();
}

/// The reviewed transcription of a word list: the phonemes of each sound by its name.
std::map<std::string, std::string> reviewed(const fs::path& file)
{
    std::map<std::string, std::string> phonemes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        if (!line.starts_with('#') && tab != std::string::npos) {
            phonemes[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return phonemes;
}

// Each word list has beside it the phonemes espeak-ng says for every one of its sounds, read and found to say the
// words right with the release it names. A changed voice or word list fails here until someone has checked the new
// phonemes as well; what espeak-ng says now is printed in the transcription's own form. Another release of
// espeak-ng says some words otherwise, though nothing is wrong: its languages are not compared, and the test says
// so as it skips, unless TALVO_PHONEMES_STRICT is set (as CI sets it), where that fails.
TEST(PhonemesTest, EverySoundOfEveryLanguageIsSaidAsItsCheckedTranscription)
{
    const auto installed = installedRelease();
    ASSERT_TRUE(installed) << TALVO_ESPEAK << " cannot be run or names no release";
    int languages = 0;
    std::map<std::string, std::set<std::string>> uncheckedByRelease;
    for (const auto& entry : fs::directory_iterator(soundsSource())) {
        const std::string voice = entry.path().stem().string();
        if (entry.path().extension() != ".txt" || voice == "languages") {
            continue;
        }
        SCOPED_TRACE(voice);
        ++languages;
        const fs::path transcription = soundsSource() / (voice + ".phonemes");
        const std::string checked = checkedRelease(transcription);
        ASSERT_FALSE(checked.empty()) << transcription << " does not name the espeak-ng release it was checked with";
        if (checked != *installed) {
            uncheckedByRelease[checked].insert(voice);
            continue;
        }
        std::string error;
        const auto lines = speechgen::spokenLines(entry.path(), error);
        ASSERT_TRUE(lines) << error;
        const auto said = phonemesOf(voice, *lines);
        ASSERT_TRUE(said) << TALVO_ESPEAK << " cannot be run";
        ASSERT_EQ(said->size(), lines->size());
        const auto expected = reviewed(transcription);
        std::ostringstream now;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const speechgen::SpokenLine& line = (*lines)[i];
            const auto found = expected.find(line.name);
            EXPECT_EQ(found == expected.end() ? "(none)" : found->second, (*said)[i])
                << line.name << ": " << line.words;
            now << line.name << '\t' << (*said)[i] << '\n';
        }
        EXPECT_EQ(expected.size(), lines->size()) << "names in " << voice << ".phonemes that are not spoken";
        if (HasFailure()) {
            std::cout << "espeak-ng says for " << voice << ".txt:\n" << now.str();
        }
    }
    EXPECT_GE(languages, 17); // The eighteen languages, Chinese speaking one list in both scripts.
    if (uncheckedByRelease.empty()) {
        return;
    }
    std::ostringstream reason;
    reason << "espeak-ng " << *installed << " is installed;";
    for (const auto& [release, voices] : uncheckedByRelease) {
        reason << " the phonemes of";
        for (const std::string& voice : voices) {
            reason << ' ' << voice;
        }
        reason << " were checked with " << release << ";";
    }
    reason << " those languages are not compared";
    if (std::getenv("TALVO_PHONEMES_STRICT")) {
        FAIL() << reason.str();
    }
    GTEST_SKIP() << reason.str();
}

} // namespace
