/*
 * Carries a device's layout together with the images it refers to: to another device in the same
 * app, into a file on disk, or to a peer controller over HTTP. The three routes start from the
 * same pack step, which returns the portable JSON plus facts about asset count, estimated size and
 * missing images. Transfer and push turn those facts into refusals, while the file export only
 * reports them. Paths of exported files are collected in the bridge and deleted by its destructor.
 * A separate summary lists a layout's local images without packing anything.
 */
#include "core/mcp/layout/layout_bridge.h"

#include "core/services/service_provider.h"
#include "core/data/device_data.h"
#include "core/data/device_identity.h"
#include "core/layout/document/layout_documents.h"
#include "core/layout/images/layout_image_refs.h"
#include "core/layout/images/layout_image_store.h"
#include "core/layout/images/media_usage.h"
#include "core/layout/model/layout_errors.h"
#include "core/mcp/layout/layout_access.h"
#include "core/mcp/layout/layout_unreadable_refusal.h"
#include "core/layout/portable/portable_layout.h"
#include "core/layout/portable/portable_layout_apply.h"
#include "core/common/mcp_device_lock.h"
#include "core/mcp/mcp_protocol.h"
#include "core/sync/sync_sender.h"
#include "platform/app_paths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <functional>
#include <chrono>

namespace kelzo {

// --- layout media: summary, in-app transfer, portable file, peer push ---

std::optional<QString> mcpPortableIdentityDataHwOnly(const QString &data)
{
    // Reduces the record's free-form data text to the hardware id alone. Blank text, text that is
    // not a JSON object, and an id that is not a usable string all give nullopt, so the caller can
    // leave the field out.
    if (data.trimmed().isEmpty())
        return std::nullopt;
    try {
        const Json parsed = parseJson(data.toUtf8());
        if (!parsed.is_object())
            return std::nullopt;
        const Json hwId = parsed.value("tvHwId", Json());
        // A string is not enough: an id that DeviceIdentity ranks at zero or below is dropped as
        // well.
        if (!hwId.is_string() || hwId.get<QString>().isEmpty() || DeviceIdentity::hwIdRank(hwId.get<QString>()) <= 0)
            return std::nullopt;
        // A new object is built instead of trimming the parsed one, so no other key of the
        // record's data can travel along.
        return toJsonText(Json{{"tvHwId", hwId}});
    } catch (const std::exception &) {
        // Text that does not parse counts as having no identity; it must not make the whole push
        // fail.
        return std::nullopt;
    }
}

// Throws when the pack should not travel, otherwise returns silently. Missing images are tested
// before size, so a pack with both problems reports partial_media first. Each allowance lifts only
// its own test: allowLarge does not let an incomplete pack through. The exception's JSON carries
// the numbers, so a client need not parse the message.
void mcpRefuseIncompleteOrHugePortable(const McpPackFacts &facts, bool allowLarge, bool allowPartial, const QString &toolName,
                                       const std::optional<QString> &largeHint)
{
    if (!allowPartial && !facts.missingSha256.isEmpty())
        throw McpToolException(
            QStringLiteral("%1: %2 local image(s) missing from the Media library (would copy broken kv2local refs). Restore "
                           "bytes or pass allow_partial_media:true.")
                .arg(toolName)
                .arg(facts.missingSha256.size()),
            QStringLiteral("partial_media"), Json{{"missingSha256", facts.missingSha256}, {"assetCount", facts.assetCount}});
    if (!allowLarge && facts.exceedsSoftWarn)
        throw McpToolException(
            QStringLiteral("%1: portable imageAssets too large (~%2 bytes). %3")
                .arg(toolName)
                .arg(facts.encodedBytesEstimate)
                .arg(largeHint.value_or(QStringLiteral("Pass allow_large_media:true or use file export."))),
            QStringLiteral("portable_too_large"),
            Json{{"encodedBytesEstimate", facts.encodedBytesEstimate},
                 {"assetCount", facts.assetCount},
                 {"softWarnBytes", layout::kImageBundleSoftLimitBytes}});
}

namespace {

// Writes the facts as flat keys beside whatever the result already holds, overwriting keys of the
// same name.
void putPackFacts(Json &out, const McpPackFacts &facts)
{
    out["assetCount"] = facts.assetCount;
    out["encodedBytesEstimate"] = facts.encodedBytesEstimate;
    out["missingSha256"] = facts.missingSha256;
    out["exceedsSoftWarn"] = facts.exceedsSoftWarn;
}

} // namespace

// Loads the layout and bundles it with its image bytes, returning the JSON and the facts about it.
// It judges only readability; missing images or excess size are left for callers to test with
// mcpRefuseIncompleteOrHugePortable.
std::pair<Json, McpPackFacts> AppLayoutMcpBridge::packLayout(const DeviceItem &record, bool unreadableAllowed) const
{
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
    // The stand-in of a layout no reader accepts is an empty layout: packed,
    // it would travel as if it were the device's layout.
    if (outcome.unreadable && !unreadableAllowed)
        throw mcpUnreadableLayoutRefusal(QString::number(record.id.get()), layout::LayoutReadReport::of(outcome),
                                         McpUnreadableSide::source);
    // Stands in when the load gave no model, so such a device packs as an empty layout instead of
    // dereferencing null.
    const layout::LayoutModel empty;
    const layout::LayoutMediaStores stores{m_context.layoutImages(), m_context.mediaCatalog()};
    const layout::LayoutImagePackResult packed =
        layout::packLayoutWithImageAssets(stores, outcome.model ? *outcome.model : empty);
    return {packed.layout, McpPackFacts{packed.assetCount, packed.encodedBytesEstimate, packed.missingSha256, packed.exceedsSoftWarn}};
}

QCoro::Task<Json> AppLayoutMcpBridge::summarizeLocalMedia(QString deviceId, std::optional<QString> pageId)
{
    const DeviceItem record = requireDevice(deviceId);
    const layout::LayoutLoadOutcome outcome = m_context.layouts().loadLayoutWithOutcome(record);
    // Declared outside the if because model may point to it until the end of the loop below.
    layout::LayoutModel scoped;
    const layout::LayoutModel *model = outcome.model.get();
    if (pageId && !pageId->isEmpty()) {
        // A load without a model ends in the same unknown-page error when a page was asked for;
        // without a page id it yields an empty list further down.
        layout::PagePtr page = model ? model->getPageById(*pageId) : nullptr;
        if (!page)
            throw McpToolException(QStringLiteral("Unknown page \"%1\" on device %2").arg(*pageId, deviceId));
        scoped.pages = {page};
        model = &scoped;
    }
    Json rows = Json::array();
    if (!model)
        co_return rows;
    QStringList seen;
    for (const QString &found : layout::localImageRefsFromLayout(*model)) {
        const QString ref = found.trimmed();
        const std::optional<QString> hash = layout::localLayoutImageSha256(ref);
        // Rows are unique by content hash, not by reference. Two references to the same bytes give
        // one row, showing the reference met first.
        if (!hash || hash->isEmpty() || seen.contains(*hash))
            continue;
        seen.append(*hash);
        Json row{{"localRef", ref}, {"contentSha256", *hash}, {"present", m_context.layoutImages().getCachedFilePath(ref).has_value()}};
        // Title and size come from the catalog, so a row lacks both keys when the hash has no
        // entry there. The present flag is independent of that and tells whether the image store
        // has a cached file.
        if (const std::optional<layout::MediaCatalogEntry> entry = m_context.mediaCatalog().getBySha256(*hash)) {
            row["title"] = entry->title;
            row["byteSize"] = entry->byteSize;
        }
        rows.push_back(row);
    }
    // Ordering by hash makes the output independent of where the images sit in the layout.
    std::sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return a["contentSha256"].get<std::string>() < b["contentSha256"].get<std::string>();
    });
    co_return rows;
}

// The ids are taken by value because the coroutine still uses them after its co_await, when
// references to the caller's strings might no longer be valid.
QCoro::Task<Json> AppLayoutMcpBridge::transferLayoutMedia(QString sourceDeviceId, QString destDeviceId, MediaAllowance allow)
{
    const DeviceItem source = requireDevice(sourceDeviceId);
    const DeviceItem dest = requireDevice(destDeviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(source, allow.unreadable);
    // The one unreadable flag covers both ends: packLayout has applied it to the source, and here
    // the destination's stored layout is tested before anything is applied to it.
    if (!allow.unreadable) {
        const layout::LayoutLoadOutcome stored = m_context.layoutDocuments().readStored(dest.id.get());
        if (stored.unreadable)
            throw mcpUnreadableLayoutRefusal(destDeviceId, layout::LayoutReadReport::of(stored), McpUnreadableSide::destination);
    }
    const McpPackFacts &facts = packed.second;
    mcpRefuseIncompleteOrHugePortable(facts, allow.large, allow.partial, QStringLiteral("kv2_transfer_layout_media"));
    Json applied;
    try {
        applied = co_await layout::applyPortableLayoutToDevice(m_context, destDeviceId, packed.first);
    } catch (const McpToolException &) {
        // Rethrown untouched so that its error code and details survive; the handler below keeps
        // only the message text.
        throw;
    } catch (const KelzoException &error) {
        throw McpToolException(error.message());
    }
    Json out{{"source_device_id", sourceDeviceId}, {"dest_device_id", destDeviceId}};
    putPackFacts(out, facts);
    // Merged last, so a key reported by the apply step wins over a fact of the same name.
    for (const auto &[key, value] : applied.items())
        out[key] = value;
    co_return out;
}

QString AppLayoutMcpBridge::exportFolder() const
{
    // Private to this user: the file carries the layout and its images.
    const QString folder = m_context.paths().support() + QStringLiteral("/mcp-exports");
    // Runs on each call and does nothing when the folder is already there. The owner's execute bit
    // set next is what lets the user enter the directory.
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Has no size or completeness refusal, which is why the push path suggests it for large layouts.
// Callers learn about missing images from the missingSha256 fact in the result.
QCoro::Task<Json> AppLayoutMcpBridge::exportLayoutPortableFile(QString deviceId, bool unreadableAllowed)
{
    const DeviceItem record = requireDevice(deviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(record, unreadableAllowed);
    const McpPackFacts &facts = packed.second;
    const QByteArray text = QByteArray::fromStdString(packed.first.dump(2));
    // Created exclusively, readable by this user only, with a name nobody
    // can guess ahead.
    QTemporaryFile file(exportFolder() + QStringLiteral("/kv2_layout_%1_%2_XXXXXX_portable.json")
                                             .arg(record.id.get())
                                             .arg(QDateTime::currentMSecsSinceEpoch()));
    // Without this the file would vanish when the QTemporaryFile goes out of scope at the end of
    // the call.
    file.setAutoRemove(false);
    if (!file.open())
        throw McpToolException(QStringLiteral("Cannot create the portable layout file in %1: %2").arg(exportFolder(), file.errorString()));
    // Read only after open(), which is what replaces the XXXXXX part with the real name.
    const QString path = file.fileName();
    // write() may merely fill a buffer, so flush() is needed for a full disk to show up here
    // instead of going unnoticed.
    if (file.write(text) != text.size() || !file.flush()) {
        // The reason is copied first because removing the file can reset the error text.
        const QString reason = file.errorString();
        file.remove();
        throw McpToolException(QStringLiteral("Cannot write the portable layout file %1: %2").arg(path, reason));
    }
    file.close();
    // Recorded only once the content is written; failed exports have removed their file already.
    m_exportedFiles.append(path);
    Json out{{"device_id", deviceId}, {"path", path}, {"byteSize", text.size()}};
    putPackFacts(out, facts);
    out["cleanup_hint"] = "Delete this file after use.";
    co_return out;
}

AppLayoutMcpBridge::~AppLayoutMcpBridge()
{
    // A path the user has already deleted is harmless, since QFile::remove then just returns
    // false.
    for (const QString &path : std::as_const(m_exportedFiles))
        QFile::remove(path);
}

namespace {

// The peer's reply unless it says "success".
std::optional<McpToolException> peerRefusal(const Json &reply)
{
    // A reply that is not an object, or has no status, leaves a null status and so counts as a
    // refusal. Without a message, {"status":"error"} reads "peer status was error", and an empty
    // object reads "peer status was null".
    const Json status = reply.is_object() ? reply.value("status", Json()) : Json();
    if (status == Json("success"))
        return std::nullopt;
    const Json message = reply.is_object() ? reply.value("message", Json()) : Json();
    const QString statusText = status.is_string() ? status.get<QString>() : QString::fromStdString(status.dump());
    return McpToolException(QStringLiteral("Peer portable-layout failed: ")
                                + (message.is_string() ? message.get<QString>() : QStringLiteral("peer status was ") + statusText),
                            QStringLiteral("peer_push_failed"), Json{{"peer", reply}});
}

} // namespace

Json AppLayoutMcpBridge::packForPeer(const QString &sourceDeviceId, bool allowPartial, bool unreadableAllowed) const
{
    const DeviceItem source = requireDevice(sourceDeviceId);
    const std::pair<Json, McpPackFacts> packed = packLayout(source, unreadableAllowed);
    // The large allowance is fixed to false: an oversized layout cannot be pushed, and the hint
    // names the other routes instead.
    mcpRefuseIncompleteOrHugePortable(packed.second, false, allowPartial, QStringLiteral("kv2_push_layout_media_to_peer"),
                                      QStringLiteral("Use kv2_export_layout_portable_file or kv2_transfer_layout_media "
                                                     "(same controller) instead."));
    // The kvId value is sent under two spellings of the key, and both must stay in step.
    Json identity{{"ipaddr", source.ipaddr.get()},
                  {"tag", source.tag.get()},
                  {"modelid", source.modelid.get()},
                  {"kvId", source.kvId.get()},
                  {"kvid", source.kvId.get()}};
    if (const std::optional<QString> data = mcpPortableIdentityDataHwOnly(source.data.get()))
        identity["data"] = *data;
    Json facts = Json::object();
    putPackFacts(facts, packed.second);
    return Json{{"device", identity}, {"layout", packed.first}, {"facts", facts}};
}

QCoro::Task<Json> AppLayoutMcpBridge::pushLayoutMediaToPeer(QString sourceDeviceId, PeerPush peer)
{
    const QString token = peer.token.trimmed();
    // Checked before the device lock is taken, so a blank token costs no packing.
    if (token.isEmpty())
        throw McpToolException(QStringLiteral("token is required (from peer sync_receive_start / status / UI)"),
                               QStringLiteral("token_required"));

    const bool allowPartial = peer.allowPartial;
    const bool unreadableAllowed = peer.unreadableAllowed;
    // A coroutine lambda keeps its captures in the closure object, not in its own frame. Holding
    // it in this local keeps them alive until the awaited run has finished.
    std::function<QCoro::Task<Json>()> pack = [this, sourceDeviceId, allowPartial,
                                               unreadableAllowed]() -> QCoro::Task<Json> {
        co_return packForPeer(sourceDeviceId, allowPartial, unreadableAllowed);
    };
    // Held while reading and packing only, never across the network.
    QStringList lockIds;
    lockIds.append(sourceDeviceId);
    Json packed = co_await m_context.mcpDeviceLock().run<Json>(lockIds, pack);

    Json body{{"device", packed["device"]}};
    if (peer.peerDeviceId && !peer.peerDeviceId->isEmpty())
        body["peer_device_id"] = *peer.peerDeviceId;
    body["layout"] = packed["layout"];
    Json reply;
    try {
        reply = co_await sync::postPortableLayoutToPeer(m_context.http(), std::move(body), peer.host, peer.port, token);
    } catch (const std::exception &error) {
        // Failures while posting are folded into the same peer_push_failed code that a refusing
        // peer produces.
        throw McpToolException(QStringLiteral("Peer portable-layout failed: ") + QString::fromUtf8(error.what()),
                               QStringLiteral("peer_push_failed"));
    }
    // Stands outside the try block, so the refusal keeps the peer's reply in its details instead
    // of being rewrapped by the catch.
    if (const std::optional<McpToolException> refused = peerRefusal(reply))
        throw *refused;
    Json out{{"host", peer.host}, {"port", peer.port}, {"source_device_id", sourceDeviceId}};
    if (peer.peerDeviceId && !peer.peerDeviceId->isEmpty())
        out["peer_device_id"] = *peer.peerDeviceId;
    for (const auto &[key, value] : packed["facts"].items())
        out[key] = value;
    out["peer"] = reply;
    co_return out;
}

} // namespace kelzo
