#pragma once

// A KV-708/709 device page in a window over the fakes of one unit: a room
// where A, B and C share in panes 1 to 3 of a 2x2 grid and N is connected.
#include "core/data/device_data.h"
#include "core/devices/kv708/device.h"
#include "peers/presentation/presentation_rig.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/devices/kv708/main_page.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QtTest>
#include <memory>

namespace kelzo::test {

inline const QString kHexA = QStringLiteral("c0a82b98");
inline const QString kHexB = QStringLiteral("c0a82b85");
inline const QString kHexC = QStringLiteral("c0a82b86");
inline const QString kHexN = QStringLiteral("c0a82b87");

class Kv708PageRig
{
public:
    explicit Kv708PageRig(QSize size = QSize(1024, 640)) : m_size(size)
    {
        applyTheme(*qApp);
        m_sandbox = std::make_unique<Sandbox>();
        waitTask(m_sandbox->context().devices().initDatabase());
        Json mobile = presentationButton("A", "192.168.43.152");
        mobile["reserved"] = "-1";
        unit().sharingLines = {sharingLine(kHexA, "A", "-1"), sharingLine(kHexB, "B"), sharingLine(kHexC, "C")};
        web().buttons["connectedDevs"] = Json::array({mobile, presentationButton("B", "192.168.43.133"),
                                                      presentationButton("C", "192.168.43.134"),
                                                      presentationButton("N", "192.168.43.135")});
        web().screenLayout["params"][0]["val"] = "0";
    }
    ~Kv708PageRig()
    {
        m_window.reset();
        m_sandbox.reset();
    }

    bool up() const { return presentation.up(); }
    FakePresentationUnit &unit() { return presentation.unit; }
    FakePresentationWeb &web() { return presentation.web; }

    // Pushes the model's route with the unit's record, as the home list does
    // after its login; the page's own device object then talks to the fakes.
    kv708::MainPage *open(const QString &kvId = QStringLiteral("709"))
    {
        m_window = std::make_unique<MainWindow>(m_sandbox->context());
        m_window->resize(m_size);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        QWidget *top = navigator()->pushNamed(QStringLiteral("/MainPageKV") + kvId,
                                              {{QStringLiteral("deviceItem"), QVariant::fromValue(presentation.record(kvId))}});
        page = top ? (qobject_cast<kv708::MainPage *>(top) ? qobject_cast<kv708::MainPage *>(top)
                                                           : top->findChild<kv708::MainPage *>())
                   : nullptr;
        if (page) {
            page->device()->commandPort = unit().port();
            page->device()->batchTiming.replyQuiet_ms = 100;
        }
        return page;
    }

    kv708::Device *device() const { return page ? page->device() : nullptr; }

    // Polls now, without waiting for the timer, until the room is read.
    bool read()
    {
        const bool done = QTest::qWaitFor([this] {
            waitTask(device()->getAllSettings());
            const Json inputs = device()->ports.value("inputs", Json::array());
            return inputs.size() == web().buttons["connectedDevs"].size() && !device()->pollingHeld();
        });
        if (done)
            device()->announce(DeviceChange::status);
        return done;
    }

    // The lines after the login of every batch that carried `marker`, in order.
    QList<QStringList> batchesWith(const QString &marker) const
    {
        QList<QStringList> found;
        for (const QStringList &lines : presentation.unit.lineLog()) {
            if (!lines.join(QLatin1Char('\n')).contains(marker))
                continue;
            found << lines.mid(1);
        }
        return found;
    }

    // The text of the page's message bar; empty when none shows.
    QString message() const
    {
        QWidget *bar = navigator() ? pageMessageBar(navigator()->top()) : nullptr;
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }

    QString screenshot(const QString &name) const { return saveScreenshot(m_window.get(), name); }
    void resize(QSize size)
    {
        m_size = size;
        if (m_window)
            m_window->resize(size);
        QCoreApplication::processEvents();
    }
    MainWindow *window() const { return m_window.get(); }
    Navigator *navigator() const { return m_window ? m_window->navigator() : nullptr; }
    AppContext &context() { return m_sandbox->context(); }

    PresentationRig presentation;
    QPointer<kv708::MainPage> page;

private:
    QSize m_size;
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace kelzo::test
