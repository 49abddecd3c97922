// A full redraw of an 800 x 800 target control showing the 10 m air rifle face with 10 to 300 aimings, every one
// with its breach and a 6 s trace drawn with the 2-pixel pen, each sample jittered as a held rifle's sensor reports
// it; and the control's GetImage of that drawing, as the metafile the program's pictures ask for and as a bitmap,
// unchanged since the last and after one more aiming arrived. Targets: the redraw with 60 traced aimings under 5 ms
// on one core, the redraw of 300 under 12 ms; GetImage with 60 under 2 ms unchanged and under 5 ms after the
// arrival; all grow linearly with the aimings. The program's own pictures, each drawn by a hidden target window made
// for it as the report does, under 5 ms. Once drawn, outlines that did not change are copied from the control's
// coverage cache, as in every redraw that does not move the view; the live case, the redraw when a practice's 60th
// aiming arrives, strokes only the new trace. And the redraw after a zoom, at the whole face and zoomed in, which
// moves every point and so builds and fills every outline afresh: target the first complete frame under 16.7 ms,
// the exact picture that replaces it under 50 ms; and the zoom back to the level before: under 5 ms. Each with 10,
// 60 and 100 aimings, to show the growth.
#include "bench/support/Aimings.h"
#include "bench/support/Run.h"

#include "talvoboard/Register.h"
#include "talvoboard/TargetWidget.h"
#include "talvodata/Register.h"
#include "talvodesk/views/HiddenTargetPictures.h"

#include "interfaces/talvoboard/ITarget.h"
#include "interfaces/talvoboard/ITargetWindow.h"
#include "platform/com/ClassTable.h"
#include "platform/gfx/CoverageCache.h"
#include "platform/kernel/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QWidget>

#include <vector>

namespace {

using platform::com::ComPtr;

constexpr int kSide = 800;

ComPtr<IEventParams> airRifle()
{
    ComPtr<IEventParams> event = bench::shippedEvent("AR10");
    if (!event) {
        bench::fail("no AR10 event file: build the talvo_events target first");
    }
    return event;
}

/// Aiming `number` of a practice: spread over rings 4 to 10, with the jitter of a held rifle.
ComPtr<IAiming> practiceAiming(IEventParams* event, int number)
{
    bench::AimingShape shape;
    shape.centreX = (number * 37 % 3000) - 1500;
    shape.centreY = (number * 53 % 3000) - 1500;
    shape.jitter = bench::kHeldRifleJitter;
    ComPtr<IAiming> aiming = bench::recordedAiming(event, shape, static_cast<unsigned>(number));
    if (!aiming) {
        bench::fail("the aimings cannot be recorded");
    }
    return aiming;
}

/// A control of 800 x 800 pixels showing `aimings` aimings of 6 s with their traces.
ComPtr<ITarget> targetWithAimings(int aimings, QWidget*& widget)
{
    const ComPtr<IEventParams> event = airRifle();
    ComPtr<ITarget> target;
    if (FAILED(CoCreateInstance(talvoboard::CLSID_Target, nullptr, CLSCTX_ALL, ITarget::kIid, target.putVoid())) ||
        FAILED(target.queryInterface<ITargetWindow>()->GetWidget(&widget))) {
        bench::fail("no target control");
    }
    widget->resize(kSide, kSide);
    if (FAILED(target->put_Event(event.get())) || FAILED(target->put_DisplayTrace(VARIANT_TRUE)) ||
        FAILED(target->put_TraceThickness(0.1F))) {
        bench::fail("the control cannot be set up");
    }
    for (int i = 0; i < aimings; ++i) {
        if (FAILED(target->Add(practiceAiming(event.get(), i).get()))) {
            bench::fail("the aimings cannot be added");
        }
    }
    return target;
}

/// Shows `zoom`: the first complete frame, drawn fast where the exact traces would come later than a frame.
void showZoom(ITarget* target, QWidget* widget, QImage& shown, float zoom)
{
    (void)target->put_Zoom(zoom); // Within 0..10: cannot fail.
    (void)target->Refresh();
    widget->render(&shown);
}

/// Waits until the pool has measured what the frame drew fast, and shows the exact picture that replaces it.
void showExact(QWidget* widget, QImage& shown)
{
    const platform::gfx::CoverageCache& cache = static_cast<talvoboard::TargetWidget*>(widget)->coverageCache();
    while (cache.measuring()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    widget->render(&shown);
}

void fullRedraw(benchmark::State& state)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(static_cast<int>(state.range(0)), widget);
    QImage shown(kSide, kSide, QImage::Format_RGB32);
    // Drawn once before: the figure is the redraw, not the first drawing that measures every outline.
    (void)target->Refresh(); // Cannot fail.
    widget->render(&shown);
    showExact(widget, shown);
    for (auto _ : state) {
        (void)target->Refresh();
        widget->render(&shown);
    }
    state.counters["target_ms"] = state.range(0) <= 60 ? 5 : 12;
    state.SetLabel("targets: 60 traced aimings under 5 ms, 300 under 12 ms");
}
BENCHMARK(fullRedraw)->Arg(10)->Arg(60)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

/// The aimings of a practice whose last one arrives anew each round: those the control showed before, and one it
/// has not drawn yet.
class Arrivals {
public:
    explicit Arrivals(int shown)
    {
        const ComPtr<IEventParams> event = airRifle();
        for (int i = 0; i < shown; ++i) {
            m_shown.push_back(practiceAiming(event.get(), i));
        }
        for (int i = 0; i < 64; ++i) {
            m_arriving.push_back(practiceAiming(event.get(), 1000 + i));
        }
    }

    /// The control back at the aimings it showed before the arrival; untimed.
    void showBefore(ITarget& target) const
    {
        (void)target.Clear(); // Cannot fail.
        for (const ComPtr<IAiming>& aiming : m_shown) {
            (void)target.Add(aiming.get()); // Added before: cannot fail.
        }
    }

    IAiming* next() { return m_arriving[m_round++ % m_arriving.size()].get(); }

private:
    std::vector<ComPtr<IAiming>> m_shown;
    std::vector<ComPtr<IAiming>> m_arriving;
    std::size_t m_round = 0;
};

// A shot concludes the 60th aiming of a practice: the control shows it with the 59 drawn before.
void redrawWithANewAiming(benchmark::State& state)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(59, widget);
    Arrivals arrivals(59);
    QImage shown(kSide, kSide, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        arrivals.showBefore(*target);
        state.ResumeTiming();
        (void)target->Add(arrivals.next());
        (void)target->Refresh();
        widget->render(&shown);
    }
    state.counters["target_ms"] = 5;
    state.SetLabel("the 60th aiming arrives: target under 5 ms");
}
BENCHMARK(redrawWithANewAiming)->Unit(benchmark::kMillisecond);

enum class Shown { FirstFrame, ExactPicture };

// A zoom changes every device point, so nothing drawn before can be copied: every outline is built and filled, on
// the shared pool of threads (one per processor the bench may run on: pin it to 1, 2 or 4) once the first frame is
// drawn fast, unless the pool would be done within a frame. Zoomed in, most of each trace lies outside the view and
// only the stretches near it are stroked. Between the timed zooms, untimed ones to other levels make the control
// forget the level it goes to, as a zoom to a level not seen lately does.
void redrawAfterZoom(benchmark::State& state, Shown timed)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(static_cast<int>(state.range(1)), widget);
    QImage shown(kSide, kSide, QImage::Format_RGB32);
    const auto level = static_cast<float>(state.range(0));
    float zoom = level;
    for (auto _ : state) {
        state.PauseTiming();
        for (const float other : {2.5F, 3.5F, 4.5F}) {
            showZoom(target.get(), widget, shown, other);
            showExact(widget, shown);
        }
        state.ResumeTiming();
        zoom = zoom == level ? level + 1.0F : level;
        showZoom(target.get(), widget, shown, zoom);
        if (timed == Shown::ExactPicture) {
            showExact(widget, shown);
        } else {
            state.PauseTiming();
            showExact(widget, shown); // Untimed, so the next round starts with the pool idle.
            state.ResumeTiming();
        }
    }
    state.counters["target_ms"] = timed == Shown::FirstFrame ? 16.7 : 50;
    state.counters["threads"] = static_cast<double>(platform::kernel::WorkerPool::shared().threads());
    state.SetLabel(timed == Shown::FirstFrame ? "zoom n <-> n + 1, drawn afresh: target the first frame under 16.7 ms"
                                              : "zoom n <-> n + 1, drawn afresh: target the exact picture under 50 ms");
}
BENCHMARK_CAPTURE(redrawAfterZoom, firstFrame, Shown::FirstFrame)
    ->ArgsProduct({{0, 8}, {10, 60, 100}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(redrawAfterZoom, exactPicture, Shown::ExactPicture)
    ->ArgsProduct({{0, 8}, {10, 60, 100}})
    ->Unit(benchmark::kMillisecond);

// Zoomed in and back out, the control still holds what the level before covered: the redraw copies it.
void redrawAfterZoomBack(benchmark::State& state)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(static_cast<int>(state.range(1)), widget);
    QImage shown(kSide, kSide, QImage::Format_RGB32);
    const auto level = static_cast<float>(state.range(0));
    float zoom = level;
    for (int i = 0; i < 2; ++i) { // Both levels measured once, untimed.
        zoom = zoom == level ? level + 1.0F : level;
        showZoom(target.get(), widget, shown, zoom);
        showExact(widget, shown);
    }
    for (auto _ : state) {
        zoom = zoom == level ? level + 1.0F : level;
        showZoom(target.get(), widget, shown, zoom);
    }
    state.counters["target_ms"] = 5;
    state.SetLabel("traced aimings, zoom n <-> n + 1 and back: target under 5 ms with 60");
}
BENCHMARK(redrawAfterZoomBack)->ArgsProduct({{0, 8}, {10, 60, 100}})->Unit(benchmark::kMillisecond);

enum class Image { Metafile, Bitmap };

// GetImage of a control of traced aimings, unchanged since the picture before, or after one more aiming arrived:
// the metafile the program's own pictures ask for, and the bitmap a host that shows the picture itself would.
void imageOfTarget(benchmark::State& state, Image kind)
{
    const auto aimings = static_cast<int>(state.range(0));
    const bool changed = state.range(1) != 0;
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(aimings, widget);
    Arrivals arrivals(aimings - 1);
    const VARIANT_BOOL metafile = kind == Image::Metafile ? VARIANT_TRUE : VARIANT_FALSE;
    const auto image = [&] {
        ComPtr<IDispatch> drawn;
        (void)target->GetImage(metafile, drawn.put()); // Checked once below: a sized window's image cannot fail.
        return drawn;
    };
    // The picture before: the figure is of the next one.
    if (!image()) {
        state.SkipWithError("no image");
        return;
    }
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            arrivals.showBefore(*target);
            image();
            state.ResumeTiming();
            (void)target->Add(arrivals.next()); // Not added before: cannot fail.
        }
        benchmark::DoNotOptimize(image());
    }
    // The program asks for metafiles; a bitmap after a change is a full redraw and its copy, shown without target.
    const bool targeted = !changed || kind == Image::Metafile;
    if (aimings == 60 && targeted) {
        state.counters["target_ms"] = changed ? 5 : 2;
    }
    if (!targeted) {
        state.SetLabel("an aiming arrives: no target, the program asks for metafiles");
    } else {
        state.SetLabel(changed ? "an aiming arrives: target with 60 under 5 ms"
                               : "unchanged: target with 60 under 2 ms");
    }
}
BENCHMARK_CAPTURE(imageOfTarget, metafile, Image::Metafile)
    ->ArgNames({"aimings", "changed"})
    ->ArgsProduct({{10, 60, 300}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(imageOfTarget, bitmap, Image::Bitmap)
    ->ArgNames({"aimings", "changed"})
    ->ArgsProduct({{10, 60, 300}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The program's own pictures, as its report draws them: each by a hidden target window made for it, whose new
// control draws everything afresh into a metafile; the practice's 60 match shots and a series of 10 without
// traces, and one shot's page with its trace. Target: as a redraw after a change, under 5 ms.
void hiddenTargetPicture(benchmark::State& state)
{
    const ComPtr<IEventParams> event = airRifle();
    std::vector<ComPtr<IAiming>> aimings;
    for (int i = 0; i < state.range(0); ++i) {
        aimings.push_back(practiceAiming(event.get(), i));
    }
    QWidget parent;
    talvodesk::HiddenTargetPictures pictures(&parent);
    const talvodesk::TargetPicture picture{*event, aimings, {kSide, kSide}, 1, 0, 0, state.range(1) != 0, true};
    for (auto _ : state) {
        const ComPtr<IPicture> drawn = pictures.Draw(picture);
        if (!drawn) {
            state.SkipWithError("no picture");
            return;
        }
        benchmark::DoNotOptimize(drawn.get());
    }
    state.counters["target_ms"] = 5;
    state.SetLabel("a report's picture, drawn afresh: target under 5 ms");
}
BENCHMARK(hiddenTargetPicture)
    ->ArgNames({"aimings", "trace"})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({60, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv, {talvodata::registerClasses, talvoboard::registerClasses});
}
