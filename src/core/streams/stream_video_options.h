#pragma once

// The engine-neutral playback options of one open, and what they become for
// the playback engine: named properties and a decoder list.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::streams {

// An insertion-ordered text map; a later set of a name keeps its first place.
class OrderedTextMap
{
public:
    void set(const QString &name, const QString &value);
    bool contains(const QString &name) const;
    QString value(const QString &name) const;
    void remove(const QString &name);
    bool isEmpty() const { return m_items.isEmpty(); }
    qsizetype size() const { return m_items.size(); }
    const QList<QPair<QString, QString>> &items() const { return m_items; }
    bool operator==(const OrderedTextMap &) const = default;

private:
    QList<QPair<QString, QString>> m_items;
};

inline const QString kDefaultStreamUserAgent = QStringLiteral("RU-2-Ruroziz/1.0");

// How long the engine waits on a source that sends nothing (a connect, a
// read), unless the options name their own time-out. Past a camera that
// takes a few seconds to send its first picture, short of the engine's own
// minute, so that a source that took the connection and went silent is
// retried and told within seconds.
inline constexpr int kDefaultNetworkTimeout_ms = 8000;

struct StreamVideoOptions {
    std::optional<QString> rtsp;
    bool lowLatency = false;
    bool noBuffering = false;
    std::optional<int> maxBufferMs;
    bool drop = false;
    std::optional<bool> hw;
    std::optional<QString> skipLoopFilter;
    std::optional<QString> skipFrame;
    std::optional<int> threads;
    std::optional<int> timeout;
    std::optional<QString> userAgent;
    OrderedTextMap headers;
    OrderedTextMap engine;

    QString toString() const;
};

struct EnginePlayerSetup {
    OrderedTextMap properties;
    std::optional<QStringList> decoders;
};

EnginePlayerSetup engineSetupFor(const StreamVideoOptions &options);

// The options an open of `url` goes with: a source reached over a
// connection gets the network time-out kDefaultNetworkTimeout_ms unless the
// options name one of their own, in either form; a UDP stream, which is only
// listened to, keeps the engine's.
StreamVideoOptions withNetworkTimeout(StreamVideoOptions options, const QString &url);
// The longest wait on a silent source the options give the engine, in
// milliseconds; 0 when they give none (the engine's own).
int networkTimeoutOf(const StreamVideoOptions &options);

// The decoders to prefer on this system, best first.
QStringList platformDefaultDecoders();

} // namespace kelzo::streams
