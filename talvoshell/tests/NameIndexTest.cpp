#include "talvoshell/NameIndex.h"

#include "platform/com/Bstr.h"
#include "talvoshell/Catalog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace talvoshell {
namespace {

// Enough names to grow the index from nothing many times over, each added twice, with names that differ only in
// their last letter or case.
TEST(NameIndexTest, FindsTheFirstNodeOfEachName)
{
    std::vector<std::u16string> names;
    names.reserve(10000); // The nodes see these names, which must not move.
    std::vector<std::unique_ptr<TreeNode>> nodes;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) {
            nodes.push_back(std::make_unique<TreeNode>());
            names.push_back(u"/c/Ann " + platform::com::utf8ToUtf16(std::to_string(i)) + (i % 2 ? u"a" : u"A"));
            nodes.back()->name = names.back();
        }
    }
    NameIndex index;
    EXPECT_EQ(nullptr, index.find(u"anything"));
    for (const auto& node : nodes) {
        index.add(node.get());
    }
    for (std::size_t i = 0; i < 5000; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(nodes[i].get(), index.find(nodes[i]->name));
    }
    EXPECT_EQ(nullptr, index.find(u"/c/Ann 1A"));
    EXPECT_EQ(nullptr, index.find(u""));
    index.clear();
    EXPECT_EQ(nullptr, index.find(nodes[0]->name));
}

} // namespace
} // namespace talvoshell
