#include "platform/text/Printf.h"

#include "platform/text/Ascii.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace platform::text {

namespace {

locale_t cLocale()
{
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

std::string vformatC(const char* format, va_list arguments)
{
    const locale_t previous = ::uselocale(cLocale());
    va_list measure;
    va_copy(measure, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    ::uselocale(previous);
    return text;
}

/// The format as conversionShape reads it: ASCII as it stands, every other unit a byte that no conversion holds.
std::string skeletonOf(std::u16string_view format)
{
    std::string skeleton(format.size(), '?');
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] < 0x80) {
            skeleton[i] = static_cast<char>(format[i]);
        }
    }
    return skeleton;
}

/// Where the conversion that begins at `percent` ends, one past its letter; for a skeleton conversionShape took.
std::size_t conversionEnd(std::string_view skeleton, std::size_t percent)
{
    std::size_t i = percent + 1;
    while (std::string_view("-+ #0123456789.").find(skeleton[i]) != std::string_view::npos) {
        ++i;
    }
    return i + 1;
}

/// `format` with its one conversion of `kind` replaced by what `convert` makes of the conversion's own text, and
/// "%%" by "%"; nothing unless it holds exactly that one.
template <typename Convert>
std::optional<std::u16string> formatOne(std::u16string_view format, char kind, const Convert& convert)
{
    const std::string skeleton = skeletonOf(format);
    const auto shape = conversionShape(skeleton);
    if (!shape || *shape != std::string(1, kind)) {
        return std::nullopt;
    }
    std::u16string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != u'%') {
            text += format[i];
        } else if (i + 1 < format.size() && format[i + 1] == u'%') {
            text += u'%';
            ++i;
        } else {
            const std::size_t end = conversionEnd(skeleton, i);
            text += convert(std::string(skeleton.substr(i, end - i)));
            i = end - 1;
        }
    }
    return text;
}

/// Whether the unit at `i` begins a surrogate pair that is whole.
bool pairAt(std::u16string_view text, std::size_t i)
{
    return text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] <= 0xDFFF;
}

/// What "%<flags><width>.<precision>s" makes of `text`, counting characters rather than bytes.
std::u16string placed(std::string_view conversion, std::u16string_view text)
{
    std::size_t i = 1;
    bool left = false;
    for (; std::string_view("-+ #0").find(conversion[i]) != std::string_view::npos; ++i) {
        left = left || conversion[i] == '-';
    }
    const auto digits = [&conversion, &i] {
        std::size_t value = 0;
        for (; conversion[i] >= '0' && conversion[i] <= '9'; ++i) {
            value = value * 10 + static_cast<std::size_t>(conversion[i] - '0');
        }
        return value;
    };
    const std::size_t width = digits();
    std::size_t precision = text.size();
    if (conversion[i] == '.') {
        ++i;
        precision = digits();
    }
    std::size_t units = 0;
    std::size_t characters = 0;
    for (; units < text.size() && characters < precision; ++characters) {
        units += pairAt(text, units) ? 2 : 1;
    }
    const std::u16string padding(width > characters ? width - characters : 0, u' ');
    const std::u16string_view kept = text.substr(0, units);
    return left ? std::u16string(kept) + padding : padding + std::u16string(kept);
}

} // namespace

std::optional<std::string> conversionShape(std::string_view format)
{
    std::string shape;
    // Each at most two digits: wider fields or longer fractions are no text a window shows, and a translation
    // asking for millions would have the formatter allocate them.
    const auto readDigits = [&format](std::size_t& i) {
        const std::size_t start = i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            ++i;
        }
        return i - start <= kMaxFieldDigits;
    };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            continue;
        }
        if (++i < format.size() && format[i] == '%') {
            continue;
        }
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
            ++i;
        }
        if (!readDigits(i)) {
            return std::nullopt;
        }
        if (i < format.size() && format[i] == '.' && !readDigits(++i)) {
            return std::nullopt;
        }
        if (i >= format.size()) {
            return std::nullopt;
        }
        if (std::string_view("di").find(format[i]) != std::string_view::npos) {
            shape += 'i';
        } else if (std::string_view("fFeEgG").find(format[i]) != std::string_view::npos) {
            shape += 'f';
        } else if (format[i] == 's') {
            shape += 's';
        } else {
            return std::nullopt;
        }
    }
    return shape;
}

std::string formatC(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string text = vformatC(format, arguments);
    va_end(arguments);
    return text;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::optional<std::u16string> formatRealWith(std::u16string_view format, double value)
{
    return formatOne(format, 'f',
                     [value](const std::string& conversion) { return widenAscii(formatC(conversion.c_str(), value)); });
}

std::optional<std::u16string> formatIntegerWith(std::u16string_view format, int value)
{
    return formatOne(format, 'i',
                     [value](const std::string& conversion) { return widenAscii(formatC(conversion.c_str(), value)); });
}
#pragma GCC diagnostic pop

std::optional<std::u16string> formatTextWith(std::u16string_view format, std::u16string_view text)
{
    return formatOne(format, 's', [text](const std::string& conversion) { return placed(conversion, text); });
}

} // namespace platform::text
