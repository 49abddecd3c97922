#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace speechgen {

/// One sound of a language: the name the program plays it by ("Result 9.7") and the words espeak-ng says for it.
struct SpokenLine {
    std::string name;
    std::string words;

    bool operator==(const SpokenLine&) const = default;
};

/// The sounds a language's word list speaks: its prompts in the list's order, then every result a shot can score as
/// a range officer calls it ("Result 9.7" is "9 point 7", "Result 10" is "10"). The list is UTF-8 lines of a name,
/// a tab and its words; "point" gives the word of the decimal point, "0" to "10" the words of a number where the
/// voice misreads its digits; a line that begins with "#" is a comment. Nothing, with `error` saying where and
/// why, for a list that cannot be read or is malformed.
std::optional<std::vector<SpokenLine>> spokenLines(const std::filesystem::path& list, std::string& error);

} // namespace speechgen
