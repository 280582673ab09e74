#pragma once

// A line of text whose IPv4 addresses are endpoint links (without icon) and
// the stretches between them plain text.
#include "ui/base/theme.h"

#include <QWidget>

namespace kelzo::provisioning {

class AvIpLinkText : public QWidget
{
    Q_OBJECT
public:
    struct Piece {
        QString text;
        bool address = false;
        bool operator==(const Piece &) const = default;
    };

    explicit AvIpLinkText(const QString &text, TextRole role = TextRole::body, QWidget *parent = nullptr);

    // The text cut into plain stretches and the addresses found in it, in order.
    static QList<Piece> pieces(const QString &text);
};

} // namespace kelzo::provisioning
