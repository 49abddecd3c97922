#pragma once

#include <QLocale>

#include <cstdint>
#include <memory>

class QTranslator;

namespace platform::ui {

/// Qt's own part of the program's language: the texts the system's Qt ships translations of ("qtbase_<language>.qm":
/// standard buttons, the print and file dialogs, the edit menus) and the locale Qt's widgets write numbers and dates
/// in (digits, decimal mark), which the windows already open follow too. Puts back the locale it found when it goes.
/// Owner (GUI) thread only.
class QtLanguage {
public:
    QtLanguage();
    ~QtLanguage();
    QtLanguage(const QtLanguage&) = delete;
    QtLanguage& operator=(const QtLanguage&) = delete;

    /// Puts the locale's texts and formats in place of those in use; a language Qt ships no texts for has them in
    /// English. False when there were no texts to load.
    bool use(std::uint32_t lcid);

private:
    std::unique_ptr<QTranslator> m_translator;
    QLocale m_found;
};

} // namespace platform::ui
