#pragma once

// The KV-752 controller's KVY text command set: unit ids, the prompt, the
// command texts and the preview stream address. Pure functions only.
#include "core/common/json.h"
#include "core/common/json_read.h"

#include <QRegularExpression>
#include <QString>

namespace kelzo::kv752 {

// Digits only (the text itself when it has none), left-padded with "0" to 3.
QString padUnitId(const QString &text);
// The same to 2: wall handles, wall presets, windows, matrix preset slots.
QString padSlotId(const QString &text);
// The controller's prompt, "KV-IP694C>", at a line end.
const QRegularExpression &kvyPromptRegex();
// The controller's greeting or prompt.
bool looksLikeLogin(const QString &text);

// The nine matrix presets the routing page offers ("Matrix Preset 01".."09").
Json defaultMatrixPresetScenes();

// Present, not empty and not the text "null".
bool isSetText(const Json &object, const char *key);

QString buildSwitchAll(const QString &decId, const QString &encId);
QString buildSwitchVideo(const QString &decId, const QString &encId);
QString buildSwitchAudio(const QString &decId, const QString &encId);
QString buildSwitchRs232(const QString &decId, const QString &encId);
QString buildSetDecName(const QString &decId, const QString &name);
QString buildSetEncName(const QString &encId, const QString &name);
QString buildEncAudio(const QString &encId, const QString &source);
QString buildDecVolume(const QString &decId, int volume);
QString buildDecReboot(const QString &decId);
QString buildEncReboot(const QString &encId);
QString buildDecLed(const QString &decId, bool on);
QString buildEncLed(const QString &encId, bool on);
QString buildCreateMatrixPreset(const QString &slot);
QString buildApplyMatrixPreset(const QString &slot);
QString buildApplyWall(const QString &preset, const QString &handle);
QString buildWallSource(const QString &encId, const QString &preset, const QString &handle, const QString &window);
QString buildGetEncStatus(const QString &encId);
QString buildGetDecStatus(const QString &decId);
// The switch for a routing mode: "rs232", "video", "audio", else the full switch.
QString buildSwitchForMode(const QString &mode, const QString &decId, const QString &encId);

inline const QString kGetStatus = QStringLiteral("KVY GET STATUS");
inline const QString kSearch = QStringLiteral("KVY SEARCH");
inline const QString kSearchStatus = QStringLiteral("KVY SEARCH STATUS");
inline const QString kGetWallStatus = QStringLiteral("KVY GET WALL STATUS");

// Trimmed, inner white space runs joined by "_"; the controller takes one word.
QString sanitizeKvyUnitName(const QString &name);
// "rtsp://" + address + ":554/chn0/sub"; empty for a blank address.
QString buildPreviewRtspUrl(const QString &ip);
// The routing page's tiles: shown single decoders (not in a wall), then shown walls.
Json buildFlatRoutingTiles(const Json &outputs, const Json &walls);

} // namespace kelzo::kv752
