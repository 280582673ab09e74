#include "core/devices/kv751/endpoint_controller.h"

#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/kv751/zuze_packets.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>
#include <QSet>

namespace kelzo::kv751 {

namespace {

constexpr quint16 kSpecPort = Ip694Ports::spec;
constexpr quint16 kBindPort = Ip694Ports::bind;
constexpr quint16 kRawPort = Ip694Ports::raw;

const LayoutCell *cellAt(const LayoutCells &cells, int index)
{
    for (const LayoutCell &cell : cells)
        if (cell.index == index)
            return &cell;
    return nullptr;
}

const Ip694Source *sourceWithId(const QList<Ip694Source> &sources, const QString &id)
{
    if (id.isEmpty())
        return nullptr;
    for (const Ip694Source &s : sources)
        if (s.id == id)
            return &s;
    return nullptr;
}

const Json &firstWindow(const Json &body)
{
    return body["video channels"][0]["wnds"][0];
}

// Which sends of one operation were echoed, and the first network card seen.
struct WireNotes {
    QStringList notes;
    std::optional<QString> nic;
    bool listened = false;
    bool heard = false;

    void note(const QString &label, const Ip694SendOutcome &outcome)
    {
        if (!nic && outcome.bindIp)
            nic = outcome.bindIp;
        if (!outcome.listenedForEcho)
            return;
        listened = true;
        heard = heard || outcome.heardEcho();
        notes << label + (outcome.heardEcho() ? QStringLiteral("✓") : QStringLiteral("✗"));
    }
    QString notesText() const { return notes.isEmpty() ? QString() : QStringLiteral(" · ") + notes.join(u' '); }
    QString nicText() const { return nic ? QStringLiteral(" · nic=") + *nic : QString(); }
    bool missingEcho() const
    {
        return std::any_of(notes.begin(), notes.end(), [](const QString &n) { return n.endsWith(QStringLiteral("✗")); });
    }
    // Frames waited for an echo and not one came back: the decoder did not
    // hear this operation, so nothing it did may be recorded.
    bool nothingEchoed() const { return listened && !heard; }
};

Ip694OpsResult unheard(const QString &ip, int batches, int phases)
{
    return Ip694OpsResult{false,
                          QStringLiteral("No answer from the decoder at %1 — check its address, decoder channel and "
                                         "network card, then apply again")
                              .arg(ip),
                          true, batches, phases};
}

} // namespace

Ip694EndpointController::Ip694EndpointController(DeviceItem &item, Ip694EndpointServices &services, bool persist,
                                                 std::shared_ptr<Ip694EndpointTransport> transport)
    : m_item(item), m_services(services), m_persist(persist), m_transport(std::move(transport))
{
    if (!m_transport)
        m_transport = std::make_shared<Ip694UdpEndpointTransport>(m_services.bindResolver);
}

QString Ip694EndpointController::address() const
{
    return m_item.ipaddr.isSet() ? m_item.ipaddr.get().trimmed() : QString();
}

std::optional<Ip694OpsResult> Ip694EndpointController::missingTarget() const
{
    if (decoderChannel().isEmpty() || address().isEmpty())
        return Ip694OpsResult::failure(QStringLiteral("Decoder IP or channel not set"));
    return std::nullopt;
}

QCoro::Task<KeyedTurns::Turn> Ip694EndpointController::takeTurn()
{
    const qint64 id = m_item.id.isSet() ? m_item.id.get() : -1;
    // A record not stored yet takes its turns by its address in memory.
    const quint64 key = id >= 0 ? quint64(id) : quint64(reinterpret_cast<quintptr>(&m_item)) | (quint64(1) << 63);
    KeyedTurns::Turn turn = co_await m_services.decoderTurns.acquire(key);
    co_return turn;
}

QCoro::Task<> Ip694EndpointController::save()
{
    if (m_persist)
        co_await m_services.saves.persist(m_item);
}

QCoro::Task<> Ip694EndpointController::pause(std::chrono::milliseconds delay)
{
    if (delay.count() > 0)
        co_await QCoro::sleepFor(delay);
}

QCoro::Task<Ip694SendOutcome> Ip694EndpointController::send(Json body, quint16 port, bool listenForEcho)
{
    const Ip694SendOutcome outcome = co_await m_transport->sendZuze(std::move(body), address(), port, listenForEcho);
    co_return outcome;
}

// ---- apply ---------------------------------------------------------------------

QCoro::Task<Ip694OpsResult> Ip694EndpointController::apply(bool forceRebind)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    const Ip694OpsResult result = co_await applyInTurn(forceRebind);
    co_return result;
}

// One apply of the desired scene: what it starts from, what it decided and
// what the decoder was sent, carried from step to step.
struct Ip694EndpointController::ApplyPass {
    struct PlanEntry {
        LayoutCell cell;
        Ip694Source source;
    };

    QString ch;
    QString ip;
    DesiredScene desired;
    LayoutCells panes;
    QList<Ip694Source> library;
    std::optional<LastAppliedScene> applied;
    bool forceReopen = false;
    QString closeChannel;

    QList<AppliedWindow> closeList;
    QList<AppliedWindow> kept;
    QList<PlanEntry> plan;
    QList<AppliedWindow> opened;
    bool skipAll = false;

    WireNotes wire;
    QStringList errors;
    QSet<qint64> closeFailed;
    int batches = 0;
    int phases = 0;

    bool closing(const AppliedWindow &w) const
    {
        return std::any_of(closeList.begin(), closeList.end(), [&w](const AppliedWindow &c) { return c.handle == w.handle; });
    }
};

QCoro::Task<Ip694OpsResult> Ip694EndpointController::applyInTurn(bool forceRebind)
{
    ApplyPass pass;
    pass.ch = decoderChannel();
    pass.ip = address();
    if (pass.ch.isEmpty() || pass.ip.isEmpty())
        co_return Ip694OpsResult::failure(QStringLiteral("Decoder IP or channel not set"));

    const QString dataBefore = m_item.data.isSet() ? m_item.data.get() : QString();
    pass.library = sources();
    if ((m_item.data.isSet() ? m_item.data.get() : QString()) != dataBefore)
        co_await save();
    pass.desired = desired();
    if (pass.desired.isClearTemplate()) {
        const Ip694OpsResult cleared = co_await applyClearManaged(pass.desired);
        co_return cleared;
    }
    pass.panes = pass.desired.layout().cells;
    if (pass.panes.isEmpty())
        co_return Ip694OpsResult::failure(QStringLiteral("Layout has no panes"));

    pass.applied = lastApplied();
    const std::optional<LastAppliedScene> &applied = pass.applied;
    const bool layoutChanged =
        !applied
        || !Ip694LayoutCatalog::sameCells(pass.panes, Ip694LayoutCatalog::resolve(applied->cells, applied->templateId).cells);
    pass.forceReopen = forceRebind || needsFullReopen || layoutChanged || (applied && applied->canvas != pass.desired.canvas);
    pass.closeChannel = applied && !applied->decoderChannel.isEmpty() ? applied->decoderChannel : pass.ch;

    QStringList assigned;
    for (const auto &[slot, id] : pass.desired.slotMap.entries())
        if (id && !id->isEmpty())
            assigned << QStringLiteral("s%1=%2").arg(slot).arg(*id);
    qInfo().noquote() << QStringLiteral("Ip694Apply start ip=%1 ch=%2 tpl=%3 canvas=%4 forceReopen=%5%6%7 slotValues=[%8]")
                             .arg(pass.ip, pass.ch, pass.desired.templateId, Ip694CanvasX::info(pass.desired.canvas).label,
                                  pass.forceReopen ? QStringLiteral("true") : QStringLiteral("false"),
                                  needsFullReopen ? QStringLiteral(" (session)") : QString(),
                                  forceRebind ? QStringLiteral(" (long-press)") : QString(), assigned.join(u','));

    co_await closeWindows(pass);
    planOpens(pass);
    co_await openWindows(pass);

    if (pass.wire.nothingEchoed()) {
        // The record still describes what the decoder had; the next apply
        // reopens everything.
        qInfo().noquote() << QStringLiteral("Ip694Apply: no echo at all — nothing recorded") + pass.wire.notesText()
                                 + pass.wire.nicText();
        co_return unheard(pass.ip, pass.batches, pass.phases);
    }
    if (!pass.skipAll)
        co_await recordApplied(pass);
    co_return finishApply(pass);
}

// Closes what the new scene does not keep: the windows' placements, then
// the stream binds behind them.
QCoro::Task<> Ip694EndpointController::closeWindows(ApplyPass &pass)
{
    if (pass.applied) {
        for (const AppliedWindow &w : pass.applied->windows) {
            bool close = pass.forceReopen;
            if (!close) {
                const std::optional<QString> slot = pass.desired.slotMap.value(w.slotIndex);
                const Ip694Source *source = slot ? sourceWithId(pass.library, *slot) : nullptr;
                close = !cellAt(pass.panes, w.slotIndex) || !slot || slot->isEmpty() || !source || !w.matchesSource(*source);
            }
            if (close)
                pass.closeList.append(w);
        }
    }
    if (pass.closeList.isEmpty())
        co_return;
    pass.phases += 2;
    QList<qint64> handles;
    for (const AppliedWindow &w : pass.closeList)
        handles << w.handle;
    for (const QList<qint64> &chunk : Ip694ZuzePackets::chunkSpecCloses(pass.closeChannel, handles)) {
        const Ip694SendOutcome outcome =
            co_await send(Ip694ZuzePackets::closeSpecBatch(pass.closeChannel, chunk), kSpecPort, true);
        pass.wire.note(QStringLiteral("closeSpec×%1").arg(chunk.size()), outcome);
        if (outcome.ok) {
            ++pass.batches;
        } else {
            for (const qint64 h : chunk)
                pass.closeFailed.insert(h);
            pass.errors << QStringLiteral("closeSpec batch: ") + outcome.error.value_or(QString());
        }
        co_await pause(interFrameDelay);
    }
    QList<BindClose> bindCloses;
    for (const AppliedWindow &w : pass.closeList)
        if (!w.encoderChannel.isEmpty())
            bindCloses << BindClose{w.handle, w.wireSourceChannel(), w.streamKey};
    for (const QList<BindClose> &chunk : Ip694ZuzePackets::chunkBindCloses(bindCloses)) {
        const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::closeBindBatch(chunk), kBindPort, true);
        pass.wire.note(QStringLiteral("closeBind×%1@%2").arg(chunk.size()).arg(pass.ip), outcome);
        ++pass.batches;
        co_await pause(interFrameDelay);
    }
}

// Which windows stay as they are, and which panes open which source; a
// source that cannot be opened is an error of its own.
void Ip694EndpointController::planOpens(ApplyPass &pass) const
{
    if (pass.applied && !pass.forceReopen) {
        for (const AppliedWindow &w : pass.applied->windows)
            if (!pass.closing(w))
                pass.kept << w;
    }
    pass.skipAll = pass.forceReopen && !pass.closeFailed.isEmpty();
    if (pass.skipAll) {
        pass.errors << QStringLiteral("Could not open windows — close step failed during layout change");
    } else {
        for (const LayoutCell &cell : pass.panes) {
            const std::optional<QString> slot = pass.desired.slotMap.value(cell.index);
            if (!slot)
                continue;
            const bool showing = std::any_of(pass.kept.begin(), pass.kept.end(), [&](const AppliedWindow &w) {
                return w.slotIndex == cell.index && w.sourceId == *slot;
            });
            if (showing)
                continue;
            const qint64 handle = Ip694ZuzePackets::handleOf(cell.index);
            if (pass.closeFailed.contains(handle)) {
                pass.errors << QStringLiteral("Could not open window %1: close step failed").arg(handle);
                continue;
            }
            const Ip694Source *source = sourceWithId(pass.library, *slot);
            if (!source) {
                pass.errors << QStringLiteral("Missing source %1 for slot %2").arg(*slot).arg(cell.index);
                continue;
            }
            if (const std::optional<QString> missing = missingForOpen(*source)) {
                pass.errors << *missing;
                continue;
            }
            pass.plan << ApplyPass::PlanEntry{cell, *source};
        }
    }
    qInfo().noquote() << QStringLiteral("Ip694Apply open plan: %1 cell(s) (skipAll=%2 closeFails=%3)")
                             .arg(pass.plan.size())
                             .arg(pass.skipAll ? QStringLiteral("true") : QStringLiteral("false"))
                             .arg(pass.closeFailed.size());
}

// What a source lacks before a window can show it.
std::optional<QString> Ip694EndpointController::missingForOpen(const Ip694Source &source)
{
    if (source.kind == Ip694SourceKind::stream) {
        if (source.rtspUrl.isEmpty())
            return QStringLiteral("Source %1 needs a stream URL").arg(source.id);
        if (source.encoderChannel.isEmpty())
            return QStringLiteral("Source %1 is incomplete").arg(source.id);
        if (source.streamDestIp().isEmpty())
            return QStringLiteral("Source %1 needs a host").arg(source.id);
        return std::nullopt;
    }
    if (source.encoderChannel.isEmpty())
        return QStringLiteral("Source %1 needs an encoder channel").arg(source.id);
    if (source.encoderIp.isEmpty())
        return QStringLiteral("Source %1 needs an encoder IP").arg(source.id);
    return std::nullopt;
}

// Opens the planned windows: their placements, then their stream binds; a
// failed bind batch closes the placements again.
QCoro::Task<> Ip694EndpointController::openWindows(ApplyPass &pass)
{
    int reused = 0;
    for (const ApplyPass::PlanEntry &entry : pass.plan) {
        const qint64 handle = Ip694ZuzePackets::handleOf(entry.cell.index);
        if (std::any_of(pass.closeList.begin(), pass.closeList.end(),
                        [handle](const AppliedWindow &w) { return w.handle == handle; }))
            ++reused;
    }
    if (reused > 0) {
        qInfo().noquote() << QStringLiteral("Ip694Apply reuse settle 2s for %1 handle(s)").arg(reused);
        co_await pause(reuseSettleDelay);
    }
    if (pass.plan.isEmpty())
        co_return;
    pass.phases += 2;
    // The binds carry the stream passwords, which the record does not.
    QList<Ip694Source> forBind;
    for (const ApplyPass::PlanEntry &entry : pass.plan)
        forBind << entry.source;
    const qint64 recordId = m_item.id.isSet() ? m_item.id.get() : -1;
    if (m_services.secrets && recordId >= 0) {
        const QList<Ip694Source> withPasswords =
            co_await Ip694SourceSecrets::withPasswords(*m_services.secrets, recordId, forBind);
        forBind = withPasswords;
    }
    QList<OpenPair> pairs;
    QList<SpecPane> specPanes;
    for (qsizetype i = 0; i < pass.plan.size(); ++i) {
        const ApplyPass::PlanEntry &entry = pass.plan.at(i);
        const OpenPair pair = Ip694ZuzePackets::openPair(pass.desired.canvas, entry.cell, pass.ch, pass.ip, forBind.at(i));
        pairs << pair;
        const Json &window = firstWindow(pair.spec);
        specPanes << SpecPane{entry.cell, QString::fromStdString(window["pos"].get<std::string>()),
                              QString::fromStdString(window["src"].get<std::string>())};
        qInfo().noquote() << QStringLiteral("Ip694Apply open slot=%1 kind=%2 src=%3 dest=%4 rtsp=%5")
                                 .arg(entry.cell.index)
                                 .arg(Ip694SourceKindX::wire(entry.source.kind), entry.source.id,
                                      entry.source.streamDestIp(),
                                      Ip694Source::streamAddrForBind(entry.source.effectiveStreamAddr()));
    }
    for (const QList<SpecPane> &chunk : Ip694ZuzePackets::chunkSpecPanes(pass.ch, specPanes)) {
        const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::specOpenBatch(pass.ch, chunk), kSpecPort, true);
        pass.wire.note(QStringLiteral("Spec×%1").arg(chunk.size()), outcome);
        if (!outcome.ok) {
            pass.errors << QStringLiteral("spec batch: ") + outcome.error.value_or(QString());
            co_return;
        }
        co_await pause(interFrameDelay);
        ++pass.batches;
    }
    QList<Json> binds;
    for (const OpenPair &pair : pairs)
        binds << pair.bind;
    for (const QList<Json> &chunk : Ip694ZuzePackets::chunkBindBodies(binds)) {
        const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::bindOpenBatch(chunk), kBindPort, true);
        pass.wire.note(QStringLiteral("Bind×%1@%2").arg(chunk.size()).arg(pass.ip), outcome);
        if (!outcome.ok) {
            pass.errors << QStringLiteral("bind batch @%1: %2").arg(pass.ip, outcome.error.value_or(QString()));
            QList<qint64> rollback;
            for (const ApplyPass::PlanEntry &entry : pass.plan)
                rollback << Ip694ZuzePackets::handleOf(entry.cell.index);
            for (const QList<qint64> &closeChunk : Ip694ZuzePackets::chunkSpecCloses(pass.ch, rollback)) {
                const Ip694SendOutcome closed =
                    co_await send(Ip694ZuzePackets::closeSpecBatch(pass.ch, closeChunk), kSpecPort, false);
                Q_UNUSED(closed);
            }
            co_return;
        }
        co_await pause(interFrameDelay);
        ++pass.batches;
    }
    for (const ApplyPass::PlanEntry &entry : pass.plan) {
        const Ip694Source &s = entry.source;
        AppliedWindow w;
        w.slotIndex = entry.cell.index;
        w.handle = Ip694ZuzePackets::handleOf(entry.cell.index);
        w.streamKey = Ip694ZuzePackets::streamKeyOf(entry.cell.index);
        w.sourceId = s.id;
        w.encoderChannel =
            s.kind == Ip694SourceKind::tx ? Ip694ChannelInput::commitEncoderChannel(s.encoderChannel) : s.encoderChannel;
        w.encoderIp = s.streamDestIp();
        w.rtspUrl = s.effectiveStreamAddr();
        w.kind = s.kind;
        pass.opened << w;
    }
}

// The record of what the decoder now shows: windows whose close failed or
// that were never closed, the kept ones and the opened ones, one per handle.
QCoro::Task<> Ip694EndpointController::recordApplied(const ApplyPass &pass)
{
    QList<AppliedWindow> recorded;
    auto put = [&recorded](const AppliedWindow &w) {
        for (AppliedWindow &r : recorded) {
            if (r.handle == w.handle) {
                r = w;
                return;
            }
        }
        recorded << w;
    };
    if (!pass.closeFailed.isEmpty() && pass.applied) {
        for (const AppliedWindow &w : pass.applied->windows)
            if (pass.closeFailed.contains(w.handle) || !pass.closing(w))
                put(w);
    }
    for (const AppliedWindow &w : pass.kept)
        put(w);
    for (const AppliedWindow &w : pass.opened)
        put(w);
    LastAppliedScene record;
    record.templateId = pass.desired.templateId;
    for (const LayoutCell &cell : pass.panes)
        record.slotMap.set(cell.index, std::nullopt);
    for (const AppliedWindow &w : recorded)
        record.slotMap.set(w.slotIndex, w.sourceId);
    record.canvas = pass.desired.canvas;
    record.windows = recorded;
    record.appliedAtMs = QDateTime::currentMSecsSinceEpoch();
    record.decoderChannel = pass.ch;
    record.cells = pass.desired.cells;
    Ip694ScenePersistence::setLastApplied(m_item, record);
    co_await save();
}

Ip694OpsResult Ip694EndpointController::finishApply(const ApplyPass &pass)
{
    const WireNotes &wire = pass.wire;
    if (wire.missingEcho())
        qInfo().noquote() << QStringLiteral("Ip694Apply: missing echo(es) — Spec/Bind may not have reached the decoder "
                                            "(wrong NIC, IP, or channel). Notes:")
                                 + wire.notesText() + wire.nicText();
    const bool reached = !pass.kept.isEmpty() || !pass.opened.isEmpty() || pass.batches > 0;
    if (!pass.errors.isEmpty()) {
        if (reached)
            needsFullReopen = false;
        const QString message = pass.errors.join(QStringLiteral("; "));
        qInfo().noquote() << QStringLiteral("Ip694Apply done fail: ") + message + wire.notesText() + wire.nicText();
        return Ip694OpsResult{false, message, reached, pass.batches, pass.phases};
    }
    needsFullReopen = false;
    const qsizetype count = pass.kept.size() + pass.opened.size();
    const QString windows = count == 1 ? QStringLiteral("1 window") : QStringLiteral("%1 windows").arg(count);
    QString message = QStringLiteral("Applied %1 · %2").arg(pass.desired.templateId, windows);
    if (wire.missingEcho())
        message += QStringLiteral(" — confirm the display updated");
    qInfo().noquote() << QStringLiteral("Ip694Apply done ok: ") + message + wire.notesText() + wire.nicText();
    return Ip694OpsResult{true, message, false, pass.batches, pass.phases};
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::applyClearManaged(DesiredScene desired)
{
    const QString ch = decoderChannel();
    const QString ip = address();
    const std::optional<LastAppliedScene> applied = lastApplied();
    const QString closeChannel = applied && !applied->decoderChannel.isEmpty() ? applied->decoderChannel : ch;
    qInfo().noquote() << QStringLiteral("Ip694Apply clear ip=%1 ch=%2 closeCh=%3 managed=64").arg(ip, ch, closeChannel);
    WireNotes wire;
    QStringList errors;
    int count = 0;
    for (const QList<qint64> &chunk : Ip694ZuzePackets::chunkSpecCloses(closeChannel, LayoutCell::managedBandHandles())) {
        const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::closeSpecBatch(closeChannel, chunk), kSpecPort, true);
        wire.note(QStringLiteral("closeSpec×%1").arg(chunk.size()), outcome);
        if (outcome.ok)
            ++count;
        else
            errors << QStringLiteral("closeSpec batch: ") + outcome.error.value_or(QString());
        co_await pause(interFrameDelay);
    }
    QList<BindClose> bindCloses;
    if (applied) {
        for (const AppliedWindow &w : applied->windows)
            if (!w.encoderChannel.isEmpty())
                bindCloses << BindClose{w.handle, w.wireSourceChannel(), w.streamKey};
    }
    for (const QList<BindClose> &chunk : Ip694ZuzePackets::chunkBindCloses(bindCloses)) {
        const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::closeBindBatch(chunk), kBindPort, true);
        wire.note(QStringLiteral("closeBind×%1@%2").arg(chunk.size()).arg(ip), outcome);
        ++count;
        co_await pause(interFrameDelay);
    }
    const Ip694SendOutcome synced = co_await send(Ip694ZuzePackets::wndSync(closeChannel), kSpecPort, true);
    if (synced.ok)
        ++count;
    else
        errors << QStringLiteral("wndSync: ") + synced.error.value_or(QString());
    if (wire.nothingEchoed() && !synced.heardEcho())
        co_return unheard(ip, count, 3);
    if (!errors.isEmpty())
        co_return Ip694OpsResult{false, errors.join(QStringLiteral("; ")), count > 0, count, 3};
    LastAppliedScene record;
    record.templateId = QStringLiteral("clear");
    record.canvas = desired.canvas;
    record.appliedAtMs = QDateTime::currentMSecsSinceEpoch();
    record.decoderChannel = ch;
    Ip694ScenePersistence::setLastApplied(m_item, record);
    needsFullReopen = false;
    co_await save();
    qInfo().noquote() << QStringLiteral("Ip694Apply clear done") + wire.notesText() + wire.nicText();
    co_return Ip694OpsResult{true, QStringLiteral("Display cleared"), false, count, 3};
}

DesiredScene Ip694EndpointController::restageAfterClear(const DesiredScene &previous) const
{
    const Ip694Canvas canvas = Ip694ScenePersistence::canvasOf(m_item);
    const LayoutCells panes = previous.layout().cells;
    if (previous.isClearTemplate() || panes.isEmpty())
        return DesiredScene::empty(canvas);
    DesiredScene d;
    d.templateId = previous.templateId;
    for (const LayoutCell &cell : panes)
        d.slotMap.set(cell.index, std::nullopt);
    d.canvas = canvas;
    d.cells = previous.cells;
    return d;
}

void Ip694EndpointController::persistEmptyShellAsLastApplied(const DesiredScene &desired)
{
    const std::optional<LastAppliedScene> current = lastApplied();
    LastAppliedScene shell;
    shell.templateId = desired.templateId;
    shell.slotMap = desired.slotMap;
    shell.canvas = desired.canvas;
    shell.appliedAtMs = current ? current->appliedAtMs : QDateTime::currentMSecsSinceEpoch();
    shell.decoderChannel = current ? current->decoderChannel : decoderChannel();
    shell.cells = desired.cells;
    Ip694ScenePersistence::setLastApplied(m_item, shell);
}

// ---- single operations ---------------------------------------------------------

QCoro::Task<Ip694OpsResult> Ip694EndpointController::clear()
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    const DesiredScene previous = desired();
    Ip694ScenePersistence::setDesired(m_item, DesiredScene::clear(Ip694ScenePersistence::canvasOf(m_item)));
    co_await save();
    const Ip694OpsResult result = co_await applyInTurn(false);
    if (result.ok) {
        const DesiredScene restaged = restageAfterClear(previous);
        Ip694ScenePersistence::setDesired(m_item, restaged);
        persistEmptyShellAsLastApplied(restaged);
    } else {
        Ip694ScenePersistence::setDesired(m_item, previous);
    }
    co_await save();
    co_return result;
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::setCanvas(Ip694Canvas canvas)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    const Ip694SendOutcome outcome = co_await send(Ip694ZuzePackets::setRes(canvas, decoderChannel()), kSpecPort, true);
    if (!outcome.ok)
        co_return Ip694OpsResult::failure(outcome.error.value_or(QStringLiteral("Could not set canvas")));
    const QString text = QStringLiteral("Display output set to ") + Ip694CanvasX::info(canvas).label;
    Ip694ScenePersistence::setCanvas(m_item, canvas);
    Ip694ScenePersistence::setDesired(m_item, desired().copyWith(canvas));
    co_await save();
    const std::optional<LastAppliedScene> applied = lastApplied();
    if (applied && !applied->windows.isEmpty()) {
        const Ip694OpsResult reapplied = co_await applyInTurn(true);
        if (!reapplied.ok)
            co_return Ip694OpsResult{false, text + QStringLiteral("; re-apply: ") + reapplied.message, true,
                                     reapplied.batchesSent, reapplied.phases};
        co_return Ip694OpsResult{true, text + QStringLiteral(" · windows refreshed"), false, reapplied.batchesSent,
                                 reapplied.phases};
    }
    co_return Ip694OpsResult::success(text);
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::sendConfig(Json body, QString done, QString fallback)
{
    const Ip694SendOutcome outcome = co_await send(std::move(body), kSpecPort, true);
    if (!outcome.ok)
        co_return Ip694OpsResult::failure(outcome.error.value_or(fallback));
    co_return Ip694OpsResult::success(done);
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::setOsdInfo(Ip694OsdColor color, Ip694OsdCorner corner)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    const QString done = QStringLiteral("Info OSD · %1 · %2").arg(Ip694OsdX::corner(corner).shortLabel, Ip694OsdX::colorLabel(color));
    const Ip694OpsResult result = co_await sendConfig(Ip694ZuzePackets::osdInfo(color, corner, decoderChannel()), done,
                                                      QStringLiteral("Could not set info OSD"));
    co_return result;
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::setIdOsd(bool on)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    const QString done = on ? QStringLiteral("Identification overlay on") : QStringLiteral("Identification overlay off");
    const Ip694OpsResult result = co_await sendConfig(Ip694ZuzePackets::idOsd(decoderChannel(), on), done,
                                                      QStringLiteral("Could not update identification overlay"));
    co_return result;
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::setDeviceName(QString name)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    const std::optional<QString> normalized = Ip694DeviceName::normalize(name);
    if (!normalized)
        co_return Ip694OpsResult::failure(QStringLiteral("Name must be 1–16 characters"));
    const Ip694OpsResult result = co_await sendConfig(Ip694ZuzePackets::deviceName(decoderChannel(), *normalized),
                                                      QStringLiteral("Name set to ") + *normalized,
                                                      QStringLiteral("Could not set device name"));
    co_return result;
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::reboot()
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    const Ip694SendOutcome outcome =
        co_await m_transport->sendRaw(ip694::Ip694Schd::buildCommand(decoderChannel(), 3), address(), kRawPort);
    if (!outcome.ok)
        co_return Ip694OpsResult::failure(outcome.error.value_or(QStringLiteral("Could not reboot decoder")));
    co_return Ip694OpsResult::success(QStringLiteral("Reboot sent — wait for the unit to come back"));
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::factoryReset()
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (const auto missing = missingTarget())
        co_return *missing;
    for (const QByteArray &frame : ip694::Ip694Schd::buildResetPair(decoderChannel())) {
        const Ip694SendOutcome outcome = co_await m_transport->sendRaw(frame, address(), kRawPort);
        if (!outcome.ok)
            co_return Ip694OpsResult::failure(outcome.error.value_or(QStringLiteral("Factory reset failed mid-sequence")));
        co_await pause(resetFrameGap);
    }
    co_return Ip694OpsResult::success(QStringLiteral("Factory reset sent — unit will return at 192.168.0.200"));
}

QCoro::Task<Ip694OpsResult> Ip694EndpointController::applyScene(SceneRecipe recipe)
{
    const KeyedTurns::Turn turn = co_await takeTurn();
    if (!recipe.sources.isEmpty()) {
        // The record keeps no stream password; the binds read them back from
        // the secret store, so a recipe's passwords go there first.
        const qint64 recordId = m_item.id.isSet() ? m_item.id.get() : -1;
        if (m_services.secrets && recordId >= 0) {
            QCoro::Task<bool> storing = Ip694SourceSecrets::storePasswords(*m_services.secrets, recordId, recipe.sources);
            if (!co_await std::move(storing))
                qWarning().noquote() << QStringLiteral("Ip694Apply stream passwords of device %1 were not stored").arg(recordId);
        }
        upsertSources(recipe.sources);
    }
    const std::optional<LayoutTemplate> layout = Ip694LayoutCatalog::byId(recipe.templateId);
    if (!layout)
        co_return Ip694OpsResult::failure(QStringLiteral("Unknown template ") + recipe.templateId);
    const bool carryOver = recipe.sources.isEmpty()
                           && std::all_of(recipe.slotMap.entries().begin(), recipe.slotMap.entries().end(),
                                          [](const SlotMap::Entry &e) { return !e.second; });
    const DesiredScene current = desired();
    const std::optional<LastAppliedScene> applied = lastApplied();
    const QList<Ip694Source> library = sources();
    DesiredScene next;
    next.templateId = layout->id;
    next.canvas = Ip694ScenePersistence::canvasOf(m_item);
    for (const LayoutCell &cell : layout->cells) {
        std::optional<QString> value;
        if (carryOver) {
            if (current.slotMap.contains(cell.index))
                value = current.slotMap.value(cell.index);
            else if (applied)
                value = applied->slotMap.value(cell.index);
            if (value && (value->isEmpty() || !sourceWithId(library, *value)))
                value.reset();
        } else {
            value = recipe.slotMap.value(cell.index);
        }
        next.slotMap.set(cell.index, value);
    }
    Ip694ScenePersistence::setDesired(m_item, next);
    co_await save();
    const Ip694OpsResult result = co_await applyInTurn(false);
    co_return result;
}

// ---- edits ---------------------------------------------------------------------

void Ip694EndpointController::upsertSources(const QList<Ip694Source> &list)
{
    Ip694ScenePersistence::setSources(m_item, Ip694ScenePersistence::mergeSources(sources(), list));
}

void Ip694EndpointController::setSourceLibrary(const QList<Ip694Source> &list)
{
    const QList<Ip694Source> library = Ip694Source::reconcileLibrary(sources(), list);
    Ip694ScenePersistence::setSources(m_item, library);
    DesiredScene d = desired();
    bool changed = false;
    for (const int slot : d.slotMap.keys()) {
        const std::optional<QString> id = d.slotMap.value(slot);
        if (id && !id->isEmpty() && !sourceWithId(library, *id)) {
            d.slotMap.set(slot, std::nullopt);
            changed = true;
        }
    }
    if (changed)
        Ip694ScenePersistence::setDesired(m_item, d);
}

QString Ip694EndpointController::stickyMemoryKey(const DesiredScene &d) const
{
    if (const auto last = Ip694ScenePersistence::lastPresetIdOf(m_item))
        return *last;
    if (d.isFreeform())
        return QStringLiteral("custom");
    return d.templateId;
}

bool Ip694EndpointController::stickyWritesEnabled(const QString &key) const
{
    for (const Ip694ScenePreset &p : Ip694ScenePersistence::loadPresets(m_item))
        if (p.id == key && p.locked)
            return false;
    return true;
}

void Ip694EndpointController::rememberSticky(const QString &key, const SlotMap &slotValues)
{
    if (stickyWritesEnabled(key))
        Ip694ScenePersistence::rememberSlotsForTemplate(m_item, key, slotValues);
}

void Ip694EndpointController::assignSlot(int slot, std::optional<QString> sourceId)
{
    const DesiredScene d = desired().withSlot(slot, std::move(sourceId));
    Ip694ScenePersistence::setDesired(m_item, d);
    rememberSticky(stickyMemoryKey(d), d.slotMap);
}

void Ip694EndpointController::setDesiredFromPreset(const Ip694ScenePreset &preset, bool forceSaved)
{
    const DesiredScene current = desired();
    rememberSticky(stickyMemoryKey(current), current.slotMap);
    const std::optional<SlotMap> remembered =
        forceSaved || preset.locked ? std::nullopt : Ip694ScenePersistence::loadSlotsForTemplate(m_item, preset.id);
    const SlotMap &chosen = remembered ? *remembered : preset.slotMap;
    SlotMap slotValues;
    for (const LayoutCell &cell : preset.cells)
        slotValues.set(cell.index, chosen.value(cell.index));
    const DesiredScene next = preset.toDesired().copyWith(Ip694ScenePersistence::canvasOf(m_item), slotValues);
    Ip694ScenePersistence::setDesired(m_item, next);
    Ip694ScenePersistence::setLastPresetId(m_item, preset.id);
    if (forceSaved || !preset.locked)
        rememberSticky(preset.id, slotValues);
}

void Ip694EndpointController::discardDesiredToLastApplied()
{
    const Ip694Canvas canvas = Ip694ScenePersistence::canvasOf(m_item);
    const std::optional<LastAppliedScene> record = lastApplied();
    const bool clearRecord = record && Ip694LayoutCatalog::isClearTemplateId(record->templateId)
                             && !(record->cells && !record->cells->isEmpty());
    if (!record || clearRecord)
        Ip694ScenePersistence::setDesired(m_item, DesiredScene::empty(canvas));
    else
        Ip694ScenePersistence::setDesired(m_item, DesiredScene::fromApplied(*record).copyWith(canvas));
}

} // namespace kelzo::kv751
