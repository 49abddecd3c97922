/*
 * Lays out text inside a rectangle following DrawText-style format flags and produces positioned
 * text runs. The text becomes lines in one of three ways: kept whole for DT_SINGLELINE, split into
 * paragraphs at CR, LF or CRLF, or also greedily word-wrapped to the rectangle's width. A single
 * LineMeasure, with optional tab expansion, is used both for wrapping and for placing runs, so the
 * widths tested while wrapping match the widths drawn. Only single-line text is centred or
 * bottom-aligned vertically, and each line is aligned horizontally on its own.
 */
#include "platform/gfx/TextLayout.h"

#include "platform/gfx/TextFormat.h"
#include "platform/gfx/TextMeasure.h"

#include <algorithm>

namespace platform::gfx {

namespace {

// Tab stops fall every eight average character widths.
constexpr LONG kTabStopChars = 8;

class LineMeasure {
public:
    // The tab width is kept at least 1, so the division in forEachSegment cannot be by zero when
    // aveCharWidth is 0.
    LineMeasure(const Font& font, const TextMeasure& measure, bool expandTabs, LONG aveCharWidth)
        : m_font(font), m_measure(measure), m_expandTabs(expandTabs),
          m_tabWidth(std::max<LONG>(1, kTabStopChars * aveCharWidth))
    {
    }

    LONG width(std::u16string_view line) const
    {
        LONG x = 0;
        // x ends as the right edge of the last segment, so a line ending in a tab reaches that tab
        // stop.
        forEachSegment(
            line, [&](LONG segmentX, std::u16string_view segment) { x = segmentX + m_measure.width(m_font, segment); });
        return x;
    }

    void appendRuns(std::u16string_view line, Point topLeft, std::vector<TextRun>& runs) const
    {
        forEachSegment(line, [&](LONG segmentX, std::u16string_view segment) {
            // Empty segments, such as the space between two adjacent tabs, add no run but still
            // move x to the next stop.
            if (!segment.empty()) {
                runs.push_back({{topLeft.x + segmentX, topLeft.y}, std::u16string(segment)});
            }
        });
    }

private:
    // Calls f(x, segment) for the tab-free segments of a line; without tab expansion the line is one segment.
    template <typename F> void forEachSegment(std::u16string_view line, F&& f) const
    {
        if (!m_expandTabs) {
            f(0, line);
            return;
        }
        LONG x = 0;
        for (;;) {
            const std::size_t tab = line.find(u'\t');
            const std::u16string_view segment = line.substr(0, tab);
            f(x, segment);
            if (tab == std::u16string_view::npos) {
                return;
            }
            x += m_measure.width(m_font, segment);
            // Rounds x up to the next stop, strictly past it. With a tab width of 64, x = 70 goes
            // to 128, and x = 64 also goes to 128.
            x = (x / m_tabWidth + 1) * m_tabWidth;
            line.remove_prefix(tab + 1);
        }
    }

    const Font& m_font;
    const TextMeasure& m_measure;
    bool m_expandTabs;
    LONG m_tabWidth;
};

// A CRLF pair ends one paragraph, and so does a lone CR or LF. A final break leaves an empty last
// paragraph: "a\r\nb" gives "a","b" and "a\n" gives "a","".
std::vector<std::u16string_view> splitParagraphs(std::u16string_view text)
{
    std::vector<std::u16string_view> paragraphs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n') {
            continue;
        }
        paragraphs.push_back(text.substr(start, i - start));
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    paragraphs.push_back(text.substr(start));
    return paragraphs;
}

std::size_t skipSpaces(std::u16string_view text, std::size_t from)
{
    // Only U+0020 counts as a space here; tabs belong to words.
    while (from < text.size() && text[from] == u' ') {
        ++from;
    }
    return from;
}

// Greedy word wrap of one paragraph into lines no wider than maxWidth where the words allow it. A line is measured
// only up to the ends of its words: letters cut from the rest of their word may be shaped wider than inside it (an
// Arabic letter takes its final form), so a line that fits whole would break where it was cut.
void wrapParagraph(std::u16string_view paragraph, LONG maxWidth, bool breakWords, const LineMeasure& measure,
                   std::vector<std::u16string_view>& lines)
{
    // The end of the word starting at from, or the paragraph's end when no space follows.
    const auto wordEnd = [&](std::size_t from) { return std::min(paragraph.find(u' ', from), paragraph.size()); };
    std::size_t start = 0;
    do {
        std::size_t lineEnd = start; // End of the last word that fits.
        std::size_t next = start;    // First character of the word that does not.
        bool full = false;
        for (std::size_t word = skipSpaces(paragraph, start); word < paragraph.size();
             word = skipSpaces(paragraph, lineEnd)) {
            // The measured span runs from the line's start through the candidate word, so spaces
            // between words are included.
            if (measure.width(paragraph.substr(start, wordEnd(word) - start)) > maxWidth) {
                full = true;
                next = word;
                break;
            }
            lineEnd = wordEnd(word);
        }
        if (!full) {
            // The rest fits, so it becomes the last line with any trailing spaces kept.
            lines.push_back(paragraph.substr(start));
            return;
        }
        if (lineEnd > start) {
            // The spaces before the word that did not fit are dropped, and the next line starts at
            // that word.
            lines.push_back(paragraph.substr(start, lineEnd - start));
            start = next;
        } else if (breakWords) {
            // The first word alone is too wide: as many of its characters as fit, at least one.
            std::size_t end = next + 1;
            // The span from start to end+1 is measured, so end grows only while one more character
            // still fits. Because end starts at next+1, every line takes at least one character
            // and the loop always advances.
            while (end < wordEnd(next) && measure.width(paragraph.substr(start, end + 1 - start)) <= maxWidth) {
                ++end;
            }
            lines.push_back(paragraph.substr(start, end - start));
            start = end;
        } else {
            // Without DT_EDITCONTROL an over-wide word sits alone on its line and overflows.
            // Spaces after it are skipped, so trailing spaces do not produce an empty extra line.
            lines.push_back(paragraph.substr(start, wordEnd(next) - start));
            start = skipSpaces(paragraph, wordEnd(next));
        }
    } while (start < paragraph.size());
}

std::vector<std::u16string_view> splitLines(std::u16string_view text, const Rect& rect, UINT format,
                                            const LineMeasure& measure)
{
    // Empty text gives no lines, so the layout has zero height and an empty extent.
    if (text.empty()) {
        return {};
    }
    if ((format & DT_SINGLELINE) != 0) {
        // With DT_SINGLELINE, CR and LF stay inside the one line.
        return {text};
    }
    std::vector<std::u16string_view> lines;
    for (std::u16string_view paragraph : splitParagraphs(text)) {
        // Empty paragraphs skip wrapping but still take a blank line.
        if ((format & DT_WORDBREAK) != 0 && !paragraph.empty()) {
            wrapParagraph(paragraph, rect.width(), (format & DT_EDITCONTROL) != 0, measure, lines);
        } else {
            lines.push_back(paragraph);
        }
    }
    return lines;
}

LONG firstLineTop(const Rect& rect, UINT format, LONG lineHeight)
{
    if ((format & DT_SINGLELINE) == 0) {
        return rect.top;
    }
    if ((format & DT_VCENTER) != 0) {
        // Example: rect height 100 and line height 16 put the line at top + 42. A line taller than
        // the rect starts above it.
        return rect.top + (rect.height() - lineHeight) / 2;
    }
    if ((format & DT_BOTTOM) != 0) {
        return rect.bottom - lineHeight;
    }
    return rect.top;
}

LONG lineLeft(const Rect& rect, UINT format, LONG lineWidth)
{
    if ((format & DT_CENTER) != 0) {
        // A line wider than rect gets a negative offset and extends past both sides equally.
        return rect.left + (rect.width() - lineWidth) / 2;
    }
    if ((format & DT_RIGHT) != 0) {
        return rect.right - lineWidth;
    }
    return rect.left;
}

} // namespace

TextLayout layoutText(std::u16string_view text, const Rect& rect, UINT format, const Font& font,
                      const TextMeasure& measure)
{
    // Metrics are read once; every line advances by the same height.
    const TextMetrics metrics = measure.metrics(font);
    const LineMeasure lineMeasure(font, measure, (format & DT_EXPANDTABS) != 0, metrics.aveCharWidth);
    const std::vector<std::u16string_view> lines = splitLines(text, rect, format, lineMeasure);

    TextLayout layout;
    const LONG top = firstLineTop(rect, format, metrics.height);
    LONG widest = 0;
    LONG y = top;
    for (std::u16string_view line : lines) {
        const LONG width = lineMeasure.width(line);
        widest = std::max(widest, width);
        lineMeasure.appendRuns(line, {lineLeft(rect, format, width), y}, layout.runs);
        y += metrics.height;
    }
    const LONG textHeight = static_cast<LONG>(lines.size()) * metrics.height;
    // The extent is anchored at rect's top-left whatever the alignment, and is as wide as the
    // widest line.
    layout.extent = {rect.left, rect.top, rect.left + widest, rect.top + textHeight};
    // Includes the offset from vertical alignment. Example: one 16-unit line centred at top + 42
    // gives height 58.
    layout.height = top - rect.top + textHeight;
    return layout;
}

} // namespace platform::gfx
