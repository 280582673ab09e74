/*
 * Holds the fixed tables that turn logical keys and app names into the values a Vizio TV takes. A
 * key gives the codeset and code that VizioSmartCastClient::sendKey() puts into a key press; an
 * app gives the VALUE of a launch request. A key or name without an entry gives an empty optional,
 * which the caller has to allow for.
 */
#include "core/remotes/vizio/vizio_key_map.h"

namespace kelzo::vizio {

std::optional<std::pair<int, int>> VizioKeyMap::codesetAndCode(RemoteKey key)
{
    // Without a default label a compiler can warn when a new RemoteKey has no case here.
    switch (key) {
    case RemoteKey::up:
        return std::pair{3, 8};
    case RemoteKey::down:
        return std::pair{3, 0};
    case RemoteKey::left:
        return std::pair{3, 1};
    case RemoteKey::right:
        return std::pair{3, 7};
    case RemoteKey::select:
        return std::pair{3, 2};
    case RemoteKey::back:
        return std::pair{4, 0};
    case RemoteKey::home:
        return std::pair{4, 15};
    case RemoteKey::info:
        return std::pair{4, 8};
    case RemoteKey::volDown:
        return std::pair{5, 0};
    case RemoteKey::volUp:
        return std::pair{5, 1};
    case RemoteKey::mute:
        return std::pair{5, 4};
    case RemoteKey::powerOff:
        return std::pair{11, 0};
    case RemoteKey::powerOn:
        return std::pair{11, 1};
    case RemoteKey::playPause:
    case RemoteKey::rev:
    case RemoteKey::fwd:
    case RemoteKey::instantReplay:
        break;
    }
    return std::nullopt;
}

Json VizioAppTarget::toLaunchValue() const
{
    Json value = Json::object();
    value["NAME_SPACE"] = nameSpace;
    value["APP_ID"] = appId;
    value["MESSAGE"] = message ? Json(*message) : Json(nullptr);
    return value;
}

const QList<VizioAppTarget> &vizioApps()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<VizioAppTarget> apps{
        {QStringLiteral("disney"), 2, QStringLiteral("75"), std::nullopt},
        {QStringLiteral("peacock"), 2, QStringLiteral("88"), std::nullopt},
        {QStringLiteral("prime"), 2, QStringLiteral("4"), std::nullopt},
        {QStringLiteral("watchfree"), 2, QStringLiteral("3014"),
         QStringLiteral("http://127.0.0.1:12345/scfs/sctv/main.html#/watchfreeplus")},
        {QStringLiteral("youtube"), 5, QStringLiteral("1"), std::nullopt},
        {QStringLiteral("hbo"), 2, QStringLiteral("128"), std::nullopt},
    };
    return apps;
}

// The name has to match exactly, upper and lower case included; the caller gets its own copy of
// the entry.
std::optional<VizioAppTarget> vizioApp(const QString &name)
{
    for (const VizioAppTarget &app : vizioApps())
        if (app.name == name)
            return app;
    return std::nullopt;
}

} // namespace kelzo::vizio
