/*
 * Tests TargetEventSink, a dispatch sink that turns calls on its events interface into
 * TargetEventHandler calls, and EventSubscription, which holds one advise on a source.
 * RecordingHandler writes each handler call as a short line, and invoke delivers arguments the way
 * a source does. The checks cover decoding and dropping of arguments, refusal of calls that are
 * not method calls, and silence after Detach. FakeTalvoDevice::sinkCount shows how subscriptions
 * advise and unadvise as they are built, moved, assigned, reset and destroyed.
 */
#include "talvodesk/core/events/TargetEventSink.h"

#include "talvodesk/core/events/EventSubscription.h"
#include "talvodesk/core/testing/FakeDevice.h"
#include "talvodesk/core/testing/FakeTalvoDevice.h"

#include "interfaces/talvoboard/DispIds.h"
#include "interfaces/talvolink/Guids.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace talvodesk;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

namespace {

/// Each handled event as a line: "right 2.5,-1", "start aiming none 1,2".
class RecordingHandler final : public TargetEventHandler {
public:
    void OnSelectionChanged() override { calls.push_back("selection"); }
    // x and y go through point, so "right 25,-10" means x 2.5 and y -1.
    void OnRightClick(float x, float y) override { calls.push_back("right " + point(x, y)); }
    void OnDblClick(float x, float y) override { calls.push_back("dbl " + point(x, y)); }
    // A null aiming or shot is written as "none", so a log line tells which pointers arrived.
    void OnStartDrag(IAiming* aiming, IShot* shot, float x, float y) override
    {
        calls.push_back(std::string("start ") + (aiming ? "aiming " : "none ") + (shot ? "shot " : "none ") +
                        point(x, y));
    }

    std::vector<std::string> calls;

private:
    // Scaling by 10 and truncating to int gives exact integer text: 2.5 becomes 25, -1 becomes -10
    // and 0.5 becomes 5.
    static std::string point(float x, float y)
    {
        return std::to_string(static_cast<int>(x * 10)) + "," + std::to_string(static_cast<int>(y * 10));
    }
};

/// Calls the sink as a source does: arguments in call order, reversed into the call's parameters.
HRESULT invoke(IDispatch& sink, DISPID event, std::vector<Variant> arguments, WORD flags = DISPATCH_METHOD)
{
    // IDispatch::Invoke expects rgvarg in reverse order, with the last argument first, so the
    // vector is filled from the end.
    std::vector<VARIANT> reversed;
    for (auto it = arguments.rbegin(); it != arguments.rend(); ++it) {
        reversed.push_back(it->get());
    }
    // No named arguments are passed, so every argument is positional.
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    // No result, exception info or argument-error index is requested; the tests check only the
    // returned HRESULT.
    return sink.Invoke(event, IID_NULL, 0, flags, &params, nullptr, nullptr, nullptr);
}

TEST(TargetEventSinkTest, DecodesArgumentsInCallOrderAndDropsCallsThatDoNotFit)
{
    testsupport::FakeDevice device;
    const ComPtr<IAiming> aiming = device.newAiming();
    struct Case {
        const char* name;
        DISPID event;
        std::vector<Variant> arguments;
        std::vector<std::string> calls;
    };
    // Traced: a float 2.5 and an int -1 both become floats. One argument short drops the call.
    // Text that is no number is read as 0, giving "dbl 0,5". For StartDrag an int 7, or an aiming
    // object, in the shot position gives no shot. An event the handler has no method for is
    // ignored.
    const Case cases[] = {
        {"no arguments", DISPID_TARGETEVENTS_SELECTIONCHANGED, {}, {"selection"}},
        {"x before y",
         DISPID_TARGETEVENTS_RIGHTCLICK,
         {Variant::fromFloat(2.5F), Variant::fromInt32(-1)},
         {"right 25,-10"}},
        {"one argument short", DISPID_TARGETEVENTS_DBLCLICK, {Variant::fromFloat(2.5F)}, {}},
        {"text that is no number",
         DISPID_TARGETEVENTS_DBLCLICK,
         {Variant::fromString(Bstr("x")), Variant::fromDouble(0.5)},
         {"dbl 0,5"}},
        {"aiming, no shot",
         DISPID_TARGETEVENTS_STARTDRAG,
         {Variant::fromDispatch(aiming.get()), Variant::fromInt32(7), Variant::fromInt32(1), Variant::fromInt32(2)},
         {"start aiming none 10,20"}},
        {"the aiming is no shot",
         DISPID_TARGETEVENTS_STARTDRAG,
         {Variant::fromDispatch(aiming.get()), Variant::fromDispatch(aiming.get()), Variant::fromInt32(1),
          Variant::fromInt32(2)},
         {"start aiming none 10,20"}},
        {"an event the host does not handle", DISPID_TARGETEVENTS_PAUSEREPLAY, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHandler handler;
        // A new handler and sink are made for each case, so no call leaks into the next case's
        // log.
        const auto sink = platform::com::makeComObject<TargetEventSink>(handler);
        // S_OK is returned even when the call is dropped, so a source never sees an error for an
        // event that did not fit.
        EXPECT_EQ(S_OK, invoke(*sink, c.event, c.arguments));
        EXPECT_EQ(c.calls, handler.calls);
    }
}

TEST(TargetEventSinkTest, RefusesWhatIsNoMethodCallAndDropsEventsOnceDetached)
{
    RecordingHandler handler;
    const auto sink = platform::com::makeComObject<TargetEventSink>(handler);
    // A property get is refused with E_INVALIDARG, and so is a method call whose DISPPARAMS
    // pointer is null.
    EXPECT_EQ(E_INVALIDARG, invoke(*sink, DISPID_TARGETEVENTS_SELECTIONCHANGED, {}, DISPATCH_PROPERTYGET));
    EXPECT_EQ(E_INVALIDARG, sink->Invoke(DISPID_TARGETEVENTS_SELECTIONCHANGED, IID_NULL, 0, DISPATCH_METHOD, nullptr,
                                         nullptr, nullptr, nullptr));
    EXPECT_TRUE(sink.queryInterface<_ITargetEvents>()) << "the sink answers for its events interface";
    // After Detach, calls are still answered with S_OK but never reach the handler.
    sink->Detach();
    EXPECT_EQ(S_OK, invoke(*sink, DISPID_TARGETEVENTS_SELECTIONCHANGED, {}));
    EXPECT_TRUE(handler.calls.empty());
}

TEST(TargetEventSinkTest, ASubscriptionHoldsOneAdviseUntilResetMovedOrDestroyed)
{
    const auto source = platform::com::makeComObject<testsupport::FakeTalvoDevice>();
    // The static_cast picks the IUnknown seen through ITalvoDevice as the source the subscriptions
    // advise on.
    IUnknown* const unknown = static_cast<ITalvoDevice*>(source.get());
    RecordingHandler handler;
    const auto sink = platform::com::makeComObject<TargetEventSink>(handler);
    {
        EventSubscription subscription(unknown, talvolink::DIID__ITalvoDeviceEvents, sink.get());
        EXPECT_EQ(1U, source->sinkCount());
        // The move leaves one advise: the new object holds it and the moved-from one is empty, so
        // its reset unadvises nothing.
        EventSubscription moved(std::move(subscription));
        subscription.reset();
        EXPECT_EQ(1U, source->sinkCount()) << "the moved-from subscription holds nothing";
        EventSubscription other(unknown, talvolink::DIID__ITalvoDeviceEvents, sink.get());
        EXPECT_EQ(2U, source->sinkCount());
        // Move assignment first gives up the advise `other` held, leaving one after it.
        other = std::move(moved);
        EXPECT_EQ(1U, source->sinkCount()) << "assigning drops the advise held before";
    }
    // Leaving the scope destroys the remaining holder, which unadvises, so the count drops to 0.
    EXPECT_EQ(0U, source->sinkCount());

    // A source without the interface, a missing source or sink: inactive, and a reset does nothing.
    EventSubscription inactive[] = {
        EventSubscription(unknown, _ITargetEvents::kIid, sink.get()),
        EventSubscription(nullptr, talvolink::DIID__ITalvoDeviceEvents, sink.get()),
        EventSubscription(unknown, talvolink::DIID__ITalvoDeviceEvents, nullptr),
    };
    EXPECT_EQ(0U, source->sinkCount());
    for (EventSubscription& subscription : inactive) {
        subscription.reset();
    }
    EXPECT_EQ(0U, source->sinkCount());
}

} // namespace
