#include "core/streams/stream_engine_registry.h"

#include "core/streams/engine_stream_video_player.h"
#include "core/streams/stream_url.h"
#include "platform/platform_services.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace kelzo::streams {

namespace {

constexpr int kRecentEngineErrors = 16;

// Logs the engine's line; gives back the trimmed line when it tells of a failure.
std::optional<QString> logEngineLine(EngineLogLevel level, const QString &rawLine)
{
    QString line = rawLine;
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    const QString shown = QStringLiteral("[mpv] ") + redactStreamUrl(line);
    switch (level) {
    case EngineLogLevel::error:
    case EngineLogLevel::warning: qWarning().noquote() << shown; break;
    case EngineLogLevel::info: qInfo().noquote() << shown; break;
    case EngineLogLevel::debug:
    case EngineLogLevel::all: qDebug().noquote() << shown; break;
    case EngineLogLevel::off: return std::nullopt;
    }
    if (line.isEmpty() || line == QLatin1String("state not changed!"))
        return std::nullopt;
    if (level != EngineLogLevel::error && level != EngineLogLevel::warning
        && !EngineStreamVideoPlayer::isFfmpegFailureLine(line))
        return std::nullopt;
    return line;
}

} // namespace

StreamEngineRegistry::StreamEngineRegistry(PlatformServices &platform, QObject *parent)
    : QObject(parent), m_platform(platform)
{
}

StreamEngine *StreamEngineRegistry::availableEngine() const
{
    auto *engine = dynamic_cast<StreamEngine *>(m_platform.get<VideoEngine>());
    return engine && engine->available() ? engine : nullptr;
}

StreamEngineRegistry::~StreamEngineRegistry() = default;

void StreamEngineRegistry::init()
{
    if (m_registered)
        return;
    m_registered = true;
    QTimer::singleShot(0, this, [this] {
        try {
            if (StreamEngine *engine = availableEngine()) {
                // The engine may outlive this registry; its lines are then only logged.
                engine->setLogHandler([registry = QPointer<StreamEngineRegistry>(this)](
                                          EngineLogLevel level, const QString &line, StreamEnginePlayer *source) {
                    if (registry)
                        registry->onEngineLog(level, line, source);
                    else
                        logEngineLine(level, line);
                });
            } else {
                qDebug().noquote() << "[stream] no playback engine registered; previews will report it";
            }
        } catch (const std::exception &e) {
            qDebug().noquote() << "[stream] setting the engine log handler failed:" << e.what();
        }
    });
}

std::unique_ptr<StreamVideoPlayer> StreamEngineRegistry::createPlayer()
{
    return std::make_unique<EngineStreamVideoPlayer>(*this);
}

void StreamEngineRegistry::onEngineLog(EngineLogLevel level, const QString &rawLine, StreamEnginePlayer *source)
{
    const std::optional<QString> line = logEngineLine(level, rawLine);
    if (!line)
        return;
    // A line from a player's own engine is that player's; a line of the shared
    // decoder library belongs to the one open under way, if only one is.
    const EngineStreamVideoPlayer *owner = source ? m_engineOwners.value(source, nullptr)
                                                  : (m_inFlightOpens.size() == 1 ? m_inFlightOpens.first().player : nullptr);
    m_recentEngineErrors.append({QDateTime::currentDateTime(), *line, owner});
    while (m_recentEngineErrors.size() > kRecentEngineErrors)
        m_recentEngineErrors.removeFirst();
}

const StreamEngineRegistry::InFlightOpen *StreamEngineRegistry::inFlightOf(const EngineStreamVideoPlayer *player) const
{
    for (const auto &entry : m_inFlightOpens)
        if (entry.player == player)
            return &entry;
    return nullptr;
}

void StreamEngineRegistry::beginOpen(const EngineStreamVideoPlayer *player, int generation)
{
    endOpen(player);
    m_inFlightOpens.append({player, generation, QDateTime::currentDateTime()});
}

void StreamEngineRegistry::endOpen(const EngineStreamVideoPlayer *player)
{
    m_inFlightOpens.removeIf([player](const InFlightOpen &e) { return e.player == player; });
}

void StreamEngineRegistry::endOpenIf(const EngineStreamVideoPlayer *player, int generation)
{
    const InFlightOpen *entry = inFlightOf(player);
    if (entry && entry->generation == generation)
        endOpen(player);
}

void StreamEngineRegistry::adoptEngine(const StreamEnginePlayer *engine, const EngineStreamVideoPlayer *owner)
{
    m_engineOwners.insert(engine, owner);
}

void StreamEngineRegistry::releaseEngine(const StreamEnginePlayer *engine)
{
    m_engineOwners.remove(engine);
}

void StreamEngineRegistry::forgetPlayer(const EngineStreamVideoPlayer *player)
{
    for (auto &record : m_recentEngineErrors)
        if (record.owner == player)
            record.owner = nullptr;
}

QStringList StreamEngineRegistry::ownErrorLines(const EngineStreamVideoPlayer *player, int maxLines) const
{
    const InFlightOpen *entry = inFlightOf(player);
    if (!entry)
        return {};
    QStringList lines;
    for (auto it = m_recentEngineErrors.crbegin(); it != m_recentEngineErrors.crend() && lines.size() < maxLines; ++it) {
        if (it->time < entry->start)
            break;
        if (it->owner == player && !lines.contains(it->line))
            lines.prepend(it->line);
    }
    return lines;
}

} // namespace kelzo::streams
