#pragma once

// Opens the Dante page the way the device list does, over a Dante device
// whose discovery browses a scripted DNS-SD browser (or a real one) and
// whose ARC client uses short reply windows, and answers its dialogs.
#include "core/app/app_context.h"
#include "core/dante/device.h"
#include "core/data/device_data.h"
#include "peers/dnssd/fake_dns_sd_browser.h"
#include "support/device_maps.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/page_background_work.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/dante/main_page.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace kelzo::test {

inline constexpr dante::DanteArcWindows kDantePageWindows{std::chrono::milliseconds(150),
                                                          std::chrono::milliseconds(150)};

class DantePageHost
{
public:
    DantePageHost()
    {
        applyTheme(*qApp);
        waitTask(context().devices().initDatabase());
    }
    ~DantePageHost()
    {
        closeDialogs();
        // Exchanges still under way write to the store of this instance: let them end first.
        if (m_page && !QTest::qWaitFor([&] { return !m_page || !m_page->isBusy(); }, 10000))
            qWarning("the Dante page was still busy when the test ended");
        m_background.close(m_window, context());
    }

    // A stored controller entry with that session document.
    DeviceItem storedEntry(const QString &tag, const QString &data = QString())
    {
        DeviceItem record = DeviceItem::fromMap(deviceRecordMap(-1, tag, "", 0, data));
        record.kvId = QString::fromLatin1(dante::kDanteKind);
        if (!waitTask(context().devices().insertDevice(record)))
            qFatal("the test record was not stored");
        return record;
    }

    dante::MainPage *open(const DeviceItem &record, DnsSdBrowser *browser, QSize size = QSize(1024, 720))
    {
        auto device = std::make_shared<dante::Device>(context(), browser, kDantePageWindows);
        if (waitTask(device->login(record)) != ConnResult::success)
            return nullptr;
        m_background.add(device);
        m_window = std::make_unique<MainWindow>(context());
        m_background.follow(m_window->navigator());
        m_window->resize(size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        QWidget *top = m_window->navigator()->pushNamed(
            QStringLiteral("/MainPageRemoteDante"),
            {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
             {QStringLiteral("device"), QVariant::fromValue(DeviceObjectPtr(device))}});
        auto *page = top ? (qobject_cast<dante::MainPage *>(top) ? qobject_cast<dante::MainPage *>(top)
                                                                  : top->findChild<dante::MainPage *>())
                         : nullptr;
        m_page = page;
        return page;
    }

    // The modal dialog of that object name once it shows; nullptr after 5 s.
    static QDialog *dialog(const QString &objectName)
    {
        QDialog *found = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                found = shown && shown->objectName() == objectName && shown->isVisible() ? shown : nullptr;
                return found != nullptr;
            },
            5000);
        return shown ? found : nullptr;
    }
    static void closeDialogs()
    {
        while (auto *shown = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown->reject();
            QCoreApplication::processEvents();
        }
    }

    // The text of the page's message bar; empty when none shows.
    QString message() const
    {
        QWidget *bar = m_page ? pageMessageBar(m_page) : nullptr;
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }

    // After the page's lists have been made again on the loop.
    QString screenshot(const QString &name) const { return saveScreenshot(m_window.get(), name); }
    // After the dialog's layout has settled on the loop.
    static QString screenshotOf(QWidget *widget, const QString &name) { return saveScreenshot(widget, name); }

    // Back, with the page freed at once rather than on a later turn of the loop.
    void leavePageAtOnce()
    {
        Navigator *navigator = m_window ? m_window->navigator() : nullptr;
        if (!navigator || !m_page)
            return;
        QWidget *top = navigator->top();
        navigator->pop();
        delete top;
    }

    bool closePage()
    {
        if (!m_window || !m_page)
            return false;
        m_window->navigator()->pop();
        return QTest::qWaitFor([&] { return m_page.isNull(); }, 5000);
    }

    AppContext &context() { return m_sandbox.context(); }
    DeviceItem stored(qint64 id)
    {
        waitTask(context().devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(context().devices().allDevices))
            if (item.id.get() == id)
                return item;
        return DeviceItem();
    }

private:
    Sandbox m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    QPointer<dante::MainPage> m_page;
    PageBackgroundWork m_background;
};

} // namespace kelzo::test
