#pragma once

// The raw configuration text: a JSON array of device maps as the store keeps
// them. Builds the text (off the event loop through encodeRawConfigIsolate),
// shortens layouts for the on-screen view, hides the secrets unless the user
// asked for them, estimates the size without encoding, and writes the file.
#include "core/common/json.h"
#include "core/web_config/web_config_redaction.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelzo {

// Put in place of a hidden secret (the same mark the web configuration
// uses); the import puts the stored value back.
inline const QString kRawConfigHidden = webconfig::kHidden;

inline constexpr qint64 kRawViewWarnChars = 400000;
inline constexpr qint64 kRawViewRefuseChars = 8000000;
inline constexpr qint64 kRawBuildLimitChars = 40000000;
inline constexpr qint64 kRawConfirmChars = 400000;

enum class RawConfigSecrets { hidden, included };

struct RawConfigEncodeArgs {
    QList<Json> devices;
    bool pretty = true;
    bool includeLayoutData = true;
    int layoutDataMaxChars = 0; // 0: no cut
    RawConfigSecrets secrets = RawConfigSecrets::hidden;

    // The plain map handed to the background worker, and back.
    Json toIsolateMap() const;
    static RawConfigEncodeArgs fromIsolateMap(const Json &map);
};

enum class RawConfigViewGate { allow, warn, refuse };

QString encodeRawConfigJson(const RawConfigEncodeArgs &args);
QString encodeRawConfigIsolate(const Json &map);

// Copies with "layoutData" omitted ("[omitted: <L> chars]") or cut to its
// first M characters ("…[truncated <L> chars]"); other keys untouched.
QList<Json> sanitizeDevicesForRawView(const QList<Json> &devices, bool includeLayoutData, int layoutDataMaxChars);
Json sanitizeDeviceMapForRawView(const Json &map, bool includeLayoutData, int layoutDataMaxChars);
// A copy with the login and every credential the record holds shown as
// "***" (webconfig::hideRecordCredentials).
Json hideDeviceSecrets(const Json &map);

// The length of the encoded text, worked out from the maps alone.
qint64 estimateRawConfigChars(const QList<Json> &devices, bool includeLayoutData);
RawConfigViewGate rawConfigViewGate(qint64 estimate);

// "kelzo-raw-config-YYYYMMDD-HHMMSS.json" for the local time.
QString rawConfigFileName(const QDateTime &localTime);
// Writes the UTF-8 text readable by the owner only, replacing a file of the
// same name in one step. Throws KelzoException with the reason.
void writeRawConfigFile(const QString &path, const QString &text);

} // namespace kelzo
