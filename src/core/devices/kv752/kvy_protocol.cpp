/*
 * Turns ids, names and modes into one-line KVY commands, recognises the controller's login text
 * and picks the routing page's tiles. The command builders pass their ids through padUnitId or
 * padSlotId, so a caller may hand over 7 or DEC-7 alike. Nothing is sent from here, and the
 * command texts carry no line ending.
 */
#include "core/devices/kv752/kvy_protocol.h"

#include <QRegularExpression>

namespace kelzo::kv752 {

namespace {

// Collects the ASCII digits wherever they stand, so DEC-7 gives 007 at width 3. A longer run is
// not cut: 1234 stays 1234. Empty text comes out as all zeros.
QString padTo(const QString &text, int width)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            digits += c;
    // Text without digits is padded as it stands: ALL stays ALL at width 3, while AB becomes 0AB.
    if (digits.isEmpty())
        digits = text;
    return digits.rightJustified(width, QLatin1Char('0'));
}

QString decPrefix(const QString &decId)
{
    return QStringLiteral("KVY SET DEC ") + padUnitId(decId);
}

QString encPrefix(const QString &encId)
{
    return QStringLiteral("KVY SET ENC ") + padUnitId(encId);
}

// Decoder 1, encoder 5 and the tail " VIDEO" give KVY SET DEC 001 SWITCH 005 VIDEO. The tail has
// to bring its own leading space.
QString kvySwitch(const QString &decId, const QString &encId, const QString &tail)
{
    return decPrefix(decId) + QStringLiteral(" SWITCH ") + padUnitId(encId) + tail;
}

} // namespace

QString padUnitId(const QString &text)
{
    return padTo(text, 3);
}

QString padSlotId(const QString &text)
{
    return padTo(text, 2);
}

// The multi-line option lets $ match at each line end, so a prompt is found even when more lines
// follow it.
const QRegularExpression &kvyPromptRegex()
{
    static const QRegularExpression prompt(QStringLiteral("KV-IP\\d+C>\\s*$"),
                                           QRegularExpression::MultilineOption);
    return prompt;
}

bool looksLikeLogin(const QString &text)
{
    if (kvyPromptRegex().match(text).hasMatch())
        return true;
    // The fallback ignores case and position, so it also accepts a greeting without a prompt, or a
    // prompt with more text behind it on its line.
    const QString lower = text.toLower();
    for (const char *marker : {"welcome to the kv-ip694c", "welcome to the kv-ip763c", "kv-ip694c>", "kv-ip763c>"})
        if (lower.contains(QLatin1String(marker)))
            return true;
    return false;
}

Json defaultMatrixPresetScenes()
{
    Json list = Json::array();
    for (int i = 1; i <= 9; ++i) {
        const QString id = padSlotId(QString::number(i));
        list.push_back({{"name", QStringLiteral("Matrix Preset ") + id}, {"presetId", id}, {"show", true}});
    }
    return list;
}

// Also false when object is not a JSON object. The text "null" matters because
// parseGetWallStatusBody writes it as tx for a wall without a source.
bool isSetText(const Json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key) || object[key].is_null())
        return false;
    const QString text = json::memberLooseText(object, key);
    return !text.isEmpty() && text != QLatin1String("null");
}

QString buildSwitchAll(const QString &decId, const QString &encId)
{
    return kvySwitch(decId, encId, QStringLiteral(" ALL USER admin"));
}

QString buildSwitchVideo(const QString &decId, const QString &encId)
{
    return kvySwitch(decId, encId, QStringLiteral(" VIDEO"));
}

QString buildSwitchAudio(const QString &decId, const QString &encId)
{
    return kvySwitch(decId, encId, QStringLiteral(" AUDIO"));
}

QString buildSwitchRs232(const QString &decId, const QString &encId)
{
    return kvySwitch(decId, encId, QStringLiteral(" RS232"));
}

// Modes are compared exactly, so "Video" or an empty mode falls through to buildSwitchAll.
QString buildSwitchForMode(const QString &mode, const QString &decId, const QString &encId)
{
    if (mode == QLatin1String("rs232"))
        return buildSwitchRs232(decId, encId);
    if (mode == QLatin1String("video"))
        return buildSwitchVideo(decId, encId);
    if (mode == QLatin1String("audio"))
        return buildSwitchAudio(decId, encId);
    return buildSwitchAll(decId, encId);
}

QString buildSetDecName(const QString &decId, const QString &name)
{
    return decPrefix(decId) + QStringLiteral(" NAME ") + name;
}

QString buildSetEncName(const QString &encId, const QString &name)
{
    return encPrefix(encId) + QStringLiteral(" NAME ") + name;
}

QString buildEncAudio(const QString &encId, const QString &source)
{
    return encPrefix(encId) + QStringLiteral(" AUDIO ") + source;
}

QString buildDecVolume(const QString &decId, int volume)
{
    return decPrefix(decId) + QStringLiteral(" AUOUTVOL ") + QString::number(volume);
}

QString buildDecReboot(const QString &decId)
{
    return decPrefix(decId) + QStringLiteral(" REBOOT");
}

QString buildEncReboot(const QString &encId)
{
    return encPrefix(encId) + QStringLiteral(" REBOOT");
}

QString buildDecLed(const QString &decId, bool on)
{
    return decPrefix(decId) + (on ? QStringLiteral(" LED ON") : QStringLiteral(" LED OFF"));
}

QString buildEncLed(const QString &encId, bool on)
{
    return encPrefix(encId) + (on ? QStringLiteral(" LED ON") : QStringLiteral(" LED OFF"));
}

QString buildCreateMatrixPreset(const QString &slot)
{
    return QStringLiteral("KVY CREATE MATRIX PRESET ") + padSlotId(slot);
}

QString buildApplyMatrixPreset(const QString &slot)
{
    return QStringLiteral("KVY APPLY MATRIX PRESET ") + padSlotId(slot);
}

// The preset comes first in the parameters but last in the command: preset 2 on handle 1 gives KVY
// APPLY WALL 01 PRESET 02.
QString buildApplyWall(const QString &preset, const QString &handle)
{
    return QStringLiteral("KVY APPLY WALL ") + padSlotId(handle) + QStringLiteral(" PRESET ") + padSlotId(preset);
}

QString buildWallSource(const QString &encId, const QString &preset, const QString &handle, const QString &window)
{
    return QStringLiteral("KVY SET WALL %1 PRESET %2 WND %3 SOURCE %4")
        .arg(padSlotId(handle), padSlotId(preset), padSlotId(window), padUnitId(encId));
}

QString buildGetEncStatus(const QString &encId)
{
    return QStringLiteral("KVY GET ENC ") + padUnitId(encId) + QStringLiteral(" STATUS");
}

QString buildGetDecStatus(const QString &decId)
{
    return QStringLiteral("KVY GET DEC ") + padUnitId(decId) + QStringLiteral(" STATUS");
}

// Run names through this before the NAME builders, which insert them as given. Trimming first
// keeps blanks at the edges from becoming underscores: "  Living   Room " gives Living_Room. Blank
// input gives an empty string.
QString sanitizeKvyUnitName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QString();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString joined = trimmed;
    joined.replace(blanks, QStringLiteral("_"));
    return joined;
}

QString buildPreviewRtspUrl(const QString &ip)
{
    const QString address = ip.trimmed();
    if (address.isEmpty())
        return QString();
    return QStringLiteral("rtsp://") + address + QStringLiteral(":554/chn0/sub");
}

Json buildFlatRoutingTiles(const Json &outputs, const Json &walls)
{
    Json tiles = Json::array();
    // An entry is hidden only by a boolean false under "show"; a missing key or another type
    // counts as shown.
    const auto shown = [](const Json &entry) {
        return !(entry.contains("show") && entry["show"].is_boolean() && !entry["show"].get<bool>());
    };
    // A decoder with a videoWallName gets no tile, even when its wall is hidden. Input order is
    // kept, and input that is not an array adds nothing.
    if (outputs.is_array())
        for (const Json &output : outputs)
            if (output.is_object() && shown(output) && !isSetText(output, "videoWallName"))
                tiles.push_back(output);
    if (walls.is_array())
        for (const Json &wall : walls)
            if (wall.is_object() && shown(wall))
                tiles.push_back(wall);
    return tiles;
}

} // namespace kelzo::kv752
