// Applying the desired scene: closing what it drops, planning and opening its
// windows, then recording what the decoder now shows.
#include "core/devices/kv751/endpoint_controller.h"

#include "core/devices/kv751/endpoint_wire.h"
#include "core/devices/kv751/zuze_packets.h"

#include <QDateTime>
#include <QDebug>
#include <QSet>
#include <algorithm>

namespace kelzo::kv751 {

namespace {

// Points into the given list and is null when the layout has no pane with this index; the pointer
// lasts only as long as the list is unchanged.
const LayoutCell *cellAt(const LayoutCells &cells, int index)
{
    for (const LayoutCell &cell : cells)
        if (cell.index == index)
            return &cell;
    return nullptr;
}

// Needs a placement body with at least one channel and one window, since these lookups do not
// check. The reference lives as long as the body.
const Json &firstWindow(const Json &body)
{
    return body["video channels"][0]["wnds"][0];
}

} // namespace

// One apply of the desired scene: what it starts from, what it decided and
// what the decoder was sent, carried from step to step.
struct Ip694EndpointController::ApplyPass {
    // Holds copies, so the plan does not depend on the library list it was made from.
    struct PlanEntry {
        LayoutCell cell;
        Ip694Source source;
    };

    // Read once at the start, so the packets built later in the pass carry the same channel and
    // address even if the record changes during a wait.
    QString ch;
    QString ip;
    DesiredScene desired;
    LayoutCells panes;
    QList<Ip694Source> library;
    std::optional<LastAppliedScene> applied;
    bool forceReopen = false;
    QString closeChannel;

    // Each window of the last applied scene ends up in closeList or in kept. A forced reopen puts
    // them all in closeList and leaves kept empty.
    QList<AppliedWindow> closeList;
    QList<AppliedWindow> kept;
    QList<PlanEntry> plan;
    QList<AppliedWindow> opened;
    // When set, no window is opened and no new record is written.
    bool skipAll = false;

    WireNotes wire;
    QStringList errors;
    // Handles whose placement could not be closed and may still be on the display. Failed bind
    // closes are not entered here.
    QSet<qint64> closeFailed;
    // Packets sent, as reported in the result. A bind close counts even when it failed; the other
    // kinds count only on success.
    int batches = 0;
    // Closing adds two and opening adds two, for placements and binds, so a pass that does both
    // reports 4.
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

    // Reading the library may rewrite the record's data. Comparing before and after stores such a
    // change at once, so it is not lost if the apply stops below, and avoids a save when nothing
    // changed.
    const QString dataBefore = m_item.data.isSet() ? m_item.data.get() : QString();
    pass.library = sources();
    if ((m_item.data.isSet() ? m_item.data.get() : QString()) != dataBefore)
        co_await save();
    pass.desired = desired();
    // This scene opens no windows, so it leaves here and skips the closing, planning and opening
    // steps.
    if (pass.desired.isClearTemplate()) {
        const Ip694OpsResult cleared = co_await applyClearManaged(pass.desired);
        co_return cleared;
    }
    pass.panes = pass.desired.layout().cells;
    if (pass.panes.isEmpty())
        co_return Ip694OpsResult::failure(QStringLiteral("Layout has no panes"));

    pass.applied = lastApplied();
    const std::optional<LastAppliedScene> &applied = pass.applied;
    // Compares the cells themselves, not the template ids. With nothing applied before, the layout
    // counts as changed, yet there are no recorded windows to close.
    const bool layoutChanged =
        !applied
        || !Ip694LayoutCatalog::sameCells(pass.panes, Ip694LayoutCatalog::resolve(applied->cells, applied->templateId).cells);
    // A new canvas forces a reopen because window positions are worked out from the canvas, so
    // windows opened for the old one would no longer fit.
    pass.forceReopen = forceRebind || needsFullReopen || layoutChanged || (applied && applied->canvas != pass.desired.canvas);
    // Closes must name the channel the windows were opened on. If the record has since moved from
    // channel A to B, the closes go to A and the opens to B.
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

    // The order matters: planning reads the failed closes, and opening needs both the plan and the
    // close list to know which handles are being reused.
    co_await closeWindows(pass);
    planOpens(pass);
    co_await openWindows(pass);

    // Tested before recording, so a silent decoder does not overwrite the last known scene.
    if (pass.wire.nothingEchoed()) {
        // The record still describes what the decoder had; the next apply
        // reopens everything.
        qInfo().noquote() << QStringLiteral("Ip694Apply: no echo at all — nothing recorded") + pass.wire.notesText()
                                 + pass.wire.nicText();
        co_return decoderUnheard(pass.ip, pass.batches, pass.phases);
    }
    // After a skipped opening the old record stays, and finishApply reports the errors gathered so
    // far.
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
            // Without a forced reopen a window stays only if its pane still exists and its slot
            // names a source in the library that the window matches. Changing slot 1 from source A
            // to B therefore closes its window here, and planOpens opens it again under the same
            // handle.
            bool close = pass.forceReopen;
            if (!close) {
                const std::optional<QString> slot = pass.desired.slotMap.value(w.slotIndex);
                const Ip694Source *source = slot ? sourceWithId(pass.library, *slot) : nullptr;
                // The null tests must come before the last one, which dereferences the source.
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
    // Placements are closed in batches before the binds, and a pause follows each batch whether or
    // not it succeeded.
    for (const QList<qint64> &chunk : Ip694ZuzePackets::chunkSpecCloses(pass.closeChannel, handles)) {
        const Ip694SendOutcome outcome =
            co_await send(Ip694ZuzePackets::closeSpecBatch(pass.closeChannel, chunk), kSpecPort, true);
        pass.wire.note(QStringLiteral("closeSpec×%1").arg(chunk.size()), outcome);
        if (outcome.ok) {
            ++pass.batches;
        } else {
            // The outcome covers the whole batch, so every window in it is treated as still open.
            for (const qint64 h : chunk)
                pass.closeFailed.insert(h);
            pass.errors << QStringLiteral("closeSpec batch: ") + outcome.error.value_or(QString());
        }
        co_await pause(interFrameDelay);
    }
    QList<BindClose> bindCloses;
    // A window without an encoder channel has no bind to close. Windows whose placement close
    // failed are still included.
    for (const AppliedWindow &w : pass.closeList)
        if (!w.encoderChannel.isEmpty())
            bindCloses << BindClose{w.handle, w.wireSourceChannel(), w.streamKey};
    for (const QList<BindClose> &chunk : Ip694ZuzePackets::chunkBindCloses(bindCloses)) {
        // A failure is only noted for the log. It adds no error and does not keep the pane from
        // being opened.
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
    // On a forced reopen a window left from the old scene may lie across the new panes, so one
    // failed close stops every open. Otherwise only the pane concerned is passed over, in the loop
    // below.
    pass.skipAll = pass.forceReopen && !pass.closeFailed.isEmpty();
    if (pass.skipAll) {
        pass.errors << QStringLiteral("Could not open windows — close step failed during layout change");
    } else {
        for (const LayoutCell &cell : pass.panes) {
            const std::optional<QString> slot = pass.desired.slotMap.value(cell.index);
            // A pane without a source stays empty, which is not an error.
            if (!slot)
                continue;
            // Kept windows have already been matched against their source, so pane and source id
            // are enough here.
            const bool showing = std::any_of(pass.kept.begin(), pass.kept.end(), [&](const AppliedWindow &w) {
                return w.slotIndex == cell.index && w.sourceId == *slot;
            });
            if (showing)
                continue;
            // The handle depends only on the cell index, so a pane gets the same handle in each
            // apply and can be looked up among the failed closes.
            const qint64 handle = Ip694ZuzePackets::handleOf(cell.index);
            if (pass.closeFailed.contains(handle)) {
                pass.errors << QStringLiteral("Could not open window %1: close step failed").arg(handle);
                continue;
            }
            const Ip694Source *source = sourceWithId(pass.library, *slot);
            // Each problem skips only its own pane; the others are still planned, and the errors
            // are joined in the final message.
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
    // The tests run in order and only the first lack is reported. A stream needs a URL, a channel
    // and a host; the other kinds need an encoder channel and an encoder address.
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
    // Counts planned panes whose handle was closed in this pass. One such pane is enough for the
    // wait, which happens once for the whole plan; without it the open would follow right after
    // the close of the same handle. Unused handles are opened without waiting.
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
    // The value -1 marks a record without an id. Such a record, or a missing secret store, leaves
    // the sources as planned.
    const qint64 recordId = m_item.id.isSet() ? m_item.id.get() : -1;
    if (m_services.secrets && recordId >= 0) {
        // Only this list receives passwords. The plan keeps its sources without them, and it is
        // the plan that feeds the log lines and the record of opened windows.
        const QList<Ip694Source> withPasswords =
            co_await Ip694SourceSecrets::withPasswords(*m_services.secrets, recordId, forBind);
        forBind = withPasswords;
    }
    QList<OpenPair> pairs;
    QList<SpecPane> specPanes;
    // Walks the plan and forBind by the same index, so both must keep the same length and order.
    for (qsizetype i = 0; i < pass.plan.size(); ++i) {
        const ApplyPass::PlanEntry &entry = pass.plan.at(i);
        const OpenPair pair = Ip694ZuzePackets::openPair(pass.desired.canvas, entry.cell, pass.ch, pass.ip, forBind.at(i));
        pairs << pair;
        // Position and source are read back from the pane's own body, so the batch carries the
        // same values as the pair it belongs to.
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
        // Ends the opening before any bind is sent, and with pass.opened still empty none of the
        // planned windows is recorded.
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
            // Takes in the whole plan, also panes whose binds went through in an earlier batch,
            // because none of them will be recorded as opened.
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
    // Reached only when every placement and bind batch succeeded, so the plan is recorded as
    // opened in full or not at all.
    for (const ApplyPass::PlanEntry &entry : pass.plan) {
        const Ip694Source &s = entry.source;
        // A later pass reads these fields to decide whether the window still matches its source,
        // and to close its placement by handle and its bind by channel and stream key.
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
    // Replaces an entry with the same handle, so a window offered twice below is recorded once.
    auto put = [&recorded](const AppliedWindow &w) {
        for (AppliedWindow &r : recorded) {
            if (r.handle == w.handle) {
                r = w;
                return;
            }
        }
        recorded << w;
    };
    // Needed only after a failed close: the window may still be on the display, and recording it
    // lets the next apply try to close it again.
    if (!pass.closeFailed.isEmpty() && pass.applied) {
        for (const AppliedWindow &w : pass.applied->windows)
            if (pass.closeFailed.contains(w.handle) || !pass.closing(w))
                put(w);
    }
    for (const AppliedWindow &w : pass.kept)
        put(w);
    // Empty when the opening failed. With three windows kept and a fourth not opened, three are
    // recorded, the fourth pane stays empty in the slot map, and the next apply plans it again.
    for (const AppliedWindow &w : pass.opened)
        put(w);
    LastAppliedScene record;
    record.templateId = pass.desired.templateId;
    // Every pane gets an empty slot first, so panes without a window still appear in the map; the
    // windows then fill theirs.
    for (const LayoutCell &cell : pass.panes)
        record.slotMap.set(cell.index, std::nullopt);
    for (const AppliedWindow &w : recorded)
        record.slotMap.set(w.slotIndex, w.sourceId);
    // The next apply compares this canvas and these cells with the desired scene to decide on a
    // full reopen, and takes its closing channel from the record.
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
    // True when something is known to be in place or a batch was counted. After a failure it
    // decides whether the reopen flag is cleared; if nothing was reached, the flag stays as it
    // was.
    const bool reached = !pass.kept.isEmpty() || !pass.opened.isEmpty() || pass.batches > 0;
    // A single error makes the whole result a failure, even if other panes were opened.
    if (!pass.errors.isEmpty()) {
        if (reached)
            needsFullReopen = false;
        const QString message = pass.errors.join(QStringLiteral("; "));
        qInfo().noquote() << QStringLiteral("Ip694Apply done fail: ") + message + wire.notesText() + wire.nicText();
        return Ip694OpsResult{false, message, reached, pass.batches, pass.phases};
    }
    needsFullReopen = false;
    // Counts what should now be showing, not only what was sent: two kept windows and one opened
    // give "3 windows".
    const qsizetype count = pass.kept.size() + pass.opened.size();
    const QString windows = count == 1 ? QStringLiteral("1 window") : QStringLiteral("%1 windows").arg(count);
    QString message = QStringLiteral("Applied %1 · %2").arg(pass.desired.templateId, windows);
    // A missing echo does not turn success into failure; the message asks the user to look at the
    // display.
    if (wire.missingEcho())
        message += QStringLiteral(" — confirm the display updated");
    qInfo().noquote() << QStringLiteral("Ip694Apply done ok: ") + message + wire.notesText() + wire.nicText();
    return Ip694OpsResult{true, message, false, pass.batches, pass.phases};
}

} // namespace kelzo::kv751
