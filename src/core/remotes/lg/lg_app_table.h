#pragma once

// The apps the LG page offers, by the short name the page shows, with their
// webOS app ids. "watchfree" is the TV's channel guide, opened by Guide.
#include <QList>
#include <QString>
#include <optional>

namespace kelzo::lg {

struct LgApp
{
    QString name;
    QString appId;
};

class LgAppTable
{
public:
    static inline const QString kGuideApp = QStringLiteral("watchfree");

    // In the order the page lists them, the guide app among them.
    static const QList<LgApp> &apps();
    static std::optional<QString> appIdFor(const QString &name);
};

} // namespace kelzo::lg
