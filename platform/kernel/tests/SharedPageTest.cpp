#include "platform/kernel/SharedPage.h"

#include "platform/fs/tests/support/FullFolder.h"
#include "platform/fs/tests/support/TemporaryFolder.h"
#include "platform/testing/Matchers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace platform::kernel {
namespace {

TEST(SharedPageTest, APageThatCannotBeBackedIsRefusedBeforeItIsTouched)
{
    fs::testing::FullFolder full;
    if (!full.skipReason().empty()) {
        GTEST_SKIP() << full.skipReason();
    }
    // The owner's page on the full folder: refused, and no file left behind.
    const auto owned = SharedPage::open(full / "owned", PageAccess::ReadWrite);
    ASSERT_FALSE(owned.hasValue());
    EXPECT_EQ(STG_E_MEDIUMFULL, owned.error().code);
    EXPECT_NE(std::string::npos, owned.error().detail.find(full.path().string() + " is full")) << owned.error().detail;
    EXPECT_FALSE(std::filesystem::exists(full / "owned"));

    // A page of the right size with nothing behind it, as a sized but never written file is: neither side maps
    // it, and the owner leaves a file it did not make in place.
    const int fd = ::open((full / "hole").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ::ftruncate(fd, SharedPage::kSize));
    ::close(fd);
    for (const PageAccess access : {PageAccess::ReadOnly, PageAccess::ReadWrite}) {
        const auto page = SharedPage::open(full / "hole", access);
        ASSERT_FALSE(page.hasValue());
        EXPECT_EQ(STG_E_MEDIUMFULL, page.error().code);
    }
    EXPECT_TRUE(std::filesystem::exists(full / "hole"));

    // Where there is room, both sides share the page.
    fs::testing::TemporaryFolder roomy;
    auto owner = SharedPage::open(roomy / "page", PageAccess::ReadWrite);
    ASSERT_TRUE(owner.hasValue());
    owner->data()[7] = 42;
    const auto reader = SharedPage::open(roomy / "page", PageAccess::ReadOnly);
    ASSERT_TRUE(reader.hasValue());
    EXPECT_EQ(42, reader->data()[7]);
}

} // namespace
} // namespace platform::kernel
