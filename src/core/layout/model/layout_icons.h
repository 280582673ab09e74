#pragma once

// The icon set that the editor offers for buttons and pages. Layouts store an
// icon as its code point in the MaterialIcons font; drawing maps it by name.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::layout {

struct LayoutIcon
{
    QString name;
    quint32 codePoint = 0; // may lie above U+FFFF
    bool operator==(const LayoutIcon &other) const = default;
};

// The 24 icons, in the editor's order.
const QList<LayoutIcon> &layoutIconConstants();
// None for none; an unknown code point gives the first icon of the set.
std::optional<LayoutIcon> iconFromCodePoint(std::optional<qint64> codePoint);

} // namespace kelzo::layout
