#pragma once

// A fake device family for the shared device-page machinery: a small matrix
// speaking a line protocol over loopback TCP ("LOGIN user pass" -> "OK" or
// "DENIED"; "STATUS" -> one JSON line), and its device object.
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/port_filtering.h"

#include <QMap>
#include <QTcpServer>

namespace kelzo::test::fakematrix {

inline const QString kKvId = QStringLiteral("fake-matrix");

// The device on the wire.
class Peer : public QObject
{
    Q_OBJECT
public:
    Peer();
    quint16 port() const { return m_server.serverPort(); }

    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("secret");
    // Output number -> input number.
    QMap<int, int> routes = {{1, 1}, {2, 1}};
    int logins = 0;
    int statusReads = 0;

private:
    QTcpServer m_server;
};

// The family's device object: 4 inputs, 2 outputs, 3 presets. Its port
// filter lists the entries of `ports` (each side a map keyed "1".."N" or a
// list), named by the given member or "Input n" / "Output n".
class Device : public DeviceObject, public PolledDevice, public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<> getAllSettings() override;
    Json parsePorts(const Json &settings) override;
    int inputCount() const override { return 4; }
    int outputCount() const override { return 2; }
    int presetCount() const override { return 3; }
    CommandQueue *commandQueue() const override { return queue; }
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

    std::string inputNameField = "name";
    std::string outputNameField = "name";

    CommandQueue *queue = nullptr;

    // Extra time each fetch takes, as a slow device would.
    int fetchDelayMs = 0;
    int fetchesRunning = 0;
    int mostFetchesAtOnce = 0;
    int fetches = 0;

    static DeviceObjectPtr make(const FamilyServices &context) { return std::make_shared<Device>(context); }

private:
    quint16 port() const;
};

// Record of a fake matrix reachable at `port` on loopback.
DeviceItem record(quint16 port, qint64 id = 1, const QString &ip = QStringLiteral("127.0.0.1"));

} // namespace kelzo::test::fakematrix
