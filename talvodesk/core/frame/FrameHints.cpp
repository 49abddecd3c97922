/*
 * Turns the document's update hints and the frame's timer expiries into changes of FrameFlags and
 * calls on FrameActions. onTimer kills each one-shot timer as it fires, then acts only if the flag
 * that armed it is still set, so a hint that clears the flag meanwhile cancels the action. The
 * command-state timer keeps running.
 */
#include "talvodesk/core/frame/FrameHints.h"

#include "talvodesk/core/options/Options.h"

namespace talvodesk {

namespace {

constexpr std::chrono::milliseconds kStatusPeriod{500};
constexpr std::chrono::milliseconds kAfterShotPeriod{1000};
constexpr std::chrono::milliseconds kSpeakPeriod{500};

std::chrono::milliseconds seconds(std::uint32_t value)
{
    // The value is widened to 64 bits before multiplying, so even 4294967295 seconds cannot
    // overflow.
    return std::chrono::milliseconds(std::int64_t{value} * 1000);
}

} // namespace

void FrameHintReactions::startAutoReplay()
{
    // With a delay, the pending flag stays set until the auto-replay timer fires. With zero, the
    // flag is cleared and the replay starts at once.
    if (m_options.autoReplaySec >= 1) {
        m_timers.start(FrameTimers::kAutoReplay, seconds(m_options.autoReplaySec));
        return;
    }
    flags.autoReplayPending = false;
    m_actions.startReplay();
}

void FrameHintReactions::onDocumentChanged(DocumentHint hint)
{
    if (hint == HintReset || hint == HintLanguage) {
        flags.replayAll = false;
        flags.oneSecondAfterShot = false;
    }
    m_actions.refreshStatus();
    m_actions.refreshCommandStates();
    // Expert visibility is reapplied only after a reset, not after the other refresh-only hints.
    if (hint == HintReset) {
        m_actions.applyExpertVisibility();
    }
    // A save changes nothing the printed page shows.
    if (hint != HintSaved) {
        m_actions.refreshPrintPreview();
    }
}

void FrameHintReactions::onUpdate(DocumentHint hint, const HintPayload& payload)
{
    switch (hint) {
    case HintReset:
    case HintLanguage:
    case HintSaved:
    case HintShooterName:
    case HintComments:
        onDocumentChanged(hint);
        break;
    case HintCurrentShot:
        // A different current shot ends replay-all and cancels any pending auto replay.
        flags.replayAll = false;
        flags.autoReplayPending = false;
        break;
    case HintShotParameters:
        m_actions.refreshPrintPreview();
        break;
    case HintStartAiming:
        flags.aimingOpen = true;
        flags.replayAll = false;
        flags.autoReplayPending = false;
        flags.oneSecondAfterShot = false;
        if (m_options.autoSwitchToTrace != 0) {
            m_actions.switchToView(cmd::ViewTrace);
        }
        m_actions.refreshCommandStates();
        break;
    case HintShotAdded:
        onShotAdded(payload.get<ShotAddedHint>());
        break;
    case HintConcludeAiming:
        // With forced replay, the replay follows every concluded aiming, so the still-open aiming
        // is released first. Otherwise the replay waits for the final conclude below.
        if (m_options.forceReplay != 0 && flags.autoReplayPending) {
            m_actions.releaseOpenAiming();
            startAutoReplay();
        }
        break;
    case HintFinalConcludeAiming:
        flags.aimingOpen = false; // Before the replay, which an open aiming refuses.
        if (m_options.forceReplay == 0 && flags.autoReplayPending) {
            startAutoReplay();
        }
        break;
    case HintReplayQuery:
        // The answer is only ever set to true, and only while an aiming is open; otherwise it
        // keeps what the asker put there.
        if (const auto* query = payload.get<AnswerHint>(); query && query->answer && flags.aimingOpen) {
            *query->answer = true;
        }
        break;
    case HintReplayStart:
        m_actions.switchToView(cmd::ViewTrace);
        break;
    case HintReplayEnd:
        if (flags.replayAll) {
            // Replay-all continues after a pause of replayAllPause seconds, through
            // kReplayAllPause in onTimer.
            m_timers.start(FrameTimers::kReplayAllPause, seconds(m_options.replayAllPause));
        }
        m_actions.refreshCommandStates();
        break;
    case HintTraceOffset:
        flags.replayAll = false;
        flags.autoReplayPending = false;
        // The flags above are cleared even when the payload carries no offset.
        if (const auto* offset = payload.get<TraceOffsetHint>()) {
            m_actions.addSensorCorrection(offset->dx, offset->dy);
        }
        break;
    case HintModel:
    case HintShowSightings:
    case HintPosition:
    case HintNewCoordinates:
    case HintReplayPause:
    case HintPulse:
    case HintPracticeStart:
    case HintMatch:
    case HintPracticeStop:
    case HintTrigger:
    case HintReplayRunning:
    case HintPositionSet:
    case HintHeartBeat:
    case HintExpertMode:
        break;
    }
}

void FrameHintReactions::onShotAdded(const ShotAddedHint* added)
{
    // A new shot replaces any shot still waiting to be spoken. A missing payload clears it and
    // starts no speak timer.
    flags.shotToSpeak = platform::com::ComPtr<IShot>(added ? added->shot : nullptr);
    if (flags.shotToSpeak) {
        m_timers.start(FrameTimers::kSpeakResult, kSpeakPeriod);
    }
    m_actions.playSound(u"Shot");
    flags.replayAll = false;
    m_timers.start(FrameTimers::kAfterShot, kAfterShotPeriod);
    m_actions.refreshStatus();
    m_actions.refreshCommandStates();
    m_actions.refreshPrintPreview();
}

void FrameHintReactions::onTimer(int id, std::chrono::milliseconds now)
{
    switch (id) {
    case FrameTimers::kCommandState:
        m_actions.refreshCommandStates();
        // Example: with the mark at 0, ticks at 300 and 600 ms refresh the status only at 600.
        // That becomes the new mark, so the next refresh comes at 1100 ms or later.
        if (now - m_lastStatusMark >= kStatusPeriod) {
            m_lastStatusMark = now;
            m_actions.refreshStatus();
        }
        break;
    case FrameTimers::kReplayAllPause:
        m_timers.kill(id);
        if (flags.replayAll) {
            m_actions.replayNextShot();
        }
        break;
    case FrameTimers::kAfterShot:
        m_timers.kill(id);
        flags.oneSecondAfterShot = true;
        m_actions.refreshCommandStates();
        break;
    case FrameTimers::kAutoReplay:
        m_timers.kill(id);
        // If a current-shot, start-aiming or trace-offset hint cleared the pending flag meanwhile,
        // no replay starts.
        if (flags.autoReplayPending) {
            flags.autoReplayPending = false;
            m_actions.startReplay();
        }
        break;
    case FrameTimers::kSpeakResult:
        m_timers.kill(id);
        if (flags.shotToSpeak) {
            m_actions.speakResult(flags.shotToSpeak.get());
            flags.shotToSpeak = {};
        }
        break;
    default:
        break;
    }
}

} // namespace talvodesk
