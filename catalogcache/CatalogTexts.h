#pragma once

#include "platform/lang/LanguageTable.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace catalogcache {

/// The catalog programs' texts (CatalogEnglish.h) in one language: a language file's text where it has one that
/// takes the same inserts as the English text, else the English text. Immutable and cheap to copy; any thread.
class CatalogTexts {
public:
    /// English alone.
    CatalogTexts() = default;
    explicit CatalogTexts(std::optional<platform::lang::LanguageTable> language);
    /// The language the user chose for the product, from the installed language files.
    static CatalogTexts forUser();
    /// The locale's language, from the installed language files; English for a locale without one.
    static CatalogTexts forLocale(std::uint32_t lcid);

    /// The text of a number; empty for a number that is not one of the catalog's.
    std::u16string text(std::uint32_t id) const;
    /// The text with its "%s" and "%i" replaced by the inserts in their order.
    std::u16string format(std::uint32_t id, std::initializer_list<std::u16string_view> inserts) const;

private:
    std::shared_ptr<const platform::lang::LanguageTable> m_language;
};

/// The texts a program shows in the language in force, for a program that follows a switch of the user's choice
/// while it runs: copies share one language, and `use` puts another in place for all of them. Any thread.
class SharedCatalogTexts {
public:
    /// English alone until another is used.
    SharedCatalogTexts() : SharedCatalogTexts(CatalogTexts()) {}
    explicit SharedCatalogTexts(CatalogTexts texts);

    CatalogTexts current() const;
    void use(CatalogTexts texts) const;

private:
    struct InForce;
    std::shared_ptr<InForce> m_inForce;
};

} // namespace catalogcache
