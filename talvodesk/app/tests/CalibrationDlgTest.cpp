/*
 * Tests the calibration dialog against a fake device that logs each call made on it, with a fake
 * event source standing in for its aiming, coordinate and shot events. The fixture builds one
 * calibration request. Each test sets the fake's model version and readings before it constructs
 * the dialog, then drives events or clicks controls found by their numeric object names. It then
 * checks the dialog's picture state, its labels, the device log and what was stored under the
 * settings key. Model versions 300, 500 and 600 lead the dialog down the three sensor paths tested
 * here.
 */
#include "talvodesk/app/CalibrationDlg.h"

#include "talvodesk/app/FrameDialogs.h"
#include "talvodesk/app/SensingBar.h"
#include "talvodesk/core/document/TalvoData.h"
#include "talvodesk/core/options/Settings.h"
#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"

#include "talvodata/tests/support/Events.h"

#include "platform/com/Bstr.h"
#include "platform/registry/Key.h"
#include "platform/registry/tests/support/RegistryFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <limits>

using namespace talvodesk;
using namespace talvodesk::testsupport;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

// The USB test uses a reading made only of NaN values to mean that there is no reading at all.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each test gets the registry fixture's settings key, so anything the dialog stores can be read
// back through root.
class CalibrationDlgTest : public platform::registry::testing::RegistryFixture {
protected:
    // The base fixture is built before the member initializers run, so OpenSettingsRoot already
    // has a key to open here.
    CalibrationDlgTest() : root(*OpenSettingsRoot())
    {
        // The fake carries the shipped AR10 event. The request's callbacks record each sound name
        // and count strong-signal notifications so the tests can compare them.
        fake->event = talvodata::testsupport::shippedEvent("AR10");
        request.device = fake.get();
        request.data = &data;
        request.settingsRoot = &root;
        request.playSound = [this](std::u16string_view name) { sounds.emplace_back(name); };
        request.signalSeen = [this] { ++strongSignals; };
    }

    // A control is found by an object name equal to its numeric id; when none is found, the test
    // fails with that id and null is returned.
    template <typename T> T* control(const QDialog& dialog, int id)
    {
        T* found = dialog.findChild<T*>(QString::number(id));
        EXPECT_NE(nullptr, found) << id;
        return found;
    }

    // Declaration order matters here: events is built before fake, because fake's initializer
    // takes the event source's connection point.
    platform::registry::Key root;
    FakeDevice events;
    ComPtr<FakeTalvoDevice> fake = platform::com::makeComObject<FakeTalvoDevice>(events.connectionPoint());
    CTalvoData data;
    CalibrationRequest request;
    std::vector<std::u16string> sounds;
    int strongSignals = 0;
};

// Construction resets the device, turns calibration mode on and makes the dialog the fake's only
// sink. When the scope ends, the dialog turns the mode off, concludes the current aiming and
// leaves no sink.
TEST_F(CalibrationDlgTest, DialogIsTheOnlySinkFromConstructionToDestruction)
{
    fake->piezoSensitivity = 200;
    fake->lampsAvailable = true;
    fake->lampsBrightness = 3;
    {
        CCalibrationDlg dialog(request, nullptr);
        EXPECT_EQ(QStringLiteral("Talvo calibration"), dialog.windowTitle());
        EXPECT_EQ(1U, fake->sinkCount());
        EXPECT_TRUE(fake->calibrationMode);
        EXPECT_EQ((std::vector<std::string>{"Reset(1)", "CalibrationMode(1)=1"}), fake->log());
        EXPECT_EQ(200, control<QSlider>(dialog, 1011)->value());
        EXPECT_FALSE(control<QSlider>(dialog, 1017)->isEnabled());
        EXPECT_TRUE(control<QSlider>(dialog, 1019)->isEnabled());
        EXPECT_EQ(QStringLiteral("Lamps brightness: 3"), control<QLabel>(dialog, 1018)->text());

        // Moving slider 1011 to 1023 shows 100.0% on label 1015 and stores 1023 under
        // PiezoSensitivity at once, while the dialog is still open.
        control<QSlider>(dialog, 1011)->setValue(1023);
        EXPECT_EQ(QStringLiteral("Piezo sensitivity: 100.0%"), control<QLabel>(dialog, 1015)->text());
        EXPECT_EQ(1023U, root.dword(u"PiezoSensitivity").value());
        control<QSlider>(dialog, 1019)->setValue(7);
        EXPECT_EQ(QStringLiteral("Lamps brightness: 7"), control<QLabel>(dialog, 1018)->text());
        // Accepting after a geometry is set must leave a rectangle stored under
        // WindowRectCalibration.
        dialog.setGeometry(40, 50, 400, 420);
        dialog.done(QDialog::Accepted);
        EXPECT_TRUE(LoadWindowRect(root, u"WindowRectCalibration"));
        // The log is cleared so that only the calls made on destruction are compared after the
        // scope.
        fake->clearLog();
    }
    EXPECT_EQ(0U, fake->sinkCount());
    EXPECT_FALSE(fake->calibrationMode);
    EXPECT_EQ((std::vector<std::string>{"CalibrationMode(1)=0", "ConcludeCurrentAiming(1)"}), fake->log());
}

// With model version 300, bar 1012 shows the raw signal level of 150, and one strong-signal
// callback fires.
TEST_F(CalibrationDlgTest, AimPointStaysFrozenAfterAShotUntilTheNextAiming)
{
    fake->modelVersion = 300;
    fake->signalLevel = 150;
    CCalibrationDlg dialog(request, nullptr);
    ComPtr<IAiming> aiming = events.newAiming();
    events.startAiming(aiming.get());
    events.coordinates(aiming.get(), 5); // The last sample at (0.12, -0.08) mm.
    EXPECT_TRUE(dialog.picture().aimVisible);
    EXPECT_FLOAT_EQ(0.12F, dialog.picture().aimX);
    // The expected 326 is -33.7 degrees brought into 0 to 359: 360 - 33.7 = 326.3.
    EXPECT_EQ(326, dialog.picture().direction); // -33.7 degrees
    EXPECT_EQ(150, control<SensingBar>(dialog, 1012)->position());
    EXPECT_EQ(1, strongSignals);

    // After the shot, the picture shows the breach point and the Shot sound plays. Further
    // coordinates from the same aiming leave the aim point at 0.12.
    ComPtr<IShot> shot = events.shot(aiming.get());
    float breachX = 0;
    ASSERT_EQ(S_OK, shot->get_BreachX(&breachX));
    EXPECT_TRUE(dialog.picture().shotShown);
    EXPECT_FLOAT_EQ(breachX, dialog.picture().shotX);
    EXPECT_EQ(std::vector<std::u16string>{u"Shot"}, sounds);
    events.coordinates(aiming.get(), 5);
    EXPECT_FLOAT_EQ(0.12F, dialog.picture().aimX);
    // Only the final conclude hides the aim point. A new aiming then clears the shot, and its
    // coordinates move the aim to 0.42.
    events.conclude(aiming.get());
    events.finalConclude();
    EXPECT_FALSE(dialog.picture().aimVisible);

    ComPtr<IAiming> next = events.newAiming();
    events.startAiming(next.get());
    EXPECT_FALSE(dialog.picture().shotShown);
    events.coordinates(next.get(), 5);
    EXPECT_FLOAT_EQ(0.42F, dialog.picture().aimX);
    EXPECT_TRUE(dialog.picture().aimVisible);
}

// Model version 500 shows a signal level of 4000 as 425 on the bar, and its instruction text names
// the inner circle.
TEST_F(CalibrationDlgTest, UsbSensorScalesItsLevelAndAveragesDistanceInsideTheCircle)
{
    fake->modelVersion = 500;
    fake->signalLevel = 4000;
    fake->data = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    CCalibrationDlg dialog(request, nullptr);
    EXPECT_EQ(QStringLiteral("Make a shot as close to the center of the target as possible. Make sure it is displayed "
                             "within the inner circle (working area) on the screen."),
              control<QLabel>(dialog, 1014)->text());
    ComPtr<IAiming> aiming = events.newAiming();
    events.startAiming(aiming.get());
    events.coordinates(aiming.get(), 5);
    EXPECT_EQ(425, control<SensingBar>(dialog, 1012)->position());
    EXPECT_FLOAT_EQ(0.12F, dialog.picture().aimX); // No reading: the trace's point.
    EXPECT_EQ(u"", dialog.picture().status);

    // With this reading the picture's aim x is 30 and its working diameter is 440. The distance
    // enters the status only on the twentieth sample, so the loop checks each of the twenty in
    // turn.
    fake->data = {0, 2, 30, -40, 0, 0, 5, 80, 3.9F}; // 10 m, a working circle of 440 mm
    for (int i = 1; i <= 20; ++i) {
        events.coordinates(aiming.get(), 1);
        EXPECT_EQ(i == 20, dialog.picture().status.find(u"Distance") != std::u16string::npos) << i;
    }
    EXPECT_EQ(u"Battery: 80% (3.90V) Distance: 10.00 m", dialog.picture().status);
    EXPECT_FLOAT_EQ(30.0F, dialog.picture().aimX);
    EXPECT_FLOAT_EQ(440.0F, dialog.picture().workingDiameter);
    // An aim x of 300 lies outside the 440 mm circle, so the averaged distance drops out of the
    // status.
    fake->data[2] = 300; // Outside: the average starts again.
    events.coordinates(aiming.get(), 1);
    EXPECT_EQ(u"Battery: 80% (3.90V)", dialog.picture().status);

    (void)events.shot(aiming.get());
    EXPECT_FLOAT_EQ(300.0F, dialog.picture().shotX); // The last aim point.
}

// Model version 600 takes its options from the fake's values: value 7 checks box 1106, value 0
// leaves 1096 clear, value 9 set to 2 selects radio 1109, and value 8 gives progress bar 1107 its
// 300.
TEST_F(CalibrationDlgTest, ImageSensorOffersItsOptionsAndClosesOnAShot)
{
    fake->modelVersion = 600;
    fake->values[7] = Variant::fromBool(true);
    fake->values[0] = Variant::fromBool(false);
    fake->values[9] = Variant::fromInt32(2);
    fake->values[8] = Variant::fromInt32(300);
    // A practice holding a missed shot is opened before the dialog is built. With it open, radios
    // 1108 and 1109 are disabled, unlike the last test, which opens no practice.
    ASSERT_TRUE(data.NewPractice(talvodata::testsupport::shippedEvent("AR10").get(), platform::com::Bstr("Ann").get(),
                                 0, platform::com::Bstr("fake").get(), 12));
    ComPtr<IShot> missed;
    ASSERT_TRUE(data.AddMissedShot(true, missed));

    CCalibrationDlg dialog(request, nullptr);
    EXPECT_EQ(QStringLiteral("Make shot at the target to calibrate the sensor."),
              control<QLabel>(dialog, 1014)->text());
    EXPECT_TRUE(control<QCheckBox>(dialog, 1106)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, 1096)->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, 1099)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(dialog, 1108)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, 1109)->isChecked());
    EXPECT_FALSE(control<QRadioButton>(dialog, 1108)->isEnabled());
    EXPECT_FALSE(control<QRadioButton>(dialog, 1109)->isEnabled());
    EXPECT_TRUE(control<QSlider>(dialog, 1017)->isHidden());

    fake->clearLog();
    // Each click writes its value back to the device and stores it: unchecking 1106 stores 0 under
    // QV_UltraSensitiveTriggerMode, and checking 1096 stores 1 under QV_FilterForeignShots.
    control<QCheckBox>(dialog, 1106)->click();
    control<QCheckBox>(dialog, 1096)->click();
    EXPECT_EQ((std::vector<std::string>{"Value(7)", "Value(0)"}), fake->log());
    EXPECT_EQ(0U, root.dword(u"QV_UltraSensitiveTriggerMode").value());
    EXPECT_EQ(1U, root.dword(u"QV_FilterForeignShots").value());

    // A visible point, then a shot: the poll sees it and the dialog ends itself.
    fake->data = {1, 0, 1, 10, -5, 0, 0, 0, 0};
    QTimer::singleShot(5000, &dialog, &QDialog::reject); // Only if the poll never closes it.
    // exec runs the dialog's poll in the event loop; reading the shot at (10, -5) ends the dialog
    // as Accepted.
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    EXPECT_TRUE(dialog.picture().shotShown);
    EXPECT_FLOAT_EQ(10.0F, dialog.picture().shotX);
    EXPECT_FLOAT_EQ(-5.0F, dialog.picture().shotY);
    EXPECT_EQ(300, control<QProgressBar>(dialog, 1107)->value());
}

// With value 9 at 1, radio 1108 starts checked and enabled. Clicking 1109 writes 2 back through a
// single Value(9) call.
TEST_F(CalibrationDlgTest, FrequencyButtonsStayEnabledWithoutAimings)
{
    fake->modelVersion = 600;
    fake->values[9] = Variant::fromInt32(1);
    CCalibrationDlg dialog(request, nullptr);
    EXPECT_TRUE(control<QRadioButton>(dialog, 1108)->isChecked());
    EXPECT_TRUE(control<QRadioButton>(dialog, 1108)->isEnabled());
    fake->clearLog();
    control<QRadioButton>(dialog, 1109)->click();
    EXPECT_EQ((std::vector<std::string>{"Value(9)"}), fake->log());
    EXPECT_EQ(2, fake->values[9].get().lVal);
}

} // namespace
