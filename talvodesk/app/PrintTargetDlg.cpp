/*
 * Runs the dialog that prints a target for a chosen event. The user picks the event from a list
 * filled by the event manager, a target model, a distance (typed, or stepped in tenths), and the
 * score-ring and clip options. The composed page is cached in m_printout: any change calls
 * RefreshPreview, which empties the cache and repaints the preview. The preview's callback then
 * composes the page again from the current controls. Printing composes the page, asks for a
 * printer and page range through m_askPrinter, composes again for that printer and prints; any
 * failure is reported in a message box.
 */
#include "talvodesk/app/PrintTargetDlg.h"

#include "talvodesk/app/MessageBoxes.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/app/internal/UpDownControl.h"
#include "talvodesk/core/frame/CommandIds.h"
#include "talvodesk/core/frame/CommandTable.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/options/TextFormat.h"
#include "talvodesk/core/options/ViewStrings.h"
#include "talvodesk/core/practice/StartPracticeRules.h"
#include "talvodesk/views/PrintJob.h"
#include "talvodesk/views/PrintPreviewPane.h"

#include "interfaces/talvodata/Guids.h"
#include "platform/com/ClassTable.h"
#include "platform/ui/QtText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvodesk {

namespace {

constexpr int kDistanceSteps = 10; // The spin control counts tenths of a metre.

} // namespace

CPrintTargetDlg::CPrintTargetDlg(const CTalvoAppModule& module, QWidget* parent, PrinterQuestion askPrinter, Beep beep)
    : QDialog(parent), m_module(module), m_askPrinter(std::move(askPrinter)),
      m_beep(beep ? std::move(beep) : Beep([] { QApplication::beep(); })),
      m_printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution)
{
    setWindowTitle(ResText(m_module, strings::kPrintTargetTitle));
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // No printer on this machine: the page goes to a PDF file the print dialog names.
        m_printer.setOutputFormat(QPrinter::PdfFormat);
    }
    UsePrintableArea(m_printer);

    // The controls are made in their tab order.
    createChoices();
    auto* print = new QPushButton(ResText(m_module, FindCommand(cmd::ShotPrint)->text), this);
    print->setObjectName(QStringLiteral("1086"));
    print->setDefault(true);
    auto* close = new QPushButton(ResText(m_module, FindCommand(cmd::PreviewClose)->text), this);
    close->setObjectName(QStringLiteral("2"));
    createPreview();
    layOut(print, close);
    connectControls(print, close);

    ShowPreview(false);
    // If the event manager cannot be made, reject is queued rather than called, so it runs once
    // the dialog's event loop is running instead of during construction.
    openEventManager();
    // The connections already exist at this point, so this setText passes through distanceEdited
    // just like typing would.
    m_distanceEdit->setText(platform::ui::qtext(FormatPrintDistance(m_distance)));
    m_scoreRingsBox->setChecked(m_scoreRings);
    m_clipBox->setChecked(m_clip);
    // The up-down control counts tenths, so 12.5 m becomes position 125.
    m_upDown->setPosition(static_cast<int>(m_distance * kDistanceSteps));
    CentreOnOwner(*this);
}

void CPrintTargetDlg::createChoices()
{
    m_eventList = new QListWidget(this);
    m_eventList->setObjectName(QStringLiteral("1004"));
    m_eventList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_models = new QComboBox(this);
    m_models->setObjectName(QStringLiteral("1085"));
    for (const PrintTargetModel& model : kPrintTargetModels) {
        m_models->addItem(platform::ui::qtext(model.text));
    }
    // The index refers to kPrintTargetModels, which was added to the combo box in its own order.
    m_models->setCurrentIndex(kDefaultPrintTargetModel);
    m_distanceEdit = new QLineEdit(this);
    m_distanceEdit->setObjectName(QStringLiteral("1083"));
    m_distanceEdit->setMaxLength(31);
    // The range is scaled to tenths in the same way as the position.
    m_upDown = new UpDownControl(static_cast<int>(kMinPrintDistance * kDistanceSteps),
                                 static_cast<int>(kMaxPrintDistance * kDistanceSteps), this);
    m_upDown->setObjectName(QStringLiteral("1082"));
    m_scoreRingsBox = new QCheckBox(ResText(m_module, strings::kPrintTargetScoreRings), this);
    m_scoreRingsBox->setObjectName(QStringLiteral("1090"));
    m_clipBox = new QCheckBox(ResText(m_module, strings::kPrintTargetClip), this);
    m_clipBox->setObjectName(QStringLiteral("1101"));
}

void CPrintTargetDlg::createPreview()
{
    m_previewButton = new QPushButton(QStringLiteral(">>"), this);
    m_previewButton->setObjectName(QStringLiteral("1081"));
    m_preview = new PrintPreviewPane(
        [this]() -> const Printout& {
            // A page that cannot be laid out previews blank; unfolding and printing report the failure.
            (void)ComposeTargetPrintout();
            return m_printout;
        },
        [this] { return PrinterPageOf(m_printer); }, this);
    m_preview->setObjectName(QStringLiteral("1084"));
    m_preview->setMinimumSize(260, 340);
}

void CPrintTargetDlg::layOut(QPushButton* print, QPushButton* close)
{
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(m_distanceEdit);
    distanceRow->addWidget(m_upDown);
    distanceRow->addWidget(new QLabel(ResText(m_module, strings::kPrintTargetMeters), this));
    distanceRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print);
    buttons->addWidget(close);
    buttons->addStretch();
    buttons->addWidget(m_previewButton);
    auto* controls = new QVBoxLayout;
    controls->addWidget(new QLabel(ResText(m_module, strings::kEventLabel), this));
    controls->addWidget(m_eventList, 1);
    controls->addWidget(new QLabel(ResText(m_module, strings::kPrintTargetTargetType), this));
    controls->addWidget(m_models);
    controls->addWidget(new QLabel(ResText(m_module, strings::kPrintTargetDistance), this));
    controls->addLayout(distanceRow);
    controls->addWidget(m_scoreRingsBox);
    controls->addWidget(m_clipBox);
    controls->addLayout(buttons);
    auto* previewColumn = new QVBoxLayout;
    m_previewLabel = new QLabel(ResText(m_module, strings::kPrintTargetPreview), this);
    previewColumn->addWidget(m_previewLabel);
    previewColumn->addWidget(m_preview, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    layout->addLayout(previewColumn, 1);
}

void CPrintTargetDlg::connectControls(QPushButton* print, QPushButton* close)
{
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(print, &QPushButton::clicked, this, &CPrintTargetDlg::OnPrint);
    connect(m_previewButton, &QPushButton::clicked, this, [this] { ShowPreview(!m_previewShown); });
    connect(m_distanceEdit, &QLineEdit::textChanged, this, &CPrintTargetDlg::distanceEdited);
    // The up-down control only writes the text, so both controls update the distance along the one
    // path through distanceEdited; position 125 writes 12.5.
    connect(m_upDown, &UpDownControl::positionChanged, this, [this](int position) {
        m_distanceEdit->setText(
            platform::ui::qtext(FormatPrintDistance(static_cast<float>(position) / kDistanceSteps)));
    });
    // A new model only empties the cache; the model index is read again when the page is next
    // composed.
    connect(m_models, &QComboBox::currentIndexChanged, this, &CPrintTargetDlg::RefreshPreview);
    connect(m_scoreRingsBox, &QCheckBox::toggled, this, [this](bool checked) {
        m_scoreRings = checked;
        RefreshPreview();
    });
    connect(m_clipBox, &QCheckBox::toggled, this, [this](bool checked) {
        m_clip = checked;
        RefreshPreview();
    });
    // Changing the event selection likewise only empties the cache.
    connect(m_eventList, &QListWidget::itemSelectionChanged, this, &CPrintTargetDlg::RefreshPreview);
}

void CPrintTargetDlg::openEventManager()
{
    const WaitCursor wait;
    if (FAILED(CoCreateInstance(talvodata::CLSID_EventManager, nullptr, CLSCTX_ALL, IEventManager::kIid,
                                m_manager.putVoid()))) {
        // On failure no events are listed, and the queued reject closes the dialog.
        m_manager = nullptr;
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    fillEvents();
}

void CPrintTargetDlg::fillEvents()
{
    // Every event, by distance and then by name; none is chosen at first.
    for (ListedEvent& listed : ListEvents(*m_manager, EventFilters{}, EventCondition::Any, {}, m_module)) {
        // Rows are added in the same order as m_events, so a list row is also an index into
        // m_events.
        m_eventList->addItem(platform::ui::qtext(DirectionIsolated(listed.text, m_module.m_bRTL)));
        m_events.push_back(std::move(listed.event));
    }
}

void CPrintTargetDlg::distanceEdited(const QString& text)
{
    const std::optional<double> typed = ParsePrintDistance(platform::ui::text16(text));
    if (!typed) {
        // This runs on every keystroke; text that cannot be parsed beeps, keeps the focus in the
        // field, and leaves m_distance and the preview unchanged.
        m_beep();
        m_distanceEdit->setFocus();
        return;
    }
    if (TakesPrintDistance(*typed, m_distance)) {
        m_distance = static_cast<float>(*typed);
        RefreshPreview();
    }
}

void CPrintTargetDlg::RefreshPreview()
{
    // The cache is emptied here, and the next paint of the preview composes the page again.
    m_printout.clear();
    m_preview->update();
}

bool CPrintTargetDlg::ComposeTargetPrintout()
{
    // An empty printout means the page was never composed, or the last attempt left nothing, so
    // that attempt is made again.
    if (!m_printout.empty()) {
        return true;
    }
    const WaitCursor wait;
    PrintTargetChoice choice;
    const int row = m_eventList->currentRow();
    const auto selected = m_eventList->selectedItems();
    // A current row can exist without a selection, and the row must fall within m_events;
    // otherwise choice.event keeps its default.
    if (!selected.isEmpty() && row >= 0 && static_cast<std::size_t>(row) < m_events.size()) {
        choice.event = m_events[static_cast<std::size_t>(row)].get();
        choice.displayName = platform::ui::text16(selected.front()->text());
    }
    choice.model = m_models->currentIndex();
    choice.distance = m_distance;
    choice.scoreRings = m_scoreRings;
    choice.clip = m_clip;
    choice.fontFace = std::u16string(m_module.LoadString(strings::kFontFace));
    const PrinterPage page = PrinterPageOf(m_printer);
    PrinterMeasure measure(page);
    // The page is composed into m_printout, and the result tells whether that succeeded.
    return talvodesk::ComposeTargetPrintout(measure.context(), page, choice, m_printout);
}

void CPrintTargetDlg::reportFailure()
{
    ResMessageBox(m_module, strings::kPrintFailed, MB_OK | MB_ICONERROR, strings::kProgramTitle, this);
}

void CPrintTargetDlg::ShowPreview(bool show)
{
    if (show == m_previewShown) {
        return;
    }
    // When the page cannot be composed, the preview stays hidden and m_previewShown is unchanged.
    if (show && !ComposeTargetPrintout()) {
        reportFailure();
        return;
    }
    m_previewShown = show;
    m_preview->setVisible(show);
    m_previewLabel->setVisible(show);
    m_previewButton->setText(show ? QStringLiteral("<<") : QStringLiteral(">>"));
    // The dialog resizes to gain or drop the preview column.
    adjustSize();
}

void CPrintTargetDlg::OnPrint()
{
    if (!ComposeTargetPrintout()) {
        reportFailure();
        return;
    }
    // The range offered is every page, counted from 1: three pages give 1 to 3.
    int from = 1;
    int to = static_cast<int>(m_printout.size());
    // The question may change m_printer, from and to; a false answer means the user cancelled and
    // nothing is printed.
    if (!m_askPrinter(this, m_printer, OfferedPrintFile(platform::ui::text16(windowTitle())), to, from, to)) {
        return;
    }
    // The chosen printer may differ in paper and resolution: lay the page out again for it.
    RefreshPreview();
    // PrintPrintout counts pages from 0, so pages 1 to 3 are passed as 0 to 2.
    if (!ComposeTargetPrintout() || !PrintPrintout(m_printout, m_printer, windowTitle(), from - 1, to - 1)) {
        reportFailure();
    }
}

} // namespace talvodesk
