/*
 * Reads printed PDFs back for tests by running the command-line tools pdfinfo, pdftotext and
 * pdftoppm through a shell and parsing what they print. RunCommand collects a command's output;
 * the title, page count and word boxes come from text output. RasterOf decodes a grey PGM image,
 * which LongestDarkRun and DarkBounds then scan for dark pixels. Lengths come back in millimetres,
 * converted from PDF points or from pixels at the raster's resolution.
 */
#include "talvodesk/app/tests/support/PrintedPdf.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace talvodesk::testsupport {

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 72 points give 25.4 mm.
constexpr double kMillimetresPerPoint = 25.4 / 72;

std::string quoted(const std::filesystem::path& path)
{
    // Single quotes keep the shell from splitting a path that has spaces.
    return "'" + path.string() + "'";
}

} // namespace

std::string RunCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t read = 0;
        // Reads until the output ends; a failed popen leaves the result empty, and the status
        // pclose returns is not looked at.
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, read);
        }
        pclose(pipe);
    }
    return output;
}

std::string PdfTitle(const std::filesystem::path& pdf)
{
    std::smatch match;
    const std::string info = RunCommand("pdfinfo " + quoted(pdf));
    // Takes the rest of the Title line after any spaces; empty when pdfinfo printed no such line.
    return std::regex_search(info, match, std::regex("Title: *([^\\n]*)")) ? match[1].str() : std::string();
}

int PdfPageCount(const std::filesystem::path& pdf)
{
    std::smatch match;
    const std::string info = RunCommand("pdfinfo " + quoted(pdf));
    return std::regex_search(info, match, std::regex("Pages: *([0-9]+)")) ? std::stoi(match[1].str()) : 0;
}

namespace {

/// The number in `attribute="..."` of the tag at `from`.
double attributeOf(const std::string& text, std::size_t from, const std::string& attribute)
{
    const std::string key = attribute + "=\"";
    const std::size_t at = text.find(key, from);
    // Reads up to 32 characters after the opening quote, and std::stod stops at the closing quote;
    // a key that is not found gives 0.
    return at == std::string::npos ? 0.0 : std::stod(text.substr(at + key.size(), 32));
}

} // namespace

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf, int page, double& paperWidth, double& paperHeight)
{
    const std::string pageArgument = std::to_string(page);
    const std::string html =
        RunCommand("pdftotext -bbox -f " + pageArgument + " -l " + pageArgument + " " + quoted(pdf) + " -");
    const std::size_t pageTag = html.find("<page ");
    paperWidth = pageTag == std::string::npos ? 0.0 : attributeOf(html, pageTag, "width") * kMillimetresPerPoint;
    paperHeight = pageTag == std::string::npos ? 0.0 : attributeOf(html, pageTag, "height") * kMillimetresPerPoint;
    std::vector<PdfWord> words;
    // Each word's text is taken raw between its tag's '>' and the next </word>, and its box from
    // xMin, yMin, xMax and yMax.
    for (std::size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        const std::size_t textStart = html.find('>', at) + 1;
        const std::size_t textEnd = html.find("</word>", textStart);
        words.push_back({html.substr(textStart, textEnd - textStart),
                         {attributeOf(html, at, "xMin") * kMillimetresPerPoint,
                          attributeOf(html, at, "yMin") * kMillimetresPerPoint,
                          attributeOf(html, at, "xMax") * kMillimetresPerPoint,
                          attributeOf(html, at, "yMax") * kMillimetresPerPoint}});
    }
    return words;
}

PdfRaster RasterOf(const std::filesystem::path& pdf, int page, int dpi)
{
    const std::string pageArgument = std::to_string(page);
    const std::string pgm = RunCommand("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + pageArgument + " -l " +
                                       pageArgument + " -singlefile " + quoted(pdf));
    PdfRaster raster;
    raster.dpi = dpi;
    int maximum = 0;
    int header = 0;
    // Accepts only a binary grey PGM whose largest value is 255, one byte a pixel; %n records how
    // many characters the header took.
    if (std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &raster.width, &raster.height, &maximum, &header) != 3 ||
        maximum != 255) {
        return {};
    }
    const std::size_t size = static_cast<std::size_t>(raster.width) * raster.height;
    // Example: for 100 by 50 pixels the header P5, newline, 100 50, newline, 255 is 13 characters,
    // so the output must be 13 + 1 + 5000 = 5014 bytes.
    if (pgm.size() != header + 1 + size) { // One blank ends the header.
        return {};
    }
    raster.grey.assign(pgm.begin() + header + 1, pgm.end());
    return raster;
}

PaperBox LongestDarkRun(const PdfRaster& raster, int fromRow, int toRow)
{
    int bestLeft = 0;
    int bestLength = 0;
    for (int y = std::max(fromRow, 0); y <= std::min(toRow, raster.height - 1); ++y) {
        for (int x = 0; x < raster.width;) {
            if (!raster.dark(x, y)) {
                ++x;
                continue;
            }
            const int left = x;
            while (x < raster.width && raster.dark(x, y)) {
                ++x;
            }
            // Only a strictly longer run wins, so among equal runs the first one found stays.
            // Example: dark pixels at x 3 to 7 give left 3 and length 5, a box from millimetres(3)
            // to millimetres(8).
            if (x - left > bestLength) {
                bestLength = x - left;
                bestLeft = left;
            }
        }
    }
    return {raster.millimetres(bestLeft), 0, raster.millimetres(bestLeft + bestLength), 0};
}

PaperBox DarkBounds(const PdfRaster& raster)
{
    int left = raster.width;
    int top = raster.height;
    int right = -1;
    int bottom = -1;
    const unsigned char* row = raster.grey.data();
    for (int y = 0; y < raster.height; ++y, row += raster.width) {
        for (int x = 0; x < raster.width; ++x) {
            // Grey values below 128 count as dark here; rows run top down, so the last dark row
            // seen is the bottom.
            if (row[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    if (right < 0) {
        return {};
    }
    // Right and bottom get one more pixel so the box covers the full width and height of the last
    // dark pixel.
    return {raster.millimetres(left), raster.millimetres(top), raster.millimetres(right + 1),
            raster.millimetres(bottom + 1)};
}

} // namespace talvodesk::testsupport
