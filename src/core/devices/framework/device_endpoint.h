#pragma once

// Where a device answers: scheme, host and port. Every request to a device is
// built from its endpoint, never by gluing "http://" to an address, so an
// address may carry its own port ("192.168.1.20:8080") and a bracketed IPv6
// host keeps its brackets.
#include <QString>
#include <optional>

namespace kelzo {

struct DeviceEndpoint {
    QString scheme = QStringLiteral("http");
    QString host;
    // 0: the scheme's own port.
    quint16 port = 0;

    // An address as users type it: "host", "host:port", "[v6]", "[v6]:port",
    // or the same behind "http://" or "https://" (a path after it is dropped).
    // Nothing for an empty address, a bad port or a host with spaces.
    static std::optional<DeviceEndpoint> parse(const QString &address);
    // The endpoint of `address`, or one that names it as it stands when it
    // cannot be read (the request then fails with the HTTP client's reason).
    static DeviceEndpoint of(const QString &address);

    // "host" or "host:port", brackets around an IPv6 host.
    QString authority() const;
    // The URL of `path` (which starts with "/") on this endpoint.
    QString url(const QString &path) const;

    friend bool operator==(const DeviceEndpoint &, const DeviceEndpoint &) = default;
};

} // namespace kelzo
