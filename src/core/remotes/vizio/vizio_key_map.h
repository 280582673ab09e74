#pragma once

// The (codeset, code) pairs a Vizio SmartCast TV takes for the logical keys,
// and the apps the Vizio page offers.
#include "core/common/json.h"
#include "core/remotes/remote_key.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace kelzo::vizio {

class VizioKeyMap
{
public:
    // Nothing for the keys a Vizio has no pair for (play/pause, rewind, forward, replay).
    static std::optional<std::pair<int, int>> codesetAndCode(RemoteKey key);
};

// An app the TV can launch: by name space and app id, with an optional message.
struct VizioAppTarget
{
    QString name;
    int nameSpace = 0;
    QString appId;
    std::optional<QString> message;

    // {"NAME_SPACE", "APP_ID", "MESSAGE"}; MESSAGE is null without a message.
    Json toLaunchValue() const;
};

// In the order the page shows them; "watchfree" is the TV's channel guide.
const QList<VizioAppTarget> &vizioApps();
std::optional<VizioAppTarget> vizioApp(const QString &name);

} // namespace kelzo::vizio
