/*
 * Decides, in a fixed order, which part of the frame handles a pressed key before normal dispatch.
 * Escape closes the print preview or leaves full screen. Ctrl with a zoom digit sets the target
 * zoom outside the preview. Then the accelerators, the focused info view, the visible trace view's
 * rules and the focused series view each get the key in turn. The first that takes it returns true
 * and stops the chain.
 */
#include "talvodesk/core/frame/FrameKeys.h"

#include "talvodesk/core/frame/CommandIds.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/options/ViewStrings.h"

namespace talvodesk {

namespace {

constexpr float kPiezoStep = 0.1F;

void StepPiezoRejectInterval(float step, PracticeDevice& device, FrameKeyTargets& frame, COptions& options)
{
    // Clamped at zero with no upper bound: 0.05 - 0.1 gives 0. Options, device and status text all
    // get the same value.
    float seconds = options.piezoRejectInterval + step;
    if (seconds < 0.0F) {
        seconds = 0.0F;
    }
    options.piezoRejectInterval = seconds;
    device.SetPiezoRejectInterval(seconds);
    frame.SetStatusText(PiezoRejectIntervalText(seconds, frame.LoadString(strings::kPiezoRejectIntervalText)));
}

bool TraceViewRules(const KeyDown& key, FrameKeyTargets& frame, COptions& options)
{
    PracticeDevice* device = frame.Device();
    if (device && key.control && key.virtualKey == 'Q') {
        device->AddShot();
        return true;
    }
    if (device && key.virtualKey == kKeyEnter) {
        frame.SendCommand(cmd::ResetTraceTarget);
        return true;
    }
    // The step does not consume the key; it still goes on to TraceViewKey below.
    if (device && (key.virtualKey == kKeyAdd || key.virtualKey == kKeySubtract)) {
        StepPiezoRejectInterval(key.virtualKey == kKeyAdd ? kPiezoStep : -kPiezoStep, *device, frame, options);
    }
    return frame.TraceViewKey(key);
}

} // namespace

std::u16string PiezoRejectIntervalText(float seconds, std::u16string_view format)
{
    return FormatFloat(seconds, format);
}

bool PreTranslateKey(const KeyDown& key, FrameKeyTargets& frame, COptions& options)
{
    // Escape with neither a preview nor full screen falls through to the later handlers.
    if (key.virtualKey == kKeyEscape) {
        if (frame.HasPrintPreview()) {
            frame.PostCommand(cmd::PreviewClose);
            return true;
        }
        if (frame.IsFullScreen()) {
            frame.PostCommand(cmd::FullScreen);
            return true;
        }
    }
    if (key.control && !frame.HasPrintPreview()) {
        if (const int zoom = ZoomOfDigitKey(key.virtualKey); zoom > 0) {
            frame.SetTargetZoom(zoom);
            return true;
        }
    }
    if (frame.TranslateAccelerator(key)) {
        return true;
    }
    if (frame.InfoViewHasFocus() && frame.InfoViewPreTranslate(key)) {
        return true;
    }
    if (frame.TraceViewVisible() && TraceViewRules(key, frame, options)) {
        return true;
    }
    return frame.SeriesViewHasFocus() && frame.SeriesViewNavigate(key);
}

} // namespace talvodesk
