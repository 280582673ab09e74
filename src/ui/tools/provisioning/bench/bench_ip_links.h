#pragma once

// Texts whose IPv4 addresses are links to the unit: a click hands the
// address to the screen's opener.
#include <QString>
#include <functional>

class QLabel;
class QWidget;

namespace kelzo::provisioning {

class BenchIpLinks
{
public:
    using OpenIp = std::function<void(const QString &ip)>;

    // The text as rich text, each address an anchor whose target is the address.
    static QString html(const QString &text);
    // A word-wrapped label of the text; without an opener the addresses are plain.
    static QLabel *label(const QString &text, const OpenIp &open, QWidget *parent);
};

} // namespace kelzo::provisioning
