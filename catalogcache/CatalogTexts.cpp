/*
 * Gives the catalog's texts by number, in English or in a loaded language. The English table is
 * parsed once. text() uses a translation only when its sequence of letters after "%" matches the
 * English one, and format() fills "%s" and "%i" in order. SharedCatalogTexts keeps one
 * CatalogTexts behind a mutex in a shared block, so every copy sees what use() puts in place.
 */
#include "catalogcache/CatalogTexts.h"

#include "catalogcache/CatalogEnglish.h"

#include "platform/fs/ProgramFolder.h"
#include "platform/kernel/Mutex.h"
#include "platform/lang/LanguageChoice.h"

namespace catalogcache {

namespace {

const platform::lang::LanguageTable& english()
{
    // Parsed on the first call. C++ runs this initialisation once, even across threads.
    static const platform::lang::LanguageTable table = platform::lang::LanguageTable::parse(kCatalogEnglish).value();
    return table;
}

/// The letters after each "%": the inserts a text takes, in order.
std::u16string conversions(std::u16string_view text)
{
    std::u16string letters;
    // Stepping by two skips the letter after each "%", so "%%" counts once. For example, "%s of
    // %i" gives "si", and a "%" at the very end gives "%".
    for (std::size_t at = text.find(u'%'); at != std::u16string_view::npos; at = text.find(u'%', at + 2)) {
        letters += at + 1 < text.size() ? text[at + 1] : u'%';
    }
    return letters;
}

} // namespace

CatalogTexts::CatalogTexts(std::optional<platform::lang::LanguageTable> language)
{
    if (language) {
        m_language = std::make_shared<const platform::lang::LanguageTable>(std::move(*language));
    }
}

CatalogTexts CatalogTexts::forUser()
{
    return forLocale(platform::lang::userLocale());
}

CatalogTexts CatalogTexts::forLocale(std::uint32_t lcid)
{
    return CatalogTexts(platform::lang::loadLanguage(lcid, platform::fs::dataFolder("lang")));
}

std::u16string CatalogTexts::text(std::uint32_t id) const
{
    // English decides which numbers exist: a number missing from English gives an empty text even
    // if the language file has it.
    const std::u16string* builtIn = english().find(id);
    if (!builtIn) {
        return {};
    }
    const std::u16string* translated = m_language ? m_language->find(id) : nullptr;
    // A text that takes other inserts would be filled wrongly: the English one is shown instead.
    return translated && conversions(*translated) == conversions(*builtIn) ? *translated : *builtIn;
}

std::u16string CatalogTexts::format(std::uint32_t id, std::initializer_list<std::u16string_view> inserts) const
{
    const std::u16string pattern = text(id);
    std::u16string result;
    auto next = inserts.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Once the inserts run out, any further "%s" stays as written, and a "%" followed by
        // another letter is copied unchanged. For example, "%s files" with {"3"} gives "3 files".
        const bool insert = pattern[i] == u'%' && i + 1 < pattern.size() && next != inserts.end();
        if (insert && (pattern[i + 1] == u's' || pattern[i + 1] == u'i')) {
            result += *next++;
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

struct SharedCatalogTexts::InForce {
    mutable platform::kernel::Mutex mutex;
    CatalogTexts texts TALVO_GUARDED_BY(mutex);
};

SharedCatalogTexts::SharedCatalogTexts(CatalogTexts texts) : m_inForce(std::make_shared<InForce>())
{
    // The shared block exists before `use` locks its mutex.
    use(std::move(texts));
}

CatalogTexts SharedCatalogTexts::current() const
{
    const platform::kernel::LockGuard lock(m_inForce->mutex);
    // Returns a copy made under the lock. The copy shares the language table through its
    // shared_ptr, so it stays valid after a later `use`.
    return m_inForce->texts;
}

void SharedCatalogTexts::use(CatalogTexts texts) const
{
    const platform::kernel::LockGuard lock(m_inForce->mutex);
    m_inForce->texts = std::move(texts);
}

} // namespace catalogcache
