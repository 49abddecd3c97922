#include "tools/speechgen/Voice.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace speechgen {

namespace {

// Words a minute, as the voices spoke the prompts when they were made one by one.
constexpr int kRate = 150;
// Sound is where the loudness over the last 20 ms stays above 0.5 % of full scale for 5 ms on end.
constexpr double kQuiet = 0.005 * 32767;
constexpr std::uint32_t kLoudnessWindowsASecond = 50;
constexpr std::uint32_t kSoundRunsASecond = 200;

/// Where the synthesis callback puts the samples of the words being spoken.
std::vector<std::int16_t>* s_spoken = nullptr;

int collect(short* samples, int count, espeak_EVENT*)
{
    if (samples != nullptr && count > 0 && s_spoken != nullptr) {
        s_spoken->insert(s_spoken->end(), samples, samples + count);
    }
    return 0; // Go on speaking.
}

/// Where the sound begins: the first sample of the first run of sound, or the size when all is quiet.
std::size_t soundStart(const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    const std::size_t window = std::max<std::size_t>(rate / kLoudnessWindowsASecond, 1);
    const std::size_t run = std::max<std::size_t>(rate / kSoundRunsASecond, 1);
    const double quietSum = kQuiet * kQuiet * static_cast<double>(window);
    double sum = 0; // Of the squares of the window's samples, the ones before the first counting as silence.
    std::size_t loud = 0;
    const auto square = [](std::int16_t sample) { return static_cast<double>(sample) * sample; };
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += square(samples[i]);
        if (i >= window) {
            sum -= square(samples[i - window]);
        }
        loud = sum > quietSum ? loud + 1 : 0;
        if (loud == run) {
            return i + 1 - run;
        }
    }
    return samples.size();
}

} // namespace

std::unique_ptr<Voice> Voice::open(const std::string& name, std::string& error)
{
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate <= 0) {
        error = "espeak-ng cannot be initialised";
        return nullptr;
    }
    auto voice = std::unique_ptr<Voice>(new Voice(static_cast<std::uint32_t>(rate)));
    espeak_SetSynthCallback(collect);
    // As the espeak-ng program takes its -v: a voice's file name, else a language the voices speak ("fr-fr").
    espeak_VOICE language{};
    language.languages = name.c_str();
    if ((espeak_SetVoiceByName(name.c_str()) != EE_OK && espeak_SetVoiceByProperties(&language) != EE_OK) ||
        espeak_SetParameter(espeakRATE, kRate, 0) != EE_OK) {
        error = "espeak-ng has no voice \"" + name + "\"";
        return nullptr;
    }
    return voice;
}

Voice::~Voice()
{
    (void)espeak_Terminate(); // Nothing is left to speak; the process ends next.
}

std::optional<std::vector<std::int16_t>> Voice::speak(const std::string& words)
{
    std::vector<std::int16_t> samples;
    s_spoken = &samples;
    // As the espeak-ng program speaks its text: phonemes within [[ ]], and a sentence's pause at the end.
    const espeak_ERROR spoken = espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0,
                                             espeakCHARS_UTF8 | espeakPHONEMES | espeakENDPAUSE, nullptr, nullptr);
    s_spoken = nullptr;
    if (spoken != EE_OK) {
        return std::nullopt;
    }
    return samples;
}

std::vector<std::int16_t> trimmedAndLevelled(const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    std::vector<std::int16_t> reversed(samples.rbegin(), samples.rend());
    const std::size_t first = soundStart(samples, rate);
    const std::size_t last = samples.size() - soundStart(reversed, rate);
    if (first >= last) {
        return {};
    }
    std::vector<std::int16_t> kept(samples.begin() + static_cast<std::ptrdiff_t>(first),
                                   samples.begin() + static_cast<std::ptrdiff_t>(last));
    const auto peak = std::abs(int{*std::max_element(
        kept.begin(), kept.end(), [](std::int16_t a, std::int16_t b) { return std::abs(int{a}) < std::abs(int{b}); })});
    const double gain = 32767.0 * std::pow(10.0, -1.0 / 20.0) / std::max(peak, 1);
    for (std::int16_t& sample : kept) {
        sample = static_cast<std::int16_t>(std::lround(sample * gain));
    }
    return kept;
}

} // namespace speechgen
