/*
 * Helpers shared by the dialogs: an OK and Cancel button box wired to accept and reject, centring
 * on the owner, sizes from dialog units, a scoped wait cursor, saving and restoring window
 * rectangles under a registry key, and the default print file offered. Rectangles are stored as
 * left, top, right and bottom, and turned back into a position and size on restore.
 */
#include "talvodesk/app/internal/DialogParts.h"

#include "talvodesk/app/ResText.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/report/PrintFile.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLayout>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace talvodesk {

QDialogButtonBox* makeOkCancel(QDialog& dialog, const TextLookup& texts)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton(platform::ui::qtext(texts(strings::kOkText)), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    // OK is the default button, so Enter in the dialog accepts.
    ok->setDefault(true);
    buttons->addButton(platform::ui::qtext(texts(strings::kCancelText)), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

void CentreOnOwner(QWidget& window)
{
    if (const QWidget* owner = window.parentWidget()) {
        // Centred on the owner's geometry; a window without a parent is left where it is.
        window.move(owner->geometry().center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

QSize DialogUnitsSize(const QWidget& window, int width, int height)
{
    const QFontMetrics metrics = window.fontMetrics();
    // A horizontal unit is a quarter of the average character width and a vertical unit an eighth
    // of the line height: with 7 and 16, 200 by 100 units give 350 by 200 pixels.
    return {width * metrics.averageCharWidth() / 4, height * metrics.height() / 8};
}

QSize TemplateMinimumSize(const QWidget& dialog, int width, int height)
{
    const QSize units = DialogUnitsSize(dialog, width, height);
    // Never smaller than what the layout needs.
    return dialog.layout() != nullptr ? units.expandedTo(dialog.layout()->totalMinimumSize()) : units;
}

WaitCursor::WaitCursor()
{
    // Pairs with the destructor, so nested WaitCursors push and pop Qt's override cursor stack in
    // turn.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

bool RestoreWindowRect(QWidget& window, const platform::registry::Key* root, std::u16string_view name)
{
    // With no key, or no stored rectangle, the window's geometry is left untouched.
    const auto rect = root != nullptr ? LoadWindowRect(*root, name) : std::nullopt;
    if (!rect) {
        return false;
    }
    // A hand-edited rectangle may span more than an int holds.
    const auto extent = [](std::int32_t from, std::int32_t to) {
        // E.g. a left of -2000000000 and a right of 2000000000 differ by 4000000000, which is
        // clamped to QWIDGETSIZE_MAX instead of wrapping.
        return static_cast<int>(std::min<std::int64_t>(std::int64_t{to} - from, QWIDGETSIZE_MAX));
    };
    window.setGeometry(rect->left, rect->top, extent(rect->left, rect->right), extent(rect->top, rect->bottom));
    return true;
}

void StoreWindowRect(const QWidget& window, const platform::registry::Key* root, std::u16string_view name)
{
    if (root == nullptr) {
        return;
    }
    // A maximized or minimized window stores its normal geometry, so it reopens at its restored
    // size.
    const QRect normal = window.isMaximized() || window.isMinimized() ? window.normalGeometry() : window.geometry();
    // Best effort: a rect not stored only opens the dialog centred next time.
    (void)SaveWindowRect(*root, name,
                         {normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height()});
}

QString OfferedPrintFile(std::u16string_view name)
{
    // DefaultPrintFile receives the documents folder and the home folder along with the name.
    const std::filesystem::path documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdU16String();
    const std::filesystem::path home = QDir::homePath().toStdU16String();
    return QString::fromStdU16String(DefaultPrintFile(name, documents, home).u16string());
}

} // namespace talvodesk
