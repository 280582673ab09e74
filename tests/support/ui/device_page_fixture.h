#pragma once

// Opens a family's device page the way the home list does: the record is
// stored, logged in through the login dispatch (so the family's own device
// object talks to its fake on loopback) and its route is pushed with the
// logged-in object. Gives the page, what its message bars say and the record
// as the store keeps it. Going, it waits for what the closed pages left
// running (the save on close, a logout) before the instance goes.
#include "core/app/app_context.h"
#include "core/devices/framework/login_switch.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/data/device_data.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/page_background_work.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <memory>

namespace kelzo::test {

// Keeps the text of each page message bar as it is shown. A bar goes again
// after a few seconds, and on a loaded machine a test can come to look after
// that; what it checks is that the message was shown.
class ShownPageMessages : public QObject
{
public:
    ShownPageMessages() { qApp->installEventFilter(this); }
    QString last() const { return m_last; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("pageMessageBar"))
            if (auto *label = watched->findChild<QLabel *>(QStringLiteral("messageText")))
                m_last = label->text();
        return false;
    }

private:
    QString m_last;
};

class DevicePageFixture
{
public:
    explicit DevicePageFixture(QSize window = QSize(800, 600)) : m_size(window)
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<Sandbox>();
        waitTask(devices().initDatabase());
    }
    ~DevicePageFixture()
    {
        m_background.close(m_window, context());
        m_sandbox.reset();
    }

    // The page of `route` for `record` after the login dispatch logged it in;
    // nullptr when the login failed or the route built another page. A
    // record the store does not hold yet is stored first.
    template <typename Page>
    Page *open(DeviceItem record, const QString &route)
    {
        const bool known = record.id.isSet() && stored(record.id.get()).id.isSet();
        if (!known && !waitTask(devices().insertDevice(record)))
            return nullptr;
        const LoginResult login = waitTask(loginSwitch(context(), record));
        if (login.result != ConnResult::success || !login.device)
            return nullptr;
        m_background.add(login.device);
        m_window = std::make_unique<MainWindow>(context());
        m_background.follow(m_window->navigator());
        m_window->resize(m_size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        QWidget *top = navigator()->pushNamed(route, {{QStringLiteral("deviceItem"), QVariant::fromValue(record)},
                                                      {QStringLiteral("device"), QVariant::fromValue(login.device)}});
        Page *page = top ? (qobject_cast<Page *>(top) ? qobject_cast<Page *>(top) : top->findChild<Page *>()) : nullptr;
        return page;
    }

    // Pops the top page as the back control does; true once `page` is gone
    // and its close (the writes still queued, the record, the logout) has
    // finished.
    template <typename Page>
    bool closeTop(const QPointer<Page> &page)
    {
        navigator()->pop();
        if (!QTest::qWaitFor([&page] { return page.isNull(); }))
            return false;
        finishClosing();
        return true;
    }
    // Waits for the close of a page that went on its own (after a reboot).
    void finishClosing() { waitTask(awaitPendingStandardDisposeWrite(context())); }

    void resize(QSize size)
    {
        m_size = size;
        if (m_window)
            m_window->resize(size);
        QCoreApplication::processEvents();
    }

    // The text of the top page's message bar; empty when none shows.
    QString message() const
    {
        QWidget *bar = navigator() ? pageMessageBar(navigator()->top()) : nullptr;
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }
    // The text of the page message bar shown last, whether or not it shows still.
    QString lastMessage() const { return m_shownMessages.last(); }
    // The texts of the overlay message bars showing now.
    static QStringList overlayMessages()
    {
        QStringList texts;
        for (QWidget *bar : overlayMessageBars())
            if (auto *label = bar->findChild<QLabel *>(QStringLiteral("messageText")))
                texts << label->text();
        return texts;
    }

    // The record as the store reads it back.
    DeviceItem stored(qint64 id)
    {
        waitTask(devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(devices().allDevices))
            if (item.id.get() == id)
                return item;
        return DeviceItem();
    }

    QString screenshot(const QString &name) const { return saveScreenshot(m_window.get(), name); }

    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }
    MainWindow *window() const { return m_window.get(); }
    Navigator *navigator() const { return m_window ? m_window->navigator() : nullptr; }

private:
    QSize m_size;
    ShownPageMessages m_shownMessages;
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    PageBackgroundWork m_background;
};

} // namespace kelzo::test
