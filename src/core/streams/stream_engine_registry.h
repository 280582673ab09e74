#pragma once

// What the stream players of one application context share: which engine
// player each of them drives, the opens under way and the engine's recent
// error lines, so that a failure is reported with the lines of its own engine.
#include "core/streams/stream_video_player.h"
#include "platform/stream_engine.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

namespace kelzo {
class PlatformServices;
}

namespace kelzo::streams {

class EngineStreamVideoPlayer;

class StreamEngineRegistry : public QObject
{
    Q_OBJECT
public:
    // The engine is the video engine registered in `platform`.
    explicit StreamEngineRegistry(PlatformServices &platform, QObject *parent = nullptr);
    ~StreamEngineRegistry() override;

    // The registered engine when it can play, else nullptr.
    StreamEngine *availableEngine() const;

    // Registers the engine's log handler; once, at start-up.
    void init();
    std::unique_ptr<StreamVideoPlayer> createPlayer();

    // The engine lines of the process; source is the engine player that wrote them.
    void onEngineLog(EngineLogLevel level, const QString &line, StreamEnginePlayer *source);

    void beginOpen(const EngineStreamVideoPlayer *player, int generation);
    void endOpen(const EngineStreamVideoPlayer *player);
    // Ends the player's open only while it is still the one of that generation.
    void endOpenIf(const EngineStreamVideoPlayer *player, int generation);
    void adoptEngine(const StreamEnginePlayer *engine, const EngineStreamVideoPlayer *owner);
    void releaseEngine(const StreamEnginePlayer *engine);
    // A disposed player's lines stay for the others' counts but name no owner.
    void forgetPlayer(const EngineStreamVideoPlayer *player);
    // The newest distinct lines of the player's own engine since its open began.
    QStringList ownErrorLines(const EngineStreamVideoPlayer *player, int maxLines) const;

private:
    struct InFlightOpen {
        const EngineStreamVideoPlayer *player;
        int generation;
        QDateTime start;
    };
    struct EngineErrorRecord {
        QDateTime time;
        QString line;
        const EngineStreamVideoPlayer *owner;
    };

    const InFlightOpen *inFlightOf(const EngineStreamVideoPlayer *player) const;

    PlatformServices &m_platform;
    QList<InFlightOpen> m_inFlightOpens;
    QList<EngineErrorRecord> m_recentEngineErrors;
    QHash<const StreamEnginePlayer *, const EngineStreamVideoPlayer *> m_engineOwners;
    bool m_registered = false;
};

} // namespace kelzo::streams
