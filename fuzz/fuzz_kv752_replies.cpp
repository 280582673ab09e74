// Feeds arbitrary controller text to the KV-752 status, wall, unit status
// and search parsers, merges what they return into one settings map and
// lays out the routing tiles from it; the text is also read as the telnet
// console's answer (a login prompt, the command prompt).
#include "core/devices/kv752/kvy_protocol.h"
#include "core/devices/kv752/kvy_status_parser.h"
#include "core/devices/kv752/kvy_units.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kelzo::kv752;
    const QString reply = QString::fromLatin1(reinterpret_cast<const char *>(data), qsizetype(size));
    Json settings = parseGetStatusBody(reply);
    if (!settings.contains("config get devicejsonstring"))
        std::abort();
    Json next = parseGetStatusBody(reply);
    preserveUnitEnrichment(settings, next);
    settings["vw get"] = parseGetWallStatusBody(reply);
    rebindWallAliases(settings);
    mergeSearchIntoSettings(settings, parseSearchBodyWithJson(reply));
    applyUnitEnrichment(settings, parseEncStatusBody(reply, QStringLiteral("1")), parseDecStatusBody(reply, QStringLiteral("2")));
    parseSwitchRoutesFromStatus(reply, QStringLiteral("DEC-002"));
    const Json walls = parseWallsFromStatus(reply);
    buildFlatRoutingTiles(settings["config get devicejsonstring"]["response"], walls);
    looksLikeLogin(reply);
    const bool prompt = kvyPromptRegex().match(reply).hasMatch();
    Q_UNUSED(prompt);
    for (const Json &unit : settings["config get devicejsonstring"]["response"])
        resolveUnitId(unit, unit.value("deviceType", std::string()) == "Transmitter");
    return 0;
}
