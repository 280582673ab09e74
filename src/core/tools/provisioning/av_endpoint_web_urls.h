#pragma once

// When an endpoint's address may be opened as its web page, and the address
// of that page. A written octet with a leading zero is refused: browsers read
// "010" as octal, so "http://010.0.0.1" would open 8.0.0.1, another host than
// the one shown.
#include <QRegularExpression>
#include <QString>
#include <optional>

namespace kelzo::provisioning {

class AvEndpointWebUrls
{
public:
    // Four dotted decimal octets 0-255 of one to three digits, the whole text.
    static QRegularExpression ipv4();
    // The same, found anywhere inside a text.
    static QRegularExpression ipv4InText();
    // Matches ipv4 as it stands (no trimming) and no octet starts with a 0 followed by digits.
    static bool isLaunchable(const QString &text);
    // "http://" and the address, for a launchable one.
    static std::optional<QString> httpUri(const QString &text);
};

} // namespace kelzo::provisioning
