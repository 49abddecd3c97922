/*
 * Hosts the device calibration dialog. The widgets only display state and forward user input to
 * m_state, which is built from the request's device and services. Each slider change calls an
 * m_state setter and shows the text it returns. SetWindow hands m_state this dialog, whose
 * DrawTarget, StartRedrawTimer, ShowSignalLevel, ShowTriggerLevel and PostClose only touch widgets
 * and timers. Image-sensor controls are built for every variant but shown, and the poll timer
 * started, only for the ImageSensor variant.
 */
#include "talvodesk/app/CalibrationDlg.h"

#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/SensingBar.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/frame/CommandIds.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/options/DialogStrings.h"

#include "interfaces/talvodata/IAimingCollection.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/ui/QtText.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace talvodesk {

namespace {

// The name under settingsRoot where the window rectangle is stored on close and read back on open.
constexpr std::u16string_view kRectValue = u"WindowRectCalibration";
constexpr int kRedrawMs = 40;
constexpr int kPollMs = 100;
// The minimum width and height of the target area, in pixels.
constexpr int kAreaMinimum = 200;
// The codes that controls.mainsFrequency is compared with and that SetMainsFrequency receives.
constexpr long kFiftyHertz = 1;
constexpr long kSixtyHertz = 2;

/// The frame in which the calibration target is drawn: off screen first, then copied to the window.
class TargetArea final : public QWidget {
public:
    // Holds a reference into m_state's picture rather than a copy, so each paint draws the current
    // state.
    TargetArea(const CalibrationPicture& picture, QWidget* parent) : QWidget(parent), m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The whole frame is drawn into an image filled with the window colour, then copied in one
        // call, so partial drawing never reaches the window.
        QImage image(size(), QImage::Format_RGB32);
        image.fill(palette().color(QPalette::Window));
        {
            platform::gfx::DrawContextQt context(image);
            DrawCalibrationTarget(context, {0, 0, width(), height()}, m_picture);
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    const CalibrationPicture& m_picture;
};

// Sets the object name to the decimal id and returns the widget, so creation and naming fit in one
// expression.
template <typename T> T* named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

bool hasAimings(CTalvoData* data)
{
    platform::com::ComPtr<IAimingCollection> aimings;
    LONG count = 0;
    // The short-circuit order uses aimings only after GetAimings succeeds. A null document, any
    // failure, or a count of 0 all yield false.
    return data != nullptr && data->GetAimings(aimings) && SUCCEEDED(aimings->get_Count(&count)) && count > 0;
}

CalibrationServices servicesOf(const CalibrationRequest& request)
{
    return {request.settingsRoot, request.playSound, request.signalSeen, request.module};
}

} // namespace

CCalibrationDlg::CCalibrationDlg(const CalibrationRequest& request, QWidget* parent)
    : QDialog(parent), m_state(request.device, servicesOf(request)), m_settingsRoot(request.settingsRoot)
{
    const CTalvoAppModule& module = ModuleOrEnglish(request.module);
    setWindowTitle(ResText(module, strings::kCalibrationTitle));
    setSizeGripEnabled(true);
    m_instructions = named(new QLabel(ResText(module, strings::kCalibrationAdjust), this), 1014);
    m_instructions->setWordWrap(true);
    m_signal = named(new SensingBar(this), 1012);
    m_signal->setMinimumWidth(fontMetrics().averageCharWidth() * 2);
    m_area = named(new TargetArea(m_state.Picture(), this), 1013);
    m_area->setMinimumSize(kAreaMinimum, kAreaMinimum);

    auto* top = new QHBoxLayout;
    top->addWidget(m_signal);
    top->addWidget(m_area, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_instructions);
    layout->addLayout(top, 1);

    // addSlider appends rows to layout(), so it must come after the QVBoxLayout above has been
    // installed.
    m_piezo = addSlider(1015, 1011, kPiezoMinimum, kPiezoMaximum, m_piezoLabel);
    m_leds = addSlider(1016, 1017, 0, kBrightnessMaximum, m_ledsLabel);
    m_lamps = addSlider(1018, 1019, 0, kBrightnessMaximum, m_lampsLabel);
    const CalibrationControls controls = m_state.ReadControls();
    // Initial slider values are set before the valueChanged connections below, so loading them
    // does not call back into the m_state setters.
    m_piezo->setValue(controls.piezoSensitivity);
    m_piezoLabel->setText(platform::ui::qtext(PiezoSensitivityText(controls.piezoSensitivity, module)));
    m_leds->setEnabled(controls.ledsAvailable);
    m_leds->setValue(controls.ledsBrightness);
    m_ledsLabel->setText(platform::ui::qtext(LedsBrightnessText(controls.ledsBrightness, module)));
    m_lamps->setEnabled(controls.lampsAvailable);
    m_lamps->setValue(controls.lampsBrightness);
    m_lampsLabel->setText(platform::ui::qtext(LampsBrightnessText(controls.lampsBrightness, module)));
    connect(m_piezo, &QSlider::valueChanged, this,
            [this](int value) { m_piezoLabel->setText(platform::ui::qtext(m_state.SetPiezoSensitivity(value))); });
    connect(m_leds, &QSlider::valueChanged, this,
            [this](int value) { m_ledsLabel->setText(platform::ui::qtext(m_state.SetLedsBrightness(value))); });
    connect(m_lamps, &QSlider::valueChanged, this,
            [this](int value) { m_lampsLabel->setText(platform::ui::qtext(m_state.SetLampsBrightness(value))); });

    (void)m_state.Subscribe(); // A device without events leaves the target still.
    // The destructor withdraws this pointer again before Finish.
    m_state.SetWindow(this);

    m_imageSensorControls = new QWidget(this);
    m_triggerLevel = named(new QProgressBar(m_imageSensorControls), 1107);
    m_triggerLevel->setRange(kPiezoMinimum, kPiezoMaximum);
    m_triggerLevel->setTextVisible(false);
    m_ultraSensitive =
        named(new QCheckBox(ResText(module, strings::kCalibrationUltraSensitive), m_imageSensorControls), 1106);
    m_filterForeignShots =
        named(new QCheckBox(ResText(module, strings::kCalibrationFilterForeign), m_imageSensorControls), 1096);
    m_preview = named(new QCheckBox(ResText(module, strings::kCalibrationPreview), m_imageSensorControls), 1099);
    m_fifty = named(new QRadioButton(ResText(module, strings::kCalibrationFiftyHertz), m_imageSensorControls), 1108);
    m_sixty = named(new QRadioButton(ResText(module, strings::kCalibrationSixtyHertz), m_imageSensorControls), 1109);
    auto* imageLayout = new QVBoxLayout(m_imageSensorControls);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* control : std::initializer_list<QWidget*>{m_triggerLevel, m_ultraSensitive, m_filterForeignShots,
                                                            m_preview, m_fifty, m_sixty}) {
        imageLayout->addWidget(control);
    }
    // Hidden until setUpImageSensor shows it for the ImageSensor variant.
    m_imageSensorControls->hide();
    layout->addWidget(m_imageSensorControls);

    // The close button's caption comes from the PreviewClose command entry.
    auto* close = named(new QPushButton(ResText(module, FindCommand(cmd::PreviewClose)->text), this), 1);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_redrawTimer = new QTimer(this);
    // Being single-shot, every StartRedrawTimer restarts the 40 ms countdown. Ten requests 10 ms
    // apart give one OnRedrawTimer, 40 ms after the last request.
    m_redrawTimer->setSingleShot(true);
    m_redrawTimer->setInterval(kRedrawMs);
    connect(m_redrawTimer, &QTimer::timeout, this, [this] { m_state.OnRedrawTimer(); });
    // This timer repeats every 100 ms but is only started in setUpImageSensor.
    m_pollTimer = new QTimer(this);
    m_pollTimer->setInterval(kPollMs);
    connect(m_pollTimer, &QTimer::timeout, this, [this] { m_state.OnPollTimer(); });

    // Comes after both timers exist, because setUpImageSensor starts m_pollTimer.
    if (m_state.DrawingVariant() == CalibrationVariant::ImageSensor) {
        m_instructions->setText(ResText(module, strings::kCalibrationImageSensor));
        setUpImageSensor(request.data, controls);
    } else if (m_state.DrawingVariant() == CalibrationVariant::UsbOptical) {
        m_instructions->setText(ResText(module, strings::kCalibrationUsbOptical));
    }

    adjustSize();
    // A saved rectangle wins. Otherwise the dialog is centred over its parent, if there is one.
    if (!RestoreWindowRect(*this, m_settingsRoot, kRectValue) && parent != nullptr) {
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
    }
}

CCalibrationDlg::~CCalibrationDlg()
{
    // The state drops its pointer to the dialog before Finish, so nothing Finish triggers reaches
    // a dialog being torn down.
    m_state.SetWindow(nullptr);
    m_state.Finish();
}

QSlider* CCalibrationDlg::addSlider(int labelId, int sliderId, int minimum, int maximum, QLabel*& label)
{
    label = named(new QLabel(this), labelId);
    auto* slider = named(new QSlider(Qt::Horizontal, this), sliderId);
    slider->setRange(minimum, maximum);
    auto* row = new QHBoxLayout;
    row->addWidget(label, 1);
    // The stretch factors 1 and 2 give the slider twice the label's share of spare width.
    row->addWidget(slider, 2);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
    return slider;
}

void CCalibrationDlg::setUpImageSensor(CTalvoData* document, const CalibrationControls& controls)
{
    m_pollTimer->start();
    m_ultraSensitive->setChecked(controls.ultraSensitiveTrigger);
    m_filterForeignShots->setChecked(controls.filterForeignShots);
    m_preview->setChecked(false);
    // If the stored frequency matches neither code, both radio buttons start unchecked.
    m_fifty->setChecked(controls.mainsFrequency == kFiftyHertz);
    m_sixty->setChecked(controls.mainsFrequency == kSixtyHertz);
    // The mains frequency sets the frame rate, which the practice's aimings were recorded with.
    const bool noAimings = !hasAimings(document);
    m_fifty->setEnabled(noAimings);
    m_sixty->setEnabled(noAimings);
    // `clicked` fires only on user action, so the setChecked calls above do not reach m_state.
    connect(m_ultraSensitive, &QCheckBox::clicked, this, [this](bool on) { m_state.SetUltraSensitiveTrigger(on); });
    connect(m_filterForeignShots, &QCheckBox::clicked, this, [this](bool on) { m_state.SetFilterForeignShots(on); });
    connect(m_preview, &QCheckBox::clicked, this, [this](bool on) { m_state.SetPreviewMode(on); });
    // A radio button's click handler acts only when the button becomes checked.
    connect(m_fifty, &QRadioButton::clicked, this, [this](bool on) {
        if (on) {
            m_state.SetMainsFrequency(kFiftyHertz);
        }
    });
    connect(m_sixty, &QRadioButton::clicked, this, [this](bool on) {
        if (on) {
            m_state.SetMainsFrequency(kSixtyHertz);
        }
    });
    // The signal bar and the LED and lamp rows do not apply to an image sensor.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_signal, m_ledsLabel, m_leds, m_lampsLabel, m_lamps}) {
        hidden->hide();
    }
    m_imageSensorControls->show();
}

void CCalibrationDlg::done(int result)
{
    // QDialog routes accept and reject through done, so the rectangle is stored on every way of
    // closing.
    StoreWindowRect(*this, m_settingsRoot, kRectValue);
    QDialog::done(result);
}

void CCalibrationDlg::DrawTarget()
{
    m_area->update();
}

void CCalibrationDlg::StartRedrawTimer()
{
    m_redrawTimer->start();
}

void CCalibrationDlg::ShowSignalLevel(long level)
{
    // Clamped to the bar's range: for example, a level of -3 shows as 0.
    m_signal->setPosition(static_cast<int>(std::clamp<long>(level, 0, kSignalBarMaximum)));
}

void CCalibrationDlg::ShowTriggerLevel(long level)
{
    // Clamped to the same piezo range the progress bar was given in the constructor.
    m_triggerLevel->setValue(static_cast<int>(std::clamp<long>(level, kPiezoMinimum, kPiezoMaximum)));
}

void CCalibrationDlg::PostClose()
{
    // Queued, so this returns at once and accept runs from the event loop after the caller has
    // unwound.
    QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
}

} // namespace talvodesk
