/*
 * Tests the target window hosts. Create makes a child widget of the parent and fills it with a
 * control made through the process-wide class table. A second Create is refused, and a failed
 * factory leaves nothing behind. The trace host applies the replay options. A sink passed to
 * Create hears the control's events and is released by the host, and the control keeps working
 * after its widget's parent is deleted.
 */
#include "talvodesk/views/TargetWindow.h"

#include "talvodesk/core/options/Options.h"

#include "interfaces/talvoboard/Guids.h"
#include "interfaces/talvoboard/ITargetWindow.h"
#include "platform/com/ClassTable.h"
#include "platform/com/ComObject.h"
#include "platform/testing/Matchers.h"
#include "talvoboard/Register.h"
#include "talvodata/tests/support/AimingBuilder.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace talvodesk {
namespace {

using platform::com::ComObject;
using platform::com::ComPtr;

/// Counts the live sinks and records the events they get.
class RecordingSink final : public ComObject<IDispatch> {
public:
    // Each construction adds one to the counter owned by the test, and destruction takes it away
    // again, so the counter shows how many sinks are alive.
    explicit RecordingSink(int& alive) : m_alive(alive) { ++m_alive; }

    // Only the dispatch id is kept; every event is accepted with S_OK.
    HRESULT Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        events.push_back(dispId);
        return S_OK;
    }

    std::vector<DISPID> events;

private:
    // The private destructor leaves the reference count as the only way to end the object.
    ~RecordingSink() override { --m_alive; }
    int& m_alive;
};

TEST(TargetWindowTest, MakesAChildWindowThatTheControlFills)
{
    struct Case {
        const char* name;
        std::uint32_t style;
        bool visible;
    };
    // The hidden style, used for printing, still creates the window but leaves it invisible.
    const Case cases[] = {{"default style", kTargetWindowStyle, true}, {"printing", kTargetWindowHiddenStyle, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.show();
        CTargetWindow host;
        ASSERT_TRUE(host.Create(&parent, QRect(10, 20, 200, 150), c.style));
        ASSERT_TRUE(host.target());
        EXPECT_EQ(&parent, host.window()->parentWidget());
        EXPECT_EQ(QRect(10, 20, 200, 150), host.window()->geometry());
        EXPECT_EQ(c.visible, host.window()->isVisible());
        QWidget* control = nullptr;
        ASSERT_HR(S_OK, host.target().queryInterface<ITargetWindow>()->GetWidget(&control));
        // The control's widget is sized to the host rectangle, 200 x 150.
        EXPECT_EQ(std::make_pair(200, 150), std::make_pair(control->width(), control->height()));
        // A second window for the same host is refused.
        EXPECT_FALSE(host.Create(&parent, QRect(0, 0, 10, 10)));
    }
}

TEST(TargetWindowTest, TheTraceWindowSetsTraceSpeedAndMark)
{
    // A speed the control refuses leaves its default, and the window is still made.
    const std::pair<std::uint32_t, LONG> speeds[] = {{250, 250}, {5, 100}};
    for (const auto& [option, expected] : speeds) {
        SCOPED_TRACE(option);
        COptions options;
        // The replay speed comes from the options at creation; 5 is refused and leaves the default
        // of 100.
        options.replaySpeed = option;
        QWidget parent;
        CTraceWindow host(options);
        ASSERT_TRUE(host.Create(&parent, QRect(0, 0, 100, 100)));
        VARIANT_BOOL trace = VARIANT_FALSE;
        VARIANT_BOOL mark = VARIANT_TRUE;
        LONG speed = 0;
        EXPECT_HR(S_OK, host.target()->get_DisplayTrace(&trace));
        EXPECT_HR(S_OK, host.target()->get_DisplayReplayMark(&mark));
        EXPECT_HR(S_OK, host.target()->get_ReplaySpeed(&speed));
        EXPECT_EQ(VARIANT_TRUE, trace);
        // The trace host turns the trace on and the replay mark off.
        EXPECT_EQ(VARIANT_FALSE, mark);
        EXPECT_EQ(expected, speed);
    }
}

TEST(TargetWindowTest, FailsWithoutAControl)
{
    platform::com::ClassTable& table = platform::com::ClassTable::instance();
    // This factory fails for the target class, so Create cannot obtain a control.
    table.registerClass({talvoboard::CLSID_Target, "", "", [](REFIID, void** object) {
                             *object = nullptr;
                             return E_OUTOFMEMORY;
                         }});
    QWidget parent;
    CTargetWindow host;
    EXPECT_FALSE(host.Create(&parent, QRect(0, 0, 100, 100)));
    EXPECT_EQ(nullptr, host.window());
    EXPECT_FALSE(host.target());
    // The failed Create leaves no child under the parent, no window and no control.
    EXPECT_TRUE(parent.children().isEmpty());
    // The class table is shared by the whole process, so the real classes are registered again for
    // later tests.
    talvoboard::registerClasses(table);
}

TEST(TargetWindowTest, TheSinkHearsTheControlAndTheControlOutlivesItsWindow)
{
    int alive = 0;
    // After this, alive is 1.
    auto sink = platform::com::makeComObject<RecordingSink>(alive);
    {
        auto parent = std::make_unique<QWidget>();
        CTargetWindow host;
        ASSERT_TRUE(host.Create(parent.get(), QRect(0, 0, 100, 100), kTargetWindowHiddenStyle, sink.get()));
        // The aiming has 400 samples, a shot and 40 more samples to replay.
        const ComPtr<IAiming> aiming = talvodata::testsupport::AimingBuilder().samples(400).shot().samples(40).build();
        ASSERT_HR(S_OK, host.target()->put_ReplayAiming(aiming.get()));
        // Unpausing starts the replay, and its events reach the sink through Invoke.
        ASSERT_HR(S_OK, host.target()->put_ReplayPaused(VARIANT_FALSE));
        EXPECT_FALSE(sink->events.empty());

        // The parent takes the window; the control, replaying when its window went, still answers.
        parent.reset();
        // Deleting the parent also takes the host's window, and the host then reports none.
        EXPECT_EQ(nullptr, host.window());
        float zoom = 0;
        EXPECT_HR(S_OK, host.target()->put_Zoom(3.0F));
        EXPECT_HR(S_OK, host.target()->get_Zoom(&zoom));
        EXPECT_FLOAT_EQ(3.0F, zoom);
    }
    EXPECT_EQ(1, alive); // The host let the sink go; only the test holds it.
    sink.reset();
    EXPECT_EQ(0, alive);
}

} // namespace
} // namespace talvodesk
