/*
 * Tests CCatalog on caches published through CatalogFixture. One test covers building the
 * event/shooter/practice tree, lookups by name list and enumeration. Another shows that a refresh
 * rebuilds only when the cache generation moves, and that the last good tree survives a damaged
 * cache. The last two show that failures are reported once, with their text and caption, both for
 * a watcher that cannot start and for a runtime folder that is full. outline turns a tree into one
 * comparable string.
 */
#include "talvoshell/Catalog.h"

#include "catalogcache/tests/support/Records.h"
#include "platform/shell/EnumIDList.h"
#include "talvoshell/CatalogMonitor.h"
#include "talvoshell/tests/support/CatalogFixture.h"

#include "platform/fs/tests/support/FullFolder.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace talvoshell {
namespace {

using platform::shell::ILItemName;
using platform::shell::LPITEMIDLIST;

/// "name(icon closed/open)" of each node in tree order, children in brackets.
std::u16string outline(const TreeList& level)
{
    // Each node is written as its name, then "(closed/open)" icons with F for a fixed folder, then
    // its children in brackets, then a space.
    std::u16string text;
    for (const auto& node : level) {
        text += node->name;
        text += u"(" +
                platform::com::utf8ToUtf16(std::to_string(node->iconClosed) + "/" + std::to_string(node->iconOpen) +
                                           (node->isFixed ? "F" : "")) +
                u")";
        // The recursion nests each level's children inside the brackets.
        if (!node->children.empty()) {
            text += u"[" + outline(node->children) + u"]";
        }
        text += u" ";
    }
    return text;
}

class CatalogTest : public testsupport::CatalogFixture {};

TEST_F(CatalogTest, BuildsTheTreeNewestFirstWithFixedFoldersAndOther)
{
    // The expected outline shows that event names are kept case-sensitively, so "ar10" and "AR10"
    // are separate folders. A practice with no event or shooter goes under Other, and the fixed
    // folders Air Pistol and Air Rifle appear even when empty. Within Ann, p3 (dated 46000.5)
    // comes before p1.
    publish({
        practice(u"/c/p1", u"AR10", u"Ann"),
        practice(u"/c/p2", u"AR10", u"Bob"),
        practice(u"/c/p3", u"AR10", u"Ann", 46000.5, 9),
        practice(u"/c/p4", u"Air Rifle", u"Cy"),
        practice(u"/c/junk", u"", u"", 0, 0),
        practice(u"/c/p5", u"ar10", u"Ann"),
    });
    // Refresh reads the published cache into the tree; reading the tree needs the lock taken just
    // after.
    CCatalog& catalog = *m_services->catalog;
    catalog.Refresh();
    auto guard = catalog.Lock();
    EXPECT_EQ(u"ar10(3/2)[Ann(1/4)[/c/p5(5/0) ] ] Other(3/2)[/c/junk(6/0) ] "
              u"AR10(3/2)[Bob(1/4)[/c/p2(5/0) ] Ann(1/4)[/c/p3(6/0) /c/p1(5/0) ] ] Air Pistol(3/2F) "
              u"Air Rifle(3/2F)[Cy(1/4)[/c/p4(5/0) ] ] ",
              outline(catalog.Head()));

    const TreeNode* ann = catalog.FindNode(listOf({u"AR10", u"Ann"}).get());
    ASSERT_TRUE(ann);
    EXPECT_EQ(u"Ann", ann->name);
    EXPECT_EQ(u"AR10", catalog.FindParent(*ann)->name);
    EXPECT_EQ(nullptr, catalog.FindParent(*catalog.Head().front()));
    // The empty list names the root, which has no node of its own; FindChildren of it is the head
    // list.
    EXPECT_EQ(nullptr, catalog.FindNode(listOf({}).get())); // The root itself.
    // Lookup is case-sensitive, so "ann" finds nothing.
    EXPECT_EQ(nullptr, catalog.FindNode(listOf({u"AR10", u"ann"}).get()));
    EXPECT_EQ(nullptr, catalog.FindChildren(listOf({u"Nowhere"}).get()));
    EXPECT_EQ(&catalog.Head(), catalog.FindChildren(listOf({}).get()));
    EXPECT_TRUE(catalog.FindNode(listOf({u"AR10", u"Ann", u"/c/p1"}).get())->isFile);

    platform::com::ComPtr<platform::shell::IEnumIDList> items;
    // Ann's practices are enumerated newest first, the same order as in the tree.
    ASSERT_EQ(S_OK, catalog.CreateEnumIDList(listOf({u"AR10", u"Ann"}).get(), items.put()));
    LPITEMIDLIST got[5] = {};
    ULONG fetched = 0;
    // Asking for 5 items when 2 remain gives S_FALSE with fetched set to 2.
    EXPECT_EQ(S_FALSE, items->Next(5, got, &fetched));
    ASSERT_EQ(2u, fetched);
    EXPECT_EQ(u"/c/p3", ILItemName(got[0]));
    EXPECT_EQ(u"/c/p1", ILItemName(got[1]));
    platform::shell::ILFree(got[0]);
    platform::shell::ILFree(got[1]);
    // A count above one with no fetched pointer is rejected.
    EXPECT_EQ(E_INVALIDARG, items->Next(2, got, nullptr));
    EXPECT_EQ(S_OK, items->Reset());
    // Skipping exactly the 2 items succeeds; skipping past the end gives S_FALSE.
    EXPECT_EQ(S_OK, items->Skip(2));
    EXPECT_EQ(S_FALSE, items->Skip(1));
    EXPECT_EQ(E_NOTIMPL, items->Clone(nullptr));
}

TEST_F(CatalogTest, RebuildsOnlyWhenTheGenerationMovesAndKeepsTheTreeOfADamagedCache)
{
    publish({practice(u"/c/p1", u"AR10", u"Ann")});
    CCatalog& catalog = *m_services->catalog;
    catalog.Refresh();
    // The tree version stays the same when a refresh finds an unchanged generation.
    const std::uint64_t first = catalog.TreeVersion();
    catalog.Refresh();
    EXPECT_EQ(first, catalog.TreeVersion());
    EXPECT_EQ(1, m_watcherStarts); // Started once, then found running.

    // A cache holding a different record, written with its end mark zeroed so that reading it
    // fails.
    auto damaged = catalogcache::testsupport::cacheOf({practice(u"/c/p2", u"AR10", u"Bob")});
    catalogcache::CatalogHeader header = catalogcache::readHeader(damaged);
    header.endMark = 0;
    catalogcache::writeHeader(damaged, header);
    std::ofstream(location().cacheFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
    // Moving the generation makes the next Refresh read the damaged file.
    page().increment();
    catalog.Refresh();
    catalog.Refresh();
    // Two refreshes in the same failing state produce one report.
    ASSERT_EQ(1u, m_failures.size()); // Once per failure state.
    EXPECT_EQ(u"Invalid cache version or corrupted\nThe catalog cache " + location().cacheFile.u16string() +
                  u" is damaged",
              m_failures[0].first);
    EXPECT_EQ(u"talvoshell", m_failures[0].second);
    {
        auto guard = catalog.Lock();
        EXPECT_TRUE(catalog.FindNode(listOf({u"AR10", u"Ann"}).get())); // The tree read last.
    }

    // A valid publish recovers: the tree is rebuilt from it and no new failure is reported.
    publish({practice(u"/c/p2", u"AR10", u"Bob")});
    catalog.Refresh();
    EXPECT_EQ(1u, m_failures.size());
    EXPECT_NE(first, catalog.TreeVersion());
    auto guard = catalog.Lock();
    EXPECT_TRUE(catalog.FindNode(listOf({u"AR10", u"Bob"}).get()));
    EXPECT_FALSE(catalog.FindNode(listOf({u"AR10", u"Ann"}).get()));
}

TEST_F(CatalogTest, AWatcherThatCannotStartIsReportedOnceWithItsPath)
{
    publish({practice(u"/c/p1", u"AR10", u"Ann")});
    // An empty WatcherStart stands for a watcher that cannot start; the caption of the report is
    // the watcher's path.
    CCatalog catalog(
        location(), [] { return CCatalog::WatcherStart{}; }, u"/opt/talvo/bin/talvowatch",
        [this](const std::u16string& text, const std::u16string& caption) { m_failures.emplace_back(text, caption); });
    catalog.Refresh();
    catalog.Refresh();
    ASSERT_EQ(1u, m_failures.size());
    EXPECT_EQ(u"Unable to init catalog", m_failures[0].first);
    EXPECT_EQ(u"/opt/talvo/bin/talvowatch", m_failures[0].second);
    auto guard = catalog.Lock();
    // With no watcher the tree is never built.
    EXPECT_TRUE(catalog.Head().empty());
}

class CatalogServicesTest : public platform::registry::testing::RegistryFixture {};

TEST_F(CatalogServicesTest, AWatcherThatEndsForAFullFolderIsToldWithTheFolder)
{
    // A folder on a full file system; the test is skipped where one cannot be made.
    platform::fs::testing::FullFolder full;
    if (!full.skipReason().empty()) {
        GTEST_SKIP() << full.skipReason();
    }
    // HOME and the cache go to the test folder, the runtime directory goes to the full folder, and
    // Qt runs without a display.
    setEnvironment("HOME", folder().c_str());
    setEnvironment("XDG_CACHE_HOME", (folder() / "cache").c_str());
    setEnvironment("XDG_RUNTIME_DIR", full.path().c_str());
    setEnvironment("QT_QPA_PLATFORM", "offscreen");
    std::vector<std::pair<std::u16string, std::u16string>> failures;
    const auto services =
        MakeCatalogServices({}, [&failures](const std::u16string& text, const std::u16string& caption) {
            failures.emplace_back(text, caption);
        });
    services->catalog->Refresh();
    services->catalog->Refresh(); // Soon after: neither started nor told again.
    ASSERT_EQ(1U, failures.size());
    // The message names the talvo folder inside the full runtime directory, and the caption is the
    // watcher program's path.
    EXPECT_EQ(u"Unable to init catalog\nThe folder " + platform::com::utf8ToUtf16((full / "talvo").string()) +
                  u" is full: the catalog cannot be kept",
              failures[0].first);
    EXPECT_EQ(platform::com::utf8ToUtf16(ProgramPath("talvowatch").string()), failures[0].second);
}

} // namespace
} // namespace talvoshell
