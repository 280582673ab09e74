// Writing the staged layout and playlist: shown at once, sent in turn, and read back once the writes settle.
#include "core/remotes/decoders/page_controller.h"

#include "core/common/error_text.h"

#include <QPointer>
#include <QCoro/QCoroSignal>

namespace kelzo::decoders {

QCoro::Task<> VlmDecoderPageController::applyDesired(bool force)
{
    if (syncing())
        co_return;
    if (!dirty() && !force)
        co_return;
    const bool layout = layoutDirty();
    const bool playlist = playlistDirty();
    const std::optional<VlmLayoutPreset> preset = m_selectedPreset;
    const QStringList uris = m_desiredUris;
    const QList<VlmPlaylistUri> slotList = slotsForSave();
    const std::shared_ptr<VlmDecoderCgi> client = m_client;
    QPointer<VlmDecoderPageController> self(this);

    const auto report = [self](const VlmCgiResult &result, const QString &success) {
        if (!self || !self->m_open)
            return false;
        if (result.ok) {
            self->toast(success, true);
            return true;
        }
        self->toast(result.message && !result.message->isEmpty() ? *result.message : QStringLiteral("Apply failed"),
                    false);
        return false;
    };

    if ((layout || force) && preset) {
        const bool includePlaylist = force || playlist || preset->playlist.has_value();
        VlmLayoutPreset toSend = *preset;
        toSend.playlist = includePlaylist ? std::optional(slotList) : std::nullopt;
        const VlmVopos expected = VlmDecoderRmw::applyPreset(baseVoposForStage(), *preset);
        auto optimistic = [this, preset, expected, includePlaylist, uris, slotList] {
            m_selectedPreset = preset;
            m_appliedPreset = preset;
            m_desiredVopos = expected;
            m_liveVopos = expected;
            if (includePlaylist) {
                m_liveUris = uris;
                m_liveSlots = slotList;
                m_desiredSlots.reset();
                m_desiredUris = uris;
            }
            ensureWindowSelection();
        };
        auto write = [client, toSend, report]() -> QCoro::Task<bool> {
            const VlmCgiResult result = co_await client->applyLayoutPreset(toSend);
            co_return report(result, QStringLiteral("Applied “") + toSend.label + QStringLiteral("”"));
        };
        co_await runOptimisticWrite(optimistic, write);
    } else if (playlist || force) {
        auto optimistic = [this, uris] {
            m_liveUris = uris;
            QList<VlmPlaylistUri> slotList;
            for (int i = 0; i < 4; ++i) {
                VlmPlaylistUri slot = i < m_liveSlots.size() ? m_liveSlots.at(i) : VlmPlaylistUri{};
                slot.uri = uris.value(i);
                slotList.append(slot);
            }
            m_liveSlots = slotList;
            m_desiredSlots.reset();
        };
        auto write = [client, uris, report]() -> QCoro::Task<bool> {
            const VlmCgiResult result = co_await client->applyPlaylistUris(uris);
            co_return report(result, QStringLiteral("Playlist applied"));
        };
        co_await runOptimisticWrite(optimistic, write);
    }
}

QCoro::Task<> VlmDecoderPageController::runOptimisticWrite(std::function<void()> optimistic,
                                                           std::function<QCoro::Task<bool>()> write)
{
    const bool wasIdle = m_gate.pendingWrites() == 0;
    m_gate.beginOptimistic();
    optimistic();
    Q_EMIT changed();
    if (wasIdle)
        m_pollHold = m_device->holdPolling();

    QPointer<VlmDecoderPageController> self(this);
    const quint64 turn = m_nextWriteTurn++;
    while (m_servingWriteTurn != turn) {
        co_await qCoro(this, &VlmDecoderPageController::writesSettled);
        if (!self)
            co_return;
    }

    bool ok = false;
    QString failure;
    try {
        ok = co_await write();
    } catch (const std::exception &e) {
        failure = errorText(e);
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        ok = false;
        toast(QStringLiteral("Write failed: ") + failure, false);
    }
    m_gate.endWrite();
    if (m_open)
        Q_EMIT changed();
    if (m_open && m_gate.pendingWrites() == 0) {
        m_pollHold.release();
        restartPolling();
        if (ok && (m_pollMode == VlmPollMode::off || m_pollMode == VlmPollMode::load)) {
            if (!m_refreshQueued) {
                schedulePersistCurrentState();
            } else {
                const bool force = m_queuedForcePlaylist;
                m_refreshQueued = m_queuedForcePlaylist = false;
                co_await refreshFromDevice(force);
            }
        } else {
            co_await refreshFromDevice(true);
        }
    } else if (m_open && (!ok || (m_pollMode != VlmPollMode::off && m_pollMode != VlmPollMode::load))) {
        m_refreshQueued = m_queuedForcePlaylist = true;
    } else if (!m_open && m_gate.pendingWrites() == 0) {
        m_pollHold.release();
    }
    if (!self)
        co_return;
    ++m_servingWriteTurn;
    Q_EMIT writesSettled();
}

} // namespace kelzo::decoders
