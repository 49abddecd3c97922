/*
 * Reads a tab-separated word list line by line. Prompts are kept in file order, while the "point"
 * line and the "0" to "10" lines go into a lookup of number words. That lookup then builds the
 * results appended after the prompts: 11 whole numbers and 110 tenths, 121 lines in all. Any
 * unreadable, malformed or duplicate line fails the whole list, with error naming the file and
 * line.
 */
#include "tools/speechgen/SpokenLines.h"

#include <fstream>
#include <map>
#include <set>

namespace speechgen {

namespace {

// Bounds both which names count as number words and the highest whole result generated.
constexpr int kHighestWhole = 10;
constexpr std::string_view kPoint = "point";

// Only exact decimal forms match, so "7" is a number name but "07" is a prompt.
bool isNumberName(const std::string& name)
{
    for (int value = 0; value <= kHighestWhole; ++value) {
        if (name == std::to_string(value)) {
            return true;
        }
    }
    return false;
}

/// Whether a name can be a sound's file name beside the others.
bool isFileName(const std::string& name)
{
    // Rejecting a leading dot also rejects ".." and hidden names.
    return !name.empty() && name.find('/') == std::string::npos && name.front() != '.';
}

} // namespace

std::optional<std::vector<SpokenLine>> spokenLines(const std::filesystem::path& list, std::string& error)
{
    std::ifstream in(list);
    if (!in) {
        error = list.string() + ": cannot be read";
        return std::nullopt;
    }
    std::vector<SpokenLine> lines;
    std::map<std::string, std::string> numbers;
    std::set<std::string> names;
    std::string line;
    // Blank and comment lines still advance number, so reported positions match the file's own
    // line numbers.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.starts_with('#')) {
            continue;
        }
        const std::size_t tab = line.find('\t');
        // Only the first tab splits the line, so later tabs stay in the words; a line with no tab
        // gets empty words and is refused below.
        SpokenLine spoken{line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)};
        const std::string where = list.string() + ":" + std::to_string(number) + ": ";
        if (!isFileName(spoken.name) || spoken.words.empty()) {
            error = where + "not a name, a tab and its words";
            return std::nullopt;
        }
        // Names are checked for duplicates across prompts and number lines together.
        if (!names.insert(spoken.name).second) {
            error = where + "\"" + spoken.name + "\" is given twice";
            return std::nullopt;
        }
        if (spoken.name == kPoint || isNumberName(spoken.name)) {
            numbers[spoken.name] = std::move(spoken.words);
        } else {
            lines.push_back(std::move(spoken));
        }
    }
    const auto point = numbers.find(std::string(kPoint));
    if (point == numbers.end()) {
        error = list.string() + ": no \"point\" line gives the word of the decimal point";
        return std::nullopt;
    }
    // Falls back to the digits themselves when the list gives no word for a number.
    const auto said = [&](int value) {
        const std::string digits = std::to_string(value);
        const auto words = numbers.find(digits);
        return words == numbers.end() ? digits : words->second;
    };
    // For whole 9 and tenth 7 with "point\tKomma", this adds "Result 9.7" spoken as "9 Komma 7";
    // the loop goes up to "Result 10.9".
    for (int whole = 0; whole <= kHighestWhole; ++whole) {
        lines.push_back({"Result " + std::to_string(whole), said(whole)});
        for (int tenth = 0; tenth <= 9; ++tenth) {
            lines.push_back({"Result " + std::to_string(whole) + "." + std::to_string(tenth),
                             said(whole) + " " + point->second + " " + said(tenth)});
        }
    }
    return lines;
}

} // namespace speechgen
