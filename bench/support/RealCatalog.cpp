#include "bench/support/RealCatalog.h"

#include "bench/support/Aimings.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace bench {

namespace fs = std::filesystem;

namespace {

constexpr int kShooters = 100;
constexpr int kDistinctPractices = 10;

} // namespace

fs::path realCatalogShooterFolder(const fs::path& catalog, int shooter)
{
    return catalog / ("group " + std::to_string(shooter / 10)) / ("shooter " + std::to_string(shooter));
}

bool writeRealCatalog(const fs::path& catalog, int count)
{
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
        templates.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fs::remove(path);
    }
    for (int i = 0; i < count; ++i) {
        const fs::path folder = realCatalogShooterFolder(catalog, i % kShooters);
        fs::create_directories(folder);
        std::ofstream(folder / ("practice " + std::to_string(i) + ".talvo"), std::ios::binary)
            << templates[static_cast<std::size_t>(i) % templates.size()];
    }
    return true;
}

} // namespace bench
