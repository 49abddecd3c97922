#include "talvowatch/TrayModel.h"

#include <gtest/gtest.h>

namespace talvowatch {
namespace {

TEST(TrayModelTest, ChangesWhileOneWaitsToBeShownNotifyOnce)
{
    // An index of 10,000 practices changes the count 10,000 times: the tray hears of it when it has shown the last.
    TrayModel model;
    int notified = 0;
    model.setObserver([&notified] { ++notified; });
    model.setIcon(TrayIcon::Busy);
    for (int count = 1; count <= 10000; ++count) {
        model.setCount(count);
    }
    EXPECT_EQ(1, notified);
    const TrayModel::Snapshot shown = model.takeSnapshot();
    EXPECT_EQ(TrayIcon::Busy, shown.icon);
    EXPECT_EQ(u"Talvo catalog busy - 10000 file(s)", shown.tip);
    model.setIcon(TrayIcon::Idle);
    model.setProblem(u"the folder is gone");
    EXPECT_EQ(2, notified);
    EXPECT_EQ(u"the folder is gone", model.takeSnapshot().problem);
}

} // namespace
} // namespace talvowatch
