/*
 * Chooses the device, shooter, event and position for a practice, and connects the device before
 * it closes. The constructor only builds and wires the widgets. DoModal runs OnInitDialog before
 * exec, which fills the events, probes the devices and may start by itself with a queued click on
 * the Start button. The chosen device decides the device options and can narrow the events, and
 * the chosen event decides the positions. The shooter list is read from the catalog's folders when
 * it first drops down. Accept reads the form, configures and connects the device, then keeps the
 * outcome, and done stores the window rectangle for every result.
 */
#include "talvodesk/app/StartPracticeDlg.h"

#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/DocumentStrings.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/practice/DeviceListing.h"
#include "talvodesk/core/program/ShellItems.h"

#include "interfaces/talvodata/Guids.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/text/Collation.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace talvodesk {

namespace {

using platform::com::ComPtr;
using namespace platform::shell;

// The settings value under which the dialog's rectangle is stored and restored.
constexpr std::u16string_view kRectValue = u"WindowRectStartPractice";
// Template units that TemplateMinimumSize turns into the dialog's minimum width and height.
constexpr int kWidthUnits = 240;
constexpr int kHeightUnits = 188;
// Capacity in char16_t of the buffer for a shell item's display name.
constexpr std::size_t kShellNameLength = 260;

/// The rules' own texts that the table has in every language; any other (a device's error) is shown as it is.
constexpr std::pair<std::u16string_view, std::uint32_t> kRuleTexts[] = {
    {u"Prone", strings::kProneText},
    {u"Standing", strings::kStandingText},
    {u"Kneeling", strings::kKneelingText},
    {u"Sensor on the bottom", 36110},
    {u"Sensor on top", 36111},
    {u"Sensor on the left", 36112},
    {u"Sensor on the right", 36113},
    {u"Target at 5-12 meters", 36114},
    {kNoDeviceText, 36120},
    {kNoShooterText, 36121},
    {kNoEventText, 36122},
    {kNoCatalogText, 36123},
    {kNoConnectionText, 36124},
};

/// Where a text goes in a box sorted by the user's order.
int sortedRow(const QComboBox& box, std::u16string_view text)
{
    // Steps past every row that sorts equal to or before text, so an equal text goes after the
    // existing ones, and an empty box gives 0. For rows "A", "C" and text "B" the result is 1.
    int row = 0;
    while (row < box.count() && platform::text::compareLocale(platform::ui::text16(box.itemText(row)), text) <= 0) {
        ++row;
    }
    return row;
}

/// The rules' entries of the box, as they were given before they were shown in the user's language.
std::vector<std::u16string> entriesOf(const QComboBox& box)
{
    // Reads item data, not the shown text: fillAndSelectFirst keeps the untranslated entry there,
    // so DeviceOptionEntries gets back exactly what it gave.
    std::vector<std::u16string> entries;
    for (int row = 0; row < box.count(); ++row) {
        entries.push_back(platform::ui::text16(box.itemData(row).toString()));
    }
    return entries;
}

QString shownText(const CTalvoAppModule& module, std::u16string_view text)
{
    // Only an exact match translates through the string table. Any other text, such as a device's
    // error, is shown unchanged.
    const auto known = std::ranges::find(kRuleTexts, text, &std::pair<std::u16string_view, std::uint32_t>::first);
    return known != std::end(kRuleTexts) ? ResText(module, known->second) : platform::ui::qtext(text);
}

void fillAndSelectFirst(QComboBox& box, const std::vector<std::u16string>& entries, const CTalvoAppModule& module)
{
    // Each entry is shown translated, while its raw text goes into the item data for entriesOf.
    box.clear();
    for (const std::u16string& text : entries) {
        box.addItem(shownText(module, text), platform::ui::qtext(text));
    }
    box.setCurrentIndex(0);
}

/// The items of a folder's subfolders.
std::vector<ItemIdPtr> subfolders(IShellFolder& folder)
{
    // A failing enumeration gives an empty list. Ids are taken one at a time until Next stops
    // returning S_OK, and each is held by an ItemIdPtr.
    std::vector<ItemIdPtr> found;
    ComPtr<IEnumIDList> items;
    if (FAILED(folder.EnumObjects(nullptr, SHCONTF_FOLDERS, items.put()))) {
        return found;
    }
    LPITEMIDLIST next = nullptr;
    while (items->Next(1, &next, nullptr) == S_OK) {
        found.emplace_back(next);
    }
    return found;
}

/// The normal names of the shooter folders, one level below the event folders of the catalog's root.
std::vector<std::u16string> shooterFolderNames(IShellFolder& root)
{
    // An event folder is skipped when its attributes cannot be read, it reports no subfolders, or
    // it cannot be bound. A shooter whose name cannot be read is left out. The same name can come
    // from several events, and the caller drops repeats.
    std::vector<std::u16string> names;
    for (const ItemIdPtr& event : subfolders(root)) {
        const LPCITEMIDLIST one[] = {event.get()};
        ULONG attributes = SFGAO_HASSUBFOLDER;
        ComPtr<IShellFolder> folder;
        if (FAILED(root.GetAttributesOf(1, one, &attributes)) || (attributes & SFGAO_HASSUBFOLDER) == 0 ||
            FAILED(root.BindToObject(event.get(), nullptr, IShellFolder::kIid, folder.putVoid()))) {
            continue;
        }
        for (const ItemIdPtr& shooter : subfolders(*folder)) {
            char16_t name[kShellNameLength] = {};
            if (GetItemDisplayName(*folder, shooter.get(), SHGDN_NORMAL, name, kShellNameLength)) {
                names.emplace_back(name);
            }
        }
    }
    return names;
}

} // namespace

void DropDownComboBox::showPopup()
{
    // The callback runs before the popup opens, so the items it adds are already in the list
    // shown.
    if (aboutToDropDown) {
        aboutToDropDown();
    }
    QComboBox::showPopup();
}

// Names given in setup win over the remembered ones. Auto-start is armed only when setup named
// both the event and the shooter.
CStartPracticeDlg::CStartPracticeDlg(const Setup& setup, QWidget* parent)
    : QDialog(parent), m_device(&setup.device),
      m_eventName(setup.eventName.empty() ? LoadRememberedName(setup.settingsRoot, u"EventName") : setup.eventName),
      m_rememberedShooter(setup.shooterName.empty() ? LoadRememberedName(setup.settingsRoot, u"ShooterName")
                                                    : setup.shooterName),
      m_autoStart(!setup.eventName.empty() && !setup.shooterName.empty()), m_options(setup.options),
      m_settingsRoot(setup.settingsRoot), m_module(setup.module), m_bus(setup.bus), m_clock(setup.clock),
      m_filters(LoadEventFilters(setup.settingsRoot))
{
    const auto text = [this](std::uint32_t id) { return ResText(m_module, id); };
    setWindowTitle(text(strings::kStartPracticeTitle));
    setSizeGripEnabled(true);
    // Widgets are named by their numeric ids. The Start button is found the same way, by the name
    // "1" that makeOkCancel gives OK.
    const auto named = [](QWidget* widget, const char* id) {
        widget->setObjectName(QString::fromLatin1(id));
        return widget;
    };
    m_devices = new QComboBox(this);
    m_deviceOption = new QComboBox(this);
    m_shooters = new DropDownComboBox(this);
    m_shooters->setEditable(true);
    m_shooters->setInsertPolicy(QComboBox::NoInsert);
    m_events = new QListWidget(this);
    m_events->setViewMode(QListView::ListMode);
    m_events->setSelectionMode(QAbstractItemView::SingleSelection);
    m_positionLabel = new QLabel(text(strings::kStartPracticePosition), this);
    m_positions = new QComboBox(this);

    auto* filters = new QHBoxLayout;
    const std::pair<EventFilter, const char*> boxes[] = {{EventFilter::Issf, "1091"},
                                                         {EventFilter::Military, "1092"},
                                                         {EventFilter::Other, "1093"},
                                                         {EventFilter::Nra, "1097"}};
    const QString labels[] = {text(strings::kStartPracticeIssf), text(strings::kStartPracticeMilitary),
                              text(strings::kStartPracticeOther), text(strings::kStartPracticeNra)};
    for (std::size_t index = 0; index < std::size(boxes); ++index) {
        auto* box = new QCheckBox(labels[index], this);
        named(box, boxes[index].second);
        const EventFilter filter = boxes[index].first;
        m_filterBoxes[filter] = box;
        // Only the user's click fires clicked, not setChecked, so the code that sets the boxes
        // does not call filterClicked again.
        connect(box, &QCheckBox::clicked, this, [this, filter](bool checked) { filterClicked(filter, checked); });
        filters->addWidget(box);
    }
    filters->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(text(strings::kStartPracticeConnected), this), 0, 0);
    grid->addWidget(named(m_devices, "1002"), 0, 1);
    grid->addWidget(named(m_deviceOption, "1080"), 1, 1);
    grid->addWidget(new QLabel(text(strings::kStartPracticeShooter), this), 2, 0);
    grid->addWidget(named(m_shooters, "1006"), 2, 1);
    grid->addWidget(new QLabel(text(strings::kEventLabel), this), 3, 0);
    grid->addLayout(filters, 3, 1);
    grid->addWidget(named(m_events, "1004"), 4, 0, 1, 2);
    grid->addWidget(named(m_positionLabel, "1007"), 5, 0);
    grid->addWidget(named(m_positions, "1008"), 5, 1);
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(1, 1);
    QDialogButtonBox* buttons = makeOkCancel(*this, ModuleTexts(m_module));
    m_start = buttons->findChild<QPushButton*>(QStringLiteral("1"));
    m_start->setText(text(strings::kStartPracticeStart));
    grid->addWidget(buttons, 6, 0, 1, 2);

    // activated fires only on the user's choice. Where OnInitDialog sets the index itself, it
    // calls refreshDeviceOption explicitly.
    connect(m_devices, &QComboBox::activated, this, [this] { refreshDeviceOption(); });
    connect(m_events, &QListWidget::itemSelectionChanged, this, [this] { refreshPositions(); });
    connect(m_events, &QListWidget::itemDoubleClicked, this, [this] { postStart(); });
    // Shooter names are read only when the list first drops down, because walking the catalog
    // takes time.
    m_shooters->aboutToDropDown = [this] { readShooterNames(); };
}

CStartPracticeDlg::~CStartPracticeDlg() = default;

// OnInitDialog must run before exec. The result is 1 for accepted and 2 for any other end.
int CStartPracticeDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CStartPracticeDlg::OnInitDialog()
{
    {
        WaitCursor wait;
        m_deviceOption->hide();
        for (const auto& [filter, box] : m_filterBoxes) {
            box->setChecked(m_filters.isOn(filter));
        }
        if (!m_rememberedShooter.empty()) {
            m_shooters->setEditText(platform::ui::qtext(m_rememberedShooter));
        }
        // When the event manager cannot be made, the rest is skipped. The reject is queued, so it
        // takes effect in the loop that exec starts.
        if (FAILED(CoCreateInstance(talvodata::CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid,
                                    m_manager.putVoid()))) {
            QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
            return;
        }
    }
    // Built from the setup's names, whether fillEvents selected a row, and whether a shooter name
    // is known.
    AutoStart autoStart{m_autoStart, fillEvents(EventCondition::Any), !m_rememberedShooter.empty()};
    // Filled as for a serial port before any device is known. The result is dereferenced, so it
    // must hold entries for that kind.
    fillAndSelectFirst(*m_deviceOption,
                       *DeviceOptionEntries(DeviceKind::SerialPort, {}, m_options.firingPoint, &m_module), m_module);
    refreshPositions();
    // A device that has not been configured yet still names an event.
    (void)m_device->put_EventShortName(1, platform::com::Bstr("AP10").get());

    // The template size is the first size and the dialog is centred on its owner, unless a stored
    // rectangle takes over.
    setMinimumSize(TemplateMinimumSize(*this, kWidthUnits, kHeightUnits));
    resize(minimumSize());
    CentreOnOwner(*this);
    (void)RestoreWindowRect(*this, m_settingsRoot, kRectValue); // Else it stays centred.
    // Modality is set before show because the dialog is not yet in exec. User input is left out,
    // so nothing acts on the half-filled dialog.
    if (autoStart.showsBeforeProbing()) {
        // Probing the devices takes a while: let the user see the dialog meanwhile.
        setWindowModality(Qt::ApplicationModal);
        show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    DeviceList list;
    {
        WaitCursor wait;
        // The serial device is probed only when RS232 is on in the options.
        list = ListDevices({m_options.enableRS232 != 0 ? m_device.get() : nullptr, m_bus, m_clock});
    }
    // Each image-sensor error gets its own box before the devices are listed.
    for (const std::string& error : list.imageSensorErrors) {
        ShowMessageBox(m_module, this, QString::fromStdString(error), {}, MB_OK);
    }
    m_paths = std::move(list.paths);
    for (const DeviceListEntry& entry : list.entries) {
        // Devices are inserted in the user's sort order, with their id kept as data for
        // selectedDevice.
        m_devices->insertItem(sortedRow(*m_devices, entry.text), platform::ui::qtext(entry.text),
                              QVariant::fromValue(static_cast<qlonglong>(entry.id)));
    }
    // With no device the dialog reports it and closes through a queued reject.
    if (m_devices->count() == 0) {
        ShowError(m_module, this, shownText(m_module, kNoDeviceText));
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    } else {
        m_devices->setCurrentIndex(0);
        refreshDeviceOption();
        if (selectedKind() == DeviceKind::ImageSensor) {
            // The image sensor narrows the list, so the user confirms the event.
            fillEvents(EventCondition::ImageSensor);
            // Clearing eventFound keeps the dialog from starting by itself with the narrowed list.
            autoStart.eventFound = false;
        }
    }
    // Later refills, after a filter click, pass an empty name to ListEvents instead of the setup
    // or remembered one.
    m_eventName.clear();
    // Starting by itself also needs a selected event and at least one device, and it goes through
    // the same queued click as a double click.
    if (autoStart.startsBySelf(selectedEvent() != nullptr, m_devices->count() > 0)) {
        postStart();
    }
}

std::optional<SelectedDevice> CStartPracticeDlg::selectedDevice() const
{
    // Nothing selected gives no device. A known id without a stored path gives an empty path.
    if (m_devices->currentIndex() < 0) {
        return std::nullopt;
    }
    const long id = static_cast<long>(m_devices->currentData().toLongLong());
    const auto path = m_paths.find(id);
    return SelectedDevice{id, path != m_paths.end() ? path->second : std::string()};
}

DeviceKind CStartPracticeDlg::selectedKind() const
{
    // A device that is not USB counts as a serial port. Wireless is tested before image sensor,
    // and any other USB device is an optical sensor.
    const auto selected = selectedDevice();
    if (!IsUsbDeviceSelected(selected)) {
        return DeviceKind::SerialPort;
    }
    if (IsWirelessSelected(m_bus, selected)) {
        return DeviceKind::WirelessTarget;
    }
    return IsImageSensorSelected(m_bus, selected) ? DeviceKind::ImageSensor : DeviceKind::OpticalSensor;
}

EventCondition CStartPracticeDlg::eventCondition() const
{
    return selectedKind() == DeviceKind::ImageSensor ? EventCondition::ImageSensor : EventCondition::Any;
}

bool CStartPracticeDlg::fillEvents(EventCondition condition)
{
    // Row i of the list is m_rows[i], which selectedEvent relies on. Only the first row marked
    // selected becomes current, and the result tells whether there was one.
    m_events->clear();
    m_rows = ListEvents(*m_manager, m_filters, condition, m_eventName, m_module);
    bool found = false;
    for (const ListedEvent& row : m_rows) {
        auto* item = new QListWidgetItem(platform::ui::qtext(DirectionIsolated(row.text, m_module.m_bRTL)), m_events);
        if (row.selected && !found) {
            m_events->setCurrentItem(item);
            found = true;
        }
    }
    refreshPositions();
    return found;
}

IEventParams* CStartPracticeDlg::selectedEvent() const
{
    for (int row = 0; row < m_events->count(); ++row) {
        if (m_events->item(row)->isSelected()) {
            // The row index reaches into m_rows because fillEvents added the rows in the same
            // order.
            return m_rows[static_cast<std::size_t>(row)].event.get();
        }
    }
    return nullptr;
}

void CStartPracticeDlg::refreshPositions()
{
    m_positions->clear();
    const std::vector<std::u16string> positions = InitialPositions(selectedEvent());
    for (const std::u16string& text : positions) {
        m_positions->addItem(shownText(m_module, text));
    }
    // With positions the kStandingPosition entry is chosen. Without any, nothing is chosen and
    // both the label and the box are hidden.
    m_positions->setCurrentIndex(positions.empty() ? -1 : kStandingPosition);
    m_positionLabel->setVisible(!positions.empty());
    m_positions->setVisible(!positions.empty());
}

void CStartPracticeDlg::refreshDeviceOption()
{
    const DeviceKind kind = selectedKind();
    m_deviceOption->setVisible(ShowsDeviceOption(kind));
    // The current entries are passed in, and an empty result leaves the box as it is.
    const auto entries = DeviceOptionEntries(kind, entriesOf(*m_deviceOption), m_options.firingPoint, &m_module);
    if (entries) {
        fillAndSelectFirst(*m_deviceOption, *entries, m_module);
    }
}

void CStartPracticeDlg::filterClicked(EventFilter box, bool checked)
{
    // ClickEventFilter may change more than the clicked filter, and the Issf box is set again from
    // its result. The events are then refilled for the current device's kind.
    m_filters = ClickEventFilter(m_filters, box, checked, m_settingsRoot);
    m_filterBoxes[EventFilter::Issf]->setChecked(m_filters.isOn(EventFilter::Issf));
    fillEvents(eventCondition());
}

void CStartPracticeDlg::readShooterNames()
{
    // The catalog is read once: the flag clears only after a read succeeds, so a missing catalog
    // is tried again on the next drop-down.
    if (!m_shooterListPending) {
        return;
    }
    WaitCursor wait;
    ComPtr<IShellFolder> root;
    ItemIdPtr rootList;
    if (!FindCatalogRoot(root, rootList)) {
        ShowMessageBox(m_module, this, shownText(m_module, kNoCatalogText), {}, MB_OK);
        return;
    }
    // Saved and put back afterwards, so the inserted items do not replace what the user typed.
    const QString typed = m_shooters->currentText();
    for (const std::u16string& name : shooterFolderNames(*root)) {
        // A name already in the list, by exact and case-sensitive match, is not added again.
        if (m_shooters->findText(platform::ui::qtext(name), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            m_shooters->insertItem(sortedRow(*m_shooters, name), platform::ui::qtext(name));
        }
    }
    m_shooters->setEditText(typed);
    m_shooterListPending = false;
}

void CStartPracticeDlg::postStart()
{
    // Queued, so the click, and with it accept, runs from the event loop after the current handler
    // returns.
    QMetaObject::invokeMethod(m_start, &QPushButton::click, Qt::QueuedConnection);
}

void CStartPracticeDlg::accept()
{
    // Cleared first, so a form that fails to read leaves no event chosen.
    m_chosen.reset();
    const auto device = selectedDevice();
    StartForm form;
    form.deviceId = device ? device->id : -1;
    form.devicePath = device ? device->path : std::string();
    form.deviceKind = selectedKind();
    form.shooterName = platform::ui::text16(m_shooters->currentText());
    form.event = ComPtr<IEventParams>(selectedEvent());
    form.positionSelection = m_positions->currentIndex();
    form.optionSelection = m_deviceOption->currentIndex();
    const auto read = ReadStartForm(form, m_options, m_settingsRoot);
    if (const auto* missing = std::get_if<std::u16string_view>(&read)) {
        // A missing shooter is shown as an error, and any other missing item in a plain message
        // box. Either way the dialog stays open.
        if (*missing == kNoShooterText) {
            ShowError(m_module, this, shownText(m_module, *missing));
        } else {
            ShowMessageBox(m_module, this, shownText(m_module, *missing), {}, MB_OK);
        }
        return;
    }
    const auto& settings = std::get<DeviceSettings>(read);
    m_chosen = settings.event;
    // The device is configured from the settings before it is connected.
    ConfigureDevice(*m_device, settings);
    Connection connection;
    {
        WaitCursor wait;
        connection = ConnectDevice(*m_device);
    }
    // On a failed connection the device's reason is shown and the dialog stays open.
    if (!connection.connected) {
        ShowError(m_module, this, shownText(m_module, connection.failure));
        return;
    }
    // Shooter, position and serial number are kept only after the device connected.
    m_shooter = settings.shooterName;
    m_position = settings.position;
    m_serialNumber = connection.serialNumber;
    QDialog::accept();
}

void CStartPracticeDlg::done(int result)
{
    // Runs for every result, including the queued rejects from OnInitDialog, so the rectangle is
    // stored each time the dialog closes.
    StoreWindowRect(*this, m_settingsRoot, kRectValue);
    QDialog::done(result);
}

} // namespace talvodesk
