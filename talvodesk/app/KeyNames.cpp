#include "talvodesk/app/KeyNames.h"

#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/StringIds.h"

#include "platform/ui/QtText.h"

#include <cstdint>
#include <string_view>

namespace talvodesk {

namespace {

struct KeyName {
    std::string_view qtName;
    std::uint32_t text;
};

// The words among the keys of the command table; function keys and Ctrl read alike everywhere.
constexpr KeyName kKeyNames[] = {{"Space", strings::kKeySpace}, {"Return", strings::kKeyReturn}};

} // namespace

KeyNames::KeyNames(const CTalvoAppModule& module, QObject* parent) : QTranslator(parent), m_module(module) {}

QString KeyNames::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                            int /*n*/) const
{
    if (context == nullptr || sourceText == nullptr || std::string_view(context) != "QShortcut") {
        return {};
    }
    for (const KeyName& key : kKeyNames) {
        if (key.qtName == sourceText) {
            return platform::ui::qtext(m_module.LoadString(key.text));
        }
    }
    return {};
}

} // namespace talvodesk
