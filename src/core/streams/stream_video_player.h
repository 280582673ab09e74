#pragma once

// The stream player every preview uses: plays one network address at a time,
// publishes its picture and reports playing, buffering, completion, position,
// first frame and errors. Errors never throw; they arrive on errorOccurred.
#include "core/streams/stream_video_options.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace kelzo::streams {

struct StreamVideoFrame {
    int textureId = 0;
    double width = 0;
    double height = 0;
};

struct StreamVideoState {
    bool playing = false;
    bool buffering = false;
    bool completed = false;
    std::optional<int> width;
    std::optional<int> height;
};

class StreamVideoPlayer : public QObject
{
    Q_OBJECT
public:
    virtual void open(const QString &url, const StreamVideoOptions &options) = 0;
    virtual void stop() = 0;
    // Ends the player for good; the owner deletes it afterwards.
    virtual void dispose() = 0;

    virtual std::optional<StreamVideoFrame> frame() const = 0;
    virtual const StreamVideoState &state() const = 0;
    virtual QImage picture() const = 0;
    virtual bool isDisposed() const = 0;

Q_SIGNALS:
    void playingChanged(bool playing);
    void bufferingChanged(bool buffering);
    void completedChanged(bool completed);
    void positionChanged(qint64 position_ms);
    // Once per open, at its first frame.
    void firstFrame(int width);
    void errorOccurred(const QString &message);
    void frameChanged();
    void pictureUpdated();
    void closed();
};

} // namespace kelzo::streams
