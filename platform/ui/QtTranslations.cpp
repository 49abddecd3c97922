/*
 * Keeps at most one Qt translator installed: use() removes and destroys the previous one before
 * loading the new locale's qtbase file, and the destructor removes whatever is still installed.
 */
#include "platform/ui/QtTranslations.h"

#include "platform/text/Locale.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform::ui {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations()
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool QtTranslations::use(std::uint32_t lcid)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    // The locale's UI languages are tried in turn: "zh_Hans_CN" finds "qtbase_zh_CN".
    const QLocale locale(QString::fromStdString(text::localeName(lcid)));
    // English is never loaded, as Qt's built-in texts are English; the old translator is already
    // gone, so any false return leaves those.
    if (locale.language() == QLocale::English ||
        !translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        return false;
    }
    m_translator = std::move(translator);
    return QCoreApplication::installTranslator(m_translator.get());
}

} // namespace platform::ui
