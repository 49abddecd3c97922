/*
 * Checks that SaveFailureCause gives each save error code its own sentence, including a plain
 * write fault, and compares the UTF-16 result after converting it to UTF-8.
 */
#include "talvodesk/core/document/SaveFailure.h"

#include "platform/com/Bstr.h"
#include "platform/fs/AtomicWrite.h"

#include <gtest/gtest.h>

using namespace talvodesk;

namespace {

TEST(SaveFailureTest, ALinkLoopRefusedLocksAndAVanishedTemporaryFileEachNameTheirCause)
{
    struct Case {
        HRESULT hr;
        const char* cause;
    };
    const Case cases[] = {
        {platform::fs::kErrorCantResolveFilename, "the links to the file lead round in a circle"},
        {STG_E_LOCKVIOLATION, "locks are not available on this file system"},
        {STG_E_FILENOTFOUND, "the temporary file was removed before the save could finish"},
        {STG_E_WRITEFAULT, "the file could not be written"},
    };
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "ann.talvo";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        // The first argument is null and the path is the same for every case, so only the error
        // code chooses the sentence.
        EXPECT_EQ(c.cause, platform::com::utf16ToUtf8(SaveFailureCause(nullptr, c.hr, path)));
    }
}

} // namespace
