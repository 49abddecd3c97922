/*
 * Builds the page-setup dialog, where the user picks a printer or output to a file, a paper, and
 * four margins in millimetres. The orientation is shown but cannot be changed. Changing the
 * printer refills the paper list, keeping the paper chosen before when it can. Changing the paper
 * recomputes the margin maxima from the paper's size in millimetres. apply writes the printer,
 * paper and orientation into a QPrinter and returns the margins in hundredths of a millimetre.
 */
#include "talvodesk/app/PageSetupDlg.h"

#include "talvodesk/app/ResText.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/views/PrintJob.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace talvodesk {

namespace {

// Margins are stored in hundredths and shown in whole units: a stored 1250 shows as 12.5.
constexpr double kHundredths = 100.0;

// The fixed paper list offered for file output, and for a printer that reports no sizes.
QList<QPageSize> filePapers()
{
    QList<QPageSize> papers;
    for (const QPageSize::PageSizeId id :
         {QPageSize::A3, QPageSize::A4, QPageSize::A5, QPageSize::B5, QPageSize::Letter, QPageSize::Legal,
          QPageSize::Executive, QPageSize::Tabloid}) {
        papers.append(QPageSize(id));
    }
    return papers;
}

QDoubleSpinBox* marginBox(const char* name, LONG hundredths, const QString& unit, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // With one decimal the box rounds what it is given: a stored 1234 shows as 12.3, and apply
    // turns that back into 1230.
    box->setDecimals(1);
    box->setSuffix(QLatin1Char(' ') + unit);
    // A provisional maximum; limitMargins lowers it to fit the paper and clamps the value with it.
    box->setMaximum(1000);
    box->setValue(hundredths / kHundredths);
    return box;
}

} // namespace

PageSetupDlg::PageSetupDlg(const CTalvoAppModule& module, const QPrinter& printer, const PageMargins& margins,
                           QWidget* parent)
    : QDialog(parent), m_landscape(printer.pageLayout().orientation() == QPageLayout::Landscape)
{
    setWindowTitle(ResText(module, strings::kPageSetupTitle));
    m_printers = new QComboBox(this);
    m_printers->setObjectName(QStringLiteral("printer"));
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        m_printers->addItem(name, name);
    }
    // The file entry carries an empty string as its data, and toFile tests for exactly that.
    m_printers->addItem(ResText(module, strings::kPageSetupToFile), QString());
    const bool file = printer.outputFormat() == QPrinter::PdfFormat;
    m_printers->setCurrentIndex(file ? m_printers->count() - 1
                                     : std::max(0, m_printers->findData(printer.printerName())));
    m_papers = new QComboBox(this);
    m_papers->setObjectName(QStringLiteral("paper"));

    // The layout is made for one orientation; it is chosen where the pages are printed.
    auto* orientation = new QGroupBox(ResText(module, strings::kPageSetupOrientation), this);
    m_portrait = new QRadioButton(ResText(module, strings::kPageSetupPortrait), orientation);
    m_portrait->setObjectName(QStringLiteral("portrait"));
    m_landscapeButton = new QRadioButton(ResText(module, strings::kPageSetupLandscape), orientation);
    m_landscapeButton->setObjectName(QStringLiteral("landscape"));
    (m_landscape ? m_landscapeButton : m_portrait)->setChecked(true);
    orientation->setEnabled(false);
    auto* orientationLayout = new QHBoxLayout(orientation);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscapeButton);

    auto* marginGroup = new QGroupBox(ResText(module, strings::kPageSetupMargins), this);
    const QString unit = ResText(module, strings::kMillimetresUnit);
    m_left = marginBox("left", margins.left, unit, marginGroup);
    m_top = marginBox("top", margins.top, unit, marginGroup);
    m_right = marginBox("right", margins.right, unit, marginGroup);
    m_bottom = marginBox("bottom", margins.bottom, unit, marginGroup);
    auto* marginLayout = new QFormLayout(marginGroup);
    marginLayout->addRow(ResText(module, strings::kPageSetupLeft), m_left);
    marginLayout->addRow(ResText(module, strings::kPageSetupRight), m_right);
    marginLayout->addRow(ResText(module, strings::kPageSetupTop), m_top);
    marginLayout->addRow(ResText(module, strings::kPageSetupBottom), m_bottom);

    QDialogButtonBox* buttons = makeOkCancel(*this, ModuleTexts(module));
    auto* form = new QFormLayout;
    form->addRow(ResText(module, strings::kPageSetupPrinter), m_printers);
    form->addRow(ResText(module, strings::kPageSetupPaper), m_papers);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(orientation);
    layout->addWidget(marginGroup);
    layout->addWidget(buttons);

    fillPapers(printer.pageLayout().pageSize());
    connect(m_printers, &QComboBox::currentIndexChanged, this,
            [this] { fillPapers(m_papers->currentData().value<QPageSize>()); });
    connect(m_papers, &QComboBox::currentIndexChanged, this, &PageSetupDlg::limitMargins);
}

bool PageSetupDlg::toFile() const
{
    // Only the file entry has empty data.
    return m_printers->currentData().toString().isEmpty();
}

void PageSetupDlg::fillPapers(const QPageSize& current)
{
    QList<QPageSize> papers;
    if (!toFile()) {
        papers = QPrinterInfo::printerInfo(m_printers->currentData().toString()).supportedPageSizes();
    }
    // An empty list means either file output or a printer that reported no sizes.
    if (papers.isEmpty()) {
        papers = filePapers();
    }
    // A paper of the printer's that no list holds is offered all the same.
    if (std::none_of(papers.begin(), papers.end(),
                     [&current](const QPageSize& paper) { return paper.isEquivalentTo(current); }) &&
        current.isValid()) {
        papers.prepend(current);
    }
    // Blocking the signals keeps clear and addItem from calling limitMargins once per item; it is
    // called once at the end instead.
    const QSignalBlocker quiet(m_papers);
    m_papers->clear();
    for (const QPageSize& paper : papers) {
        m_papers->addItem(paper.name(), QVariant::fromValue(paper));
        // Papers are matched by equivalence, not identity; if several match, the last one stays
        // selected.
        if (paper.isEquivalentTo(current)) {
            m_papers->setCurrentIndex(m_papers->count() - 1);
        }
    }
    limitMargins();
}

void PageSetupDlg::limitMargins()
{
    const QSizeF size = m_papers->currentData().value<QPageSize>().size(QPageSize::Millimeter);
    // In landscape the paper's sides swap, so the left and right margins are measured along its
    // height.
    const double width = m_landscape ? size.height() : size.width();
    const double height = m_landscape ? size.width() : size.height();
    // Each margin stays below half its side, so some paper is always left to print on.
    for (QDoubleSpinBox* box : {m_left, m_right}) {
        // A4 portrait is 210 mm by 297 mm, so left and right may be at most floor(105) - 1 = 104,
        // and top and bottom at most floor(148.5) - 1 = 147.
        box->setMaximum(std::floor(width / 2) - 1);
    }
    for (QDoubleSpinBox* box : {m_top, m_bottom}) {
        box->setMaximum(std::floor(height / 2) - 1);
    }
}

PageMargins PageSetupDlg::apply(QPrinter& printer) const
{
    if (toFile()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        // Clearing the file name also undoes a PDF output format chosen before.
        printer.setOutputFileName({}); // A file name would send the native job into that file.
        printer.setPrinterName(m_printers->currentData().toString());
    }
    (void)printer.setPageSize(m_papers->currentData().value<QPageSize>()); // the paper was the printer's own
    // Every printer takes both orientations.
    (void)printer.setPageOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    UsePrintableArea(printer);
    const auto hundredths = [](const QDoubleSpinBox* box) {
        // The value is rounded to the nearest hundredth, so a box showing 12.3 gives 1230.
        return static_cast<LONG>(std::lround(box->value() * kHundredths));
    };
    return {hundredths(m_left), hundredths(m_top), hundredths(m_right), hundredths(m_bottom)};
}

} // namespace talvodesk
