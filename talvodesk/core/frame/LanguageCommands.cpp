/*
 * Holds the Language menu as a fixed table of command, display name and locale, and maps a command
 * back to its locale by a linear search. Dutch is answered before the table because it has no menu
 * item. Whether an item is checked depends on the platform's language-table lookup, not on
 * comparing the locales directly.
 */
#include "talvodesk/core/frame/LanguageCommands.h"

#include "platform/lang/LanguageChoice.h"

#include <array>

namespace talvodesk {

namespace {

constexpr std::array kMenu = {
    LanguageCommand{0x8029, u"English", 1033},
    LanguageCommand{0x806C, u"Arabic", 1025},
    LanguageCommand{0x802C, u"Chinese (Simplified)", 2052},
    LanguageCommand{0x807D, u"Chinese (Traditional)", 1028},
    LanguageCommand{0x8070, u"Deutsch", 1031},
    LanguageCommand{0x806E, u"French", 1036},
    LanguageCommand{0x807C, u"Hungarian", 1038},
    LanguageCommand{0x806F, u"Italian", 1040},
    LanguageCommand{0x802B, u"Japanese", 1041},
    LanguageCommand{0x802D, u"Korean", 1042},
    LanguageCommand{0x807A, u"Norwegian (Bokmal)", 1044},
    LanguageCommand{0x8079, u"Polish", 1045},
    LanguageCommand{0x807B, u"Portuguese (Brazil)", 1046},
    LanguageCommand{0x802A, u"Russian", 1049},
    LanguageCommand{0x806D, u"Spanish", 1034},
    LanguageCommand{0x807E, u"Thai", 1054},
    LanguageCommand{0x8074, u"Turkish", 1055},
    LanguageCommand{0x8075, u"Vietnamese", 1066},
};

constexpr LCID kDutch = 1043;

} // namespace

std::span<const LanguageCommand> LanguageMenu()
{
    return kMenu;
}

std::optional<LCID> LanguageCommandLocale(cmd::Id id)
{
    // kMenu has no Dutch entry, so its command must be answered here, before the search.
    if (id == kDutchCommand) {
        return kDutch;
    }
    for (const LanguageCommand& item : kMenu) {
        if (item.id == id) {
            return item.locale;
        }
    }
    return std::nullopt;
}

bool IsLanguageChecked(LCID locale, LCID uiLocale)
{
    const auto table = platform::lang::tableLanguageOf(locale);
    // A locale with no table never checks. Without the first test, two locales that both lack a
    // table would compare equal as empty optionals.
    return table && table == platform::lang::tableLanguageOf(uiLocale);
}

} // namespace talvodesk
