/*
 * Turns the start-practice dialog's choices into a running device connection. Remembered shooter
 * and event names and the four event-filter boxes are read from and written to a registry key,
 * which may be null, in which case nothing is stored or loaded. Events from the event manager are
 * filtered by tag box and by device condition, then sorted, and every row that matches the
 * remembered name is marked selected. The device option list and position list follow the device
 * kind and event. ReadStartForm checks the form and builds DeviceSettings, ConfigureDevice hands
 * them to the device, and ConnectDevice then connects and collects a failure text.
 */
#include "talvodesk/core/practice/StartPracticeRules.h"

#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/practice/TraceTimes.h"

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/registry/Key.h"

#include <algorithm>

namespace talvodesk {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// Entry k names the registry value stored for filters.on[k], so this order must follow the
// EventFilter enumerators that LoadEventFilters and ClickEventFilter index with.
constexpr std::array<std::u16string_view, 4> kFilterValues{u"EventFilterIssf", u"EventFilterNra",
                                                           u"EventFilterMilitary", u"EventFilterOther"};
// hasTargetNumber accepts target numbers 0 through 255 inclusive.
constexpr std::uint32_t kLargestTargetNumber = 255;
// Works out to 259 code units; LoadRememberedName treats a longer stored name as absent.
constexpr std::size_t kLongestName = 520 / sizeof(char16_t) - 1;
// Used when there is no key or the key holds no PiezoSensitivity value.
constexpr DWORD kDefaultPiezoSensitivity = 40;
// Every per-sub-device setting in ConfigureDevice goes to this sub-device only.
constexpr LONG kFirstSubDevice = 1;
constexpr LONG kSampleRate = 200;
constexpr LONG kErrorTextValue = 3;

// A value the event cannot give comes back as an empty Variant, so callers test its type rather
// than an HRESULT.
Variant namedValue(IEventParams& event, const char* name)
{
    Variant value;
    if (FAILED(event.get_Value(Bstr(name).get(), value.put()))) {
        return {};
    }
    return value;
}

std::u16string shortName(IEventParams& event)
{
    Bstr name;
    (void)event.get_ShortName(name.put()); // An unreadable name matches nothing.
    return std::u16string(name.view());
}

// The value is converted to a 4-byte integer first, so any type VariantChangeType can turn into
// VT_I4 counts. For example, -1 becomes 4294967295 as unsigned and is rejected.
bool hasTargetNumber(IEventParams& event)
{
    const Variant value = namedValue(event, "_qv_target");
    Variant number;
    if (value.type() == VT_EMPTY || FAILED(VariantChangeType(number.put(), &value.get(), 0, VT_I4))) {
        return false;
    }
    // Negative numbers wrap past the largest.
    return static_cast<std::uint32_t>(number.get().lVal) <= kLargestTargetNumber;
}

// Only an exact, case-sensitive tag string picks a named box. Events with no string tag, or with
// any other tag, all land in the Other box.
EventFilter boxOf(IEventParams& event)
{
    const Variant tags = namedValue(event, "tags");
    if (tags.type() != VT_BSTR) {
        return EventFilter::Other;
    }
    const std::u16string_view tag = platform::com::viewOf(tags.get().bstrVal);
    return tag == u"issf"       ? EventFilter::Issf
           : tag == u"nra"      ? EventFilter::Nra
           : tag == u"military" ? EventFilter::Military
                                : EventFilter::Other;
}

// The empty check matters because an unreadable short or full name also comes back empty, and
// without it every such event would match an empty remembered name.
bool matchesName(IEventParams& event, std::u16string_view name, std::u16string_view displayName)
{
    if (name.empty()) {
        return false;
    }
    Bstr full;
    (void)event.get_Name(full.put()); // An unreadable name matches nothing.
    return name == shortName(event) || name == full.view() || name == displayName;
}

// Fills the kStartPracticeSwitch resource text with the distance and the switch number, in that
// order.
std::u16string switchText(const CTalvoAppModule* module, std::u16string_view distance, std::uint32_t switchNumber)
{
    return FormatResText(module, strings::kStartPracticeSwitch,
                         {distance, platform::com::utf8ToUtf16(std::to_string(switchNumber))});
}

// The order is tied to ReadStartForm, which maps list selection k to enumSensorPosition k + 1.
std::vector<std::u16string> sensorPositions()
{
    return {u"Sensor on the bottom", u"Sensor on top", u"Sensor on the left", u"Sensor on the right"};
}

bool isBiathlon(IEventParams& event)
{
    return shortName(event) == kBiathlonShortName;
}

// A stored value is used as it is, with no range check.
DWORD piezoSensitivity(const platform::registry::Key* root)
{
    if (root) {
        if (const auto value = root->dword(u"PiezoSensitivity")) {
            return *value;
        }
    }
    return kDefaultPiezoSensitivity;
}

} // namespace

std::u16string LoadRememberedName(const platform::registry::Key* root, std::u16string_view valueName)
{
    if (root == nullptr) {
        return {};
    }
    auto value = root->string(valueName);
    return value && value->size() <= kLongestName ? std::move(*value) : std::u16string();
}

// Boxes with no stored value keep the defaults of EventFilters, and a null key returns the
// defaults unchanged.
EventFilters LoadEventFilters(const platform::registry::Key* root)
{
    EventFilters filters;
    for (std::size_t box = 0; root && box < kFilterValues.size(); ++box) {
        if (const auto value = root->dword(kFilterValues[box])) {
            filters.on[box] = *value != 0;
        }
    }
    return filters;
}

// At least one box stays on. For example, if only Nra is on and is unchecked, Issf is switched
// back on. All four values are rewritten on every click.
EventFilters ClickEventFilter(EventFilters filters, EventFilter box, bool checked, const platform::registry::Key* root)
{
    filters.on[static_cast<std::size_t>(box)] = checked;
    if (std::none_of(filters.on.begin(), filters.on.end(), [](bool on) { return on; })) {
        filters.on[static_cast<std::size_t>(EventFilter::Issf)] = true;
    }
    for (std::size_t index = 0; root && index < kFilterValues.size(); ++index) {
        // A value that cannot be written only loses the filter for the next dialog.
        (void)root->setDword(kFilterValues[index], filters.on[index] ? 1 : 0);
    }
    return filters;
}

bool PassesEventFilter(IEventParams& event, const EventFilters& filters, EventCondition condition)
{
    // Image-sensor events without a usable target number are hidden whatever boxes are checked.
    if (condition == EventCondition::ImageSensor && !hasTargetNumber(event)) {
        return false;
    }
    return filters.isOn(boxOf(event));
}

std::vector<ListedEvent> ListEvents(IEventManager& manager, const EventFilters& filters, EventCondition condition,
                                    std::u16string_view remembered, const CTalvoAppModule& module)
{
    std::vector<ListedEvent> rows;
    LONG count = 0;
    (void)manager.get_Count(&count); // A manager that cannot count lists nothing.
    // The manager's items are numbered from 1 to count.
    for (LONG index = 1; index <= count; ++index) {
        ComPtr<IEventParams> event;
        if (FAILED(manager.get_Item(index, event.put())) || !event || !PassesEventFilter(*event, filters, condition)) {
            continue;
        }
        ListedEvent row{event, {}, false};
        GetEventDisplayName(*event, module, row.text);
        row.selected = matchesName(*event, remembered, row.text);
        rows.push_back(std::move(row));
    }
    // A stable sort keeps the manager's order among events that CompareEvents ranks equal.
    std::stable_sort(rows.begin(), rows.end(), [&](const ListedEvent& a, const ListedEvent& b) {
        return CompareEvents(*a.event, *b.event, module) < 0;
    });
    return rows;
}

bool ShowsDeviceOption(DeviceKind kind)
{
    return kind == DeviceKind::SerialPort || kind == DeviceKind::OpticalSensor;
}

// std::nullopt means the current entries stay as they are. A serial port returns it when its list
// already holds the sensor positions, so the list is only rebuilt when it differs.
std::optional<std::vector<std::u16string>> DeviceOptionEntries(DeviceKind kind,
                                                               const std::vector<std::u16string>& current,
                                                               std::uint32_t firingPoint, const CTalvoAppModule* module)
{
    switch (kind) {
    case DeviceKind::SerialPort:
        if (current == sensorPositions()) {
            return std::nullopt;
        }
        return sensorPositions();
    // For example, firing point 3 gives switches 7 and 1, and firing point 4 gives switches 6 and
    // 0.
    case DeviceKind::OpticalSensor:
        // The sensor's distance switch is numbered differently on odd and even firing points.
        return std::vector<std::u16string>{u"Target at 5-12 meters", switchText(module, u"25", firingPoint % 2 + 6),
                                           switchText(module, u"50", firingPoint % 2)};
    case DeviceKind::WirelessTarget:
    case DeviceKind::ImageSensor:
        return std::nullopt;
    }
    return std::nullopt;
}

// A three-position event takes precedence over the biathlon check. Any other event, or a null one,
// gets no positions.
std::vector<std::u16string> InitialPositions(IEventParams* event)
{
    if (EventHasThreePositions(event)) {
        return {u"Prone", u"Standing", u"Kneeling"};
    }
    if (event && isBiathlon(*event)) {
        return {u"Prone", u"Standing"};
    }
    return {};
}

// Returns an error text, or the finished settings. The shooter name is stored before the event is
// checked, so it is remembered even when the form lacks an event.
std::variant<std::u16string_view, DeviceSettings> ReadStartForm(const StartForm& form, const COptions& options,
                                                                const platform::registry::Key* root)
{
    if (form.shooterName.empty()) {
        return kNoShooterText;
    }
    if (root) {
        (void)root->setString(u"ShooterName", form.shooterName); // Best effort: only the next dialog misses it.
    }
    if (!form.event) {
        return kNoEventText;
    }
    const std::u16string eventName = shortName(*form.event);
    if (root) {
        (void)root->setString(u"EventName", eventName); // Best effort: only the next dialog misses it.
    }

    DeviceSettings settings;
    const bool serial = form.deviceKind == DeviceKind::SerialPort;
    // A non-serial device gets port 0, and ConfigureDevice reads port 0 as "use the path".
    settings.commPort = serial ? form.deviceId : 0;
    settings.devicePath = serial ? std::string() : form.devicePath;
    settings.event = form.event;
    settings.shooterName = form.shooterName;
    // -1 marks an event that has no positions, whatever the form's selection.
    settings.position = InitialPositions(form.event.get()).empty() ? -1 : form.positionSelection;
    if (serial) {
        // Selection 0 becomes sensor position 1, following the order of sensorPositions.
        settings.sensorPosition = static_cast<enumSensorPosition>(form.optionSelection + 1);
    } else if (form.deviceKind == DeviceKind::OpticalSensor) {
        constexpr enumTargetType kByDistance[] = {Target10m, Target25m, Target50m};
        // A selection outside the three distances leaves the default target type in the settings.
        if (form.optionSelection >= 0 && form.optionSelection < static_cast<int>(std::size(kByDistance))) {
            settings.targetType = kByDistance[form.optionSelection];
        }
    }
    settings.piezoSensitivity = static_cast<long>(piezoSensitivity(root));
    // The trace times are picked from the options by the event code of the stored short name.
    const TraceTimes times = DeviceTraceTimes(options, EventCodeOf(eventName));
    settings.secondsBeforeShot = static_cast<float>(times.beforeShot);
    settings.secondsAfterShot = static_cast<float>(times.afterShot);
    settings.firingPoint = static_cast<long>(options.firingPoint);
    return settings;
}

void ConfigureDevice(ITalvoDevice& device, const DeviceSettings& settings)
{
    // A path, port or event the device cannot use fails the connection, which the dialog reports.
    if (settings.commPort == 0) {
        (void)device.put_DevicePath(Bstr(settings.devicePath).get()); // Told when connecting.
    } else {
        (void)device.put_CommPort(settings.commPort); // Told when connecting.
    }
    (void)device.put_Event(kFirstSubDevice, settings.event.get());     // Told when connecting.
    (void)device.put_TargetType(kFirstSubDevice, settings.targetType); // Taken as it is before connecting.
    (void)device.put_SampleRate(kSampleRate);                          // Within the device's range.
    // The options' times lie within the device's range; a stray stored one keeps the device's own.
    (void)device.put_MaxTimeBeforeShot(kFirstSubDevice, settings.secondsBeforeShot);
    (void)device.put_MaxTimeAfterShot(kFirstSubDevice, settings.secondsAfterShot); // The same.
    (void)device.put_PiezoSensitivity(kFirstSubDevice, settings.piezoSensitivity); // Any value.
    // Only serial-port forms set a sensor position, so other devices keep their own.
    if (settings.sensorPosition) {
        (void)device.put_SensorPosition(kFirstSubDevice, *settings.sensorPosition); // Any value.
    }
    (void)device.put_FiringPoint(settings.firingPoint); // Any value.
}

// On success, failure stays empty and serialNumber holds whatever the device reports.
Connection ConnectDevice(ITalvoDevice& device)
{
    Connection connection;
    if (SUCCEEDED(device.put_Connected(VARIANT_TRUE))) {
        Bstr serial;
        (void)device.get_SerialNumber(serial.put()); // A device without one starts with an empty number.
        connection.connected = true;
        connection.serialNumber = serial.view();
        return connection;
    }
    Variant error;
    Variant text;
    // The device's value at kErrorTextValue is converted to a string to serve as the failure text.
    if (SUCCEEDED(device.get_Value(kErrorTextValue, error.put())) &&
        SUCCEEDED(VariantChangeType(text.put(), &error.get(), 0, VT_BSTR))) {
        connection.failure = platform::com::viewOf(text.get().bstrVal);
    }
    // A missing, unconvertible or empty error text falls back to kNoConnectionText, so a failed
    // connection always carries some text.
    if (connection.failure.empty()) {
        connection.failure = kNoConnectionText;
    }
    return connection;
}

} // namespace talvodesk
