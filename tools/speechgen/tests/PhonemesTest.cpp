#include "tools/speechgen/SpokenLines.h"

#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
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
    const pid_t pid = platform::fs::testing::startProgram(TALVO_ESPEAK, {"-q", "-x", "-v", voice}, {},
                                                          {{0, {}, text}, {1, folder / "phonemes"}});
    close(text);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    std::vector<std::string> said;
    std::ifstream phonemes(folder / "phonemes");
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
// words right. A changed voice or word list fails here until someone has checked the new phonemes as well; what
// espeak-ng says now is printed in the transcription's own form.
TEST(PhonemesTest, EverySoundOfEveryLanguageIsSaidAsItsCheckedTranscription)
{
    int languages = 0;
    for (const auto& entry : fs::directory_iterator(soundsSource())) {
        const std::string voice = entry.path().stem().string();
        if (entry.path().extension() != ".txt" || voice == "languages") {
            continue;
        }
        SCOPED_TRACE(voice);
        ++languages;
        std::string error;
        const auto lines = speechgen::spokenLines(entry.path(), error);
        ASSERT_TRUE(lines) << error;
        const auto said = phonemesOf(voice, *lines);
        ASSERT_TRUE(said) << TALVO_ESPEAK << " cannot be run";
        ASSERT_EQ(said->size(), lines->size());
        const auto expected = reviewed(soundsSource() / (voice + ".phonemes"));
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
}

} // namespace
