/*
 * Drives the target control through its COM interfaces and real Qt mouse events, and checks the
 * events its connection point fires. The fixture takes the control's widget and sizes it to 200 by
 * 200 pixels. It then gives the control an event, adds one breach's aiming and advises a
 * RecordingSink on _ITargetEvents, and each event reaching the sink is kept as text. send builds a
 * QMouseEvent and delivers it with sendEvent, so the resulting events are recorded by the time it
 * returns. Expected millimetres follow from the pixel scale in the fixture's comment.
 */
#include "interfaces/talvoboard/ITargetWindow.h"

#include "talvoboard/tests/support/FakeMouseHost.h"
#include "talvoboard/tests/support/Targets.h"
#include "talvoboard/tests/support/TestEvent.h"

#include "interfaces/talvoboard/DispIds.h"
#include "interfaces/talvoboard/_ITargetEvents.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace talvoboard {
namespace {

using platform::com::ComObject;
using platform::com::ComPtr;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testsupport::FakeHost;

/// Records the control's events as "Name x y", floats as the sinks get them.
class RecordingSink final : public ComObject<IDispatch> {
public:
    // Names the replay events here and leaves the others to FakeHost::nameOf. It then appends the
    // arguments in call order: floats with %g, so 9.35 prints as 9.35, dispatch pointers as
    // "object" and anything else as "?".
    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::string text = dispId == DISPID_TARGETEVENTS_ZOOMCHANGED             ? "ZoomChanged"
                           : dispId == DISPID_TARGETEVENTS_STARTREPLAY           ? "StartReplay"
                           : dispId == DISPID_TARGETEVENTS_REPLAYPOSITIONCHANGED ? "ReplayPositionChanged"
                           : dispId == DISPID_TARGETEVENTS_ENDREPLAY             ? "EndReplay"
                           : dispId == DISPID_TARGETEVENTS_PAUSEREPLAY           ? "PauseReplay"
                                                                                 : FakeHost::nameOf(dispId);
        // DISPPARAMS hold the arguments last first.
        for (UINT index = params->cArgs; index-- > 0;) {
            // Counting down with index-- > 0 visits cArgs-1 to 0, and nothing when cArgs is 0.
            const VARIANT& argument = params->rgvarg[index];
            if (argument.vt == VT_R4) {
                char number[32];
                std::snprintf(number, sizeof number, " %g", argument.fltVal);
                text += number;
            } else {
                text += argument.vt == VT_DISPATCH ? " object" : " ?";
            }
        }
        events.push_back(text);
        return S_OK;
    }

    std::vector<std::string> events;
};

class TargetInteractionTest : public ::testing::Test {
protected:
    TargetInteractionTest()
    {
        QWidget* window = nullptr;
        EXPECT_HR(S_OK, target.queryInterface<ITargetWindow>()->GetWidget(&window));
        widget = window;
        widget->resize(200, 200);
        // The event and the breach's aiming are set before advising, so anything they fire is not
        // in the sink's log.
        EXPECT_HR(S_OK, target->put_Event(testsupport::makeEvent().get()));
        EXPECT_HR(S_OK, target->Add(breach.aiming.get()));
        ComPtr<IConnectionPoint> point;
        EXPECT_HR(S_OK, target.queryInterface<IConnectionPointContainer>()->FindConnectionPoint(DIID__ITargetEvents,
                                                                                                point.put()));
        DWORD cookie = 0;
        EXPECT_HR(S_OK, point->Advise(sink.get(), &cookie));
    }

    void send(QEvent::Type type, Qt::MouseButton button, QPoint pixel)
    {
        // Press and move events hold the button and a release holds none, as Qt reports a
        // single-button click.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(pixel), QPointF(widget->mapToGlobal(pixel)), button, held, Qt::NoModifier);
        // sendEvent delivers synchronously, so the sink already has the resulting events when send
        // returns.
        QCoreApplication::sendEvent(widget, &event);
    }

    ComPtr<IShot> selectedShot()
    {
        ComPtr<IShot> shot;
        EXPECT_HR(S_OK, target->get_SelectedShot(shot.put()));
        return shot;
    }

    // On a 200-pixel window the 170 mm face shows 85 units a pixel from -8500; the breach at (10, 5) mm is under
    // pixel (111, 105).
    ComPtr<ITarget> target = testsupport::makeTarget();
    QWidget* widget = nullptr;
    // (1000, 500) is the breach place in hundredths of a millimetre, which is (10, 5) mm.
    testsupport::Breach breach = testsupport::makeBreach(1000, 500, "A");
    ComPtr<RecordingSink> sink = platform::com::makeComObject<RecordingSink>();
};

TEST_F(TargetInteractionTest, ClickOnABreachSelectsItAndReportsMillimetres)
{
    // Pixel 111 maps to -8500 + 111 * 85 = 935 units, or 9.35 mm, and pixel 105 to 425 units, or
    // 4.25 mm. The click is raised before the selection change.
    send(QEvent::MouseButtonPress, Qt::LeftButton, {111, 105});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {111, 105});
    EXPECT_THAT(sink->events, ElementsAre("LeftClick 9.35 4.25", "SelectionChanged"));
    EXPECT_EQ(breach.shot, selectedShot());

    sink->events.clear();
    // A right click on empty space at pixel 10 reports -8500 + 850 = -7650 units, or -76.5 mm, and
    // clears the selection.
    send(QEvent::MouseButtonPress, Qt::RightButton, {10, 10});
    send(QEvent::MouseButtonRelease, Qt::RightButton, {10, 10});
    EXPECT_THAT(sink->events, ElementsAre("RightClick -76.5 -76.5", "SelectionChanged"));
    EXPECT_EQ(nullptr, selectedShot());
}

TEST_F(TargetInteractionTest, DraggingABreachRaisesTheDragEventsWithTheShot)
{
    ASSERT_HR(S_OK, target->put_Dragable(VARIANT_TRUE));
    send(QEvent::MouseButtonPress, Qt::LeftButton, {111, 105});
    // Moving 20 pixels is 1700 units, or 17 mm, so the breach grabbed at 10 mm is reported at 27
    // mm. Drag events carry the breach place, not the mouse place.
    send(QEvent::MouseMove, Qt::LeftButton, {131, 105});
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {131, 105});
    EXPECT_THAT(sink->events, ElementsAre("LeftClick 9.35 4.25", "SelectionChanged", "StartDrag object object 10 5",
                                          "Drag object object 27 5", "EndDrag object object 27 5"));

    // Turning dragging off during a drag aborts it.
    sink->events.clear();
    // Pressing on the moved breach at pixel 131 (26.35 mm) starts a drag at its new place without
    // a selection change. Turning Dragable off then fires DragAborted.
    send(QEvent::MouseButtonPress, Qt::LeftButton, {131, 105});
    ASSERT_HR(S_OK, target->put_Dragable(VARIANT_FALSE));
    EXPECT_THAT(sink->events,
                ElementsAre("LeftClick 26.35 4.25", "StartDrag object object 27 5", "DragAborted object object"));
}

TEST_F(TargetInteractionTest, ClearAbortsADragAndEndsAReplayWithoutEndReplay)
{
    ASSERT_HR(S_OK, target->put_Dragable(VARIANT_TRUE));
    send(QEvent::MouseButtonPress, Qt::LeftButton, {111, 105});
    // A drag in progress and a paused replay are both set up before Clear.
    ASSERT_HR(S_OK, target->put_ReplayAiming(breach.aiming.get()));
    ASSERT_HR(S_OK, target->put_ReplayPaused(VARIANT_TRUE));
    sink->events.clear();

    ASSERT_HR(S_OK, target->Clear());
    // Clear reports only DragAborted: the replay is dropped without EndReplay and the paused flag
    // is reset.
    EXPECT_THAT(sink->events, ElementsAre("DragAborted object object"));
    ComPtr<IAiming> replayed;
    ASSERT_HR(S_OK, target->get_ReplayAiming(replayed.put()));
    EXPECT_EQ(nullptr, replayed);
    VARIANT_BOOL paused = VARIANT_TRUE;
    ASSERT_HR(S_OK, target->get_ReplayPaused(&paused));
    EXPECT_EQ(VARIANT_FALSE, paused);
}

TEST_F(TargetInteractionTest, ReplayMembersDriveTheReplay)
{
    ASSERT_HR(S_OK, target->put_ReplayAiming(breach.aiming.get()));
    // Setting the replay aiming fires StartReplay and ReplayPositionChanged. The replay shot is
    // the breach's shot, and the start is 49 samples before it at 200 samples a second.
    EXPECT_THAT(sink->events, ElementsAre("StartReplay", "ReplayPositionChanged"));
    ComPtr<IShot> shot;
    ASSERT_HR(S_OK, target->get_ReplayShot(shot.put()));
    EXPECT_EQ(breach.shot, shot);
    float seconds = 0.0f;
    ASSERT_HR(S_OK, target->get_ReplayPosition(&seconds));
    EXPECT_FLOAT_EQ(-49.0f / 200.0f, seconds);
    ASSERT_HR(S_OK, target->put_ReplayPosition(-0.1f));
    ASSERT_HR(S_OK, target->get_ReplayPosition(&seconds));
    EXPECT_FLOAT_EQ(-0.1f, seconds);
    // Speed and shot go through the replay's own checks, so 301 and null are refused.
    EXPECT_HR(E_INVALIDARG, target->put_ReplaySpeed(301));
    EXPECT_HR(S_OK, target->put_ReplaySpeed(300));
    EXPECT_HR(E_INVALIDARG, target->put_ReplayShot(nullptr));

    sink->events.clear();
    // Pause fires PauseReplay and resume fires StartReplay. Setting a null aiming fires nothing
    // and clears the replay shot.
    ASSERT_HR(S_OK, target->put_ReplayPaused(VARIANT_TRUE));
    ASSERT_HR(S_OK, target->put_ReplayPaused(VARIANT_FALSE));
    ASSERT_HR(S_OK, target->put_ReplayAiming(nullptr));
    EXPECT_THAT(sink->events, ElementsAre("PauseReplay", "StartReplay"));
    ASSERT_HR(S_OK, target->get_ReplayShot(shot.put()));
    EXPECT_EQ(nullptr, shot);
}

TEST_F(TargetInteractionTest, ShotCorrectionNeedsDragableAndAnAddedShot)
{
    // Without Dragable a correction is accepted. With Dragable, null is refused but a shot that
    // was never added is still accepted.
    EXPECT_HR(S_OK, target->SetShotCorrection(breach.shot.get(), 1.0f, 1.0f));
    ASSERT_HR(S_OK, target->put_Dragable(VARIANT_TRUE));
    EXPECT_HR(E_INVALIDARG, target->SetShotCorrection(nullptr, 1.0f, 1.0f));
    const testsupport::Breach other = testsupport::makeBreach(-400, -400, "B");
    EXPECT_HR(S_OK, target->SetShotCorrection(other.shot.get(), 1.0f, 1.0f));

    // Corrected by (2, -1) mm, the breach is grabbed at (12, 4) mm, near pixel (114, 105).
    ASSERT_HR(S_OK, target->SetShotCorrection(breach.shot.get(), 2.0f, -1.0f));
    // Pixel 114 is -8500 + 114 * 85 = 1190 units, or 11.9 mm, near enough to grab the breach at
    // its corrected place, reported as 12 4.
    send(QEvent::MouseButtonPress, Qt::LeftButton, {114, 105});
    EXPECT_THAT(sink->events, ElementsAre("LeftClick 11.9 4.25", "SelectionChanged", "StartDrag object object 12 4"));
}

} // namespace
} // namespace talvoboard
