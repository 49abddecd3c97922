/*
 * Builds the About dialog. It shows a title, a version line formatted from a resource string with
 * ProgramVersion, a warning and an OK button, all texts taken from the module's resources.
 */
#include "talvodesk/app/AboutDialog.h"

#include "talvodesk/app/ResText.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/TextFormat.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace talvodesk {

QString ProgramVersion()
{
    // A fixed literal that is substituted into the kAboutVersion text.
    return QStringLiteral("1.0");
}

AboutDialog::AboutDialog(const CTalvoAppModule& module, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(ResText(module, strings::kAboutTitle));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        platform::ui::qtext(FormatResText(module, strings::kAboutVersion, {platform::ui::text16(ProgramVersion())})),
        this);
    // The object name lets findChild locate the version label.
    text->setObjectName(QStringLiteral("VersionText"));
    layout->addWidget(text);
    layout->addWidget(new QLabel(ResText(module, strings::kAboutWarning), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(ResText(module, strings::kOkText));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // adjustSize runs first so that rect() has the final size. Without a parent the dialog keeps
    // its default position.
    if (parent) {
        adjustSize();
        move(parent->geometry().center() - rect().center());
    }
}

} // namespace talvodesk
