/*
 * Checks CompoundFileGlance, which opens a compound file on disk and reads byte ranges of the
 * root's streams by name. A file with a 300-byte "Summary" and a 20000-byte "Contents" is built in
 * memory and serialised, then written out both whole and cut in half. The reads are compared with
 * the matching pattern slices.
 */
#include "platform/storage/CompoundFileGlance.h"

#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/tests/support/StorageHelpers.h"
#include "platform/testing/Matchers.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform::storage {
namespace {

using testing::pattern;

TEST(CompoundFileGlanceTest, ReadsPartsOfTheRootsStreamsFromTheFileAndRefusesOneCutShort)
{
    auto root = createCompoundFileInMemory();
    ASSERT_HR(S_OK, testing::writeStream(*root, u"Summary", pattern(300, 1)));
    ASSERT_HR(S_OK, testing::writeStream(*root, u"Contents", pattern(20000, 2)));
    const auto bytes = compoundFileBytes(*root);
    ASSERT_THAT(bytes, IsOk());
    fs::testing::TemporaryFolder folder;
    const auto write = [&](const std::string& name, std::size_t size) {
        // Only the first size bytes of the serialised image are written, so the same bytes give
        // both the whole copy and the truncated one.
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()), size);
        return folder / name;
    };

    auto glance = CompoundFileGlance::open(write("whole", bytes->size()));
    ASSERT_THAT(glance, IsOk());
    const auto size = (*glance)->streamSize(u"Contents");
    ASSERT_THAT(size, IsOk());
    EXPECT_EQ(20000U, *size);
    const auto contents = pattern(20000, 2);
    struct Case {
        const char16_t* stream;
        std::uint64_t offset;
        std::size_t length;
        std::vector<std::uint8_t> expected;
    };
    // Reads are clipped at the stream's end without failing. Asking 1000 bytes from the 300-byte
    // "Summary" gives 300, 4096 bytes from offset 17000 give the last 3000 bytes of "Contents",
    // and an offset equal to the size gives nothing.
    const Case cases[] = {
        {u"Summary", 0, 1000, pattern(300, 1)},
        {u"Contents", 0, 4096, {contents.begin(), contents.begin() + 4096}},
        {u"Contents", 17000, 4096, {contents.begin() + 17000, contents.end()}},
        {u"Contents", 20000, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        const auto read = (*glance)->read(c.stream, c.offset, c.length);
        ASSERT_THAT(read, IsOk());
        EXPECT_EQ(c.expected, *read);
    }
    EXPECT_THAT((*glance)->read(u"Missing", 0, 1), FailsWith(STG_E_FILENOTFOUND));

    // Cut in half, the file has lost the end of "Contents" and the FAT after it.
    EXPECT_THAT(CompoundFileGlance::open(write("half", bytes->size() / 2)), FailsWith(STG_E_DOCFILECORRUPT));
}

} // namespace
} // namespace platform::storage
