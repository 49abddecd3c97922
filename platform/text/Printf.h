#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// printf-style formatting in the C locale, whatever locale the process runs in (a Qt program takes LC_NUMERIC
// from the environment), so a decimal point is always ".". Any thread.
namespace platform::text {

/// For formats written in the program.
std::string formatC(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The widest field and the longest precision a format from outside may ask for, in digits.
inline constexpr std::size_t kMaxFieldDigits = 2;

/// The conversions of a format from outside in order, each as its kind: 'i' an integer ("%d", "%3i"), 'f' a real
/// number ("%-3.1f", "%g", "%.2e"), 's' a text; "%%" is none. Nothing for any other conversion ("%n", "*", "%" at
/// the end) and for a width or precision of more than kMaxFieldDigits digits.
std::optional<std::string> conversionShape(std::string_view format);

/// For formats that come from outside, such as the string tables' texts: `format` must hold exactly one conversion
/// of a real number within conversionShape's limits, and may hold "%%". Nothing when it does not. The text around the
/// conversion is kept unit for unit, never narrowed; only the number is formatted, in the C locale.
std::optional<std::u16string> formatRealWith(std::u16string_view format, double value);
/// The same for exactly one integer conversion ("%d", "%3i").
std::optional<std::u16string> formatIntegerWith(std::u16string_view format, int value);
/// The same for exactly one "%s" (with flags, width and precision), which receives `text`; its width and precision
/// count characters, and a surrogate pair is never cut.
std::optional<std::u16string> formatTextWith(std::u16string_view format, std::u16string_view text);

} // namespace platform::text
