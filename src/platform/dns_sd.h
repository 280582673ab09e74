#pragma once

// DNS-SD (multicast DNS) service browsing: the interface the program browses
// through, and what one resolved service tells.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace kelzo {

struct DnsSdService {
    // The instance name as advertised ("Out 1@Stage-Box"); may hold dots and "@".
    QString name;
    // The service type without the domain ("_netaudio-chan._udp").
    QString type;
    // The target host of the service ("stage-box.local").
    QString host;
    // The first resolved address, and all of them in the order they arrived.
    QHostAddress address;
    QList<QHostAddress> addresses;
    quint16 port = 0;
    // TXT attributes; keys are compared case-insensitively and kept lower-cased.
    // A key without "=" has an empty value.
    QMap<QString, QByteArray> txt;

    bool operator==(const DnsSdService &) const = default;
};

// One running browse. Reports every service of its types once it is resolved,
// and again whenever what it tells changes; services that go away are not
// reported. Browsing ends with stop() or when the object is destroyed.
class DnsSdBrowse : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void stop() = 0;

Q_SIGNALS:
    void serviceResolved(const kelzo::DnsSdService &service);
};

class DnsSdBrowser
{
public:
    virtual ~DnsSdBrowser() = default;
    // Starts browsing for the service types ("_companion-link._tcp"), several
    // at once. Throws KelzoException, saying why, when browsing cannot start.
    virtual std::unique_ptr<DnsSdBrowse> startBrowse(const QStringList &types) = 0;

    // Browses for one type for a while and reports each resolved service;
    // done is called once at the end, also when browsing could not start.
    // Nothing is reported once context is gone.
    void browse(const QString &type, int duration_ms, QObject *context,
                std::function<void(const DnsSdService &)> found, std::function<void()> done);
};

} // namespace kelzo
