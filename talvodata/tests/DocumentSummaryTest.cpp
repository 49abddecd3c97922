/*
 * Checks the summary record a saved document carries. It must match what summariseDocument
 * computes from the same document loaded whole, and readSummary must refuse records that are cut
 * short, of an unaccepted version, or hold out-of-range values. The first test saves a built
 * practice into the fixture's temporary folder, reads the summary back with readSavedSummary, then
 * loads the file in full to compare. The second drives readSummary directly through in-memory
 * streams of hand-built bytes. It then shows that a file without a summary and a file that does
 * not exist both give no value.
 */
#include "talvodata/DocumentSummary.h"

#include "talvodata/TalvoDocument.h"
#include "talvodata/tests/support/Bytes.h"
#include "talvodata/tests/support/DocumentClasses.h"
#include "talvodata/tests/support/DocumentFiles.h"
#include "talvodata/tests/support/PracticeBuilder.h"
#include "talvodata/tests/support/TempFolder.h"

#include "platform/testing/Matchers.h"

#include <gtest/gtest.h>

#include <limits>

namespace talvodata {
namespace {

using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;
using testsupport::Bytes;
using testsupport::PracticeBuilder;

class DocumentSummaryTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every test here can create and load
    // documents.
    static void SetUpTestSuite() { testsupport::registerDocumentClassesWhereMissing(); }

    // A new fixture is built for each test, so each test writes into its own folder.
    testsupport::TempFolder m_folder;
};

TEST_F(DocumentSummaryTest, SavedSummaryEqualsTheLoadedDocuments)
{
    // The two sighting shots carry an earlier date than the twelve match shots. The expectations
    // below, 12 match shots and a date of 46000.5, show that the summary takes its count and date
    // from the match shots only.
    auto practice = PracticeBuilder()
                        .shooter(u"Ann Smith")
                        .sightingShots(2, 46000.25)
                        .matchShots(12, 46000.5)
                        .value("_comments", Variant::fromString(Bstr("windy")))
                        .value("_position", Variant::fromString(Bstr("prone")))
                        .build();
    const auto path = m_folder.path() / "summary.talvo";
    ASSERT_HR(S_OK, practice->put_FileName(Bstr(path.string()).get()));
    ASSERT_HR(S_OK, practice->Save());

    // The summary is read from the file alone, before any full load, and the full load below is
    // the reference it must equal.
    const auto saved = readSavedSummary(path);
    ASSERT_TRUE(saved.hasValue());
    auto loaded = CTalvoDocument::create().value();
    ASSERT_HR(S_OK, loaded->put_FileName(Bstr(path.string()).get()));
    ASSERT_HR(S_OK, loaded->Load());
    EXPECT_EQ(summariseDocument(*loaded), *saved);
    EXPECT_EQ(u"AR10", saved->eventShortName);
    EXPECT_EQ(u"Ann Smith", saved->shooter);
    EXPECT_EQ(u"windy", saved->comments);
    EXPECT_EQ(u"prone", saved->position);
    EXPECT_EQ(12, saved->matchShots);
    EXPECT_EQ(46000.5, saved->date);
    EXPECT_EQ(CTalvoDocument::kFileVersion, saved->fileVersion);
}

TEST_F(DocumentSummaryTest, DamagedOrMissingSummariesAreRefused)
{
    // Header that every case starts from; only its first word, the version, varies.
    const auto proved = [](int version) {
        return Bytes().i32(version).i32(10).u32(1).u32(0).u32(2).u32(0).u32(3).u32(0);
    };
    // A version 2 header followed by event name, shooter, two empty texts and the date; the date
    // is a parameter so a case can push it out of range.
    const auto good = [&](double date = 46000.5) {
        return proved(2).bstr(u"AR10").bstr(u"Ann").bstr(u"").bstr(u"").f64(date);
    };
    // In "total beyond 10.9 a shot" the count after 12 is 2 and the total is 23.0, which is 11.5 a
    // shot, so that record is refused; in "whole" 125.5 over 60 is about 2.09 a shot.
    const auto record = [&](Bytes bytes) { return bytes.i32(12).i32(60).i32(120).f32(125.5F).bytes(); };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        HRESULT expected;
    };
    // Each damaged case changes one thing from a whole record. "short" ends after the event name,
    // and "unproved first version" is version 1 without the header words after the version. "newer
    // version" is 3, above the 2 that "whole" uses, and "text longer than the record" announces a
    // text length of 4000 with nothing after it.
    const std::vector<Case> cases{
        {"whole", record(good()), S_OK},
        {"short", proved(2).bstr(u"AR10").bytes(), E_FAIL},
        {"unproved first version", record(Bytes().i32(1).i32(10).bstr(u"AR10").bstr(u"").bstr(u"").bstr(u"").f64(0)),
         E_FAIL},
        {"newer version", record(proved(3).bstr(u"AR10").bstr(u"").bstr(u"").bstr(u"").f64(0)), E_FAIL},
        {"text longer than the record", proved(2).u32(4000).bytes(), E_FAIL},
        {"negative shots", good().i32(12).i32(-1).i32(0).f32(0).bytes(), E_FAIL},
        {"total beyond 10.9 a shot", good().i32(12).i32(2).i32(20).f32(23.0F).bytes(), E_FAIL},
        {"date before the year 100", record(good(-700000)), E_FAIL},
        {"not a number", good().i32(12).i32(60).i32(520).f32(std::numeric_limits<float>::quiet_NaN()).bytes(), E_FAIL},
    };
    for (const Case& c : cases) {
        // Each case reads its own stream from the start.
        auto stream = platform::com::makeComObject<platform::com::MemoryStream>(c.bytes);
        DocumentSummary summary;
        ContentsProof proof;
        // Streaming the name labels any failing expectation with its case.
        EXPECT_HR(c.expected, readSummary(stream.get(), summary, proof)) << c.name;
    }

    // A file without a summary (saved before there were any) is for the caller to load whole.
    const auto path = m_folder.path() / "old.talvo";
    // The file is laid out like a document saved before summaries: a version word and the older
    // fields, with no summary record.
    testsupport::writeDocumentFile(
        path, CLSID_TalvoDocument,
        Bytes().i32(10).bstr(u"Cy").guid(CLSID_AimingCollection).i32(2).i32(0).bstr(u"AR10").i32(0).bytes());
    EXPECT_FALSE(readSavedSummary(path).hasValue());
    // A missing file gives the same empty result as a file without a summary, not an error.
    EXPECT_FALSE(readSavedSummary(m_folder.path() / "missing.talvo").hasValue());
}

} // namespace
} // namespace talvodata
