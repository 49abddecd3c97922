/*
 * Lays out and paints the trace view's pulse and trigger panel. LayoutPulsePanel splits a client
 * rectangle into a heart, a pulse text, a trigger symbol, a trigger bar and the band between them.
 * PaintPulsePanel fills those rectangles from a PulsePanelState. The three icons are computed from
 * implicit curves into masked bitmaps, built once by PulsePanelImage, and drawn as horizontal runs
 * of equal colour.
 */
#include "talvodesk/core/trace/PulsePanel.h"

#include "platform/gfx/DrawContext.h"
#include "platform/gfx/TextFormat.h"
#include "platform/text/Printf.h"

#include "platform/com/Bstr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace talvodesk {

using platform::gfx::Bitmap;
using platform::gfx::DrawContext;
using platform::gfx::Rect;

namespace {

// White marks transparent pixels, and drawMasked never draws it, so no icon can use pure white.
constexpr COLORREF kMask = 0xFFFFFF;
constexpr COLORREF kHeartBright = 0x0000FF;
constexpr COLORREF kHeartDark = 0x000080;
constexpr COLORREF kSymbolColor = 0x404040;
constexpr COLORREF kTextColor = 0x000000;

/// An image whose pixel centres (x, y), counted from the image's centre with y upwards, take `colour` where
/// `inside` holds.
Bitmap paintImage(const std::function<bool(double x, double y)>& inside, COLORREF colour)
{
    Bitmap image{kPulseImageSize, kPulseImageSize, {}};
    image.pixels.reserve(static_cast<std::size_t>(kPulseImageSize * kPulseImageSize));
    const double half = kPulseImageSize / 2.0;
    for (LONG row = 0; row < kPulseImageSize; ++row) {
        for (LONG column = 0; column < kPulseImageSize; ++column) {
            // Samples are taken at pixel centres. For a size N, column 0 maps to x = 0.5 - N/2 and
            // row 0 to y = N/2 - 0.5, so the top row has the largest y.
            const bool in = inside(column + 0.5 - half, half - row - 0.5);
            image.pixels.push_back(in ? colour : kMask);
        }
    }
    return image;
}

/// The classic heart curve (x^2 + y^2 - 1)^3 <= x^2 y^3, `radius` pixels to a lobe.
Bitmap heart(double radius, COLORREF colour)
{
    return paintImage(
        [radius](double x, double y) {
            const double u = x / radius;
            // Adding 0.1 lowers the curve by a tenth of a radius within the image.
            const double v = y / radius + 0.1;
            const double a = u * u + v * v - 1.0;
            // At the image centre u = 0 and v = 0.1, so a is about -0.99 and a^3 is about -0.97,
            // which is at most 0: the centre is inside.
            return a * a * a <= u * u * v * v * v;
        },
        colour);
}

/// A trigger blade curving down and forward under its pivot, inside the lower half of a guard.
Bitmap triggerSymbol()
{
    return paintImage(
        [](double x, double y) {
            const double blade = std::hypot(x + 6.0, y + 1.0);
            const double cut = std::hypot(x + 11.0, y + 1.0);
            // The blade is a crescent: inside the circle of radius 11 about (-6, -1), outside the
            // circle of radius 10 about (-11, -1), and cut off above y = 4 and right of x = 4.
            const bool inBlade = y <= 4.0 && blade <= 11.0 && cut > 10.0 && x < 4.0;
            const bool inStem = x >= 2.0 && x <= 5.0 && y >= 4.0 && y <= 14.0;
            const double guard = std::hypot(x, y + 2.0);
            // The guard is a ring of radii 12 to 14.5 about (0, -2), kept only at y <= -2.
            const bool inGuard = y <= -2.0 && guard >= 12.0 && guard <= 14.5;
            return inBlade || inStem || inGuard;
        },
        kSymbolColor);
}

/// Draws the image's unmasked pixels at the top-left of `place`, in runs along each row.
void drawMasked(DrawContext& context, const Bitmap& image, const Rect& place)
{
    for (LONG row = 0; row < image.height; ++row) {
        LONG column = 0;
        while (column < image.width) {
            const COLORREF colour = image.pixels[static_cast<std::size_t>(row * image.width + column)];
            LONG end = column + 1;
            // Equal neighbouring pixels merge into one run. A row of mask, mask, red, red, red,
            // mask gives a single one-pixel-high fill from column 2 to 5.
            while (end < image.width && image.pixels[static_cast<std::size_t>(row * image.width + end)] == colour) {
                ++end;
            }
            if (colour != kMask) {
                const LONG top = place.top + row;
                context.fillRect({place.left + column, top, place.left + end, top + 1}, colour);
            }
            column = end;
        }
    }
}

} // namespace

PulseLayout LayoutPulsePanel(const Rect& client, bool showPulse, bool showTrigger)
{
    PulseLayout layout;
    LONG pulseBottom = client.top;
    if (showPulse) {
        // The heart and its text are each kPulseImageSize tall, stacked from the client's top.
        layout.heart = {client.left, client.top, client.right, client.top + kPulseImageSize};
        layout.text = {client.left, layout.heart.bottom, client.right, layout.heart.bottom + kPulseImageSize};
        pulseBottom = layout.text.bottom;
    }
    LONG triggerTop = client.bottom;
    if (showTrigger) {
        // The trigger follows the pulse after kPulseTriggerGap, or starts at the top when the
        // pulse is hidden.
        triggerTop = showPulse ? pulseBottom + kPulseTriggerGap : client.top;
        layout.symbol = {client.left, triggerTop, client.right, triggerTop + kPulseImageSize};
        // The max keeps the bar from inverting when the client is too short, leaving it empty
        // instead.
        layout.bar = {client.left, layout.symbol.bottom, client.right, std::max(layout.symbol.bottom, client.bottom)};
    }
    // With neither part shown, the band is the whole client. With only the trigger shown,
    // triggerTop is client.top, so the band is empty.
    layout.band = {client.left, pulseBottom, client.right, std::max(pulseBottom, triggerTop)};
    return layout;
}

LONG TriggerBarLevel(const Rect& bar, std::int32_t value, std::int32_t scale)
{
    // 64 bits: the product overflows 32 bits for large readings on a tall bar.
    const std::int64_t height = bar.height();
    // The bar is full at 120% of scale. For example, height 200, value 60 and scale 100 give
    // 200*60*100/100/120 = 100, half the bar. A scale of 0 or below counts as 1.
    const std::int64_t filled = height * value * 100 / std::max<std::int32_t>(scale, 1) / 120;
    // The clamp keeps the level within the bar for negative or over-scale readings.
    return static_cast<LONG>(std::clamp<std::int64_t>(bar.bottom - filled, bar.top, bar.bottom));
}

const Bitmap& PulsePanelImage(PulseImage image)
{
    // The array is built once, on the first call. It is indexed by the enum's value, so
    // PulseImage's order must match: bright heart, dark heart, trigger symbol.
    static const std::array<Bitmap, 3> images{heart(12.0, kHeartBright), heart(9.0, kHeartDark), triggerSymbol()};
    return images[static_cast<std::size_t>(image)];
}

void PaintPulsePanel(DrawContext& context, const PulsePanelState& state, const PulseLayout& layout)
{
    if (state.showTrigger) {
        // The symbol area gets no background fill, so masked pixels keep what was there before.
        drawMasked(context, PulsePanelImage(PulseImage::Trigger), layout.symbol);
    }
    if (!layout.band.isEmpty()) {
        context.fillRect(layout.band, kPulseBandColor);
    }
    if (state.showPulse) {
        context.fillRect(layout.heart, kPulseBackColor);
        // Only phase 0 shows the larger bright heart. Any other phase shows the smaller dark one.
        const PulseImage heartImage = state.beatPhase == 0 ? PulseImage::HeartBeat : PulseImage::HeartRest;
        drawMasked(context, PulsePanelImage(heartImage), layout.heart);
        context.fillRect(layout.text, kPulseBackColor);
        // A pulse of 0 means no reading, and the text area stays blank.
        if (state.pulse >= 1) {
            platform::gfx::StateSaver saver(context);
            context.setTextColor(kTextColor);
            context.setBackgroundMode(platform::gfx::BackgroundMode::Transparent);
            Rect text = layout.text;
            // The height drawn is not needed.
            (void)context.drawText(platform::com::utf8ToUtf16(platform::text::formatC("%i", state.pulse)), text,
                                   platform::gfx::DT_SINGLELINE | platform::gfx::DT_CENTER | platform::gfx::DT_VCENTER);
        }
    }
    if (state.showTrigger && !layout.bar.isEmpty()) {
        const LONG level = TriggerBarLevel(layout.bar, state.triggerValue, state.triggerScale);
        // The bar is filled with the background colour above the level and with the bar colour
        // below it.
        context.fillRect({layout.bar.left, layout.bar.top, layout.bar.right, level}, kPulseBackColor);
        context.fillRect({layout.bar.left, level, layout.bar.right, layout.bar.bottom}, kTriggerBarColor);
    }
}

} // namespace talvodesk
