/*
 * Turns numbers, spans, dates, event names and string-table templates into the UTF-16 texts that
 * views and printouts show. The Append functions add to a caller's text, and the Format ones wrap
 * them into a fresh string. FormatResText fills a template in the module's language and falls back
 * to the English table when the translation cannot be filled. Dates pass through shownDate, so 0.0
 * and dates outside the calendar become "n/a" in both FormatDate and FormatTimeBetween.
 * CompareEvents sorts event lists by distance and then by the plain names that GetEventDisplayName
 * builds.
 */
#include "talvodesk/core/options/TextFormat.h"

#include "talvodesk/core/options/AppModule.h"
#include "talvodesk/core/options/OptionTemplate.h"
#include "talvodesk/core/options/ViewStrings.h"

#include "interfaces/talvodata/IEventParams.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/text/Collation.h"
#include "platform/text/Locale.h"
#include "platform/text/Printf.h"
#include "platform/time/OleDate.h"

#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace talvodesk {

using platform::com::utf8ToUtf16;

namespace {

// Shown for a count below 1 that asks to be marked, a non-finite real, an unshowable date, and a
// span with an unshowable end.
constexpr std::u16string_view kNotAvailable = u"n/a";
/// Beyond this many days a span is no duration the program can have; it is shown as 0.
constexpr double kLongestSpan = 1e9;

/// The calendar time of a date as pages show it; nothing for no date (exactly 0.0) and a date outside the calendar.
std::optional<platform::time::CalendarTime> shownDate(DATE date)
{
    auto calendar = platform::time::toCalendarTime(date);
    if (date == 0.0 || !calendar) {
        return std::nullopt;
    }
    return *calendar;
}

// Fills a parsed template: literal segments are copied, and placeholder n, counted from 1, takes
// inserts[n - 1], so "%2!s!-%1!s!" with {"a", "b"} gives "b-a". A text that does not parse, or
// that names an insert beyond those given, yields nothing, and FormatResText then falls back to
// English.
std::optional<std::u16string> filled(std::u16string_view text, std::span<const std::u16string_view> inserts)
{
    const auto segments = ParseOptionTemplate(text);
    if (!segments) {
        return std::nullopt;
    }
    std::u16string result;
    for (const TemplateSegment& segment : *segments) {
        if (const auto* literal = std::get_if<std::u16string>(&segment)) {
            result += *literal;
            continue;
        }
        const auto number = static_cast<std::size_t>(std::get<Placeholder>(segment).number);
        if (number > inserts.size()) {
            return std::nullopt;
        }
        result += inserts[number - 1];
    }
    return result;
}

} // namespace

void AppendDuration(std::u16string& text, double days, bool shortForm)
{
    // Non-finite and impossibly long spans become 0 before rounding, so llround never gets a value
    // beyond long long: 1e9 days is only 8.64e13 seconds.
    const double span = std::isfinite(days) && std::fabs(days) < kLongestSpan ? days : 0.0;
    // Rounding to whole seconds comes first, so 59.6 s becomes 60 and shows "01:00", never
    // "00:59"; -0.4 s rounds to 0 and gets no sign.
    const long long signedSeconds = std::llround(span * 86400.0);
    // A span backwards is signed once, in front; its fields count as forwards.
    if (signedSeconds < 0) {
        text += u'-';
    }
    const long long seconds = signedSeconds < 0 ? -signedSeconds : signedSeconds;
    const long long hours = seconds / 3600;
    const long long minutes = seconds % 3600 / 60;
    const long long rest = seconds % 60;
    // The short form drops the hour field only when it is 0, so 3599.5 s, which rounds to 3600,
    // still shows "01:00:00"; hours are never wrapped at 24, so 90061 s gives "25:01:01".
    const std::string formatted = hours == 0 && shortForm
                                      ? platform::text::formatC("%02lld:%02lld", minutes, rest)
                                      : platform::text::formatC("%02lld:%02lld:%02lld", hours, minutes, rest);
    text += utf8ToUtf16(formatted);
}

void AppendFormattedInt(std::u16string& text, int value, bool notAvailable, std::u16string_view format)
{
    // With notAvailable set, 0 and negatives show "n/a"; without it they are formatted like any
    // other value.
    if (notAvailable && value < 1) {
        text += kNotAvailable;
        return;
    }
    // A format the platform refuses yields nothing, so the text is left as it was.
    if (const auto formatted = platform::text::formatIntegerWith(format, value)) {
        text += *formatted;
    }
}

void AppendFormattedFloat(std::u16string& text, float value, std::u16string_view format,
                          std::optional<std::u16string_view> wrapper)
{
    // No page or printout shows "inf" or "nan": a value that overflowed on its way here is not available.
    const auto formatted = std::isfinite(value) ? platform::text::formatRealWith(format, double{value})
                                                : std::optional<std::u16string>(kNotAvailable);
    // Only a refused format reaches here; the "n/a" of a non-finite value still goes into the
    // wrapper, so NaN under "[%s]" gives "[n/a]".
    if (!formatted) {
        return;
    }
    if (!wrapper) {
        text += *formatted;
        return;
    }
    // The wrapped text is cut at 255 characters, as the buffer it is formatted into holds.
    if (const auto wrapped = platform::text::formatTextWith(*wrapper, *formatted)) {
        text += wrapped->substr(0, 255);
    }
}

std::u16string ShownText(std::u16string_view text, std::size_t length)
{
    // Example: "Annette" at length 4 keeps "Ann" and adds the ellipsis, four units in all.
    if (text.size() <= length) {
        return std::u16string(text);
    }
    std::size_t kept = length > 0 ? length - 1 : 0;
    // For "An", a surrogate pair and "x" at length 4, kept is 3 and unit 2 is the pair's first
    // half, so only "An" is kept; with "A" before the pair, unit 2 is its second half and the pair
    // stays whole.
    if (kept > 0 && text[kept - 1] >= 0xD800 && text[kept - 1] <= 0xDBFF) {
        --kept; // A high surrogate whose partner is cut off.
    }
    return std::u16string(text.substr(0, kept)) + u"\u2026";
}

void FormatDate(std::u16string& text, DATE date, LCID userInterfaceLocale)
{
    const auto calendar = shownDate(date);
    if (!calendar) {
        text += kNotAvailable;
        return;
    }
    // Any nonzero clock field shows the time, so midnight shows the date alone.
    const bool withTime = calendar->hour != 0 || calendar->minute != 0 || calendar->second != 0;
    // A date whose whole part is 0 but which has a time, such as 0.5, shows only the time; one
    // without a time always shows its date.
    const bool withDate = std::trunc(date) != 0.0 || !withTime;
    text += platform::text::formatDateTime(userInterfaceLocale, calendar->year, calendar->month, calendar->day,
                                           calendar->hour, calendar->minute, calendar->second, withDate, withTime);
}

bool GetEventDisplayName(IEventParams& event, const CTalvoAppModule& module, std::u16string& text)
{
    // The language's own name is stored on the event under "_name_" and the decimal language id,
    // such as "_name_1031".
    const std::string key = "_name_" + std::to_string(module.languageId());
    platform::com::Variant named;
    platform::com::Bstr keyText(key);
    std::u16string name;
    // Only a text value counts; a missing key or a value of another type leaves the name empty for
    // the fallbacks.
    if (SUCCEEDED(event.get_Value(keyText.get(), named.put())) && named.get().vt == VT_BSTR) {
        name = platform::com::viewOf(named.get().bstrVal);
    }
    // Each getter is tried only while the name is still empty, so the calls below run in order of
    // preference, and an empty Name passes on to ShortName.
    const auto fallBack = [&](HRESULT (IEventParams::*getter)(BSTR*)) {
        if (name.empty()) {
            platform::com::Bstr value;
            if (SUCCEEDED((event.*getter)(value.put()))) {
                name = value.view();
            }
        }
    };
    fallBack(&IEventParams::get_Name);
    fallBack(&IEventParams::get_ShortName);
    float caliber = 0;
    (void)event.get_Caliber(&caliber); // A calibre that cannot be read shows as 0.0.
    std::u16string calibre;
    AppendFormattedFloat(calibre, caliber, module.LoadString(strings::kMillimetresFormat));
    // An empty calibre text means the translated format was refused.
    if (calibre.empty()) {
        // A translation whose calibre format is not one real number falls back to the built-in one.
        AppendFormattedFloat(calibre, caliber, *StringTable::english().find(strings::kMillimetresFormat));
    }
    // With an English module, the name "Air Rifle" and calibre 4.5 give "Air Rifle (4.5 mm)"; the
    // result is true on every path.
    text = name + u" (" + calibre + u")";
    return true;
}

std::u16string DirectionIsolated(std::u16string_view name, bool rightToLeft)
{
    // First strong isolate ... pop directional isolate.
    return rightToLeft ? u"\u2068" + std::u16string(name) + u"\u2069" : std::u16string(name);
}

int CompareEvents(IEventParams& a, IEventParams& b, const CTalvoAppModule& module)
{
    float distanceA = 0;
    float distanceB = 0;
    (void)a.get_Distance(&distanceA); // Unreadable distances sort as 0.
    (void)b.get_Distance(&distanceB); // Unreadable: 0, as the first.
    // Distance decides first, so a 10 m event sorts before a 25 m one whatever their names.
    if (distanceA != distanceB) {
        return distanceA < distanceB ? -1 : 1;
    }
    std::u16string nameA;
    std::u16string nameB;
    GetEventDisplayName(a, module, nameA);
    GetEventDisplayName(b, module, nameB);
    // Equal distances fall to the display names, which are built afresh for each comparison.
    return platform::text::compareLocale(nameA, nameB);
}

std::u16string FormatDuration(double days, bool shortForm)
{
    std::u16string text;
    AppendDuration(text, days, shortForm);
    return text;
}

std::u16string FormatResText(const CTalvoAppModule& module, std::uint32_t id,
                             std::initializer_list<std::u16string_view> inserts)
{
    return FormatResText(&module, id, inserts);
}

std::u16string FormatResText(const CTalvoAppModule* module, std::uint32_t id,
                             std::initializer_list<std::u16string_view> inserts)
{
    const std::span<const std::u16string_view> values(inserts.begin(), inserts.size());
    if (module) {
        // The translated template is tried first, and any failure falls through to the English
        // text of the same id.
        if (auto text = filled(module->LoadString(id), values)) {
            return std::move(*text);
        }
    }
    // When the English template cannot be filled either, the result is empty.
    return filled(StringTable::englishText(id), values).value_or(std::u16string());
}

std::u16string FormatTimeBetween(DATE from, DATE to, bool shortForm)
{
    // Both ends must be shown dates; the span is to minus from in days, so a to earlier than from
    // gives a span with a "-".
    return shownDate(from) && shownDate(to) ? FormatDuration(to - from, shortForm) : std::u16string(kNotAvailable);
}

std::u16string FormatInt(int value, std::u16string_view format)
{
    std::u16string text;
    AppendFormattedInt(text, value, false, format);
    return text;
}

std::u16string FormatFloat(float value, std::u16string_view format)
{
    std::u16string text;
    AppendFormattedFloat(text, value, format);
    return text;
}

} // namespace talvodesk
