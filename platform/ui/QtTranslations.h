#pragma once

#include <cstdint>
#include <memory>

class QTranslator;

namespace platform::ui {

/// Qt's own texts (standard buttons, the print and file dialogs, the edit menus) in the program's language, from the
/// translations the system's Qt ships ("qtbase_<language>.qm"). Owner (GUI) thread only.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    /// Puts the texts of the locale in place of those in use; a language Qt ships none for has them in English.
    /// False when there were none to load.
    bool use(std::uint32_t lcid);

private:
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace platform::ui
