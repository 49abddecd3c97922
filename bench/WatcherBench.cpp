// The real talvowatch program from its exec until its first index of a catalog of real practices is complete
// (1,000 and 10,000 of them, 60 jittered 6 s aimings each, about 157 KB), against a plain read of every file of the
// same catalog whole in the same run. Target: the watcher at most half the plain read. The same for a catalog saved
// without summaries, as a user upgrading from an earlier version has it: every file is read whole at the first
// index; its ratio is reported, with no target. Run it pinned to two cores (taskset -c 6,7), as a small desktop: the
// watcher's worker and its summary readers share them, the plain read runs on one. The tray's libraries load once
// the first index is done; the CPU time counts them while the run lasts. The CPU ratio compares the CPU time of
// both, which others' work on a busy machine does not stretch. Each runs with the catalog in the page cache and with
// it dropped from the cache before every run.
#include "bench/support/RealCatalog.h"

#include "catalogcache/GenerationPage.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/ReadFile.h"
#include "platform/fs/tests/support/ChildProcess.h"
#include "talvodata/Register.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <compare>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

constexpr int kPractices = 10000;

/// The arguments of every benchmark: the catalog's size, whether it is dropped from the page cache before each run,
/// and whether its practices carry summaries.
struct Arguments {
    explicit Arguments(const benchmark::State& state)
        : practices(static_cast<int>(state.range(0))), cold(state.range(1) != 0),
          summaries(state.range(2) != 0 ? bench::Summaries::Saved : bench::Summaries::Absent)
    {
    }

    int practices;
    bool cold;
    bench::Summaries summaries;

    auto operator<=>(const Arguments&) const = default;
};

/// The catalogs, made once, with and without summaries: the whole of each, and its "group 0" of a tenth.
struct Catalog {
    Catalog()
    {
        talvodata::registerClasses(platform::com::ClassTable::instance());
        ready = bench::writeRealCatalog(root / "catalog", kPractices) &&
                bench::writeRealCatalog(root / "catalog without summaries", kPractices, bench::Summaries::Absent);
    }
    ~Catalog() { fs::remove_all(root); }

    fs::path folder(const Arguments& arguments) const
    {
        const fs::path whole =
            root / (arguments.summaries == bench::Summaries::Saved ? "catalog" : "catalog without summaries");
        return arguments.practices == kPractices ? whole : whole / "group 0";
    }

    fs::path root = fs::temp_directory_path() / ("talvo-watcher-bench-" + std::to_string(getpid()));
    bool ready = false;
    std::map<Arguments, double> plainReadSeconds; // For the ratios.
    std::map<Arguments, double> plainReadCpuSeconds;
};

Catalog& catalog()
{
    static Catalog shared;
    return shared;
}

/// The CPU time all threads of a running process have had since its exec: on a busy machine the measure that
/// others' work does not stretch.
double cpuSeconds(pid_t process)
{
    std::uint64_t nanoseconds = 0;
    std::error_code error;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(process) / "task", error)) {
        std::uint64_t onCpu = 0;
        std::ifstream(task.path() / "schedstat") >> onCpu;
        nanoseconds += onCpu;
    }
    return static_cast<double>(nanoseconds) * 1e-9;
}

double secondsOf(const timeval& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
}

/// The seconds `work` takes.
template <typename Work> double timed(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// Drops the files under `folder` from the page cache, so that the next read comes from the disk.
void dropFromPageCache(const fs::path& folder)
{
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const int descriptor = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor >= 0) {
            ::fdatasync(descriptor); // Dirty pages are not dropped.
            ::posix_fadvise(descriptor, 0, 0, POSIX_FADV_DONTNEED);
            ::close(descriptor);
        }
    }
}

bool prepared(benchmark::State& state)
{
    if (!catalog().ready) {
        state.SkipWithError("no AR10 event file: build the talvo_events target first");
    }
    return catalog().ready;
}

void plainReadOfEveryPractice(benchmark::State& state)
{
    const Arguments arguments(state);
    if (!prepared(state)) {
        return;
    }
    std::size_t bytes = 0;
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        if (arguments.cold) {
            dropFromPageCache(catalog().folder(arguments));
        }
        const double cpuBefore = cpuSeconds(getpid());
        const double once = timed([&] {
            for (const auto& entry : fs::recursive_directory_iterator(catalog().folder(arguments))) {
                if (entry.is_regular_file()) {
                    const auto read = platform::fs::readWholeFile(entry.path());
                    bytes += read ? read->size() : 0;
                }
            }
        });
        cpu += cpuSeconds(getpid()) - cpuBefore;
        state.SetIterationTime(once);
        seconds += once;
    }
    benchmark::DoNotOptimize(bytes);
    catalog().plainReadSeconds[arguments] = seconds / static_cast<double>(state.iterations());
    catalog().plainReadCpuSeconds[arguments] = cpu / static_cast<double>(state.iterations());
    state.counters["us_per_practice"] = catalog().plainReadSeconds[arguments] * 1e6 / arguments.practices;
}
BENCHMARK(plainReadOfEveryPractice)
    ->ArgNames({"practices", "cold", "summaries"})
    ->ArgsProduct({{kPractices / 10, kPractices}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A home of the watcher's own over `folder`: an empty cache, its own runtime folder and settings.
void prepareHome(const fs::path& home, const fs::path& folder)
{
    fs::remove_all(home);
    fs::create_directories(home / "config" / "talvo");
    std::ofstream(home / "config" / "talvo" / "machine.reg")
        << "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software\\Talvo]\n\"InstallDir2\"=\"" << folder.string() << "\"\n";
}

pid_t startWatcher(const fs::path& home)
{
    return platform::fs::testing::startProgram(TALVOWATCH_PROGRAM, {},
                                               {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + (home / "run").string(),
                                                "XDG_CACHE_HOME=" + (home / "cache").string(),
                                                "XDG_CONFIG_HOME=" + (home / "config").string(),
                                                "QT_QPA_PLATFORM=offscreen"});
}

/// Waits until the watcher has appended `records` records to its fresh cache (each steps the generation once);
/// false when it ended first.
bool awaitIndex(const fs::path& home, int records, pid_t watcher)
{
    std::optional<catalogcache::GenerationPage> page;
    for (;;) {
        if (!page) {
            if (auto opened = catalogcache::GenerationPage::open(home / "run" / "talvo" / "TALVOWATCHIM");
                opened && opened->isReady()) {
                page.emplace(std::move(opened).value());
            }
        }
        if (page && page->generation() >= static_cast<std::uint32_t>(records)) {
            return true;
        }
        if (waitpid(watcher, nullptr, WNOHANG) == watcher) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void watcherFromExecToIndexed(benchmark::State& state)
{
    const Arguments arguments(state);
    if (!prepared(state)) {
        return;
    }
    const fs::path home = catalog().root / "home";
    double seconds = 0;
    double cpu = 0;
    for (auto _ : state) {
        prepareHome(home, catalog().folder(arguments));
        if (arguments.cold) {
            dropFromPageCache(catalog().folder(arguments));
        }
        pid_t watcher = -1;
        bool indexed = false;
        const double once = timed([&] {
            watcher = startWatcher(home);
            indexed = watcher > 0 && awaitIndex(home, arguments.practices, watcher);
        });
        if (watcher > 0) {
            kill(watcher, SIGTERM);
            // The whole run's CPU time, its ending included: that of threads which ended before the index did
            // counts too, where the running threads' own would miss it.
            rusage usage{};
            wait4(watcher, nullptr, 0, &usage);
            cpu += secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
        }
        if (!indexed) {
            state.SkipWithError("the watcher ended before its index was complete");
            return;
        }
        state.SetIterationTime(once);
        seconds += once;
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    const double cpuPerRun = cpu / static_cast<double>(state.iterations());
    state.counters["us_per_practice"] = perRun * 1e6 / arguments.practices;
    state.counters["cpu_ms"] = cpuPerRun * 1e3;
    if (const auto plain = catalog().plainReadSeconds.find(arguments); plain != catalog().plainReadSeconds.end()) {
        state.counters["ratio_to_plain_read"] = perRun / plain->second;
        state.counters["cpu_ratio_to_plain_read"] = cpuPerRun / catalog().plainReadCpuSeconds[arguments];
    }
    if (arguments.summaries == bench::Summaries::Saved) {
        state.counters["target_ratio"] = 0.5;
        state.SetLabel("target: at most half the plain read");
    } else {
        state.SetLabel("saved without summaries, every file read whole: no target");
    }
}
BENCHMARK(watcherFromExecToIndexed)
    ->ArgNames({"practices", "cold", "summaries"})
    ->ArgsProduct({{kPractices / 10, kPractices}, {0, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
