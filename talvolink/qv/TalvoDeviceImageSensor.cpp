/*
 * Drives a USB image sensor (m_qv) as a shooting device model with one sub-device. Open connects
 * the sensor, publishes its serial number, starts a 10 ms timer and passes every sensor record to
 * QueueRecord. OnRecord then does one of two things. In calibration mode it updates the found
 * target position and may take the tracking centre. Otherwise it builds an aiming trace: filtered
 * and rotated points go into m_session, m_detection tests the piezo level for shots, and the trace
 * is concluded on invalid aim or inactivity. Side sensors (m_side) add triggers to records and
 * traces. A lost sensor is posted as an app message so that OnAppMessage reports the disconnection
 * only once.
 */
#include "talvolink/qv/TalvoDeviceImageSensor.h"

#include "talvolink/Angle.h"
#include "talvolink/qv/QVRecord.h"
#include "talvolink/usb/Bytes.h"

#include "interfaces/talvodata/IAimingAttr.h"
#include "interfaces/talvodata/ITargetParams.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureObject.h"
#include "platform/time/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace talvolink {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// The only sub-device this model serves: PutPiezoSensitivity ignores any other number, and
// m_session and GetPointScore are given this one.
constexpr LONG kSubDevice = 1;
// Timer id registered in Open; its ticks reach OnTimer every kTimerInterval.
constexpr std::uintptr_t kInactivityTimer = 2;
constexpr WPARAM kSensorLost = 2; // kAppMessage: the image sensor went away
constexpr std::chrono::milliseconds kTimerInterval{10};
// Filter design constants: the angle cut-off is a fifth of the position one, so the angle is
// smoothed harder than x and y.
constexpr double kAngleCutoff = 0.05;
constexpr double kPositionCutoff = 0.25;
constexpr double kRipple = 0.5;
constexpr int kPoles = 2;
// A piezo level above this freezes the angle: the shot is on its way.
constexpr int kFreezeLevel = 100;
// Only when the event's "_qv_target" value converts to this number does readTarget send target
// settings to the sensor.
constexpr LONG kNoTargetValue = 0;
// Upper bound for "_qv_target_tracking"; values outside (0, 5] fall back to the size derived from
// the target form.
constexpr double kMaxTrackingSize = 5.0;
constexpr COLORREF kGreyStep = 65793; // Equal red, green and blue.

// Reads a double at a byte offset into the raw record bytes; the offsets come from the qvrecord
// constants.
double recordDouble(const DeviceRecord& record, std::size_t offset)
{
    return bytes::get<double>(std::span(reinterpret_cast<const std::uint8_t*>(&record), sizeof record), offset);
}

// Reads one raw byte of the record at the given offset, for fields that have no named member.
std::uint8_t recordByte(const DeviceRecord& record, std::size_t offset)
{
    return reinterpret_cast<const std::uint8_t*>(&record)[offset];
}

struct Point {
    double x;
    double y;
};

// Standard counter-clockwise rotation by angle radians; for example (1, 0) rotated by pi/2 gives
// (0, 1).
Point rotate(double x, double y, double angle)
{
    return {x * std::cos(angle) - y * std::sin(angle), x * std::sin(angle) + y * std::cos(angle)};
}

// Returns an empty pointer when the settings carry no event; the failure result of get_Target is
// ignored, so an event without a target also gives an empty pointer.
ComPtr<ITargetParams> firstTarget(const SubDeviceSettings& settings)
{
    ComPtr<ITargetParams> target;
    if (settings.event) {
        (void)settings.event->get_Target(1, target.put()); // Null when the event has none.
    }
    return target;
}

// Converts a copy, so the caller's VARIANT stays unchanged; nullopt when the conversion fails.
std::optional<Variant> converted(const VARIANT& value, VARTYPE type)
{
    Variant copy = Variant::copyOf(value);
    if (FAILED(copy.changeType(type))) {
        return std::nullopt;
    }
    return copy;
}

// nullopt when the event has no value of that name or the lookup fails.
std::optional<Variant> namedValue(IEventParams& event, const char* name)
{
    Variant value;
    if (FAILED(event.get_Value(Bstr(name).get(), value.put()))) {
        return std::nullopt;
    }
    return value;
}

} // namespace

// m_side's callback posts kAppMessage1 with wParam 1, which OnAppMessage1 hands back to
// m_side.onBeatMessage.
CTalvoDeviceImageSensor::CTalvoDeviceImageSensor(DeviceHost& host, platform::usb::UsbTransport& usb,
                                                 std::string devicePath)
    : CGenericTalvo(host, nullptr), m_qv(usb, host.clock()),
      m_side(host, usb, [this] { postAppMessage(kAppMessage1, 1); }), m_devicePath(std::move(devicePath)),
      m_session(host, *this, kSubDevice)
{
    // Starts the inactivity clock at construction, so the first sinceActivity check has a time to
    // measure from.
    m_activity.renew(now());
    (void)m_angleFilter.Design(kAngleCutoff, FilterKind::LowPass, kRipple, kPoles); // Valid constants.
    (void)m_xFilter.Design(kPositionCutoff, FilterKind::LowPass, kRipple, kPoles);  // As above.
    (void)m_yFilter.Design(kPositionCutoff, FilterKind::LowPass, kRipple, kPoles);  // As above.
    // OnRecord feeds unarmed detection through countDead and only adds coordinates, with no shot
    // test, until armed() turns true.
    m_detection.setDeadRecords(kDeadRecords);
    // The loss is not handled here but posted as an app message, so OnAppMessage does the
    // conclusion and the disconnect report.
    m_qv.eventLost.hook([this] { postAppMessage(kAppMessage, kSensorLost); });
}

CTalvoDeviceImageSensor::~CTalvoDeviceImageSensor() = default;

// Every activity, inactivity and retry time in this model comes from the host clock's steady time.
std::chrono::milliseconds CTalvoDeviceImageSensor::now() const
{
    return host().clock().steadyNow();
}

// Reads target settings from the event only when "_qv_target" equals kNoTargetValue. Distance
// comes from the event, and form width, height and black from its first target. A failed read or a
// zero black leaves the sensor's target unchanged.
void CTalvoDeviceImageSensor::readTarget()
{
    const SubDeviceSettings& s = settings();
    if (!s.event) {
        return;
    }
    const auto target = namedValue(*s.event, "_qv_target");
    const auto number = target ? converted(target->get(), VT_I4) : std::nullopt;
    if (!number || number->get().lVal != kNoTargetValue) {
        return; // Another kind of target, or none: the settings stay.
    }
    const ComPtr<ITargetParams> face = firstTarget(s);
    float distance = 0.0F;
    float width = 0.0F;
    float height = 0.0F;
    float black = 0.0F;
    if (!face || FAILED(s.event->get_Distance(&distance)) || FAILED(face->get_FormWidth(&width)) ||
        FAILED(face->get_FormHeight(&height)) || FAILED(face->get_Black(&black))) {
        return;
    }
    if (black == 0.0F) {
        return;
    }
    // Default tracking size: the larger form side divided by 1000, so a 600 by 400 form gives 0.6.
    double tracking = std::max(width, height) / 1000.0;
    // A valid "_qv_target_tracking" in (0, kMaxTrackingSize] replaces that default.
    if (const auto given = namedValue(*s.event, "_qv_target_tracking")) {
        if (const auto size = converted(given->get(), VT_R8);
            size && size->get().dblVal > 0.0 && size->get().dblVal <= kMaxTrackingSize) {
            tracking = size->get().dblVal;
        }
    }
    m_qv.setTarget(distance, black, tracking);
}

// Clears the lost flag and the found target on every open and reads the target before the device
// opens. A failed open copies the sensor's error text to the host, closes the sensor and returns
// false. Open's result is otherwise that of Start.
bool CTalvoDeviceImageSensor::Open()
{
    m_lost = false;
    m_targetFound = false;
    m_foundX = kNone;
    m_foundY = kNone;
    readTarget();
    if (!m_qv.Open(m_devicePath)) {
        host().setLastErrorText(m_qv.errorText());
        m_qv.Close();
        return false;
    }
    DeviceInformation& information = host().deviceInformation();
    // All serial slots are cleared; only slot 0 then receives the sensor's serial number.
    information.serialSlots = {};
    std::ranges::copy(m_qv.serialNumber(), information.serialSlots[0].begin());
    (void)m_qv.Reset(m_foundX, m_foundY); // Always succeeds.
    (void)m_side.openMissing();           // Missing side sensors are no failure.
    openLink();
    // The timer drives the settings retry and the inactivity conclusion in OnTimer.
    setModelTimer(kInactivityTimer, kTimerInterval);
    Reconfigure();
    // Hooked last, after Reconfigure, so records reach QueueRecord only once the setup steps above
    // have run.
    m_qv.eventSignal.hook([this](const DeviceRecord& record) { QueueRecord(record); });
    return Start();
}

// The base class closes first; the result reports only its close, not that of the sensor or side
// sensors.
bool CTalvoDeviceImageSensor::Close()
{
    const bool closed = CGenericTalvo::Close();
    m_qv.Close();
    m_side.close();
    return closed;
}

// Index 4 returns the current frame as a picture; indices 3, 5 and any unlisted one return false
// and leave result untouched.
bool CTalvoDeviceImageSensor::GetValue(LONG index, VARIANT* result)
{
    Variant value;
    switch (index) {
    case 0:
        value = Variant::fromBool(m_qv.filterForeignShots());
        break;
    case 1:
        value = Variant::fromInt32(m_qv.hardwareVersion());
        break;
    case 2:
        value = Variant::fromInt32(m_qv.firmwareVersion());
        break;
    case 4:
        return framePicture(result);
    case 6:
        value = Variant::fromFloat(static_cast<float>(m_angle));
        break;
    case 7:
        value = Variant::fromBool(m_qv.ultraSensitiveTrigger());
        break;
    case 8:
        value = Variant::fromInt32(m_qv.peakLevel());
        break;
    case 9:
        value = Variant::fromInt32(m_qv.powerSupplyFrequencyMode());
        break;
    default:
        return false;
    }
    *result = value.detach();
    return true;
}

bool CTalvoDeviceImageSensor::PutValue(LONG index, const VARIANT& value)
{
    // Index 9 takes an integer mode; every other index is read as a boolean.
    const VARTYPE type = index == 9 ? VT_I4 : VT_BOOL;
    const auto v = converted(value, type);
    // Only indices 0, 5, 7 and 9 can be written, and only with a value that converts; index 5 has
    // no matching GetValue case.
    if (!v || (index != 0 && index != 5 && index != 7 && index != 9)) {
        return false;
    }
    // For index 9 on stays false; the mode is read from lVal instead.
    const bool on = type == VT_BOOL && v->get().boolVal != VARIANT_FALSE;
    switch (index) {
    case 0:
        m_qv.setFilterForeignShots(on);
        return true;
    case 5:
        m_qv.SetAutomaticExposure(on);
        return true;
    case 7:
        m_qv.setUltraSensitiveTrigger(on);
        return true;
    // Reached only for index 9. The sample rate is read back because the frame rate may follow the
    // power-supply frequency mode.
    default:
        m_qv.SetPowerSupplyFrequencyMode(v->get().lVal);
        host().setSampleRate(m_qv.frameRate());
        return true;
    }
}

// Fails when the frame is empty or its length differs from width times height, so a half-filled
// frame never becomes a picture.
bool CTalvoDeviceImageSensor::framePicture(VARIANT* result) const
{
    const std::vector<std::uint8_t>& frame = m_qv.frame();
    platform::gfx::Bitmap bitmap{m_qv.frameWidth(), m_qv.frameHeight(), {}};
    if (frame.size() != static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) ||
        frame.empty()) {
        return false;
    }
    bitmap.pixels.reserve(frame.size());
    for (const std::uint8_t grey : frame) {
        // Puts the grey byte into each colour channel; for example 0x80 becomes 0x808080.
        bitmap.pixels.push_back(grey * kGreyStep);
    }
    auto picture = platform::gfx::PictureObject::create(platform::gfx::Picture::fromBitmap(std::move(bitmap)));
    *result = Variant::fromDispatch(picture.get()).detach();
    return true;
}

// The value is cast to 16 bits, so 70000 would become 4464.
void CTalvoDeviceImageSensor::PutPiezoSensitivity(LONG nSubDevice, LONG value)
{
    if (nSubDevice == kSubDevice) {
        (void)m_qv.SetShotThreshold(static_cast<std::uint16_t>(value)); // Older sensors keep their own.
    }
}

// Returns the sensor's threshold whatever sub-device is asked.
LONG CTalvoDeviceImageSensor::GetPiezoSensitivity(LONG /*nSubDevice*/)
{
    return m_qv.shotThreshold();
}

LONG CTalvoDeviceImageSensor::GetSignalLevel(LONG /*nSubDevice*/)
{
    // Always 1 for any sub-device.
    return 1;
}

// The piezo level of the last record OnRecord saw, whatever the mode.
LONG CTalvoDeviceImageSensor::GetPiezoLevel(LONG /*nSubDevice*/)
{
    return m_lastPiezo;
}

// Slots 5 to 8 stay zero. Slots 3 and 4 hold the offset of the sensor centre from the found spot,
// scaled by millimetresPerPixel and rotated by the last angle. With angle 0, scale 0.5, centre x
// 376 and found x 366, slot 3 is 5.
void CTalvoDeviceImageSensor::GetData(std::array<float, 9>& values)
{
    values.fill(0.0F);
    values[0] = m_targetFound ? 1.0F : 0.0F;
    values[1] = m_qv.trackingTaken() ? 1.0F : 0.0F;
    values[2] = m_qv.trackingDone() ? 1.0F : 0.0F;
    const double scale = m_qv.millimetresPerPixel();
    const Point offset = rotate(scale * (m_qv.centreX() - m_foundX), scale * (m_qv.centreY() - m_foundY), m_angle);
    values[3] = static_cast<float>(offset.x);
    values[4] = static_cast<float>(offset.y);
}

bool CTalvoDeviceImageSensor::GetTrigger(LONG /*nSubDevice*/, LONG index, LONG* value)
{
    return m_side.trigger(index, value);
}

void CTalvoDeviceImageSensor::BeginRecords(int count)
{
    m_session.dropPendingPoints();
    // A negative count is clamped to 0 before it becomes a size.
    m_side.beginBatch(static_cast<std::size_t>(std::max(count, 0)));
    (void)m_side.openMissing(); // Missing side sensors are no failure.
}

// Works on a copy, so the side sensors' trigger can replace the frame's trigger without touching
// the caller's record.
void CTalvoDeviceImageSensor::OnRecord(const DeviceRecord& frameRecord)
{
    DeviceRecord record = frameRecord;
    if (const auto trigger = m_side.nextTrigger()) {
        record.trigger = *trigger;
    }
    m_lastPiezo = record.piezo;
    m_angle = record.angle;
    // In calibration mode every record goes to onCalibrationRecord and no aiming is started or
    // continued.
    if (settings().calibrationMode) {
        onCalibrationRecord(record);
        return;
    }
    // A record is valid when the sensor marks the aim valid and, if the first target reports its
    // form size, the rotated point lies within half of it. For example, with width 100, |x| must
    // be at most 50.
    bool valid = record.aimValid != 0;
    if (valid) {
        const Point point = rotate(recordDouble(record, qvrecord::kX), recordDouble(record, qvrecord::kY), m_angle);
        const ComPtr<ITargetParams> face = firstTarget(settings());
        float width = 0.0F;
        float height = 0.0F;
        if (face && SUCCEEDED(face->get_FormWidth(&width)) && SUCCEEDED(face->get_FormHeight(&height))) {
            valid = std::abs(point.x) <= width / 2.0 && std::abs(point.y) <= height / 2.0;
        }
    }
    // With no aiming, an invalid record fires the final conclusion. A valid one starts aiming only
    // if the activity rule allows it.
    if (!m_session.hasAiming()) {
        if (!valid) {
            m_session.fireFinalConclusion();
            return;
        }
        if (!m_activity.mayStart(m_session.shotCount() > 0, now())) {
            return;
        }
        StartAiming();
    }
    // Start can fail to open a session, and then the record is dropped.
    if (!m_session.isOpen()) {
        return;
    }
    if (!valid) {
        // Invalid records do not renew activity, which only AddCoordinates does, so a run of them
        // concludes after kInactivity.
        if (m_activity.sinceActivity(now()) >= kInactivity) {
            ConcludeAiming();
        }
        return;
    }
    if (!m_detection.armed()) {
        m_detection.countDead();
        if (!m_detection.armed()) {
            (void)AddCoordinates(record); // Only the shot test needs to know whether it was added.
            return;
        }
    }
    // Taken before AddCoordinates increments m_tracePoints, so fires sees the count without this
    // record.
    const LONG pointsBefore = m_tracePoints;
    // AddCoordinates returns false when it concluded the trace after a shot, so no shot is tested
    // then.
    if (AddCoordinates(record) && m_detection.fires(record.piezo, m_qv.shotThreshold(), pointsBefore)) {
        Shot(record);
    }
}

// Kind-2 records set whether the target is found and, with automatic exposure, send any waiting
// exposure change. Every record copies the found pixel position, or kNone when no target is found.
void CTalvoDeviceImageSensor::onCalibrationRecord(const DeviceRecord& record)
{
    if (recordByte(record, qvrecord::kKind) == 2) {
        m_targetFound = record.aimValid != 0;
        if (m_qv.automaticExposure()) {
            (void)m_qv.SendExposureChange(); // Nothing when no change waits.
        }
    }
    if (m_targetFound) {
        m_foundX = recordDouble(record, qvrecord::kPixelX);
        m_foundY = recordDouble(record, qvrecord::kPixelY);
    } else {
        m_foundX = kNone;
        m_foundY = kNone;
    }
    // The first kCalibrationRecords records after PutCalibrationMode only update the found
    // position and never take a tracking centre.
    if (m_calibrationCountdown > 0) {
        --m_calibrationCountdown;
        return;
    }
    // The centre is taken only once requested, before tracking is done, with the target found and
    // the piezo at or above the shot threshold.
    if (m_qv.trackingRequested() && !m_qv.trackingDone() && m_targetFound && record.piezo >= m_qv.shotThreshold()) {
        m_qv.TakeTrackingCentre(m_foundX, m_foundY);
    }
}

// Renews activity and adds one filtered, rotated point to the session's trace. It returns false
// only when it concluded the aiming because the session refused another record after a shot.
bool CTalvoDeviceImageSensor::AddCoordinates(const DeviceRecord& record)
{
    m_activity.renew(now());
    if (m_session.shotCount() > 0 && !m_session.countRecordAfterShot()) {
        ConcludeAiming();
        return false;
    }
    // A new trace restarts all three filters and releases the frozen angle.
    if (m_tracePoints == 0) {
        m_angleFilter.restart();
        m_xFilter.restart();
        m_yFilter.restart();
        m_frozenAngle = kNone;
    }
    // Once a shot is taken or the piezo exceeds kFreezeLevel, the angle stays at that record's
    // value for the rest of the trace.
    if (std::isnan(m_frozenAngle) && (m_session.shotCount() > 0 || record.piezo > kFreezeLevel)) {
        m_frozenAngle = record.angle;
    }
    const double angle = std::isnan(m_frozenAngle) ? double{record.angle} : m_frozenAngle;
    if (m_tracePoints > 0) {
        // Keeps the angle continuous through the filter where it crosses +-pi.
        const double jump = angle - m_angleFilter.lastOutput();
        if (std::abs(jump) > kPi) {
            // Shifts the history by the nearest whole turn. With a last output of 3.1 and a new
            // angle of -3.1, the jump is -6.2, which rounds to -1 turn, so the history moves by -2
            // pi to about -3.18.
            m_angleFilter.shiftHistory(std::round(jump / kTwoPi) * kTwoPi);
        }
    }
    const double filteredAngle = m_angleFilter.Step(angle);
    const double x = m_xFilter.Step(recordDouble(record, qvrecord::kX));
    const double y = m_yFilter.Step(recordDouble(record, qvrecord::kY));
    const Point point = rotate(x, y, filteredAngle);
    // Points are stored in hundredths, truncated toward zero: 1.239 becomes 123.
    m_session.addPoint(static_cast<LONG>(point.x * 100.0), static_cast<LONG>(point.y * 100.0));
    ++m_tracePoints;
    // Dereferences the session's trace; callers reach this only with an open session.
    m_side.recordTrigger(*m_session.trace(), record.trigger);
    float score = 0.0F;
    // The score is asked for only until the trace has entered once; a score of at least 1 marks
    // the entry.
    if (!m_session.hasEntered() && settings().event &&
        SUCCEEDED(settings().event->GetPointScore(static_cast<float>(point.x), static_cast<float>(point.y), kSubDevice,
                                                  &score)) &&
        score >= 1.0F) {
        m_session.enter();
    }
    return true;
}

// The point count is reset even when start fails; detection is armed and a side trace started only
// for a started session.
void CTalvoDeviceImageSensor::StartAiming()
{
    m_tracePoints = 0;
    if (m_session.start()) {
        m_detection.arm();
        m_side.startTrace(*m_session.trace(), /*triggerData=*/false);
    }
}

// The shot's angle is kept for OnCorrectionChanged, which moves the tracking centre only after a
// first shot.
void CTalvoDeviceImageSensor::Shot(const DeviceRecord& record)
{
    m_lastShotAngle = record.angle;
    m_haveShotReference = true;
    if (m_session.addShot(VARIANT_FALSE)) {
        m_detection.disarm();
    }
}

void CTalvoDeviceImageSensor::AddShot(VARIANT_BOOL vbUnlimited)
{
    // Shots added from outside are ignored when no session is open.
    if (!m_session.isOpen()) {
        return;
    }
    if (m_session.addShot(vbUnlimited)) {
        m_detection.disarm();
    }
}

void CTalvoDeviceImageSensor::ConcludeAiming()
{
    // EndAiming runs only when the session reports that it concluded.
    if (m_session.conclude()) {
        EndAiming();
    }
}

void CTalvoDeviceImageSensor::EndAiming()
{
    // Also run from Start and ConcludeCurrentAiming, whatever the session state, and always leaves
    // detection disarmed and the point count at 0.
    m_session.end();
    m_side.endTrace();
    m_detection.disarm();
    m_tracePoints = 0;
}

void CTalvoDeviceImageSensor::FlushCoordinates()
{
    m_session.flushPoints();
    m_side.flushBatch();
}

void CTalvoDeviceImageSensor::SetupPort()
{
    // The host's sample rate follows the sensor's frame rate, and the dead-record count is set
    // again.
    host().setSampleRate(m_qv.frameRate());
    m_detection.setDeadRecords(kDeadRecords);
}

bool CTalvoDeviceImageSensor::Start()
{
    // Ends any aiming and restarts the inactivity clock; always returns true.
    EndAiming();
    m_activity.renew(now());
    return true;
}

void CTalvoDeviceImageSensor::Stop()
{
    if (m_session.isOpen()) {
        ConcludeAiming();
    }
    m_side.stop();
}

void CTalvoDeviceImageSensor::ConcludeCurrentAiming(LONG nSubDevice)
{
    m_session.concludeCurrent(nSubDevice);
    EndAiming();
}

// Only concludes the current aiming; the sensor itself is not reset here.
void CTalvoDeviceImageSensor::Reset(LONG nSubDevice)
{
    ConcludeCurrentAiming(nSubDevice);
}

// Corrections arrive in hundredths. After a shot, the tracking centre moves by the change since
// the last correction, at the last shot's angle: a correction going from 100 to 250 moves it by
// 1.5. Without a shot, the values are only kept as the baseline.
void CTalvoDeviceImageSensor::OnCorrectionChanged()
{
    const SubDeviceSettings& s = settings();
    const double x = s.correctionX / 100.0;
    const double y = s.correctionY / 100.0;
    if (m_haveShotReference) {
        m_qv.MoveTrackingCentre(x - m_keptCorrectionX, y - m_keptCorrectionY, m_lastShotAngle);
    }
    m_keptCorrectionX = x;
    m_keptCorrectionY = y;
}

// Tracking follows calibration mode; entering calibration restarts the countdown that
// onCalibrationRecord uses.
void CTalvoDeviceImageSensor::PutCalibrationMode()
{
    const bool calibrating = settings().calibrationMode;
    m_qv.SetTracking(calibrating);
    if (calibrating) {
        m_calibrationCountdown = kCalibrationRecords;
    }
}

void CTalvoDeviceImageSensor::OnAppMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    // Reported once; reconnecting is the user's (Reset hardware), as for a serial sensor.
    if (wParam != kSensorLost || std::exchange(m_lost, true)) {
        return;
    }
    const DispatchScope dispatch(host());
    ConcludeCurrentAiming(kSubDevice);
    host().fireDisconnected();
}

void CTalvoDeviceImageSensor::OnAppMessage1(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_side.onBeatMessage();
}

void CTalvoDeviceImageSensor::OnTimer(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Retries the wanted settings at most once per kInactivity while the sensor reports them
    // incomplete.
    if (m_qv.settingsIncomplete() && now() - m_lastSettingsRetry >= kInactivity) {
        // Frames switched off by a sequence that failed part-way come back with the next one.
        m_lastSettingsRetry = now();
        m_qv.RequestSettings(m_qv.wantedSettings(), /*force=*/false);
    }
    // Outside calibration mode, an open session with no activity for kInactivity is concluded.
    if (!settings().calibrationMode && m_session.isOpen() && m_activity.sinceActivity(now()) >= kInactivity) {
        const DispatchScope dispatch(host()); // Its end may delete this model: nothing may follow.
        ConcludeAiming();
    }
}

} // namespace talvolink
