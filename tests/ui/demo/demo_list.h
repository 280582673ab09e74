#pragma once

// The demo list as a user reaches it: from the home page's menu, with its
// samples loaded, and the row of one sample brought into view.
#include "ui/demo/demo_home_page.h"
#include "ui/home/home_fixture.h"

#include <QScrollArea>
#include <algorithm>

namespace kelzo::test {

// The demo list over `home`'s page; nullptr when it did not open or load.
inline DemoHomePage *openDemoList(HomeFixture &home)
{
    MyHomePage *page = home.showHome();
    if (!page)
        return nullptr;
    page->runMenuEntry(QStringLiteral("Demo"));
    auto *demo = qobject_cast<DemoHomePage *>(home.navigator()->top());
    if (!demo || !QTest::qWaitFor([demo] { return !demo->controller()->demoDevices.isEmpty(); }))
        return nullptr;
    return demo;
}

// The row of the sample of kind `kvId`, scrolled into view; nullptr when there is none.
inline ProductListTile *demoRow(DemoHomePage *demo, const QString &kvId)
{
    const QList<DeviceItem> samples = demo->controller()->demoDevices;
    const auto sample = std::find_if(samples.cbegin(), samples.cend(), [&](const DeviceItem &d) { return d.kvId.get() == kvId; });
    if (sample == samples.cend())
        return nullptr;
    const QString name = QStringLiteral("demo_device_%1").arg(sample - samples.cbegin());
    if (!QTest::qWaitFor([&] { return demo->findChild<ProductListTile *>(name); }))
        return nullptr;
    auto *row = demo->findChild<ProductListTile *>(name);
    demo->findChild<QScrollArea *>(QStringLiteral("demoList"))->ensureWidgetVisible(row);
    return row;
}

} // namespace kelzo::test
