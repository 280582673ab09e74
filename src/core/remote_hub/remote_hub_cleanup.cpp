/*
 * Removes the traces a deleted device leaves in other records. A deleted remote is released from
 * the pool and taken out of the hubs that list it; a deleted hub is taken out of the layout
 * devices, which can name it in their data and inside the layout text. Each record is edited from
 * its current state at the moment of writing, because other writers can run during the awaits. A
 * failed save is logged and the loop goes on to the next record.
 */
#include "core/remotes/hub/remote_hub_store.h"

#include "core/common/error_text.h"
#include "core/data/device_data.h"
#include "core/layout/document/layout_documents.h"
#include "core/common/mcp_device_lock.h"
#include "core/remotes/hub/remote_controller_pool.h"

#include <QDateTime>
#include <QDebug>

namespace kelzo::hub {

namespace {

// Parsing runs with exceptions off, so malformed text gives a discarded value. That is not an
// object, and the caller gets null just as it does for a valid array or number.
Json parseObjectOrNull(const QString &text)
{
    Json parsed = Json::parse(text.toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json();
}

} // namespace

QCoro::Task<void> RemoteHubStore::beforeDeviceDeleted(RemoteHubLayoutWriter writer, RemoteControllerPool &pool,
                                                      DeviceItem record)
{
    // A record without an id was never referred to by one, so there is nothing to clean up.
    if (!record.id.isSet())
        co_return;
    if (isRemote(record)) {
        co_await pool.release(record.id.get());
        co_await onRemoteDeleted(writer.devices, record.id.get());
    } else if (isHub(record)) {
        co_await onHubDeleted(writer, record.id.get());
    }
}

QCoro::Task<void> RemoteHubStore::onRemoteDeleted(DeviceData &store, qint64 remoteId)
{
    const QList<DeviceItem> owners = hubs(store.allDevices);
    // On the members as stored at each write: the saves of the hubs before
    // this one wait, and another writer may change a hub meanwhile.
    const std::function<void(DeviceItem &)> leave = [remoteId](DeviceItem &stored) {
        // With members 4, 7, 9 and default 4, deleting 4 leaves 7, 9 and makes 7 the default;
        // deleting 7 keeps 4 as the default. Deleting the last member leaves no default.
        QList<qint64> ids = memberIdsOf(stored);
        if (!ids.removeOne(remoteId))
            return;
        std::optional<qint64> defaultId = defaultMemberIdOf(stored);
        if (defaultId == remoteId)
            defaultId = ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first());
        writeMembership(stored, defaultId, ids);
    };
    for (DeviceItem hub : owners) {
        // This test on the copied hub only avoids needless saves. The edit repeats it on the
        // stored record, which may have changed since the copy was made.
        if (!memberIdsOf(hub).contains(remoteId))
            continue;
        if (!co_await editHub(store, hub, leave))
            qWarning().noquote() << QStringLiteral("[hub] hub %1 kept remote %2 as a member: saving failed")
                                        .arg(hub.id.get())
                                        .arg(remoteId);
    }
}

QCoro::Task<void> RemoteHubStore::onHubDeleted(RemoteHubLayoutWriter writer, qint64 hubId)
{
    // The ids are gathered before the first co_await, because allDevices may change while a save
    // is pending and must not be iterated across it.
    QList<qint64> layoutIds;
    for (const DeviceItem &record : std::as_const(writer.devices.allDevices))
        if (isLayout(record) && record.id.isSet())
            layoutIds << record.id.get();

    for (const qint64 id : std::as_const(layoutIds)) {
        // Under the device's lock and through the outside-write path: a
        // debounced save of an open layout page queued before is dropped
        // instead of writing the hub back.
        std::function<QCoro::Task<bool>()> action = [writer, id, hubId]() -> QCoro::Task<bool> {
            // A layout device that has gone by the time the lock is held counts as done, not as a
            // failure.
            std::optional<DeviceItem> record = writer.documents.record(id);
            if (!record)
                co_return true;
            DeviceItem scrubbed = *record;
            // The layout text is written only if the hub's id was found in it, so unrelated
            // layouts are not touched.
            if (scrubHubIdFromLayoutBlob(scrubbed, hubId)) {
                if (!co_await writer.documents.writeFromOutside(id, scrubbed.layoutData.get()))
                    co_return false;
            }
            // The record is fetched again since the write above may have replaced its layout text;
            // saving the earlier copy could bring the old text back. The id in the device data is
            // then cleared with a second save, only if it names this hub.
            std::optional<DeviceItem> current = writer.documents.record(id);
            if (current && readLayoutRemoteHubId(*current) == hubId) {
                writeLayoutRemoteHubId(*current);
                co_return co_await persistHub(writer.devices, *current);
            }
            co_return true;
        };
        const QStringList lockIds{QString::number(id)};
        try {
            // The action coroutine reads its captures from the closure inside this std::function,
            // so the object must live until run() has finished; as a local of the loop body it
            // does.
            if (!co_await writer.lock.run<bool>(lockIds, action))
                qWarning().noquote()
                    << QStringLiteral("[hub] layout device %1 still names deleted hub %2: saving failed").arg(id).arg(hubId);
        } catch (const std::exception &e) {
            // Caught inside the loop, so an exception for one layout device does not keep the
            // others from being cleaned.
            qWarning().noquote() << QStringLiteral("[hub] layout device %1 still names deleted hub %2: %3")
                                        .arg(id)
                                        .arg(hubId)
                                        .arg(errorText(e));
        }
    }
}

// Reads layout.remoteHubId from the record's data JSON. Unset data, malformed JSON, a missing step
// on the path and an explicit null all give no id, so the comparison with a hub id in onHubDeleted
// is false.
std::optional<qint64> RemoteHubStore::readLayoutRemoteHubId(const DeviceItem &record)
{
    if (!record.data.isSet())
        return std::nullopt;
    const Json data = parseObjectOrNull(record.data.get());
    if (!data.is_object())
        return std::nullopt;
    const auto layout = data.find("layout");
    if (layout == data.end() || !layout->is_object())
        return std::nullopt;
    const auto value = layout->find("remoteHubId");
    if (value == layout->end() || value->is_null())
        return std::nullopt;
    return readLenientId(*value);
}

// Takes no new id: it erases the key and leaves the rest of the data as parsed. A missing or
// non-object "layout" is replaced by an empty object first, since erase by key needs an object.
void RemoteHubStore::writeLayoutRemoteHubId(DeviceItem &record)
{
    Json data = parseData(record.data.isSet() ? record.data.get() : QString());
    if (!data.contains("layout") || !data["layout"].is_object())
        data["layout"] = Json::object();
    data["layout"].erase("remoteHubId");
    record.data = encode(data);
}

bool RemoteHubStore::parametersHubIdEquals(const Json &parameters, qint64 hubId)
{
    if (!parameters.is_object())
        return false;
    const auto value = parameters.find("hubId");
    if (value == parameters.end() || value->is_null())
        return false;
    return readLenientId(*value) == hubId;
}

// The id can sit at two depths, parameters.hubId and parameters.parameters.hubId, and both are
// checked independently. Only an id equal to hubId is erased, so references to other hubs stay.
// Returns whether the entry changed.
bool RemoteHubStore::scrubHubIdFromParametersMap(Json &entry, qint64 hubId)
{
    if (!entry.is_object())
        return false;
    const auto parameters = entry.find("parameters");
    if (parameters == entry.end() || !parameters->is_object())
        return false;
    bool removed = false;
    if (parametersHubIdEquals(*parameters, hubId)) {
        parameters->erase("hubId");
        removed = true;
    }
    // Looked up after the erase above, because erasing from the object can invalidate iterators
    // into it.
    const auto nested = parameters->find("parameters");
    if (nested != parameters->end() && parametersHubIdEquals(*nested, hubId)) {
        nested->erase("hubId");
        removed = true;
    }
    return removed;
}

bool RemoteHubStore::scrubHubIdFromMacroSteps(Json &steps, qint64 hubId)
{
    if (!steps.is_array())
        return false;
    bool removed = false;
    for (Json &step : steps) {
        if (!step.is_object())
            continue;
        // The call stands left of the ||: the other way round, the first hit would short-circuit
        // and leave the later steps unscrubbed.
        removed = scrubHubIdFromParametersMap(step, hubId) || removed;
        // Steps can hold nested steps to any depth, hence the recursion. A step's own parameters
        // are scrubbed whether or not it has a body.
        const auto body = step.find("bodySteps");
        if (body != step.end() && body->is_array())
            removed = scrubHubIdFromMacroSteps(*body, hubId) || removed;
    }
    return removed;
}

// Works on a parsed copy of the layout text and covers the parameters of its commands and of its
// macros' steps. The record is changed only when true is returned; blank or malformed text is left
// as it is.
bool RemoteHubStore::scrubHubIdFromLayoutBlob(DeviceItem &record, qint64 hubId)
{
    if (!record.layoutData.isSet() || record.layoutData.get().trimmed().isEmpty())
        return false;
    Json layout = parseObjectOrNull(record.layoutData.get());
    if (!layout.is_object())
        return false;
    bool removed = false;
    const auto commands = layout.find("commands");
    if (commands != layout.end() && commands->is_array())
        for (Json &command : *commands)
            removed = scrubHubIdFromParametersMap(command, hubId) || removed;
    const auto macros = layout.find("macros");
    if (macros != layout.end() && macros->is_array())
        for (Json &macro : *macros)
            if (macro.is_object() && macro.contains("steps") && macro["steps"].is_array())
                removed = scrubHubIdFromMacroSteps(macro["steps"], hubId) || removed;
    if (!removed)
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const auto stamp = layout.find("lastModifiedEpochMs");
    // The stamp never moves backwards. With the clock at 2000, a stamp of 1500 or a missing one
    // becomes 2000, while 2500 stays.
    if (stamp == layout.end() || !stamp->is_number_integer() || stamp->get<qint64>() < now)
        layout["lastModifiedEpochMs"] = now;
    record.layoutData = toJsonText(layout);
    return true;
}

} // namespace kelzo::hub
