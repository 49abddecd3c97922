// Saving a practice to disk and loading it back, with 10 to 5,000 aimings of 6 s at 200 Hz.
// Target: Save and Load of 1,000 aimings each under 100 ms on one core, and Load of 5,000 under 100 ms;
// time grows linearly with the aimings. The first open of 1,000 and 5,000 real aimings in a fresh process, as a user
// opens a practice, against the warm load of the same file in that process: fresh memory touched (minor page faults)
// at most twice the file's pages.
#include "bench/support/Aimings.h"
#include "bench/support/Run.h"

#include "talvodata/Register.h"
#include "talvodata/TalvoDocument.h"

#include "platform/com/Bstr.h"
#include "platform/com/ClassTable.h"
#include "platform/fs/tests/support/ChildProcess.h"
#include "platform/fs/tests/support/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::com::Bstr;
using platform::com::ComPtr;

// Hands back a new empty document, or goes to bench::fail when creation fails, so callers never
// see an empty pointer from here.
ComPtr<talvodata::CTalvoDocument> newDocument()
{
    auto created = talvodata::CTalvoDocument::create();
    if (!created) {
        bench::fail("no document");
    }
    return std::move(created).value();
}

// Builds the practice in memory only: the AR10 event, the shooter "Bench", and the file name that
// a later Save() writes to. It then records `aimings` aimings, one per index, into the document's
// collection. Nothing is written to disk here.
ComPtr<talvodata::CTalvoDocument> practice(int aimings, const std::filesystem::path& file)
{
    const ComPtr<IEventParams> event = bench::shippedEvent("AR10");
    if (!event) {
        bench::fail("no AR10 event file: build the talvo_events target first");
    }
    auto document = newDocument();
    ComPtr<IAimingCollection> collection;
    if (FAILED(document->put_Event(event.get())) || FAILED(document->get_Aimings(collection.put())) ||
        FAILED(document->put_ShooterName(Bstr("Bench").get())) ||
        FAILED(document->put_FileName(Bstr(file.string()).get()))) {
        bench::fail("the practice cannot be set up");
    }
    for (int i = 0; i < aimings; ++i) {
        // The loop index is passed to each recorded aiming, so the aimings are not all built from
        // the same value.
        const ComPtr<IAiming> aiming = bench::recordedAiming(event.get(), {}, static_cast<unsigned>(i));
        if (!aiming || FAILED(collection->Add(aiming.get()))) {
            bench::fail("the aimings cannot be recorded");
        }
    }
    return document;
}

// The document is built once, outside the timed loop. Each iteration saves that same document over
// the same file, so only Save is measured.
void practiceSave(benchmark::State& state)
{
    const platform::fs::testing::TemporaryFolder folder;
    const auto file = folder.path() / "practice.talvo";
    const auto document = practice(static_cast<int>(state.range(0)), file);
    for (auto _ : state) {
        if (FAILED(document->Save())) {
            state.SkipWithError("Save failed");
            return;
        }
    }
    // Counting aimings as items turns the time into a rate per aiming. Across the arguments 10 to
    // 5,000, a steady rate shows linear growth.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // Read after the loop, so this is the size the last Save left behind.
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["target_ms"] = 100;
    state.SetLabel("1,000 aimings: target under 100 ms");
}

// The file is saved once, before timing. Each iteration then loads it into a fresh document, so no
// load finds data left by the one before it; creating that document is part of the timed work.
void practiceLoad(benchmark::State& state)
{
    const platform::fs::testing::TemporaryFolder folder;
    const auto file = folder.path() / "practice.talvo";
    if (FAILED(practice(static_cast<int>(state.range(0)), file)->Save())) {
        bench::fail("the practice cannot be saved");
    }
    // Converted once so that building the name is not timed.
    const Bstr name(file.string());
    for (auto _ : state) {
        auto loaded = newDocument();
        if (FAILED(loaded->put_FileName(name.get())) || FAILED(loaded->Load())) {
            state.SkipWithError("Load failed");
            return;
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    state.counters["target_ms"] = 100;
    state.SetLabel("1,000 and 5,000 aimings: target under 100 ms");
}

// Names the practice a fresh copy of this program opens twice, reporting what each open cost.
constexpr const char* kOpenOnce = "TALVO_BENCH_OPEN";

// The cost of one open, as measured by timedLoad: wall time in milliseconds and the process's new
// minor page faults.
struct OpenCost {
    double milliseconds = 0;
    long minorFaults = 0;
};

// Takes the difference of process-wide rusage counters and clock readings around creating and
// loading one document. Any other work in the process between the two readings would be counted
// too.
OpenCost timedLoad(const Bstr& name)
{
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    auto loaded = newDocument();
    if (FAILED(loaded->put_FileName(name.get())) || FAILED(loaded->Load())) {
        bench::fail("the practice does not load");
    }
    const auto end = std::chrono::steady_clock::now();
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    // For example, with ru_minflt 1200 before and 1650 after, this open touched 450 fresh pages.
    return {std::chrono::duration<double, std::milli>(end - start).count(), after.ru_minflt - before.ru_minflt};
}

/// The child's part: the first and the warm open of one file, written as "ms faults ms faults".
int openTwice(const char* path)
{
    const Bstr name(path);
    // The first load pays for code and memory the process has never touched. The second load
    // reuses them, which gives the warm figure.
    const OpenCost first = timedLoad(name);
    const OpenCost warm = timedLoad(name);
    // Goes to standard output, which the parent points at its report file. The order here is the
    // order the parent reads the figures back in.
    std::printf("%f %ld %f %ld\n", first.milliseconds, first.minorFaults, warm.milliseconds, warm.minorFaults);
    return EXIT_SUCCESS;
}

void practiceFirstOpen(benchmark::State& state)
{
    const platform::fs::testing::TemporaryFolder folder;
    const auto file = folder.path() / "practice.talvo";
    const auto report = folder.path() / "cost.txt";
    const auto event = bench::shippedEvent("AR10");
    if (!event) {
        bench::fail("no AR10 event file: build the talvo_events target first");
    }
    bench::writeRecordedPractice(file, event.get(), static_cast<int>(state.range(0)), 1, bench::kRealHold);
    OpenCost first;
    OpenCost warm;
    for (auto _ : state) {
        // Runs this same executable with kOpenOnce set, so its main runs openTwice and not the
        // benchmarks.
        const pid_t pid = platform::fs::testing::startProgram(
            "/proc/self/exe", {}, {std::string(kOpenOnce) + "=" + file.string()}, {{1, report}});
        int status = 0;
        // A failed spawn, a failed wait, an abnormal exit or a non-zero status all skip the
        // benchmark rather than report a time.
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the opening program failed");
            return;
        }
        std::ifstream costs(report);
        costs >> first.milliseconds >> first.minorFaults >> warm.milliseconds >> warm.minorFaults;
        // The reported time is the child's own first load, which leaves out process start-up and
        // exit.
        state.SetIterationTime(first.milliseconds / 1000.0);
    }
    // For example, a 409,600-byte file is 100 pages; 150 first-open faults then give 1.5 per page,
    // within the target of 2.
    const double filePages = static_cast<double>(std::filesystem::file_size(file)) / 4096.0;
    state.counters["warm_ms"] = warm.milliseconds;
    state.counters["first_faults"] = static_cast<double>(first.minorFaults);
    state.counters["warm_faults"] = static_cast<double>(warm.minorFaults);
    state.counters["file_pages"] = filePages;
    state.counters["faults_per_file_page"] = static_cast<double>(first.minorFaults) / filePages;
    state.SetLabel("first open in a fresh process: faults at most 2 per page of the file");
}

// These counters describe only the last iteration.
BENCHMARK(practiceFirstOpen)->Arg(1000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(practiceSave)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK(practiceLoad)->Arg(10)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

// Both the parent and the child create documents, so the classes are registered first.
int main(int argc, char** argv)
{
    talvodata::registerClasses(platform::com::ClassTable::instance());
    // This check comes before the benchmarks run. Otherwise the child would run practiceFirstOpen
    // and spawn copies of itself again.
    if (const char* path = std::getenv(kOpenOnce)) {
        return openTwice(path);
    }
    return bench::runBenchmarks(argc, argv);
}
