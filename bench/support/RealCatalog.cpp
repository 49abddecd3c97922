/*
 * Builds a benchmark catalog by saving a few distinct practices once, keeping their bytes in
 * memory and copying them into shooter folders under numbered names. When summaries are absent,
 * each saved practice is first rebuilt as a compound file that holds only its "Contents" stream.
 * The template files are removed once read, so only the copied practices remain.
 */
#include "bench/support/RealCatalog.h"

#include "bench/support/Aimings.h"

#include "interfaces/talvodata/Guids.h"
#include "platform/storage/CompoundFile.h"
#include "platform/storage/tests/support/StorageHelpers.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Practice i goes to shooter i % 100. Shooters 0 to 9 share "group 0", so 10,000 practices put
// 1,000 there.
constexpr int kShooters = 100;
// Practice i copies template i % 10, which equals its shooter's number % 10, so every practice of
// one shooter is the same copy.
constexpr int kDistinctPractices = 10;

/// The practice file `saved` with its "Contents" alone.
std::string withoutSummary(const std::string& saved)
{
    namespace storage = platform::storage;
    const auto original =
        storage::openCompoundFileInMemory({reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()});
    if (!original) {
        fail("a saved practice cannot be read");
    }
    const auto contents = storage::testing::readStream(**original, u"Contents");
    // The new root gets the document class before its one stream, so the file still opens as a
    // practice without anything besides "Contents".
    const platform::com::ComPtr<IStorage> root = storage::createCompoundFileInMemory();
    if (!contents || FAILED(root->SetClass(talvodata::CLSID_TalvoDocument)) ||
        FAILED(storage::testing::writeStream(*root, u"Contents", *contents))) {
        fail("a practice cannot be saved without its summary");
    }
    const auto file = storage::compoundFileBytes(*root);
    if (!file) {
        fail("a practice cannot be saved without its summary");
    }
    return {file->begin(), file->end()};
}

} // namespace

fs::path realCatalogShooterFolder(const fs::path& catalog, int shooter)
{
    // Shooter 37, for example, lands in "group 3/shooter 37".
    return catalog / ("group " + std::to_string(shooter / 10)) / ("shooter " + std::to_string(shooter));
}

bool writeRealCatalog(const fs::path& catalog, int count, Summaries summaries)
{
    // A missing event ends the call before any folder or file is made.
    const platform::com::ComPtr<IEventParams> event = shippedEvent("AR10");
    if (!event) {
        return false;
    }
    std::vector<std::string> templates;
    for (int i = 0; i < kDistinctPractices; ++i) {
        const fs::path path = catalog / ("template" + std::to_string(i));
        fs::create_directories(catalog);
        writeRecordedPractice(path, event.get(), 60, static_cast<unsigned>(100 * i), kRealHold);
        std::ifstream in(path, std::ios::binary);
        std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The saved bytes are moved only when kept whole; otherwise they are read by
        // withoutSummary.
        templates.push_back(summaries == Summaries::Saved ? std::move(saved) : withoutSummary(saved));
        fs::remove(path);
    }
    for (int i = 0; i < count; ++i) {
        const fs::path folder = realCatalogShooterFolder(catalog, i % kShooters);
        fs::create_directories(folder);
        // The file name carries the global index i, so names never repeat across folders; binary
        // mode keeps the bytes exact.
        std::ofstream(folder / ("practice " + std::to_string(i) + ".talvo"), std::ios::binary)
            << templates[static_cast<std::size_t>(i) % templates.size()];
    }
    return true;
}

} // namespace bench
