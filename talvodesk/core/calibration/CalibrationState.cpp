/*
 * Keeps sub-device 1 in calibration mode from construction until Finish and turns its events and
 * timer ticks into the CalibrationPicture the window draws. The constructor picks the variant from
 * the model version and measures the target once. Finish undoes the setup a single time, and the
 * destructor calls it. Events reach the sink advised in Subscribe and update m_picture. Bursts of
 * coordinates share one pending redraw timer. The image sensor is read instead by OnPollTimer,
 * which ends the dialog on a shot. Sliders and options write the device and sometimes the settings
 * key, and any failure is ignored.
 */
#include "talvodesk/core/calibration/CalibrationState.h"

#include "talvodesk/core/calibration/CalibrationEventSink.h"
#include "talvodesk/core/options/AppModule.h"

#include "interfaces/talvodata/IAiming.h"
#include "interfaces/talvodata/IEventParams.h"
#include "interfaces/talvodata/IRange.h"
#include "interfaces/talvodata/IShot.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "interfaces/talvolink/Guids.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Variant.h"
#include "platform/registry/Key.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <optional>

namespace talvodesk {

using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// Sub-device 1 is the one the constructor, Finish, the event extent and piezo sensitivity all
// address; the brightness calls take no sub-device.
constexpr LONG kSubDevice = 1;

// The device's Value indexes of the image sensor's options.
constexpr LONG kValueFilterForeignShots = 0;
// Read only in OnPollTimer, as a dispatch value that must also expose IPicture before it is shown.
constexpr LONG kValuePreviewPicture = 4;
constexpr LONG kValuePreviewMode = 5;
constexpr LONG kValueUltraSensitiveTrigger = 7;
constexpr LONG kValueTriggerLevel = 8;
constexpr LONG kValueMainsFrequency = 9;

// Any value other than VARIANT_FALSE reads as on, so both VARIANT_TRUE (-1) and 1 count.
bool isOn(VARIANT_BOOL value)
{
    return value != VARIANT_FALSE;
}

/// The half extent of the event's first target face, millimetres; 0 when it cannot be read.
float targetExtent(ITalvoDevice& device)
{
    ComPtr<IEventParams> event;
    ComPtr<ITargetParams> target;
    float width = 0;
    float height = 0;
    // Each step short-circuits, so a failed call or a null out-pointer returns 0 before later
    // calls run.
    if (FAILED(device.get_Event(kSubDevice, event.put())) || !event || FAILED(event->get_Target(1, target.put())) ||
        !target || FAILED(target->get_FormWidth(&width)) || FAILED(target->get_FormHeight(&height))) {
        return 0;
    }
    // Half the larger side: a 210 x 160 face gives 105.
    return std::max(width, height) / 2;
}

std::optional<long> integerValue(ITalvoDevice& device, LONG index)
{
    Variant value;
    // The conversion accepts whatever type the device reports as long as it converts to a 32-bit
    // integer; otherwise the option reads as absent.
    if (FAILED(device.get_Value(index, value.put())) || FAILED(value.changeType(VT_I4))) {
        return std::nullopt;
    }
    return value.get().lVal;
}

std::optional<std::array<float, 9>> readData(ITalvoDevice& device)
{
    std::array<float, 9> raw{};
    // The nine out-parameters fill the array in order, so raw[0] is Data's first value; on failure
    // the partly filled array is dropped.
    if (FAILED(device.Data(&raw[0], &raw[1], &raw[2], &raw[3], &raw[4], &raw[5], &raw[6], &raw[7], &raw[8]))) {
        return std::nullopt;
    }
    return raw;
}

/// The last sample of the aiming's trace.
std::optional<std::pair<float, float>> lastSample(IAiming& aiming)
{
    ComPtr<IRange> range;
    LONG count = 0;
    LONG last = 0;
    float x = 0;
    float y = 0;
    // An empty trace or a non-finite coordinate gives nothing, so OnNewCoordinates moves no aim
    // for it.
    if (FAILED(aiming.Range(0, 0, range.put())) || !range || FAILED(range->get_Count(&count)) || count <= 0 ||
        FAILED(range->get_Last(&last)) || FAILED(range->get_x(last, &x)) || FAILED(range->get_y(last, &y)) ||
        !std::isfinite(x) || !std::isfinite(y)) {
        return std::nullopt;
    }
    return std::pair(x, y);
}

} // namespace

CalibrationState::CalibrationState(ITalvoDevice* device, CalibrationServices services)
    : m_device(device), m_services(std::move(services))
{
    assert(m_device && "the calibration dialog needs a device");
    LONG version = 0;
    // If the version cannot be read the model stays 0, which counts as below 500 and so as Serial.
    if (SUCCEEDED(m_device->get_ModelVersion(&version))) {
        m_modelVersion = version;
    }
    m_variant = CalibrationVariantOf(m_modelVersion);
    m_picture.variant = m_variant;
    // The extent is read once here; later changes of the event's target do not reach the picture.
    m_picture.extent = targetExtent(*m_device);
    // Failures leave the device as it was; the dialog still shows what arrives.
    (void)m_device->Reset(kSubDevice);
    (void)m_device->put_CalibrationMode(kSubDevice, VARIANT_TRUE); // The same: the dialog shows what arrives.
}

CalibrationState::~CalibrationState()
{
    Finish();
}

bool CalibrationState::Subscribe()
{
    // A second call while subscribed and any call after Finish are refused, so at most one advise
    // is live and m_cookie always belongs to m_point.
    if (m_finished || m_sink) {
        return false;
    }
    const auto container = m_device.queryInterface<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> point;
    if (!container || FAILED(container->FindConnectionPoint(talvolink::DIID__ITalvoDeviceEvents, point.put()))) {
        return false;
    }
    auto sink = platform::com::makeComObject<CalibrationEventSink>(*this);
    if (FAILED(point->Advise(static_cast<IDispatch*>(sink.get()), &m_cookie))) {
        // A sink that could not be advised is detached before it is dropped, as Finish does for
        // the advised one.
        sink->Detach();
        return false;
    }
    // Sink and point are kept only after Advise succeeds, which is why Finish unadvises only when
    // m_sink is set.
    m_sink = std::move(sink);
    m_point = std::move(point);
    return true;
}

void CalibrationState::Finish()
{
    // The flag makes the destructor's call a no-op after an explicit Finish.
    if (m_finished) {
        return;
    }
    m_finished = true;
    if (m_sink) {
        m_sink->Detach();
        (void)m_point->Unadvise(m_cookie); // The cookie came from this point.
        m_sink.reset();
        m_point.reset();
    }
    (void)m_device->put_CalibrationMode(kSubDevice, VARIANT_FALSE); // Nothing to do when the device refuses.
    (void)m_device->ConcludeCurrentAiming(kSubDevice);              // Refused only for a sub-device the device lacks.
}

CalibrationControls CalibrationState::ReadControls() const
{
    CalibrationControls controls;
    LONG value = 0;
    VARIANT_BOOL available = VARIANT_FALSE;
    if (SUCCEEDED(m_device->get_PiezoSensitivity(kSubDevice, &value))) {
        // A reported value outside the slider's range is clamped: 2000 starts the slider at 1023
        // and 0 at 5.
        controls.piezoSensitivity = std::clamp<int>(value, kPiezoMinimum, kPiezoMaximum);
    }
    // Brightness is read only when the call succeeds and reports available; otherwise it keeps its
    // default of 0.
    controls.ledsAvailable = SUCCEEDED(m_device->get_LedsBrightnessAvailable(&available)) && isOn(available);
    if (controls.ledsAvailable && SUCCEEDED(m_device->get_LedsBrightness(&value))) {
        controls.ledsBrightness = std::clamp<int>(value, 0, kBrightnessMaximum);
    }
    controls.lampsAvailable = SUCCEEDED(m_device->get_LampsBrightnessAvailable(&available)) && isOn(available);
    if (controls.lampsAvailable && SUCCEEDED(m_device->get_LampsBrightness(&value))) {
        controls.lampsBrightness = std::clamp<int>(value, 0, kBrightnessMaximum);
    }
    // Only the image sensor has these Value options; an unreadable one reads as off, or as
    // frequency 0 (unknown).
    if (m_variant == CalibrationVariant::ImageSensor) {
        controls.ultraSensitiveTrigger = integerValue(*m_device, kValueUltraSensitiveTrigger).value_or(0) != 0;
        controls.filterForeignShots = integerValue(*m_device, kValueFilterForeignShots).value_or(0) != 0;
        controls.mainsFrequency = integerValue(*m_device, kValueMainsFrequency).value_or(0);
    }
    return controls;
}

std::u16string CalibrationState::SetPiezoSensitivity(int position)
{
    (void)m_device->put_PiezoSensitivity(kSubDevice, position); // The label shows the slider either way.
    // Only piezo sensitivity is stored in settings; the brightness sliders write the device alone.
    if (m_services.settingsRoot != nullptr) {
        (void)m_services.settingsRoot->setDword(u"PiezoSensitivity", static_cast<DWORD>(position)); // Best effort.
    }
    return PiezoSensitivityText(position, ModuleOrEnglish(m_services.module));
}

std::u16string CalibrationState::SetLedsBrightness(int brightness)
{
    (void)m_device->put_LedsBrightness(brightness); // The label shows the slider either way.
    return LedsBrightnessText(brightness, ModuleOrEnglish(m_services.module));
}

std::u16string CalibrationState::SetLampsBrightness(int brightness)
{
    (void)m_device->put_LampsBrightness(brightness); // The label shows the slider either way.
    return LampsBrightnessText(brightness, ModuleOrEnglish(m_services.module));
}

void CalibrationState::writeOption(long index, bool on, std::u16string_view settingName)
{
    (void)m_device->put_Value(index, Variant::fromBool(on).get()); // A refused option keeps the device's own.
    if (m_services.settingsRoot != nullptr) {
        (void)m_services.settingsRoot->setDword(settingName, on ? 1 : 0); // Best effort: only next start loses it.
    }
}

void CalibrationState::SetUltraSensitiveTrigger(bool on)
{
    writeOption(kValueUltraSensitiveTrigger, on, u"QV_UltraSensitiveTriggerMode");
}

void CalibrationState::SetFilterForeignShots(bool on)
{
    writeOption(kValueFilterForeignShots, on, u"QV_FilterForeignShots");
}

void CalibrationState::SetPreviewMode(bool on)
{
    (void)m_device->put_Value(kValuePreviewMode, Variant::fromBool(on).get()); // The box shows the request.
    m_previewMode = on;
    // The last polled picture, if any, shows at once when preview turns on and is hidden but kept
    // when it turns off.
    m_picture.preview = on ? m_preview.get() : nullptr;
    draw();
}

void CalibrationState::SetMainsFrequency(long mode)
{
    // The device control keeps the frequency itself.
    (void)m_device->put_Value(kValueMainsFrequency, Variant::fromInt32(static_cast<std::int32_t>(mode)).get());
}

void CalibrationState::OnStartAiming()
{
    m_picture.shotShown = false;
}

void CalibrationState::OnNewCoordinates(long subDevice, IAiming* aiming)
{
    // Once a shot is shown, coordinates are ignored until OnStartAiming clears shotShown, so the
    // aim cannot drift away from the shot.
    if (m_picture.shotShown || aiming == nullptr) {
        return;
    }
    LONG level = 0;
    if (SUCCEEDED(m_device->get_SignalLevel(subDevice, &level))) {
        // A level above 100 calls signalSeen, and the bar gets the scaled level: on a USB model a
        // level of 4000 shows as 425.
        if (level > kStrongSignal && m_services.signalSeen) {
            m_services.signalSeen();
        }
        if (m_window != nullptr) {
            m_window->ShowSignalLevel(ScaledSignalLevel(m_modelVersion, level));
        }
    }
    const auto sample = lastSample(*aiming);
    if (!sample) {
        return;
    }
    float x = sample->first;
    float y = sample->second;
    // When both values are finite, the optical sensor's 3rd and 4th Data values replace the trace
    // sample; otherwise the trace point stays.
    if (m_variant == CalibrationVariant::UsbOptical) {
        readOpticalData();
        if (m_data[2] && m_data[3]) {
            x = *m_data[2];
            y = *m_data[3];
        }
    }
    // Unchanged coordinates start no timer, so a steady aim causes no redraws.
    if (moveAim(x, y)) {
        scheduleRedraw();
    }
}

void CalibrationState::readOpticalData()
{
    const auto raw = readData(*m_device);
    // A failed read leaves all nine values absent, so there is no reading, m_inside turns false
    // and the averaging restarts.
    m_data = raw ? DeviceDataFrom(*raw) : DeviceData{};
    const auto reading = OpticalReadingFrom(m_data);
    m_inside = reading && reading->inside;
    m_picture.workingDiameter = reading ? reading->workingDiameter : 0.0F;
    // Distances collect only while the aim is inside the working circle, and a single outside
    // reading empties the buffer. The status line therefore shows a distance only after twenty
    // inside readings in a row.
    if (m_inside) {
        m_distances.Add(reading->distance);
    } else {
        m_distances.Clear();
    }
    const bool averaged = m_inside && m_distances.IsFull();
    m_picture.status = OpticalStatusText(m_data, averaged ? std::optional(m_distances.Average()) : std::nullopt,
                                         ModuleOrEnglish(m_services.module));
}

bool CalibrationState::moveAim(float x, float y)
{
    const int direction = AimDirection(x, y);
    // A hidden aim always counts as changed, so the first point after OnConcludeAiming is drawn
    // even at the old place.
    if (m_picture.aimVisible && m_picture.aimX == x && m_picture.aimY == y && m_picture.direction == direction) {
        return false;
    }
    m_picture.aimX = x;
    m_picture.aimY = y;
    m_picture.direction = direction;
    m_picture.aimVisible = true;
    return true;
}

void CalibrationState::scheduleRedraw()
{
    // At most one redraw is pending. Later coordinates only update m_picture, and OnRedrawTimer
    // draws the newest. Without a window nothing is scheduled and the flag stays false.
    if (m_redrawPending || m_window == nullptr) {
        return;
    }
    m_redrawPending = true;
    m_window->StartRedrawTimer();
}

void CalibrationState::draw()
{
    if (m_window != nullptr) {
        m_window->DrawTarget();
    }
}

void CalibrationState::OnShot(IShot* shot)
{
    float x = 0;
    float y = 0;
    if (m_variant != CalibrationVariant::Serial) {
        // These sensors place the shot where they last saw the aim.
        x = m_picture.aimX;
        y = m_picture.aimY;
    } else if (FAILED(shot->get_BreachX(&x)) || FAILED(shot->get_BreachY(&y))) {
        return;
    }
    m_picture.shotX = x;
    m_picture.shotY = y;
    m_picture.shotShown = true;
    if (m_services.playSound) {
        m_services.playSound(u"Shot");
    }
    draw();
}

void CalibrationState::OnConcludeAiming()
{
    // The aim is hidden but a shown shot stays on the target.
    m_picture.aimVisible = false;
    draw();
}

void CalibrationState::OnRedrawTimer()
{
    // The flag is cleared before drawing so the next coordinates can schedule a new redraw.
    m_redrawPending = false;
    draw();
}

void CalibrationState::OnPollTimer()
{
    // After Finish, or after a shot has begun closing the dialog, ticks do nothing until the
    // posted close arrives.
    if (m_finished || m_closing) {
        return;
    }
    if (const auto level = integerValue(*m_device, kValueTriggerLevel); level && m_window != nullptr) {
        m_window->ShowTriggerLevel(*level);
    }
    if (m_previewMode) {
        Variant value;
        if (SUCCEEDED(m_device->get_Value(kValuePreviewPicture, value.put())) && value.type() == VT_DISPATCH) {
            if (auto picture = ComPtr<IDispatch>(value.get().pdispVal).queryInterface<IPicture>()) {
                m_preview = std::move(picture);
                m_picture.preview = m_preview.get();
                draw();
            }
        }
    }
    const auto raw = readData(*m_device);
    if (!raw) {
        return;
    }
    const DeviceData data = DeviceDataFrom(*raw);
    // In the poll, the 1st Data value above 0 means the aim is visible, the 3rd above 0 means a
    // shot, and the 4th and 5th give the aim point; an absent value counts as no.
    const bool visible = data[0] && *data[0] > 0;
    const bool shot = data[2] && *data[2] > 0;
    bool redraw = visible != m_picture.aimVisible;
    m_picture.aimVisible = visible;
    // The point moves only when both coordinates are finite and one of them differs, and the
    // direction is recomputed from the new point.
    if (data[3] && data[4] && (m_picture.aimX != *data[3] || m_picture.aimY != *data[4])) {
        m_picture.aimX = *data[3];
        m_picture.aimY = *data[4];
        m_picture.direction = AimDirection(*data[3], *data[4]);
        redraw = true;
    }
    // The shot lands on the aim point just stored. m_closing is set before PostClose so ticks that
    // come before the close ignore the device.
    if (shot) {
        m_picture.shotX = m_picture.aimX;
        m_picture.shotY = m_picture.aimY;
        m_picture.shotShown = true;
        m_closing = true;
        draw();
        if (m_window != nullptr) {
            m_window->PostClose();
        }
        return;
    }
    if (redraw) {
        draw();
    }
}

} // namespace talvodesk
