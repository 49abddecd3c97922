#pragma once

#include "platform/com/Result.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {
class Key;
}

namespace talvodesk {

class CTalvoAppModule;

/// A practice whose changes nobody could be asked about as the desktop session was ending, kept under a new name:
/// the copy, and the file it came from (empty for a practice that had none).
struct KeptPractice {
    std::u16string copy;
    std::u16string origin;
    friend bool operator==(const KeptPractice&, const KeptPractice&) = default;
};

/// Notes a kept practice in the settings root's "KeptPractices" (the copy's path names a value that holds the
/// origin), to be told at the next start.
platform::Status NoteKeptPractice(const platform::registry::Key& root, const KeptPractice& kept);
/// The kept practices noted, in the order they were kept, taken out of the settings: each is told once.
std::vector<KeptPractice> TakeKeptPractices(const platform::registry::Key& root);
/// What tells the user of a kept practice: the copy's name, its folder and the file it came from.
std::u16string KeptPracticeText(const CTalvoAppModule* module, const KeptPractice& kept);
/// The line a kept copy's comments begin with, so that the catalog tells it from the file it came from.
std::u16string KeptCopyComment(const CTalvoAppModule* module, std::u16string_view origin);

} // namespace talvodesk
