/*
 * Shows the options dialog, which edits a COptions through a model shown in a tree view and keeps
 * its window rectangle in the settings. EditOptions lets the dialog work on a copy and hands it to
 * the live options only when OK is pressed. The dialog's minimum size comes from its template,
 * limited to the screen's width, and the stored rectangle, if any, replaces the centred placement.
 */
#include "talvodesk/app/OptionsDlg.h"

#include "talvodesk/app/TalvoOptionsTreeViewCtr.h"
#include "talvodesk/app/internal/DialogParts.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/Options.h"

#include "platform/ui/QtText.h"

#include <QDialogButtonBox>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace talvodesk {

namespace {

// The settings value that holds the dialog's rectangle between runs.
constexpr std::u16string_view kRectValue = u"WindowRectOptions";
// The dialog's size in dialog units.
constexpr int kWidthUnits = 276;
constexpr int kHeightUnits = 230;

} // namespace

COptionsDlg::COptionsDlg(COptions& options, const TextLookup& texts, const platform::registry::Key* settingsRoot,
                         QWidget* parent, ColourChooser chooser)
    : QDialog(parent), m_model(options, texts), m_settingsRoot(settingsRoot)
{
    setWindowTitle(platform::ui::qtext(texts(strings::kOptionsTitle)));
    setSizeGripEnabled(true);
    // The view takes m_model by reference, and the member initialiser list has already built the
    // model.
    m_view = new CTalvoOptionsTreeViewCtr(m_model, std::move(chooser), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(makeOkCancel(*this, texts));

    // Never narrower than the template, nor than the rows (a long translation would scroll sideways), unless the
    // screen is.
    QSize minimum = TemplateMinimumSize(*this, kWidthUnits, kHeightUnits);
    if (const QScreen* shown = screen()) {
        // Only the width is limited to the screen; the height keeps the template's minimum.
        minimum.setWidth(std::min(minimum.width(), shown->availableGeometry().width()));
    }
    setMinimumSize(minimum);
    // The dialog starts at its minimum size, and RestoreWindowRect may then move and enlarge it.
    resize(minimumSize());
    if (!RestoreWindowRect(*this, m_settingsRoot, kRectValue)) {
        // A dialog with no stored rectangle is centred on its owner.
        CentreOnOwner(*this);
    }
}

void COptionsDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // Open editors are committed first so that a value still being typed reaches the copy; on
        // cancel those edits are dropped along with the copy.
        m_view->commitEditors();
    }
    // The rectangle is stored whether the dialog was accepted or cancelled.
    StoreWindowRect(*this, m_settingsRoot, kRectValue);
    QDialog::done(result);
}

std::optional<std::uint32_t> EditOptions(COptions& live, const TextLookup& texts,
                                         const platform::registry::Key* settingsRoot, QWidget* parent)
{
    // The dialog edits a copy, so Cancel leaves the live options exactly as they were.
    COptions copy = live;
    COptionsDlg dialog(copy, texts, settingsRoot, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The caller gets whatever Assign returns; std::nullopt means the dialog was cancelled.
    return live.Assign(copy);
}

} // namespace talvodesk
