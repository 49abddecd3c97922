/*
 * Renders a CalibrationPicture into a 250 x 250 image through the Qt draw context and probes
 * single pixels for the colour each part of the drawing should leave. The parts are the grey
 * background, white disc, green working circle, red direction arrow, black aim lines, blue shot
 * disc, status text and preview picture. Each test builds its picture with extent 105, so one
 * millimetre is one pixel around the centre (125, 125).
 */
#include "talvodesk/core/calibration/CalibrationDrawing.h"

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/DrawContextQt.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/PictureObject.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace talvodesk;

namespace {

// QRgb values are 0xAARRGGBB; an RGB32 image reads back with alpha FF.
constexpr QRgb kGrey = 0xFFC0C0C0;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGreen = 0xFFC0FFC0;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kBlack = 0xFF000000;

/// A 250 x 250 area: the white disc spans 20..229 around (125, 125), one pixel per millimetre for an extent of 105.
QImage render(const CalibrationPicture& picture)
{
    QImage image(250, 250, QImage::Format_RGB32);
    // Magenta, so any pixel the drawing leaves unpainted fails a grey or white probe.
    image.fill(Qt::magenta);
    platform::gfx::DrawContextQt context(image);
    DrawCalibrationTarget(context, {0, 0, 250, 250}, picture);
    return image;
}

struct Probe {
    int x;
    int y;
    QRgb color;
};

void expectPixels(const QImage& image, std::initializer_list<Probe> probes)
{
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        EXPECT_EQ(probe.color, image.pixel(probe.x, probe.y));
    }
}

CalibrationPicture picture(CalibrationVariant variant)
{
    CalibrationPicture picture;
    picture.variant = variant;
    picture.extent = 105;
    return picture;
}

TEST(CalibrationDrawingTest, SerialTargetHasDiscWorkingCircleAndArrow)
{
    CalibrationPicture serial = picture(CalibrationVariant::Serial);
    serial.direction = 0;
    // A disc of radius 105 reaches 20 and 229 on each axis. Direction 0 points right, with the
    // arrow's tip at 232 just outside the edge.
    expectPixels(render(serial), {
                                     {5, 5, kGrey},
                                     {19, 125, kGrey},
                                     {20, 125, kWhite},
                                     {125, 229, kWhite},
                                     {125, 230, kGrey},
                                     {153, 125, kGreen}, // Working circle, radius 0.3 x 105.
                                     {160, 125, kWhite},
                                     {226, 125, kRed}, // Arrow tip at 232.
                                     {233, 125, kGrey},
                                     {125, 226, kWhite},
                                 });
    serial.direction = 90;
    expectPixels(render(serial), {{125, 226, kRed}, {226, 125, kWhite}});
    serial.direction = 225;
    expectPixels(render(serial), {{54, 54, kRed}, {196, 196, kWhite}});
    // -1 draws no arrow.
    serial.direction = -1;
    expectPixels(render(serial), {{226, 125, kWhite}});
}

TEST(CalibrationDrawingTest, ShotDiscHidesTheAimAndItsLines)
{
    CalibrationPicture serial = picture(CalibrationVariant::Serial);
    serial.aimVisible = true;
    serial.aimX = -40;
    serial.aimY = 20;
    // The aim at (-40, 20) mm maps to pixel (85, 145), and its black lines run out to the area's
    // edges at (3, 145) and (85, 3).
    expectPixels(render(serial), {{85, 145, kBlack},
                                  {80, 145, kBlack},
                                  {3, 145, kBlack},
                                  {85, 3, kBlack},
                                  {3, 146, kGrey},
                                  {90, 145, kBlack},
                                  {91, 140, kWhite}});
    // The shot at (50, -30) mm maps to (175, 95) and covers roughly 170..179 across. While it
    // shows, the aim and its lines are gone.
    serial.shotShown = true;
    serial.shotX = 50;
    serial.shotY = -30;
    expectPixels(render(serial), {{170, 95, kBlue},
                                  {175, 90, kBlue},
                                  {179, 95, kBlue},
                                  {175, 99, kBlue},
                                  {180, 95, kWhite},
                                  {175, 100, kWhite},
                                  {3, 145, kGrey},
                                  {85, 145, kWhite}});
}

TEST(CalibrationDrawingTest, UsbTargetShowsItsWorkingCircleAndStatus)
{
    CalibrationPicture usb = picture(CalibrationVariant::UsbOptical);
    // A diameter of 100 gives radius 50: 45 pixels from the centre is green and 55 is white.
    usb.workingDiameter = 100;
    usb.status = u"Battery: 80%";
    const QImage image = render(usb);
    expectPixels(image, {{170, 125, kGreen}, {180, 125, kWhite}, {125, 80, kGreen}});
    // The status text, drawn in the lower-left corner, must leave some black pixels there.
    int black = 0;
    for (int y = 220; y < 243; ++y) {
        for (int x = 8; x < 120; ++x) {
            black += image.pixel(x, y) == kBlack ? 1 : 0;
        }
    }
    EXPECT_GT(black, 20);
    EXPECT_EQ(kGrey, image.pixel(7, 238));
    EXPECT_EQ(kGrey, image.pixel(30, 243)); // Below the baseline's descent-free text.
}

TEST(CalibrationDrawingTest, ImageSensorSpansFixedExtentWithoutWorkingCircle)
{
    CalibrationPicture sensor = picture(CalibrationVariant::ImageSensor);
    sensor.workingDiameter = 100;
    sensor.aimVisible = true;
    // The image sensor's scale is fixed at 105 / 68.5 pixels per millimetre whatever the extent,
    // so x = 68.5 lands on the disc's edge near 230. No working circle appears despite the
    // diameter.
    sensor.aimX = 68.5F; // The disc's edge, whatever the event.
    expectPixels(render(sensor),
                 {{150, 130, kWhite}, {227, 122, kBlack}, {236, 130, kGrey}, {230, 3, kBlack}, {229, 3, kGrey}});

    // COLORREF is 0x00BBGGRR, so 0x00FFFF is yellow and reads back as 0xFFFFFF00, stretched across
    // the whole disc.
    platform::gfx::Bitmap bitmap{2, 2, std::vector<COLORREF>(4, 0x00FFFF)};
    const auto preview = platform::gfx::PictureObject::create(platform::gfx::Picture::fromBitmap(bitmap));
    sensor.preview = preview.get();
    sensor.aimVisible = false;
    expectPixels(render(sensor), {{125, 125, 0xFFFFFF00}, {21, 21, 0xFFFFFF00}, {5, 5, kGrey}});
}

} // namespace
