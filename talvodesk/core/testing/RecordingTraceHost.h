#pragma once

#include "talvodesk/core/trace/TraceViewLogic.h"

#include "interfaces/talvodata/IShot.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <vector>

namespace talvodesk::testsupport {

/// The trace view's host: device and mode as a test sets them, everything the rules ask of it recorded.
class RecordingTraceHost final : public TraceViewHost {
public:
    bool devicePresent() override { return device; }
    bool matchMode() override { return match; }
    // Both sensor outputs are written even without a device. The return value tells whether they
    // apply.
    bool deviceSensors(bool& hasPulse, bool& hasTrigger) override
    {
        hasPulse = sensorPulse;
        hasTrigger = sensorTrigger;
        return device;
    }
    void setTimer(int id, std::chrono::milliseconds period) override { timers[id] = period; }
    void killTimer(int id) override { timers.erase(id); }
    void setPulseFlags(bool withPulse, bool withTrigger) override
    {
        showPulse = withPulse;
        showTrigger = withTrigger;
    }
    bool showsPulse() override { return showPulse; }
    bool showsTrigger() override { return showTrigger; }
    void setPulse(std::uint16_t value) override { pulse = value; }
    void setBeatPhase(int phase) override { beatPhase = phase; }
    void setTriggerValue(int value) override { triggerValue = value; }
    void setTriggerScale(int value) override { triggerScale = value; }
    void layoutPanes() override { ++layouts; }
    void setReplayShot(IShot* shot) override { replayShots.push_back(shot); }
    void setReplayPosition(float seconds) override { positions.push_back(seconds); }
    void startReplay() override { ++replayStarts; }

    bool device = false, match = false, sensorPulse = false, sensorTrigger = false;
    std::map<int, std::chrono::milliseconds> timers;
    bool showPulse = false, showTrigger = false;
    int layouts = 0;
    std::uint16_t pulse = 0;
    // Starting at -1 lets a test tell a value the logic never set from one it set to 0 or 1.
    int beatPhase = -1, triggerValue = -1, triggerScale = -1;
    // Null entries are kept too, so each clearing of the replay shot stays visible.
    std::vector<IShot*> replayShots;
    std::vector<float> positions;
    int replayStarts = 0;
};

} // namespace talvodesk::testsupport
