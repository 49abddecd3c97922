#pragma once

#include <QTranslator>

namespace talvodesk {

class CTalvoAppModule;

/// The names of the keys that menus show beside their commands ("Space", "Return"), read from the language table
/// in force: Qt asks for them each time it shows a key, so they follow a language switch at once. Other texts are
/// left to Qt. Owner (user-interface) thread only.
class KeyNames final : public QTranslator {
    Q_OBJECT
public:
    KeyNames(const CTalvoAppModule& module, QObject* parent);

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override;

private:
    const CTalvoAppModule& m_module;
};

} // namespace talvodesk
