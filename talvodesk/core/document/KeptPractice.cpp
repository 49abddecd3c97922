/*
 * Keeps notes on practices saved as copies under the settings root and turns them into user texts.
 * NoteKeptPractice writes one value per copy. TakeKeptPractices reads every value and then deletes
 * the subkey, so each note is returned at most once when all goes well. KeptPracticeText and
 * KeptCopyComment build resource texts whose shape depends on whether the copy had an origin file.
 */
#include "talvodesk/core/document/KeptPractice.h"

#include "talvodesk/core/options/DocumentStrings.h"
#include "talvodesk/core/options/TextFormat.h"

#include "platform/registry/Key.h"

namespace talvodesk {
namespace {

constexpr std::u16string_view kKeptPractices = u"KeptPractices";

} // namespace

platform::Status NoteKeptPractice(const platform::registry::Key& root, const KeptPractice& kept)
{
    // The subkey is created when missing. The copy's path is the value name, so a second note for
    // the same copy replaces the first.
    auto notes = root.createSubkey(kKeptPractices);
    if (!notes) {
        return notes.error();
    }
    return notes->setString(kept.copy, kept.origin);
}

std::vector<KeptPractice> TakeKeptPractices(const platform::registry::Key& root)
{
    std::vector<KeptPractice> kept;
    const auto notes = root.openSubkey(kKeptPractices);
    if (!notes) {
        return kept;
    }
    if (const auto values = notes->values()) {
        for (const platform::registry::NamedValue& value : *values) {
            // A value that cannot be read as a string is skipped rather than ending the read.
            if (auto origin = notes->string(value.name)) {
                kept.push_back({value.name, std::move(*origin)});
            }
        }
    }
    // Told once; a note that cannot be removed is only told again at the next start.
    (void)root.deleteSubkey(kKeptPractices); // Told twice at worst: nothing is lost.
    return kept;
}

std::u16string KeptPracticeText(const CTalvoAppModule* module, const KeptPractice& kept)
{
    // Splits at the last forward slash. For example, "a/b/c" gives the name "c" and the folder
    // "a/b"; with no slash the whole path is the name and the folder is empty.
    const std::size_t slash = kept.copy.find_last_of(u'/');
    const std::u16string_view copy(kept.copy);
    const std::u16string_view name = slash == std::u16string::npos ? copy : copy.substr(slash + 1);
    const std::u16string_view folder = slash == std::u16string::npos ? std::u16string_view() : copy.substr(0, slash);
    // An empty origin picks the new-practice text with two arguments; otherwise the origin comes
    // first among three.
    return kept.origin.empty() ? FormatResText(module, strings::kKeptNewPractice, {name, folder})
                               : FormatResText(module, strings::kKeptPractice, {kept.origin, name, folder});
}

std::u16string KeptCopyComment(const CTalvoAppModule* module, std::u16string_view origin)
{
    // The same origin test as above picks between the two comment texts.
    return origin.empty() ? FormatResText(module, strings::kKeptNewPracticeComment, {})
                          : FormatResText(module, strings::kKeptPracticeComment, {origin});
}

} // namespace talvodesk
