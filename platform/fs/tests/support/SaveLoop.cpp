// save_loop <file> <seconds> <unnamed|named>: saves the file over and over for the given time, as a program saving
// a practice does, and reports how many saves it made, how many failed (exit status 1 when any did) and the
// generation of the last that succeeded.

#include "platform/fs/tests/support/SaveLoop.h"
#include "platform/fs/internal/TemporaryFile.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_loop <file> <seconds> <unnamed|named>\n");
        return 2;
    }
    using platform::fs::internal::TemporaryKind;
    const std::filesystem::path file = argv[1];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
    const TemporaryKind kind = std::string_view(argv[3]) == "named" ? TemporaryKind::Named : TemporaryKind::Unnamed;
    unsigned long saves = 0;
    unsigned long failures = 0;
    std::uint64_t last = 0;
    for (std::uint64_t generation = 1; std::chrono::steady_clock::now() < end; ++generation) {
        const auto content = platform::fs::testing::saveLoopContent(generation);
        const platform::Status saved =
            platform::fs::internal::writeFileAtomically(file, content, platform::fs::WriteMode::Replace, kind);
        ++saves;
        if (saved) {
            last = generation;
        } else if (failures++ == 0) {
            std::fprintf(stderr, "save_loop: %s\n", saved.error().detail.c_str());
        }
    }
    std::printf("%lu saves, %lu failed, last %llu\n", saves, failures, static_cast<unsigned long long>(last));
    return failures == 0 ? 0 : 1;
}
