/*
 * Checks the two names a print job gets: a practice's name, from its shooter and the time of its
 * first match shot, and the PDF file offered for a title, cleaned and placed in the documents
 * folder or, when that folder does not exist, in the home folder.
 */
#include "talvodesk/core/report/PrintFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace talvodesk;
namespace fs = std::filesystem;

namespace {

// A first match shot time of zero leaves just the shooter's name; an empty shooter becomes
// Untitled, and slashes and colons in the shooter become dots.
TEST(PrintFileTest, APracticeIsPrintedUnderTheNameItsOwnFileHas)
{
    // A DATE counts days: 0.25 of a day is 6:00 and 42 / 86400 of one is 42 seconds, so adding 0.5
    // below gives 18-00-42.
    constexpr DATE kMorning = 46000.25 + 42.0 / 86400; // 9 December 2025, 6:00:42 AM
    const struct {
        std::u16string_view shooter;
        DATE firstMatchShot;
        std::u16string_view name;
    } cases[] = {
        {u"Ann", kMorning, u"Ann 09-12-25 06-00-42"},
        {u"Анна Ли", kMorning + 0.5, u"Анна Ли 09-12-25 18-00-42"},
        {u"a/b:c", kMorning, u"a.b.c 09-12-25 06-00-42"},
        {u"", kMorning, u"Untitled 09-12-25 06-00-42"},
        {u"Ann", 0, u"Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(fs::path(c.name).string());
        EXPECT_EQ(PracticePrintName(c.shooter, c.firstMatchShot), c.name);
    }
}

TEST(PrintFileTest, TheOfferedFileIsAValidNameInTheDocumentsOrElseTheHomeFolder)
{
    // The process id keeps this folder apart from that of any other run of the test at the same
    // time.
    const fs::path documents = fs::temp_directory_path() / ("print-file-" + std::to_string(getpid()));
    fs::create_directories(documents);
    const fs::path home = "/home/ann";
    struct Case {
        std::u16string_view title;
        const fs::path& documents;
        fs::path file;
    };
    const Case cases[] = {
        {u"Print target tool", documents, documents / "Print target tool.pdf"},
        // Cleaned as the catalog cleans a practice's name.
        {u"a\\b:c*d?e\"f<g>h|i\tj", documents, documents / "a.b.c.d.e.f.g.h.ij.pdf"},
        {u" .hidden. ", documents, documents / "hidden.pdf"},
        {u"", documents, documents / "Talvo.pdf"},
        {u"./..", documents, documents / "Talvo.pdf"},
        {u"Schütze", documents, documents / u"Schütze.pdf"},
        // No documents folder: the home folder.
        {u"Ann", documents / "missing", home / "Ann.pdf"},
    };
    // Leading and trailing spaces and dots are trimmed, and a title left empty by that becomes
    // Talvo.pdf.
    for (const Case& c : cases) {
        SCOPED_TRACE(fs::path(c.title).string());
        EXPECT_EQ(c.file, DefaultPrintFile(c.title, c.documents, home));
    }
    fs::remove_all(documents);
}

} // namespace
