/*
 * Translates the page's short app names into webOS app ids by searching one static table.
 */
#include "core/remotes/lg/lg_app_table.h"

namespace kelzo::lg {

const QList<LgApp> &LgAppTable::apps()
{
    static const QList<LgApp> table{
        {QStringLiteral("disney"), QStringLiteral("com.disney.disneyplus-prod")},
        {QStringLiteral("peacock"), QStringLiteral("com.peacock.tv")},
        {QStringLiteral("prime"), QStringLiteral("amazon")},
        {QStringLiteral("watchfree"), QStringLiteral("com.webos.app.lgchannels")},
        {QStringLiteral("youtube"), QStringLiteral("youtube.leanback.v4")},
        {QStringLiteral("hbo"), QStringLiteral("com.wbd.stream")},
    };
    return table;
}

std::optional<QString> LgAppTable::appIdFor(const QString &name)
{
    // The match is exact and case-sensitive: "youtube" gives "youtube.leanback.v4", while
    // "YouTube" gives nothing.
    for (const LgApp &app : apps())
        if (app.name == name)
            return app.appId;
    return std::nullopt;
}

} // namespace kelzo::lg
