#pragma once

#include "platform/com/Types.h"

#include <optional>
#include <string>
#include <string_view>

// How a practice's file is named in the catalog folder, and with it any file name the program offers: public for
// the document's users, who name what they write of a practice as the catalog names the practice.
namespace talvodata {

/// `text` fit to stand in a file name: through the user's locale charset (UTF-8) and back, a space kept, each of
/// " * / : < > ? \ | becoming ".", control characters dropped, never two separators in a row and nothing (not even
/// a ".", which would hide the file) at the start. May be empty, and may end with a separator.
std::u16string cleanFileName(std::u16string_view text);

/// The shooter name as the first part of a practice's unique file name: its first 50 characters, cleaned as
/// cleanFileName cleans them.
std::u16string cleanShooterName(std::u16string_view name);

/// The time as "dd-mm-yy HH-MM-SS", rounded to the nearest second (23:59:59.6 is the next day). Nothing for a
/// date outside the calendar's range.
std::optional<std::string> uniqueNameTime(DATE time);

} // namespace talvodata
