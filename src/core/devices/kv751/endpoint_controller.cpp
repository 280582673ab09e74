#include "core/devices/kv751/endpoint_controller.h"

#include "core/devices/ip694/ip694_schd.h"
#include "core/devices/kv751/endpoint_wire.h"
#include "core/devices/kv751/zuze_packets.h"

#include <QCoro/QCoroTimer>
#include <QDateTime>
#include <QDebug>

namespace kelzo::kv751 {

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
    takeStoredRecord();
    co_return turn;
}

void Ip694EndpointController::takeStoredRecord()
{
    // Another page, the hub or a peer may have changed the record while this
    // one waited: the operation works from what the store holds now.
    if (!m_persist || !m_services.stored)
        return;
    if (const std::optional<DeviceItem> stored = m_services.stored(m_item))
        m_item.rebaseOnto(*stored);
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
        co_return decoderUnheard(ip, count, 3);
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
        // Added to the library as stored, so a source another writer put
        // there meanwhile stays.
        const QList<Ip694Source> incoming = recipe.sources;
        if (m_persist) {
            const Ip694SaveChain::Edit change = [incoming](DeviceItem &stored) {
                Ip694ScenePersistence::addSources(stored, incoming);
            };
            co_await m_services.saves.edit(m_item, change);
        } else {
            upsertSources(incoming);
        }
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
    Ip694ScenePersistence::addSources(m_item, list);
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
