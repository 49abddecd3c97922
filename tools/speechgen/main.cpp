// Speaks every sound of one language into a folder, one process for all of them: the prompts and results of its
// word list (data/sounds/<voice>.txt), each as <name>.wav, trimmed of the quiet at both ends and levelled.
// Usage: speechgen <espeak-ng voice> <word list> <folder>
#include "tools/soundgen/MonoWave.h"
#include "tools/speechgen/SpokenLines.h"
#include "tools/speechgen/Voice.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: speechgen <espeak-ng voice> <word list> <folder>\n");
        return 2;
    }
    std::string error;
    const auto lines = speechgen::spokenLines(argv[2], error);
    const auto voice = lines ? speechgen::Voice::open(argv[1], error) : nullptr;
    if (!voice) {
        std::fprintf(stderr, "speechgen: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path folder = argv[3];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (const speechgen::SpokenLine& line : *lines) {
        const auto spoken = voice->speak(line.words);
        const auto samples =
            spoken ? speechgen::trimmedAndLevelled(*spoken, voice->sampleRate()) : std::vector<std::int16_t>{};
        const std::filesystem::path path = folder / (line.name + ".wav");
        if (samples.empty()) {
            std::fprintf(stderr, "speechgen: espeak-ng says nothing for \"%s\" (%s)\n", line.words.c_str(),
                         line.name.c_str());
            return 1;
        }
        if (!soundgen::writeMonoWave(path, samples, voice->sampleRate())) {
            std::fprintf(stderr, "speechgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
