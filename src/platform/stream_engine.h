#pragma once

// The playback engine as the stream players see it: a registered back end
// that makes engine players, each playing one address and rendering its
// pictures, reporting state, media status and media events on the loop.
#include "platform/services.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::streams {

enum class EngineLogLevel { off, error, warning, info, debug, all };
enum class EnginePlaybackState { stopped, playing, paused };

namespace EngineMediaStatus {
enum : int { buffering = 1, buffered = 2, end = 4, invalid = 8, loaded = 16 };
}

class StreamEnginePlayer : public QObject
{
    Q_OBJECT
public:
    // Engine-neutral names as engineSetupFor writes them; the engine maps them.
    virtual void setProperty(const QString &name, const QString &value) = 0;
    virtual void setDecoders(const QStringList &decoders) = 0;
    virtual void setMute(bool mute) = 0;
    virtual void disableAudio() = 0;
    virtual void setMedia(const QString &url) = 0;
    // Negative when the media could not be opened.
    virtual QCoro::Task<int> prepare() = 0;
    // The id of the picture output; negative when there is none.
    virtual QCoro::Task<int> updateTexture() = 0;
    // None when the stream has no video.
    virtual QCoro::Task<std::optional<QSize>> videoSize() = 0;
    virtual void setPlaybackState(EnginePlaybackState state) = 0;
    virtual qint64 position_ms() const = 0;
    // The last rendered picture.
    virtual QImage picture() const = 0;
    // Ends playback; pending prepare and size requests complete as failed.
    virtual void dispose() = 0;

Q_SIGNALS:
    void stateChanged(kelzo::streams::EnginePlaybackState now, kelzo::streams::EnginePlaybackState before);
    void mediaStatusChanged(int now, int before);
    void mediaEvent(const QString &category, const QString &detail, int code);
    void pictureUpdated();
};

using EngineLogHandler = std::function<void(EngineLogLevel level, const QString &line, StreamEnginePlayer *source)>;

class StreamEngine : public VideoEngine
{
public:
    // Throws KelzoException when no player can be made.
    virtual std::unique_ptr<StreamEnginePlayer> createPlayer() = 0;
    virtual void setLogHandler(EngineLogHandler handler) = 0;
};

} // namespace kelzo::streams
