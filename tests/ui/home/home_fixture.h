#pragma once

// A home screen over a real device store in a temporary folder, the shipped
// catalog and a main window with its navigator; online probes only ever go to
// loopback. Going, it waits for what the closed device pages left running
// (the save on close, a logout) before the instance goes.
#include "core/app/app_context.h"
#include "core/devices/framework/device_families.h"
#include "core/data/app_data.h"
#include "core/data/device_data.h"
#include "core/data/kv_store.h"
#include "core/data/product_data.h"
#include "core/home/home_options.h"
#include "core/net/reachability.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "support/ui/page_background_work.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/base/navigator.h"
#include "ui/base/theme.h"
#include "ui/home/home_page.h"

#include <QApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kelzo::test {

inline DeviceItem homeRecord(qint64 id, const QString &tag, const QString &kvId, qint64 modelId, qint64 order,
                             const QString &ip = QStringLiteral("127.0.0.1"), const QString &data = QString())
{
    return DeviceItem::fromMap(Json{{"id", id},
                                    {"tag", tag},
                                    {"ipaddr", ip},
                                    {"username", "admin"},
                                    {"password", "secret"},
                                    {"modelid", modelId},
                                    {"kvId", kvId},
                                    {"kvIdAlt", ""},
                                    {"displayName", ""},
                                    {"modenamelist", ""},
                                    {"portnamelist", ""},
                                    {"savemodelist", ""},
                                    {"data", data},
                                    {"layoutData", ""},
                                    {"listorder", order}});
}

class HomeFixture
{
public:
    // The device port the online probe tries at 127.x addresses: a row is
    // online only when something listens there.
    quint16 probePort = 1;

    // `extraProducts` and `extraDemos`: catalog entries and demo records
    // added to the shipped ones, for kinds no family offers.
    explicit HomeFixture(const QList<Json> &extraProducts = {}, const QList<Json> &extraDemos = {})
    {
        applyTheme(*qApp);
        if (extraProducts.isEmpty() && extraDemos.isEmpty())
            m_sandbox = std::make_unique<Sandbox>();
        else
            m_sandbox = std::make_unique<Sandbox>(Sandbox::OwnData{dataWith(extraProducts, extraDemos)});
        for (auto it = familyStandIns.cbegin(); it != familyStandIns.cend(); ++it)
            m_sandbox->context().families().setStandInFamily(it.key(), it.value());
        kelzo::test::waitTask(devices().initDatabase());
        HomeOptions &options = context().home();
        options.singleDeviceModeAtLaunch = false;
        options.autoLaunchLimitMs = 20000;
        options.loginRetryDelayMs = 50;
        options.probe = [this](QString address) -> QCoro::Task<bool> {
            if (!address.startsWith(QLatin1String("127.")))
                co_return false;
            const QList<quint16> ports{probePort};
            co_return co_await probeDevice(address, ports, 500) == Reach::service;
        };
    }
    ~HomeFixture()
    {
        m_background.close(m_window, context());
        m_sandbox.reset();
    }

    // Writes the records as they are, list orders included.
    void store(const QList<DeviceItem> &records)
    {
        for (const DeviceItem &r : records)
            devices().devicesBox()->put(r.id.get(), r.toMap());
        QVERIFY(waitTask(devices().getAllDevice()));
    }

    // Opens the main window on the home page and waits for its first load.
    MyHomePage *showHome()
    {
        m_window = std::make_unique<MainWindow>(m_sandbox->context());
        m_background.follow(m_window->navigator());
        for (auto it = routeOverrides.cbegin(); it != routeOverrides.cend(); ++it)
            m_window->navigator()->overrideBuilder(it.key(), it.value());
        m_window->resize(900, 640);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        auto *page = qobject_cast<MyHomePage *>(m_window->navigator()->top());
        if (!page || !QTest::qWaitFor([page] { return page->initialLoadDone(); }, 5000))
            return nullptr;
        return page;
    }

    // Builders the next main window opens these routes with, by route name.
    static inline QHash<QString, std::function<QWidget *(AppContext &, const QVariantMap &)>> routeOverrides;
    // Stand-in families the next fixture's context builds devices from, by kind.
    static inline QHash<QString, DeviceFactory> familyStandIns;

    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }
    AppData &settings() { return context().settings(); }
    MainWindow *window() const { return m_window.get(); }
    Navigator *navigator() const { return m_window->navigator(); }

private:
    // A copy of the shipped data files whose catalog and demo list hold the extra entries too.
    QString dataWith(const QList<Json> &products, const QList<Json> &demos)
    {
        const QString source = TestRoot::sourceDir() + QStringLiteral("/data");
        m_data = std::make_unique<QTemporaryDir>();
        for (QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString from = it.next();
            const QString to = m_data->filePath(QDir(source).relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(from, to);
        }
        appendTo(QStringLiteral("source/json/productList.json"), products);
        appendTo(QStringLiteral("source/json/deviceList.json"), demos);
        return m_data->path();
    }
    void appendTo(const QString &name, const QList<Json> &entries)
    {
        const QString path = m_data->filePath(name);
        QFile file(path);
        if (entries.isEmpty() || !file.open(QIODevice::ReadOnly))
            return;
        Json list = Json::parse(file.readAll().toStdString());
        file.close();
        for (const Json &entry : entries)
            list.push_back(entry);
        QFile::remove(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::fromStdString(list.dump()));
    }

    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<Sandbox> m_sandbox;
    std::unique_ptr<MainWindow> m_window;
    PageBackgroundWork m_background;
};

} // namespace kelzo::test
