/*
 * Checks that a Picture replays through DrawContextQt::drawPicture in four ways: scaled to its
 * target rectangle, kept inside the target's clip, stretched and mirrored when the rectangle runs
 * right to left, and with text laid out as when drawn directly. Each test records or builds a
 * picture and plays it into a white QImage. It then reads pixels back with pixelAt, which turns
 * Qt's pixel into a COLORREF through rgb() so it can be compared with the constants.
 */
#include "platform/gfx/Picture.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/PictureRecorder.h"
#include "platform/gfx/TextFormat.h"

#include <gtest/gtest.h>

#include <QImage>

namespace platform::gfx {
namespace {

// COLORREF values with red in the low byte and blue in the third byte, matching the order pixelAt
// passes to rgb().
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;

COLORREF pixelAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return rgb(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)), static_cast<BYTE>(qBlue(pixel)));
}

QImage whiteImage(int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(PictureTest, PlayedTwiceAsLargeDrawsScaledShapes)
{
    PictureRecorder recorder;
    recorder.fillRect({0, 0, 20, 20}, kBlue);
    recorder.setPen({PenStyle::InsideFrame, 2, kRed});
    recorder.setBrush({BrushStyle::Hollow, 0});
    recorder.rectangle({5, 5, 15, 15});
    const Picture picture = recorder.finish();

    QImage image = whiteImage(50);
    {
        DrawContextQt dc(image);
        // The picture is 20 units square and is played into 40, so each unit becomes 2 pixels. The
        // InsideFrame pen of width 2 covers units 5 to 6 and 13 to 14 inside the rectangle 5..15,
        // which land on pixels 10 to 13 and 26 to 29.
        dc.drawPicture(picture, {0, 0, 40, 40});
    }
    struct Case {
        int x;
        COLORREF expected;
    };
    // Along row 20: background, a pen of 4 pixels from x = 10, the inside, the pen up to x = 29, background.
    const Case cases[] = {{9, kBlue}, {10, kRed}, {13, kRed},  {14, kBlue}, {25, kBlue},
                          {26, kRed}, {29, kRed}, {30, kBlue}, {39, kBlue}, {40, kWhite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.expected, pixelAt(image, c.x, 20));
    }
}

TEST(PictureTest, PictureClipStaysInsideTheTargetClip)
{
    PictureRecorder recorder;
    // The picture's own clip covers all of it, and the second fill follows clearClip. Pixels at x
    // = 20 staying white shows that neither of them widens the target's clip of x < 20.
    recorder.setClipRect({0, 0, 40, 40});
    recorder.fillRect({0, 0, 40, 40}, kRed);
    recorder.clearClip();
    recorder.fillRect({0, 0, 40, 40}, kRed);
    const Picture picture = recorder.finish();

    QImage image = whiteImage(40);
    {
        DrawContextQt dc(image);
        dc.setClipRect({0, 0, 20, 40});
        dc.drawPicture(picture, {0, 0, 40, 40});
        dc.fillRect({0, 39, 40, 40}, kBlue); // The target's own clip is back after the picture.
    }
    EXPECT_EQ(kRed, pixelAt(image, 19, 10));
    EXPECT_EQ(kWhite, pixelAt(image, 20, 10));
    EXPECT_EQ(kBlue, pixelAt(image, 19, 39));
    EXPECT_EQ(kWhite, pixelAt(image, 20, 39));
}

TEST(PictureTest, BitmapPictureIsStretchedAndMirrored)
{
    // Two pixels, red then blue. Drawn into 4 by 2, each becomes a 2 by 2 block; the rectangle
    // with left 4 and right 0 swaps the two blocks in rows 2 and 3.
    const Bitmap bitmap{2, 1, {kRed, kBlue}};
    const Picture picture = Picture::fromBitmap(bitmap);
    QImage image = whiteImage(10);
    {
        DrawContextQt dc(image);
        dc.drawPicture(picture, {0, 0, 4, 2});
        dc.drawPicture(picture, {4, 2, 0, 4}); // Right to left.
    }
    EXPECT_EQ(kRed, pixelAt(image, 1, 1));
    EXPECT_EQ(kBlue, pixelAt(image, 2, 1));
    EXPECT_EQ(kBlue, pixelAt(image, 1, 3));
    EXPECT_EQ(kRed, pixelAt(image, 2, 3));
    // x = 4 is the first pixel past the first draw's right edge, so it stays white.
    EXPECT_EQ(kWhite, pixelAt(image, 4, 1));
}

TEST(PictureTest, RecordedTextLaysOutLikeDirectText)
{
    QImage direct = whiteImage(60);
    QImage played = whiteImage(60);
    // drawLabel takes any DrawContext, so the same calls reach the recorder as reach the Qt
    // context. Played at the same size, the two images must match pixel for pixel.
    const auto drawLabel = [](DrawContext& dc) {
        dc.setFont(Font{u"Times", -14});
        dc.setTextColor(kRed);
        dc.setBackgroundMode(BackgroundMode::Transparent);
        Rect box{0, 0, 60, 60};
        (void)dc.drawText(u"10", box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP);
    };
    {
        DrawContextQt dc(direct);
        drawLabel(dc);
    }
    PictureRecorder recorder;
    recorder.fillRect({0, 0, 60, 60}, kWhite);
    drawLabel(recorder);
    const Picture picture = recorder.finish();
    {
        DrawContextQt dc(played);
        dc.drawPicture(picture, {0, 0, 60, 60});
    }
    EXPECT_EQ(direct, played);
}

} // namespace
} // namespace platform::gfx
