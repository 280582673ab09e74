#pragma once

// The option text of a stream preview control ("cache=no", "hwdec=auto", one
// or more per line) read into StreamVideoOptions, and the named presets the
// layout editor offers.
#include "core/streams/stream_url.h"
#include "core/streams/stream_video_options.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::streams {

struct ParsedMpvOptions {
    OrderedTextMap properties;
    std::optional<qint64> bufferSize;
    bool isEmpty() const { return properties.isEmpty() && !bufferSize; }
};

struct StreamEngineOptionsMapping {
    StreamVideoOptions options;
    QStringList unsupported;
};

QStringList tokenizeMpvOptionLine(const QString &line);
std::optional<QPair<QString, QString>> parseMpvOptionToken(const QString &token);
ParsedMpvOptions parseMpvOptionFlags(const QString &text);
OrderedTextMap applyStreamPreviewDefaultMpvProps(const OrderedTextMap &properties, StreamPreviewProtocol kind);
StreamEngineOptionsMapping streamVideoOptionsFromMpvProperties(const OrderedTextMap &properties,
                                                               std::optional<qint64> bufferSize);
StreamEngineOptionsMapping streamVideoOptionsFromMpvText(const QString &text, StreamPreviewProtocol kind);

// Engine properties that option text may set directly. Anything else would
// let text from a layout reach the engine's own configuration.
bool isAllowedEnginePassThrough(const QString &name);

enum class StreamMpvModeId { auto_, lowLatency, lightDecode, quality, custom };

struct StreamMpvPreset {
    QString id;
    QString label;
    QString description;
    QString optionText;
};

QString streamMpvModeIdText(StreamMpvModeId mode);
const QList<StreamMpvPreset> &streamMpvPresets();
std::optional<StreamMpvPreset> streamMpvPresetForMode(StreamMpvModeId mode);
StreamMpvModeId detectStreamMpvMode(const QString &text);
std::optional<StreamMpvModeId> streamMpvModeIdFromString(const QString &text);
std::optional<QString> optionsForStreamMpvMode(StreamMpvModeId mode);

} // namespace kelzo::streams
