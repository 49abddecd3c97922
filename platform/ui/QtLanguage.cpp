#include "platform/ui/QtLanguage.h"

#include "platform/text/Locale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform::ui {

namespace {

void useLocale(const QLocale& locale)
{
    QLocale::setDefault(locale);
    // The application hands this on to every window that has no locale of its own: they took the old default.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        QEvent changed(QEvent::LocaleChange);
        QCoreApplication::sendEvent(application, &changed);
    }
}

} // namespace

QtLanguage::QtLanguage() = default;

QtLanguage::~QtLanguage()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
    useLocale(m_found);
}

bool QtLanguage::use(std::uint32_t lcid)
{
    const QLocale locale(QString::fromStdString(text::localeName(lcid)));
    useLocale(locale);
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // The locale's UI languages are tried in turn: "zh_Hans_CN" finds "qtbase_zh_CN".
    if (locale.language() == QLocale::English ||
        !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    m_translator = std::move(translator);
    return QCoreApplication::installTranslator(m_translator.get());
}

} // namespace platform::ui
