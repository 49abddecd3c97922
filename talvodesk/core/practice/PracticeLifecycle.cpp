/*
 * Runs a practice from start to stop on a device that the frame creates. OnStartPractice makes the
 * device and runs the start dialog. BeginPractice then resets the data, picks the F coefficient
 * and sub-target, starts the run through a device port, tells the views, subscribes the event
 * sink, and arms range pacing or calibration. OnStopPractice undoes this in order, stores the F
 * coefficient and drops a practice without shots, while OnCalibration drops the subscription
 * around its dialog. A set m_device means a practice is starting or running, and the handlers
 * check it again after each dialog, since a stop may come while one is open.
 */
#include "talvodesk/core/practice/PracticeLifecycle.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/practice/PracticeDevice.h"
#include "talvodesk/core/practice/PracticeRun.h"

#include "interfaces/talvolink/Guids.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/time/Clock.h"

#include <cstdint>
#include <string_view>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

constexpr LONG kSubDevice = 1;
constexpr long kProne = 0;
constexpr long kProneSubTarget = 2;
constexpr long kStandingSubTarget = 1;

// Empty for a null event or a failed read.
std::u16string shortNameOf(IEventParams* event)
{
    Bstr name;
    if (!event || FAILED(event->get_ShortName(name.put()))) {
        return {};
    }
    return std::u16string(name.view());
}

/// The named value as text; empty when absent or of another type.
std::u16string textValue(IEventParams* event, const char* key)
{
    Variant value;
    if (!event || FAILED(event->get_Value(Bstr(key).get(), value.put())) || value.type() != VT_BSTR) {
        return {};
    }
    return std::u16string(platform::com::viewOf(value.get().bstrVal));
}

// True only when every call in the chain succeeds and the shot count is above 0; any failure
// counts as no shots.
bool hasAnyShot(CTalvoData& data)
{
    ComPtr<IAimingCollection> aimings;
    ComPtr<IShotCollection> shots;
    LONG count = 0;
    ITalvoDocument* document = data.document();
    return document && SUCCEEDED(document->get_Aimings(aimings.put())) && aimings &&
           SUCCEEDED(aimings->get_Shots(VARIANT_TRUE, shots.put())) && shots && SUCCEEDED(shots->get_Count(&count)) &&
           count > 0;
}

} // namespace

// The first matching rule wins: AR10 gives 35 and AP10 gives 12, then any three-position event 40,
// then SBP50 10 and biathlon 15. After that the "gun" value decides, with pistol 10, rifle 30 and
// 15 for anything else.
long DefaultFCoefficient(IEventParams* event)
{
    const std::u16string shortName = shortNameOf(event);
    if (shortName == u"AR10") {
        return 35;
    }
    if (shortName == u"AP10") {
        return 12;
    }
    if (EventHasThreePositions(event)) {
        return 40;
    }
    if (shortName == u"SBP50") {
        return 10;
    }
    if (shortName == kBiathlonShortName) {
        return 15;
    }
    const std::u16string gun = textValue(event, "gun");
    if (gun == u"pistol") {
        return 10;
    }
    return gun == u"rifle" ? 30 : 15;
}

// Prone (0) maps to sub-target 2, and every other position maps to 1.
long BiathlonSubTarget(long position)
{
    return position == kProne ? kProneSubTarget : kStandingSubTarget;
}

// The sink is made once with the run, and every subscription reuses it.
PracticeLifecycle::PracticeLifecycle(Services services)
    : m_services(services), m_sink(platform::com::makeComObject<DeviceEventSink>(services.run))
{
}

PracticeLifecycle::~PracticeLifecycle()
{
    m_sink->Detach();
}

long PracticeLifecycle::ModelVersion() const
{
    LONG version = 0;
    // 0 when no device is held or the model cannot be read.
    return m_device && SUCCEEDED(m_device->get_ModelVersion(&version)) ? version : 0;
}

bool PracticeLifecycle::OnStartPractice(const std::u16string& eventName, const std::u16string& shooterName)
{
    // A practice that is already starting or running refuses a second start.
    if (m_device) {
        return false;
    }
    m_services.frame.ClearReplayAll();
    // Taken before the device exists; BeginPractice uses it to decide whether to hide the series
    // pane.
    const bool documentWasOpen = m_services.data.IsValid();
    m_device = m_services.frame.CreateDevice();
    if (!m_device) {
        return false;
    }
    // A stop while the dialog runs releases the frame's device; the dialog keeps its own until it returns.
    const platform::com::ComPtr<ITalvoDevice> device = m_device;
    const std::optional<StartPracticeChoice> choice =
        m_services.frame.RunStartDialog(device.get(), eventName, shooterName);
    // An empty m_device here means a stop released it during the dialog, so the local copy is
    // disconnected and the start is abandoned.
    if (!m_device) {
        (void)device->put_Connected(VARIANT_FALSE); // Disconnecting cannot fail.
        return false;
    }
    // Any failure after the dialog disconnects and releases the device.
    if (!BeginPractice(choice, documentWasOpen)) {
        AbandonDevice();
        return false;
    }
    return true;
}

bool PracticeLifecycle::BeginPractice(const std::optional<StartPracticeChoice>& choice, bool documentWasOpen)
{
    VARIANT_BOOL connected = VARIANT_FALSE;
    // No choice, a device that is not connected, or modified data that is not saved each ends the
    // start before the data is touched.
    if (!choice || FAILED(m_device->get_Connected(&connected)) || connected != VARIANT_TRUE ||
        !m_services.data.SaveModified()) {
        return false;
    }
    CTalvoData& data = m_services.data;
    data.Reset();
    // -1 means no sub-target; only biathlon sets one.
    m_subTarget = -1;
    long position = choice->position;
    const std::u16string shortName = shortNameOf(choice->event.get());
    long fCoefficient = DefaultFCoefficient(choice->event.get());
    // Biathlon hands its position to the run and views as a sub-target, and the data gets position
    // -1.
    if (shortName == kBiathlonShortName) {
        m_subTarget = BiathlonSubTarget(position);
        position = -1;
    }
    if (m_services.settingsRoot) {
        // A coefficient stored for this event and shooter replaces the default.
        if (const auto stored = LoadFCoefficient(*m_services.settingsRoot, shortName, choice->shooter)) {
            fCoefficient = static_cast<long>(*stored);
        }
    }
    // The data has already been reset by now, so on failure the views are told to reset before
    // returning false.
    if (!data.NewPractice(choice->event.get(), Bstr(choice->shooter).get(), position, Bstr(choice->serialNumber).get(),
                          fCoefficient)) {
        data.UpdateAllViews(nullptr, HintReset);
        return false;
    }

    PracticeFrame& frame = m_services.frame;
    if (!documentWasOpen) {
        frame.ShowSeriesPane(false);
    }
    frame.FocusSeriesView();
    // m_port owns the port that the run gets as a raw pointer; OnStopPractice stops the run before
    // releasing it.
    m_port = std::make_unique<TalvoDevicePort>(m_device);
    m_services.run.Start(m_port.get(), /*matchMode=*/false, m_subTarget);
    frame.ResetRangeSequence();
    frame.RefreshExpertMode();
    // The views get reset, then practice start, then the biathlon sub-target, in that order.
    data.UpdateAllViews(nullptr, HintReset);
    data.UpdateAllViews(nullptr, HintPracticeStart);
    if (m_subTarget != -1) {
        data.UpdateAllViews(nullptr, HintPositionSet, PositionHint{static_cast<LONG>(m_subTarget)});
    }
    // The sink is subscribed only after the run has started and the views have been told.
    Subscribe();
    frame.SwitchToTraceView();
    ArmPacingOrCalibration();
    return true;
}

void PracticeLifecycle::ArmPacingOrCalibration()
{
    const long model = ModelVersion();
    VARIANT_BOOL wanted = VARIANT_FALSE;
    const bool calibrationWanted =
        SUCCEEDED(m_device->get_CalibrationWanted(kSubDevice, &wanted)) && wanted == VARIANT_TRUE;
    const long code = m_services.data.GetEventCode();
    // Image-sensor devices never get range pacing; they get a calibration only when the device
    // wants one.
    if (model == kImageSensorModel) {
        // The image sensor calibrates itself in the dialog; range commands do not pace it.
        if (calibrationWanted) {
            m_services.frame.PostCalibration();
        }
    } else if (IsRangeEvent(static_cast<std::int32_t>(code))) {
        m_services.frame.StartRangePacing(kPacingPeriod);
    } else if (model >= kCalibratingModel && calibrationWanted) {
        m_services.frame.PostCalibration();
    }
}

void PracticeLifecycle::Subscribe()
{
    // Replaces any earlier subscription held in m_subscription.
    m_subscription = EventSubscription(m_device.get(), talvolink::DIID__ITalvoDeviceEvents, m_sink.get());
}

void PracticeLifecycle::AbandonDevice()
{
    (void)m_device->put_Connected(VARIANT_FALSE); // Closing what may never have opened.
    m_device.reset();
}

void PracticeLifecycle::OnStopPractice()
{
    PracticeFrame& frame = m_services.frame;
    // The replays are cleared even when no practice runs.
    frame.ClearReplayAll();
    frame.ClearAutoReplay();
    if (!m_device) {
        return;
    }
    // The subscription is dropped before the device is disconnected and released.
    m_subscription.reset();
    (void)m_device->put_Connected(VARIANT_FALSE); // The practice ends whether or not the device answers.
    m_device.reset();
    frame.ReleaseOpenAiming();
    frame.RefreshExpertMode();
    (void)frame.StopRangePacing(); // None runs for most events.
    CTalvoData& data = m_services.data;
    data.UpdateAllViews(nullptr, HintPracticeStop);
    frame.RefreshCommandStates();
    // Runs while the data still holds this practice's event, shooter and coefficient, before the
    // Reset below.
    StoreFCoefficient();
    // A practice that ended without a shot is discarded, and the series pane is shown again.
    if (!hasAnyShot(data)) {
        data.Reset();
        data.UpdateAllViews(nullptr, HintReset);
        frame.ShowSeriesPane(true);
    }
    // The run posts the stopped state to the live-data clients and lets go of the last device reference.
    m_services.run.Stop();
    // Released only after the run has stopped using it.
    m_port.reset();
}

void PracticeLifecycle::StoreFCoefficient()
{
    Bstr shortName;
    Bstr shooter;
    CTalvoData& data = m_services.data;
    // Nothing is stored without a settings root, or without both the event's short name and the
    // shooter's name.
    if (!m_services.settingsRoot || !data.GetEventShortName(shortName) || !data.GetShooterName(shooter)) {
        return;
    }
    // A failed write only costs the shooter's default next time.
    (void)SaveFCoefficient(*m_services.settingsRoot, shortName.view(), shooter.view(),
                           static_cast<std::uint32_t>(data.FCoefficient()));
}

void PracticeLifecycle::OnCalibration()
{
    if (!m_device) {
        return;
    }
    // No device events reach the sink while the calibration dialog runs.
    m_subscription.reset();
    const ComPtr<ITalvoDevice> device = m_device; // Alive through the dialog, whatever happens to the practice.
    m_services.frame.RunCalibrationDialog(device.get());
    // A stop during the dialog clears m_device, and the practice then stays unsubscribed.
    if (m_device) {
        Subscribe();
    }
}

} // namespace talvodesk
