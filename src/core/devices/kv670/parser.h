#pragma once

// The only code that reads what a KV-670 controller sent: one frame into the
// value stored under its reply kind, and the stored replies into the port
// model (inputs, outputs, groups, scenes, video walls) the pages draw.
#include "core/common/json.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kelzo::kv670 {

inline constexpr QLatin1String kHeartbeat("heartbeat");

// One frame, recognised and parsed.
struct ParsedReply
{
    // The key in `settings`: the command the reply answers, the banner, or "heartbeat".
    QString kind;
    Json value;
};

// The reply kinds that signal a completion, in the order they are tried.
const QStringList &replyKinds();
QString replyKindOf(const QString &frame);
// Throws when a body that looks like JSON does not decode to what it should.
ParsedReply parseReply(const QString &frame);

// {"inputs": [], "outputs": [], "scenes": [], "groups": [], "videoWalls": []}
Json emptyPortModel();
// Whether the stored reply of `kind` ("matrix get", "matrix video get" or
// "matrix audio get") is older than a route the user made to `rx`: that
// output keeps what it shows.
using RouteHeld = std::function<bool(const QString &kind, const QString &rx)>;

// The port model from the replies in `settings`, starting from `current`;
// "show" choices carry over, entries are never removed.
Json parsePortModel(const Json &current, const Json &settings, const RouteHeld &held = {});
// Group members are copies: each takes the state of its entry in "inputs" or "outputs".
void refreshGroupMembers(Json &ports);
// The filter's choices are the user's, not the controller's: the "show"
// flags of `old` go to the entries of `ports` of the same name.
void keepShowFlags(const Json &old, Json &ports);

// The first entry of `list` whose `key` is the text `name`; nullptr when none.
Json *entryNamed(Json &list, const char *key, const QString &name);

} // namespace kelzo::kv670
