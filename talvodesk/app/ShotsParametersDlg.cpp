/*
 * Edits the shot parameters as text in a dialog. Each of five numeric fields is a line edit paired
 * with an up-down control, and a three-state box holds the coincide setting. The constructor turns
 * the given values into texts and fills the edits with m_reentrant raised, then sets the spins
 * from the edits once. Typing in an edit moves the spins, and moving a spin rewrites its edit
 * under the same guard, so the rewrite does not feed back. Accept validates all texts together: it
 * either keeps the parsed values or beeps and selects the edit that failed.
 */
#include "talvodesk/app/ShotsParametersDlg.h"

#include "talvodesk/app/ResText.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/app/internal/UpDownControl.h"
#include "talvodesk/core/analysis/chart/ChartStrings.h"
#include "talvodesk/core/document/EventCodes.h"
#include "talvodesk/core/options/DialogStrings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talvodesk {

namespace {

// Only edit ids listed in kShotsSpins may be passed, because the found iterator is dereferenced
// without a check.
const ShotsSpin& spinFor(int edit)
{
    return *std::ranges::find(kShotsSpins, edit, &ShotsSpin::edit);
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// An empty beep is replaced by the application's beep, so m_beep can always be called.
CShotsParametersDlg::CShotsParametersDlg(const CTalvoAppModule& module, const ShotsParameters& values,
                                         std::int32_t eventCode, QWidget* parent, Beep beep)
    : QDialog(parent), m_values(values), m_beep(beep ? std::move(beep) : Beep([] { QApplication::beep(); }))
{
    setWindowTitle(ResText(module, strings::kShotsParametersTitle));
    const auto text = [&module](std::uint32_t id) { return ResText(module, id); };
    auto* grid = new QGridLayout;
    addRow(grid, 0, spinFor(kIdBulletDispersion), text(strings::kShotsParametersDispersion),
           text(strings::kMillimetresUnit));
    addRow(grid, 1, spinFor(kIdShotMoment), text(strings::kShotsParametersShotMoment), text(strings::kSecondsUnit));
    addRow(grid, 2, spinFor(kIdFCoefficient), text(strings::kShotsParametersCoefficient), QString());
    addRow(grid, 3, spinFor(kIdControlInterval), text(strings::kShotsParametersInterval), text(strings::kSecondsUnit));
    addRow(grid, 4, spinFor(kIdControlInterval2), text(chartstrings::kControlInterval2), text(strings::kSecondsUnit));
    m_coincide = new QCheckBox(text(strings::kShotsParametersCoincide), this);
    m_coincide->setObjectName(QString::number(kIdCoincide));
    m_coincide->setTristate(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_coincide);
    layout->addWidget(makeOkCancel(*this, ModuleTexts(module)));

    const bool biathlon = eventCode == kBiathlonEventCode;
    editOf(kIdShotMoment)->setEnabled(!biathlon);
    m_coincide->setEnabled(!biathlon);

    const ShotsParametersTexts texts = ShotsParametersToTexts(values);
    // The coincide number is cast straight to Qt::CheckState, so it must already be 0, 1 or 2
    // (unchecked, partly checked, checked), as the tristate box takes.
    m_coincide->setCheckState(static_cast<Qt::CheckState>(texts.coincide));
    // Each setText fires textChanged and so spinsFromEdits. The guard stops five passes over
    // partly filled edits, and the single call below sets every spin once all texts are in.
    m_reentrant = true;
    editOf(kIdFCoefficient)->setText(fromStd(texts.fCoefficient));
    editOf(kIdBulletDispersion)->setText(fromStd(texts.bulletDispersion));
    editOf(kIdShotMoment)->setText(fromStd(texts.shotMoment));
    editOf(kIdControlInterval)->setText(fromStd(texts.controlInterval));
    editOf(kIdControlInterval2)->setText(fromStd(texts.controlInterval2));
    m_reentrant = false;
    spinsFromEdits();
    // Only a dialog with an owner is sized and centred on it.
    if (parent != nullptr) {
        adjustSize();
        CentreOnOwner(*this);
    }
}

// The object names are the numeric ids that editOf and spinsFromEdits look children up by, so
// every id must differ across the dialog. The spin lambda keeps a reference to spin, which points
// into kShotsSpins.
void CShotsParametersDlg::addRow(QGridLayout* layout, int row, const ShotsSpin& spin, const QString& label,
                                 const QString& unit)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(spin.edit));
    auto* upDown = new UpDownControl(spin.minimum, spin.maximum, this);
    upDown->setObjectName(QString::number(spin.spin));
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    layout->addWidget(caption, row, 0);
    layout->addWidget(edit, row, 1);
    layout->addWidget(upDown, row, 2);
    layout->addWidget(new QLabel(unit, this), row, 3);
    connect(edit, &QLineEdit::textChanged, this, &CShotsParametersDlg::spinsFromEdits);
    // The guard keeps the edit's textChanged from running spinsFromEdits and setting the spin that
    // was just moved.
    connect(upDown, &UpDownControl::positionChanged, this, [this, edit, &spin](int position) {
        m_reentrant = true;
        edit->setText(fromStd(TextFromSpinPosition(spin, position)));
        m_reentrant = false;
    });
}

QLineEdit* CShotsParametersDlg::editOf(int id) const
{
    return findChild<QLineEdit*>(QString::number(id));
}

// Any edit's change re-reads every edit, not only the one that changed. A text that gives no
// position leaves its spin where it was.
void CShotsParametersDlg::spinsFromEdits()
{
    if (m_reentrant) {
        return;
    }
    for (const ShotsSpin& spin : kShotsSpins) {
        const auto position = SpinPositionFromText(spin, editOf(spin.edit)->text().toStdString());
        if (position) {
            findChild<UpDownControl*>(QString::number(spin.spin))->setPosition(*position);
        }
    }
}

void CShotsParametersDlg::accept()
{
    // The texts go in the order ShotsParametersTexts declares: coincide state, coefficient,
    // dispersion, shot moment, then the two intervals.
    const ShotsParametersTexts texts{
        static_cast<std::int32_t>(m_coincide->checkState()), editOf(kIdFCoefficient)->text().toStdString(),
        editOf(kIdBulletDispersion)->text().toStdString(),   editOf(kIdShotMoment)->text().toStdString(),
        editOf(kIdControlInterval)->text().toStdString(),    editOf(kIdControlInterval2)->text().toStdString()};
    const auto result = ValidateShotsParameters(texts);
    // The validation gives either the id of the first failing edit or the parsed parameters. On a
    // failure the dialog stays open with that edit's text selected.
    if (const int* failing = std::get_if<int>(&result)) {
        m_beep();
        QLineEdit* edit = editOf(*failing);
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        return;
    }
    m_values = std::get<ShotsParameters>(result);
    QDialog::accept();
}

} // namespace talvodesk
