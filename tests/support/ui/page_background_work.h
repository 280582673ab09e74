#pragma once

// The device objects of the device pages a window opened. A closed page's
// save and logout go on after it through the instance's services (the HTTP
// client, the store), each holding the page's device object until it ends;
// a fixture closes its window with close() and its instance goes after.
#include "core/app/app_context.h"
#include "core/devices/framework/page_lifecycle.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/devices/framework/device_page.h"

#include <QPointer>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace kelzo::test {

class PageBackgroundWork
{
public:
    // How long the work a closed page left running may take: a logout that
    // tries three times, each with its own time-out.
    static constexpr int kBackgroundWork_ms = 60000;

    // Follows every page pushed on `navigator` from now on.
    void follow(Navigator *navigator)
    {
        QObject::connect(navigator, &Navigator::routePushed, navigator, [this, navigator] {
            QWidget *top = navigator->top();
            if (!top)
                return;
            if (auto *page = qobject_cast<DevicePage *>(top))
                add(page->deviceObject());
            for (DevicePage *page : top->findChildren<DevicePage *>())
                add(page->deviceObject());
        });
    }

    void add(const DeviceObjectPtr &device)
    {
        if (device)
            m_devices.push_back(device);
    }

    // Closes the pages as the back control does (so what awaits a page's
    // result goes on and lets go of its device), then the window, and waits
    // until the last save on close has ended and nothing holds a followed
    // device object any more.
    void close(std::unique_ptr<MainWindow> &window, AppContext &context)
    {
        if (Navigator *navigator = window ? window->navigator() : nullptr) {
            QList<QPointer<QWidget>> pages;
            while (navigator->depth() > 1) {
                pages << QPointer<QWidget>(navigator->top());
                navigator->pop();
            }
            (void)QTest::qWaitFor([&pages] {
                return std::all_of(pages.cbegin(), pages.cend(), [](const QPointer<QWidget> &page) { return page.isNull(); });
            });
        }
        window.reset();
        finish(context);
    }

private:
    void finish(AppContext &context)
    {
        try {
            waitTask(awaitPendingStandardDisposeWrite(servicesOf(context)));
        } catch (const std::exception &error) {
            qWarning("The save of a closed page did not end: %s", error.what());
        }
        const auto released = [this] {
            for (const std::weak_ptr<DeviceObject> &device : m_devices)
                if (!device.expired())
                    return false;
            return true;
        };
        if (!QTest::qWaitFor(released, kBackgroundWork_ms))
            qWarning("A closed page's device object is still in use; its instance goes anyway");
        m_devices.clear();
    }

    std::vector<std::weak_ptr<DeviceObject>> m_devices;
};

} // namespace kelzo::test
