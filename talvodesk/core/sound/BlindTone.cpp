/*
 * Produces a looping tone whose pitch follows the score under the aiming point and whose stereo
 * position follows its horizontal offset. CreateStreamedTone hands a wave generator to a streaming
 * sound while keeping a reference to it, so later pitch changes reach the buffer refills.
 * FeedBlindTone scores the point, looks up the pitch for that score in the options, moves the
 * tone, and starts it once.
 */
#include "talvodesk/core/sound/BlindTone.h"

#include "talvodesk/core/options/Options.h"

#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "platform/com/ComPtr.h"
#include "platform/sound/GenWaveFile.h"
#include "platform/sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace talvodesk {

using platform::com::ComPtr;
namespace sound = platform::sound;

namespace {

constexpr DWORD kToneRate = 22050;
constexpr WORD kToneBits = 16;
constexpr DWORD kTonePieces = 2;
// A tenth of a second of 16-bit mono per piece, so a new pitch is heard within about that.
constexpr DWORD kTonePieceBytes = kToneRate * 2 / kTonePieces / 5;
// The 3D control flag is what lets setPosition find a 3D buffer.
constexpr DWORD kToneFlags =
    sound::DSBCAPS_CTRL3D | sound::DSBCAPS_CTRLPOSITIONNOTIFY | sound::DSBCAPS_GETCURRENTPOSITION2;

class StreamedTone final : public BlindTone {
public:
    StreamedTone(std::unique_ptr<sound::CStreamingSound> sound, sound::CGenWaveFile& generator)
        : m_sound(std::move(sound)), m_generator(generator)
    {
    }

    void setFrequency(float hertz) override { m_generator.setFrequency(hertz); }
    void setPosition(float x) override
    {
        // Without a 3D buffer the position is left unchanged.
        if (sound::SoundBuffer* buffer = m_sound->Get3DBufferInterface(0)) {
            buffer->setPosition(x, 0.0F, 0.0F);
        }
    }
    bool isPlaying() const override { return m_sound->IsSoundPlaying(); }
    // A tone that cannot play leaves the aiming silent.
    void playLooping() override { (void)m_sound->Play(0, sound::DSBPLAY_LOOPING, 0, 0xFFFFFFFF, 0); }
    void stop() override { (void)m_sound->Stop(); } // Fails only without buffers: nothing plays.

private:
    std::unique_ptr<sound::CStreamingSound> m_sound;
    // Owned by m_sound, which reads it on its refill thread.
    sound::CGenWaveFile& m_generator;
};

} // namespace

std::unique_ptr<BlindTone> CreateStreamedTone(sound::CSoundManager& manager)
{
    // The tone starts at zero hertz until FeedBlindTone sets a pitch.
    auto generator = std::make_unique<sound::CGenWaveFile>(kToneRate, kToneBits, 0xFFFFFFFF);
    generator->setFrequency(0.0F);
    // The reference is taken before the generator is moved into the streaming sound, which then
    // owns it.
    sound::CGenWaveFile& kept = *generator;
    std::unique_ptr<sound::CStreamingSound> streamed;
    // A failed creation or a null result yields no tone, and FeedBlindTone then does nothing.
    if (FAILED(manager.CreateStreaming(&streamed, std::move(generator), kToneFlags, kTonePieces, kTonePieceBytes)) ||
        !streamed) {
        return nullptr;
    }
    return std::make_unique<StreamedTone>(std::move(streamed), kept);
}

// Checks five target centres 250 apart along x, and the first centre within reach decides the
// score. For example, with subTarget 1 and point (260, 0), the centre at 250 is 10 away, which is
// within 80, so the result is 10. With subTarget 2 and point (0, 22), the distance 22 exceeds 20
// but is within 22.5, so the result is 9.
int BiathlonToneScore(float x, float y, long subTarget)
{
    const float inner = subTarget == 2 ? 20.0F : 80.0F;
    const float outer = subTarget == 2 ? 45.0F : 115.0F;
    for (const float centre : {-500.0F, -250.0F, 0.0F, 250.0F, 500.0F}) {
        const float d = std::hypot(x - centre, y);
        if (d <= inner) {
            return 10;
        }
        if (d <= outer * 0.5F) {
            return 9;
        }
    }
    return 0;
}

void FeedBlindTone(const COptions& options, BlindTone* tone, IEventParams* event, bool biathlon, long subTarget,
                   float x, float y)
{
    // When sound or the tone generator is off, the tone is neither changed nor started.
    if (!options.soundEnabled || !options.blindGen || !tone || !event) {
        return;
    }
    int score = 0;
    if (biathlon) {
        score = BiathlonToneScore(x, y, subTarget);
    } else {
        float points = 0;
        // A failed score query leaves the score at 0; 9.7 points truncate to 9.
        if (SUCCEEDED(event->GetPointScore(x, y, 1, &points))) {
            score = static_cast<int>(points);
        }
    }
    // Clamping keeps the table index between 0 and 10.
    score = std::clamp(score, 0, 10);
    tone->setFrequency(static_cast<float>(options.blindGenFrequency[static_cast<std::size_t>(score)]));

    ComPtr<ITargetParams> face;
    float formWidth = 0;
    if (SUCCEEDED(event->get_Target(1, face.put())) && face && SUCCEEDED(face->get_FormWidth(&formWidth)) &&
        formWidth > 0) {
        // This computes x * 40 / (3 * formWidth). For example, x = 150 with formWidth 1000 gives
        // 2. Without a face or a positive width, the position stays where it was.
        tone->setPosition(x * 20.0F / formWidth * 10.0F / 15.0F);
    }
    // Starting only when silent means repeated feeds change pitch and position without restarting
    // playback.
    if (!tone->isPlaying()) {
        tone->playLooping();
    }
}

} // namespace talvodesk
