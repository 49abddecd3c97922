/*
 * Each function builds the matching dialog, runs it modally and turns its outcome into an optional
 * value, a bool or nothing. Choosing from the catalog falls back to a plain file dialog when no
 * catalog root is found. Printing hands the dialog a callback that runs the page-range printer
 * dialog. Help pages open in a process that is neither awaited nor owned by the window, and
 * failure to show a page is reported through a callback.
 */
#include "talvodesk/app/FrameDialogs.h"

#include "talvodesk/app/AboutDialog.h"
#include "talvodesk/app/CalibrationDlg.h"
#include "talvodesk/app/CatalogDlg.h"
#include "talvodesk/app/CatalogFolder.h"
#include "talvodesk/app/OptionsDlg.h"
#include "talvodesk/app/PageSetupDlg.h"
#include "talvodesk/app/PrintTargetDlg.h"
#include "talvodesk/app/ResText.h"
#include "talvodesk/app/ShotsParametersDlg.h"
#include "talvodesk/app/StartPracticeDlg.h"
#include "talvodesk/app/WindowHelpers.h"
#include "talvodesk/core/frame/FrameCommands.h"
#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/Options.h"
#include "talvodesk/core/options/StringIds.h"
#include "talvodesk/core/program/ShellItems.h"

#include "platform/com/Bstr.h"
#include "platform/time/Clock.h"
#include "platform/usb/UsbTransport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

namespace talvodesk {

std::optional<std::filesystem::path> FrameDialogs::openPractice(QWidget* owner, const QString& caption,
                                                                const QString& filter)
{
    const QString path = QFileDialog::getOpenFileName(owner, caption, {}, filter);
    // A cancelled dialog gives an empty string, hence nullopt; the path is converted to UTF-8.
    return path.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(path.toStdString()));
}

std::optional<std::filesystem::path> FrameDialogs::openFromCatalog(QWidget* owner, const CatalogChoice& choice)
{
    platform::com::ComPtr<platform::shell::IShellFolder> root;
    platform::shell::ItemIdPtr rootList;
    // Without a catalog, the plain open dialog is used with the same caption and the practices
    // filter.
    if (!FindCatalogRoot(root, rootList)) {
        return openPractice(owner, choice.caption, ResText(ModuleOrEnglish(choice.module), strings::kPracticesFilter));
    }
    CCatalogDlg dialog(owner, choice.module);
    dialog.SetCaption(choice.caption);
    dialog.SetEventNamer(CatalogEventNamer(ModuleOrEnglish(choice.module)));
    dialog.SetEventFilter(choice.eventFilter);
    dialog.SetStartFolder(choice.event, choice.shooter);
    dialog.SetSettingsRoot(choice.settingsRoot);
    // Only result 1 is Open, and an empty path also counts as no choice.
    if (dialog.DoModal() != 1 || dialog.Path().empty()) {
        return std::nullopt;
    }
    return std::filesystem::path(platform::com::utf16ToUtf8(dialog.Path()));
}

std::optional<std::filesystem::path> FrameDialogs::chooseFolder(QWidget* owner, const QString& title)
{
    // The program's working folder means nothing to the user; the home folder is where one starts looking.
    const QString path = QFileDialog::getExistingDirectory(owner, title, QDir::homePath());
    return path.isEmpty() ? std::nullopt : std::optional(std::filesystem::path(path.toStdString()));
}

void FrameDialogs::about(QWidget* owner, const CTalvoAppModule& module)
{
    AboutDialog dialog(module, owner);
    dialog.exec();
}

std::optional<std::uint32_t> FrameDialogs::editOptions(QWidget* owner, COptions& live, const TextLookup& texts,
                                                       const platform::registry::Key* settingsRoot)
{
    return EditOptions(live, texts, settingsRoot, owner);
}

std::optional<ShotsParameters> FrameDialogs::editShotsParameters(QWidget* owner, const ShotsParameters& values,
                                                                 std::int32_t eventCode, const CTalvoAppModule& module)
{
    CShotsParametersDlg dialog(module, values, eventCode, owner);
    return dialog.exec() == QDialog::Accepted ? std::optional(dialog.values()) : std::nullopt;
}

std::optional<StartPracticeChoice> FrameDialogs::startPractice(QWidget* owner, const StartPracticeRequest& request)
{
    // Without a device, no dialog is shown.
    if (!request.device) {
        return std::nullopt;
    }
    // These function-local statics are built once and outlive every dialog; they stand in when the
    // request gives no options. The system USB transport is used when the request gives none.
    static const COptions s_defaultOptions;
    static platform::time::SystemClock s_clock;
    CStartPracticeDlg dialog({*request.device, request.eventName, request.shooterName,
                              request.options ? *request.options : s_defaultOptions, request.settingsRoot,
                              ModuleOrEnglish(request.module),
                              request.usb ? *request.usb : platform::usb::systemUsbTransport(), s_clock},
                             owner);
    if (dialog.DoModal() != 1) {
        return std::nullopt;
    }
    return StartPracticeChoice{dialog.chosenEvent(), dialog.shooterName(), dialog.position(), dialog.serialNumber()};
}

void FrameDialogs::calibrate(QWidget* owner, const CalibrationRequest& request)
{
    if (request.device == nullptr) {
        return;
    }
    CCalibrationDlg dialog(request, owner);
    (void)dialog.exec(); // The dialog's result means nothing to the practice.
}

void FrameDialogs::printTarget(QWidget* owner, const CTalvoAppModule& module)
{
    // The callback captures this, which outlives the dialog because exec returns within this call.
    CPrintTargetDlg dialog(module, owner,
                           [this](QWidget* dialogOwner, QPrinter& printer, const QString& file, int pageCount,
                                  int& from,
                                  int& to) { return choosePrinter(dialogOwner, printer, file, pageCount, from, to); });
    (void)dialog.exec(); // printing happens inside the dialog
}

bool FrameDialogs::choosePrinter(QWidget* owner, QPrinter& printer, const QString& file, int pageCount, int& from,
                                 int& to)
{
    QPrintDialog dialog(&printer, owner);
    if (printer.outputFileName().isEmpty()) {
        // Left alone, the dialog offers the job's name, whose date has slashes, as a file in the working folder.
        if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) {
            field->setText(file);
        }
    }
    // Selection printing is off and page ranges are on, limited to 1 to pageCount with every page
    // preselected.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, pageCount);
    dialog.setFromTo(1, pageCount);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // A zero page number means no range was chosen. With pageCount 5, printing all gives 1 to 5,
    // and a range of 2 to 3 gives 2 and 3.
    from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    to = printer.toPage() > 0 ? printer.toPage() : pageCount;
    return true;
}

bool FrameDialogs::setUpPage(QWidget* owner, QPrinter& printer, PageMargins& margins, const CTalvoAppModule& module)
{
    PageSetupDlg dialog(module, printer, margins, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // Margins change only on acceptance.
    margins = dialog.apply(printer);
    return true;
}

void FrameDialogs::showHelpPage(QWidget* owner, const std::filesystem::path& page, std::function<void()> unshown)
{
    const auto [program, arguments] = programAndArguments(OpenInBrowserArguments(page));
    // Not waited for, and no child of the window: the opener may run until the browser it started is closed, and
    // the window may close first. The window hears of the outcome only while it lives.
    auto* opener = new QProcess(QCoreApplication::instance());
    // Connected to the owner when there is one, so these handlers go when the window is destroyed;
    // otherwise the opener receives them.
    QObject* listener = owner != nullptr ? static_cast<QObject*>(owner) : opener;
    QObject::connect(opener, &QProcess::errorOccurred, listener, [unshown](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            unshown();
        }
    });
    QObject::connect(opener, &QProcess::finished, listener, [unshown](int exitCode, QProcess::ExitStatus status) {
        // A normal exit with kNoOpenerExitCode also counts as not shown; any other exit, or a
        // crash, does not call unshown.
        if (status == QProcess::NormalExit && exitCode == kNoOpenerExitCode) {
            unshown();
        }
    });
    // A process that never started emits no finished signal, so it is deleted here; every other
    // opener deletes itself when finished.
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            opener->deleteLater();
        }
    });
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    opener->start(program, arguments);
}

} // namespace talvodesk
