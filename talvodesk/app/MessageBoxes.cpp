/*
 * Turns a Windows-style message box request (a type word with button, icon and reading-direction
 * bits) into a Qt message box with button texts from the program's own strings, and maps the
 * pressed button back to an ID result. A hook set through SetMessageBoxAnswerer can answer every
 * request instead of a box being shown. ResMessageBox, ShowError and ShowWarning build on
 * ShowMessageBox, adding task-modal and right-to-left reading flags from the module.
 */
#include "talvodesk/app/MessageBoxes.h"

#include "talvodesk/app/ResText.h"
#include "talvodesk/core/options/DialogStrings.h"
#include "talvodesk/core/options/StringIds.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace talvodesk {

namespace {

// A function-local static, so the hook exists before any caller uses it; it stays empty until
// SetMessageBoxAnswerer stores one.
std::function<int(const MessageBoxRequest&)>& answerer()
{
    static std::function<int(const MessageBoxRequest&)> s_answerer;
    return s_answerer;
}

struct ButtonText {
    QMessageBox::StandardButton button;
    std::uint32_t textId;
};

// The order of this table fixes the order of request.buttons, and the second loop in
// ShowMessageBox relies on that same order. For Yes, No and Cancel the texts are appended as
// Cancel, Yes, No.
constexpr ButtonText kButtonTexts[] = {{QMessageBox::Ok, strings::kOkText},
                                       {QMessageBox::Cancel, strings::kCancelText},
                                       {QMessageBox::Yes, strings::kYesText},
                                       {QMessageBox::No, strings::kNoText}};

QMessageBox::StandardButtons buttonsOf(UINT type)
{
    // Only the low four bits pick the buttons; any other value there gives a single OK button.
    switch (type & 0xF) {
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    default:
        return QMessageBox::Ok;
    }
}

} // namespace

void SetMessageBoxAnswerer(std::function<int(const MessageBoxRequest&)> function)
{
    answerer() = std::move(function);
}

int ShowMessageBox(const CTalvoAppModule& module, QWidget* owner, const QString& text, const QString& caption,
                   UINT type)
{
    const QMessageBox::StandardButtons buttons = buttonsOf(type);
    // Every box of the program is titled with its name, unless a caller names the box otherwise.
    MessageBoxRequest request{text, caption.isEmpty() ? ResText(module, strings::kProgramTitle) : caption, type, {}};
    for (const ButtonText& name : kButtonTexts) {
        if (buttons.testFlag(name.button)) {
            request.buttons.append(ResText(module, name.textId));
        }
    }
    // When a hook is set, its answer is returned and no box is shown, though the request still
    // carries the resolved caption and button texts.
    if (answerer()) {
        return answerer()(request);
    }
    QMessageBox box(owner);
    box.setText(text);
    box.setWindowTitle(request.caption);
    box.setIcon((type & 0xF0) == MB_ICONERROR      ? QMessageBox::Critical
                : (type & 0xF0) == MB_ICONQUESTION ? QMessageBox::Question
                : (type & 0xF0) == MB_ICONWARNING  ? QMessageBox::Warning
                                                   : QMessageBox::NoIcon);
    if ((type & MB_RTLREADING) != 0) {
        box.setLayoutDirection(Qt::RightToLeft);
    }
    box.setStandardButtons(buttons);
    qsizetype named = 0;
    // Walks the table in the order used to fill request.buttons, so the running index matches each
    // present button to its own text.
    for (const ButtonText& name : kButtonTexts) {
        if (QAbstractButton* button = box.button(name.button)) {
            button->setText(request.buttons[named++]);
        }
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    // Ok, and any other result exec returns, reads as IDOK.
    default:
        return IDOK;
    }
}

int ResMessageBox(const CTalvoAppModule& module, std::uint32_t textId, UINT type, std::uint32_t captionId,
                  QWidget* owner)
{
    // The module's reading direction becomes MB_RTLREADING, which ShowMessageBox turns into a
    // right-to-left layout.
    const UINT reading = module.m_bRTL ? MB_RTLREADING : 0;
    return ShowMessageBox(module, owner, ResText(module, textId), ResText(module, captionId),
                          type | MB_TASKMODAL | reading);
}

namespace {

/// A box with OK and `icon`, task-modal, read right to left when the language does.
void showNotice(const CTalvoAppModule& module, QWidget* owner, const QString& message, const QString& caption,
                UINT icon)
{
    const UINT reading = module.m_bRTL ? MB_RTLREADING : 0;
    ShowMessageBox(module, owner, message, caption, MB_OK | icon | MB_TASKMODAL | reading);
}

} // namespace

void ShowError(const CTalvoAppModule& module, QWidget* owner, const QString& message, const QString& caption)
{
    showNotice(module, owner, message, caption, MB_ICONERROR);
}

void ShowWarning(const CTalvoAppModule& module, QWidget* owner, const QString& message)
{
    // The empty caption makes ShowMessageBox title the box with the program's name.
    showNotice(module, owner, message, {}, MB_ICONWARNING);
}

} // namespace talvodesk
