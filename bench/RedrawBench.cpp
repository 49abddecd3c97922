// A full redraw of an 800 x 800 target control showing the 10 m air rifle face with 10 to 300 aimings, every one
// with its breach and a 6 s trace drawn with the 2-pixel pen, each sample jittered as a held rifle's sensor reports
// it; and the control's GetImage of that drawing, unchanged since the last. Targets: the redraw with 60 traced
// aimings under 5 ms on one core and GetImage under 2 ms, the redraw of 300 under 12 ms; both grow linearly with the
// aimings. Once drawn, outlines that did not change are copied from the control's coverage cache, as in every redraw
// that does not move the view; the live case, the redraw when a practice's 60th aiming arrives, strokes only the new
// trace. And the redraw after a zoom, at the whole face and zoomed in, which moves every point and so builds and
// fills every outline afresh: target the first complete frame under 16.7 ms, the exact picture that replaces it
// under 50 ms; and the zoom back to the level before: under 5 ms. Each with 10, 60 and 100 aimings, to show the
// growth.
#include "bench/support/Aimings.h"
#include "bench/support/Run.h"

#include "talvoboard/Register.h"
#include "talvoboard/TargetWidget.h"
#include "talvodata/Register.h"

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

// A shot concludes the 60th aiming of a practice: the control shows it with the 59 drawn before. Each round's new
// aiming is one the control has not drawn yet.
void redrawWithANewAiming(benchmark::State& state)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(59, widget);
    const ComPtr<IEventParams> event = airRifle();
    std::vector<ComPtr<IAiming>> drawn;
    for (int i = 0; i < 59; ++i) {
        drawn.push_back(practiceAiming(event.get(), i));
    }
    std::vector<ComPtr<IAiming>> arriving;
    for (int i = 0; i < 64; ++i) {
        arriving.push_back(practiceAiming(event.get(), 1000 + i));
    }
    QImage shown(kSide, kSide, QImage::Format_RGB32);
    std::size_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)target->Clear(); // Cannot fail.
        for (const ComPtr<IAiming>& aiming : drawn) {
            (void)target->Add(aiming.get()); // Added before: cannot fail.
        }
        state.ResumeTiming();
        (void)target->Add(arriving[round++ % arriving.size()].get());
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

void imageOfTarget(benchmark::State& state)
{
    QWidget* widget = nullptr;
    const ComPtr<ITarget> target = targetWithAimings(60, widget);
    for (auto _ : state) {
        ComPtr<IDispatch> image;
        benchmark::DoNotOptimize(target->GetImage(VARIANT_FALSE, image.put()));
    }
    state.counters["target_ms"] = 2;
    state.SetLabel("60 traced aimings, unchanged: target under 2 ms");
}
BENCHMARK(imageOfTarget)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runWidgetBenchmarks(argc, argv, {talvodata::registerClasses, talvoboard::registerClasses});
}
