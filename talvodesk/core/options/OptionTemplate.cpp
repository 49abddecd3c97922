/*
 * Reads option labels in two ways. ParseOptionTemplate splits a label with numbered placeholders
 * such as "%3!5.2f!" into literal and placeholder segments. FormatLabelWith fills a printf-style
 * label that has exactly one integer directive and one "%s". Both scan left to right and treat
 * "%%" as an escaped percent. Both return nothing for the whole label on any malformed directive,
 * never a partial result.
 */
#include "talvodesk/core/options/OptionTemplate.h"

#include "platform/text/Printf.h"

namespace talvodesk {

namespace {

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

/// Reads up to `maxDigits` digits at `i`; nothing when more follow.
std::optional<int> readDigits(std::u16string_view text, std::size_t& i, int maxDigits)
{
    // With no digit at `i` this yields 0 and leaves `i` where it was. Callers tell "absent" from
    // "0" by comparing positions. With a limit of 2, "123" gives nothing.
    int value = 0;
    int digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        if (++digits > maxDigits) {
            return std::nullopt;
        }
        value = value * 10 + (text[i++] - u'0');
    }
    return value;
}

std::optional<FieldType> typeOf(char16_t letter)
{
    switch (letter) {
    case u'd':
        return FieldType::Number;
    case u'f':
        return FieldType::Decimal;
    case u's':
        return FieldType::String;
    case u'u':
        return FieldType::Unsigned;
    case u'r':
        return FieldType::Colour;
    default:
        return std::nullopt;
    }
}

/// The placeholder whose number starts at `i` (just after "%"); `i` ends after its closing "!".
std::optional<Placeholder> readPlaceholder(std::u16string_view text, std::size_t& i)
{
    Placeholder placeholder;
    const std::size_t numberStart = i;
    const auto number = readDigits(text, i, 2);
    // The number needs at least one digit, a value of 1 or more, and a following "!". A lone "%"
    // at the end of the label fails here because no digit was read.
    if (!number || i == numberStart || *number < 1 || i >= text.size() || text[i++] != u'!') {
        return std::nullopt;
    }
    // Example: "%3!5.2f!" gives number 3, width 5, precision 2 and type Decimal, and `i` ends
    // after the last "!".
    placeholder.number = *number;
    // A missing width is read as 0. Three width digits reject the placeholder.
    const auto width = readDigits(text, i, 2);
    if (!width) {
        return std::nullopt;
    }
    placeholder.width = *width;
    if (i < text.size() && text[i] == u'.') {
        const auto precision = readDigits(text, ++i, 2);
        if (!precision) {
            return std::nullopt;
        }
        placeholder.precision = *precision;
    }
    // The long marker is optional and comes between the precision and the type letter. Either case
    // is accepted.
    if (i < text.size() && (text[i] == u'l' || text[i] == u'L')) {
        placeholder.isLong = true;
        ++i;
    }
    // Only d, f, s, u and r are types. Any other letter, or the label ending here, rejects the
    // placeholder.
    const auto type = i < text.size() ? typeOf(text[i++]) : std::nullopt;
    if (!type || i >= text.size() || text[i++] != u'!') {
        return std::nullopt;
    }
    placeholder.type = *type;
    return placeholder;
}

} // namespace

std::optional<std::vector<TemplateSegment>> ParseOptionTemplate(std::u16string_view label)
{
    std::vector<TemplateSegment> segments;
    std::u16string literal;
    std::size_t i = 0;
    while (i < label.size()) {
        if (label[i] != u'%') {
            literal += label[i++];
            continue;
        }
        // Here `i` has already moved past the first "%", so this tests the character after it.
        if (++i < label.size() && label[i] == u'%') {
            literal += u'%';
            ++i;
            continue;
        }
        const auto placeholder = readPlaceholder(label, i);
        if (!placeholder) {
            return std::nullopt;
        }
        // Literal text is flushed before each placeholder, so the segments keep the label's order.
        // Runs of plain text between placeholders become one segment.
        if (!literal.empty()) {
            segments.emplace_back(std::move(literal));
            literal.clear();
        }
        segments.emplace_back(*placeholder);
    }
    if (!literal.empty()) {
        segments.emplace_back(std::move(literal));
    }
    return segments;
}

std::optional<std::u16string> FormatLabelWith(std::u16string_view label, int number, std::u16string_view text)
{
    std::u16string result;
    int numbers = 0;
    int texts = 0;
    std::size_t i = 0;
    while (i < label.size()) {
        if (label[i] != u'%') {
            result += label[i++];
            continue;
        }
        const std::size_t start = i++;
        if (i < label.size() && label[i] == u'%') {
            // The escape is copied doubled, not collapsed to one "%".
            result += u"%%";
            ++i;
            continue;
        }
        // Only a bare "%s" takes the text. Flags or a width before "s" fall through and fail
        // below, since an integer directive must end in "i" or "d".
        if (i < label.size() && label[i] == u's') {
            result += text;
            ++texts;
            ++i;
            continue;
        }
        // Accepts printf flags, up to two width digits, then "i" or "d". The whole directive is
        // handed to formatIntegerWith, so "%-3d" with 7 formats as that directive does.
        while (i < label.size() && std::u16string_view(u"-+ #0").find(label[i]) != std::u16string_view::npos) {
            ++i;
        }
        if (!readDigits(label, i, 2) || i >= label.size() || (label[i] != u'i' && label[i] != u'd')) {
            return std::nullopt;
        }
        ++i;
        const auto formatted = platform::text::formatIntegerWith(label.substr(start, i - start), number);
        if (!formatted) {
            return std::nullopt;
        }
        result += *formatted;
        ++numbers;
    }
    // Exactly one of each. "Shot %d of %d: %s" or a label with "%s" twice is rejected.
    if (numbers != 1 || texts != 1) {
        return std::nullopt;
    }
    return result;
}

} // namespace talvodesk
