// The agent endpoint of an instance started over a profile of many stored
// devices, asked the moment it listens: it answers from the stored list,
// never from one not read yet.
#include "mcp_instance_process.h"
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "core/layout/model/layout_model.h"
#include "support/loopback.h"
#include "support/mcp_login.h"
#include "support/test_env.h"
#include "support/wait_task.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include "core/common/json.h"

using namespace kelzo;

namespace {

constexpr int kStoredDevices = 5000;

Json storedDeviceMap(int index, const QString &layoutText)
{
    return Json{{"id", -1},
                {"tag", QStringLiteral("Room %1").arg(index + 1)},
                {"ipaddr", QStringLiteral("10.%1.%2.%3").arg(1 + index / 62500).arg(index / 250 % 250).arg(index % 250 + 1)},
                {"username", ""},
                {"password", ""},
                {"modelid", 10002},
                {"kvId", "-2"},
                {"kvIdAlt", ""},
                {"displayName", "Layout Device"},
                {"modenamelist", ""},
                {"portnamelist", ""},
                {"savemodelist", ""},
                {"data", ""},
                {"layoutData", layoutText},
                {"listorder", index}};
}

// Stores the devices as an earlier run of the program would have, in the
// instance's own folder, and gives the id of the last, whose layout is stored
// (-1 when storing failed).
qint64 seedProfile(const QString &root)
{
    AppContext context(AppContextOptions{root, test::TestRoot::sourceDir() + QStringLiteral("/data")});
    test::waitTask(context.devices().initDatabase());
    layout::LayoutModel model = layout::LayoutModel::empty();
    model.name = QStringLiteral("Hall");
    const QString layoutText = toJsonText(model.toJson());
    QList<DeviceItem> records;
    for (int i = 0; i < kStoredDevices; ++i)
        records.append(DeviceItem::fromMap(storedDeviceMap(i, i == kStoredDevices - 1 ? layoutText : QString())));
    const QList<DeviceItem> stored = test::waitTask(context.devices().insertDevices(records));
    return stored.size() == kStoredDevices ? stored.last().id.get() : -1;
}

} // namespace

class TestMcpStartupDevicesPeer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Both calls in the first body that reaches the endpoint.
    void firstCallsSeeTheStoredList()
    {
        test::McpInstanceProcess instance;
        const qint64 layoutDevice = seedProfile(instance.root());
        QVERIFY(layoutDevice >= 0);
        const int port = test::freePort();
        QVERIFY2(instance.start(port, test::kMcpUser, test::kMcpPassword, QStringLiteral(R"(["127.0.0.1"])")),
                 qPrintable(instance.error));

        const Json calls = Json::array(
            {Json{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                  {"params", Json{{"name", "kv2_list_devices"}, {"arguments", Json::object()}}}},
             Json{{"jsonrpc", "2.0"}, {"id", 2}, {"method", "tools/call"},
                  {"params", Json{{"name", "kv2_get_layout"},
                                  {"arguments", Json{{"device_id", QString::number(layoutDevice)}}}}}}});
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization",
                             "Basic " + (test::kMcpUser + QLatin1Char(':') + test::kMcpPassword).toUtf8().toBase64());
        QNetworkReply *reply = network.post(request, QByteArray::fromStdString(calls.dump()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        const Json answers = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        QVERIFY2(answers.is_array() && answers.size() == 2, answers.dump().c_str());

        const Json &list = answers[0]["result"];
        QVERIFY2(!list.value("isError", false), list.dump().substr(0, 500).c_str());
        QCOMPARE(list["structuredContent"]["items"].size(), size_t(kStoredDevices));
        const Json &read = answers[1]["result"];
        QVERIFY2(!read.value("isError", false), read.dump().substr(0, 500).c_str());
        QCOMPARE(read["structuredContent"]["name"], "Hall");
        QCOMPARE(read["structuredContent"]["hasLayout"], true);
    }

    // Devices handed to the instance are stored before its start-up runs,
    // each add reading the list back before any read of the start-up did;
    // a record without an id, as a hand-written list has it, gets a new one.
    void devicesOfTheFileAreStoredAndListed()
    {
        constexpr int kHanded = 100;
        QTemporaryDir folder;
        Json devices = Json::array();
        for (int i = 0; i < kHanded; ++i) {
            devices.push_back(storedDeviceMap(i, QString()));
            if (i % 2)
                devices.back().erase("id");
        }
        const QString file = folder.filePath(QStringLiteral("devices.json"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(devices.dump()));
        }
        test::McpInstanceProcess instance;
        const int port = test::freePort();
        QVERIFY2(instance.start(port, test::kMcpUser, test::kMcpPassword, QStringLiteral(R"(["127.0.0.1"])"), file,
                                QString(), 10000),
                 qPrintable(instance.error + QString::fromUtf8(instance.log())));

        const Json call{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"},
                        {"params", Json{{"name", "kv2_list_devices"}, {"arguments", Json::object()}}}};
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/mcp").arg(port)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("Authorization",
                             "Basic " + (test::kMcpUser + QLatin1Char(':') + test::kMcpPassword).toUtf8().toBase64());
        QNetworkReply *reply = network.post(request, QByteArray::fromStdString(call.dump()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(30000));
        const Json answer = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        const Json &list = answer["result"];
        QVERIFY2(!list.value("isError", false), list.dump().substr(0, 500).c_str());
        QCOMPARE(list["structuredContent"]["items"].size(), size_t(kHanded));
    }

    // A record the store cannot take ends the instance at once with its
    // reason, instead of leaving it running without an endpoint.
    void unreadableRecordOfTheFileIsSaid()
    {
        QTemporaryDir folder;
        Json devices = Json::array({storedDeviceMap(0, QString()), storedDeviceMap(1, QString())});
        devices[1].erase("modelid");
        const QString file = folder.filePath(QStringLiteral("devices.json"));
        {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray::fromStdString(devices.dump()));
        }
        test::McpInstanceProcess instance;
        QVERIFY(!instance.start(test::freePort(), test::kMcpUser, test::kMcpPassword,
                                QStringLiteral(R"(["127.0.0.1"])"), file, QString(), 30000));
        QVERIFY2(instance.error.contains(QStringLiteral("device 1 of the file cannot be read")) &&
                     instance.error.contains(QStringLiteral("modelid")),
                 qPrintable(instance.error));
    }
};

QTEST_GUILESS_MAIN(TestMcpStartupDevicesPeer)
#include "tst_mcp_startup_devices_peer.moc"
