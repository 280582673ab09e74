#pragma once

// The fake KV-670 controller (fake_kv670_controller.py) for tests: listening
// on loopback, or as the program a telnet daemon runs for each connection.
#include "core/data/device_item.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelzo::test {

class FakeKv670Controller
{
public:
    // How the fake sends its replies (the script's "--replies").
    enum class Replies { whole, split, joined, late };

    explicit FakeKv670Controller(Replies replies = Replies::whole);
    ~FakeKv670Controller();

    // The addresses of the encoders, in order, before listening.
    void setEncoderIps(QStringList ips) { m_encoderIps = std::move(ips); }
    void setDecoderIps(QStringList ips) { m_decoderIps = std::move(ips); }
    // `units` encoders and as many decoders in one group in place of the small installation.
    void setUnits(int units) { m_units = units; }
    // A unit's alias or a group's name `to` in place of `from` ("Laptop", "Lobby", ...).
    void rename(const QString &from, const QString &to) { m_renames << from + QLatin1Char('=') + to; }
    // The banner goes this long after a connection opens.
    void setBannerDelay(int delay_ms) { m_bannerDelay_ms = delay_ms; }
    // Starts listening on a free loopback port; false when it could not.
    bool listen();
    quint16 port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    // A program that serves one connection on standard input and output.
    QString stdioProgram();

    struct Arrival
    {
        qint64 at_ms = 0;
        QString line;
    };
    // Every command line received, all connections together, with its arrival time.
    QList<Arrival> arrivals() const;
    QStringList commands() const;
    int connections() const;
    int closedConnections() const;

private:
    QStringList options() const;
    QList<Arrival> log() const;

    Replies m_replies;
    QStringList m_encoderIps;
    QStringList m_decoderIps;
    int m_units = 0;
    int m_bannerDelay_ms = 0;
    QStringList m_renames;
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A KV-670 record for `address`.
DeviceItem kv670Record(const QString &address);

} // namespace kelzo::test
