#pragma once

// The layout tools' way into the application: device and product rows with
// their layout surface, a device's layout as JSON text, read and saved, its
// commands on the shared queue, and its layout moved with its local images.
#include "core/common/json.h"
#include "core/layout/document/layout_changes.h"
#include "core/layout/kits/layout_kit_catalog_repository.h"
#include "core/layout/storage/layout_issue.h"
#include "core/mcp/mcp_bridge.h"
#include "core/mcp/mcp_protocol.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>

namespace kelzo {

class ServiceProvider;
class DeviceItem;
namespace layout {
class LayoutCommand;
class LayoutEditSession;
}

// "ru-2" (the user-designed layout page), "premade" or "other".
// A reply over 500 characters keeps its first 500 and says how long it was.
QString mcpCutCommandReply(const QString &reply);
// What a save tells of a layout only the lenient reader took.
QString layoutLenientRecoveryNote(const layout::LayoutIssues &issues);
// The record's hardware id alone, as JSON text, when its data holds one that
// ranks; nothing else of the data leaves with a push.
std::optional<QString> mcpPortableIdentityDataHwOnly(const QString &data);
// Refuses a bundle with missing images ("partial_media") or one at or over
// the soft size limit ("portable_too_large") unless allowed.
struct McpPackFacts {
    int assetCount = 0;
    qint64 encodedBytesEstimate = 0;
    QStringList missingSha256;
    bool exceedsSoftWarn = false;
};
void mcpRefuseIncompleteOrHugePortable(const McpPackFacts &facts, bool allowLarge, bool allowPartial, const QString &toolName,
                                       const std::optional<QString> &largeHint = std::nullopt);

QString mcpLayoutMode(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId);
bool mcpIsKv2LayoutSurface(const std::optional<QString> &mainActivity, const std::optional<QString> &kvId);
// A copy of the row with mainActivity (when not empty), layoutMode and
// isKv2LayoutSurface set.
Json mcpAttachLayoutSurface(const Json &row, const std::optional<QString> &mainActivity = std::nullopt);

class LayoutMcpBridge : public Kv2McpBridge
{
public:
    virtual QCoro::Task<Json> listDevices() = 0;
    // Absent when no record has that id; a non-numeric id is refused.
    virtual QCoro::Task<std::optional<Json>> getDevice(QString deviceId) = 0;
    // What decides whether the device's screens show the layout editor:
    // kvId, mainActivity (when its product has one), layoutMode and
    // isKv2LayoutSurface; absent when no record has that id.
    virtual QCoro::Task<std::optional<Json>> getDeviceSurface(QString deviceId) = 0;
    virtual QCoro::Task<Json> listProducts() = 0;
    struct NewDevice {
        QString address;
        QString name;
        std::optional<QString> password;
        std::optional<qint64> productModelId;
        QString productKvId;
        std::optional<QString> tag;
        std::optional<QString> userName;
    };
    // The new device's detailed row; absent when no product matches.
    virtual QCoro::Task<std::optional<Json>> addDevice(NewDevice device) = 0;
    // Puts the entries over the stored record; absent when the store refused.
    virtual QCoro::Task<std::optional<Json>> updateDeviceRow(QString deviceId, Json patch) = 0;
    virtual QCoro::Task<bool> deleteDevice(QString deviceId) = 0;
    // Compact JSON of the stored layout (an empty layout when none is stored).
    // A stored layout no reader accepts is refused ("layout_unreadable", with
    // the reader's issues) unless the caller means to replace it, who then
    // gets an empty layout.
    virtual QCoro::Task<QString> getLayoutJson(QString deviceId, bool replaceUnreadable = false) = 0;
    // Stores the layout as an outside write and returns what the caller
    // should hear about it (empty when nothing): imported or rejected images,
    // a lenient recovery. Refused over an unreadable stored layout unless the
    // caller means to replace it.
    virtual QCoro::Task<QString> saveLayoutJson(QString deviceId, QString layoutJson, bool replaceUnreadable = false) = 0;
    // The device's stored layout opened for one edit, read once. One no
    // reader accepts is refused ("layout_unreadable", with the reader's
    // issues) unless the caller means to replace it, who edits an empty one.
    virtual std::unique_ptr<layout::LayoutEditSession> beginLayoutEdit(QString deviceId, bool replaceUnreadable = false) = 0;
    // Stores the session's draft stamped with `stamp` (its own text, or
    // `text` that reads as it); an open layout takes over what the session
    // changed. Refused like saveLayoutJson.
    virtual QCoro::Task<> commitLayoutEdit(layout::LayoutEditSession &session, qint64 stamp, bool replaceUnreadable = false,
                                           std::optional<QString> text = std::nullopt) = 0;
    // Whether someone holds the device's layout open, and so would hear what
    // a save changed.
    virtual bool isLayoutOpen(const QString &deviceId) = 0;
    // Runs a command of the device's layout on the shared command queue and
    // reports its name, protocol, address, time taken and reply. Once the
    // call's client has gone a command still waiting in the queue is dropped.
    virtual QCoro::Task<QString> executeCommand(QString deviceId, QString commandId, McpCall call) = 0;
    // The same for a command the caller resolved; the layout is not read.
    virtual QCoro::Task<QString> executeCommandJson(QString deviceId, Json command, McpCall call) = 0;
    // deviceId, host, queueLength (all devices), blockedWaitingReauth.
    virtual QCoro::Task<Json> getExecutionState(QString deviceId) = 0;
    // The variable's value in the device's open layout; absent when nobody
    // has it open or it has no such variable.
    virtual std::optional<Json> liveVariableValue(const QString &deviceId, const QString &variableId) = 0;
    // The ids of the device's built-in library commands, TCP table first,
    // then RS-232; an unknown device is refused.
    virtual QCoro::Task<QStringList> deviceLibraryCommandIds(QString deviceId) = 0;
    // Sets the variable in the device's open layout, converted to its type;
    // false when nobody has it open or it has no such variable.
    virtual bool setLiveVariableValue(const QString &deviceId, const QString &variableId, const Json &value) = 0;
    // A fresh "<prefix>-<8 hex time><4 hex counter>" id.
    virtual QString newId(const QString &prefix) = 0;
    // The component preset catalogue's entries, of one kind when given
    // (trimmed, compared exactly).
    virtual Json listComponentPresets(const std::optional<QString> &kind) = 0;
    // The preset's components at the origin and its group; ids "c_<µs>_<n>".
    virtual Json buildComponentPreset(const QString &presetId, double originX, double originY,
                                      const std::optional<QString> &sharedCommandId, std::optional<qint64> rows,
                                      std::optional<qint64> columns, const std::optional<QStringList> &options) = 0;
    // Kit catalog rows; the filters are trimmed and lower-cased.
    virtual QCoro::Task<Json> listLayoutKits(std::optional<QString> query, std::optional<QString> tag,
                                             std::optional<QString> category) = 0;
    // The full kit map, or the command surface for view "api"; none for an
    // unknown id.
    virtual QCoro::Task<std::optional<Json>> getLayoutKit(QString kitId, std::optional<QString> query, QString view) = 0;
    struct KitImportRequest {
        QString destination;
        QString deviceId;
        bool dryRun = true;
        std::optional<qint64> expectedVersion = std::nullopt;
        QString kitId;
        QString mode;
        QString pageId;
        QString placeMode;
        std::optional<QStringList> sliceIds = std::nullopt;
        // Imports onto this tree instead of the stored layout and saves
        // nothing: the caller commits the returned layoutJson.
        std::optional<Json> baseLayout = std::nullopt;
    };
    // Imports into a copy of the layout and saves it once unless it is a dry
    // run; a version that moved since the load is refused ("layout_conflict").
    virtual QCoro::Task<Json> importLayoutKit(KitImportRequest request) = 0;
    // What the application's own component reader says of the map: its
    // error text, or none when it reads the component.
    virtual std::optional<QString> validateComponent(const Json &component) = 0;

    // The local images the layout (or one page of it) shows, one row per
    // hash in hash order: localRef, contentSha256, present, title, byteSize.
    virtual QCoro::Task<Json> summarizeLocalMedia(QString deviceId, std::optional<QString> pageId) = 0;
    struct MediaAllowance {
        bool partial = false;  // images whose bytes are gone
        bool large = false;    // a bundle over the soft size limit
        // A source or destination layout no reader accepts: the source's
        // empty stand-in is copied, the destination's stored text replaced.
        bool unreadable = false;
    };
    // Packs the source layout with its images and applies it to the
    // destination layout device of this instance. A source or destination
    // layout no reader accepts is refused ("layout_unreadable") unless allowed.
    virtual QCoro::Task<Json> transferLayoutMedia(QString sourceDeviceId, QString destDeviceId, MediaAllowance allow) = 0;
    // Writes the packed layout into a file only this user can read; refused
    // like the transfer for a layout no reader accepts unless allowed.
    virtual QCoro::Task<Json> exportLayoutPortableFile(QString deviceId, bool unreadableAllowed = false) = 0;
    struct PeerPush {
        QString host;
        int port = 0;
        QString token;
        std::optional<QString> peerDeviceId;
        bool allowPartial = false;
        bool unreadableAllowed = false;
    };
    // Posts the packed layout to another instance's sync receive server.
    virtual QCoro::Task<Json> pushLayoutMediaToPeer(QString sourceDeviceId, PeerPush peer) = 0;
};

class AppLayoutMcpBridge : public LayoutMcpBridge
{
public:
    explicit AppLayoutMcpBridge(ServiceProvider &context);

    QCoro::Task<Json> listDevices() override;
    QCoro::Task<std::optional<Json>> getDevice(QString deviceId) override;
    QCoro::Task<std::optional<Json>> getDeviceSurface(QString deviceId) override;
    QCoro::Task<Json> listProducts() override;
    QCoro::Task<std::optional<Json>> addDevice(NewDevice device) override;
    QCoro::Task<std::optional<Json>> updateDeviceRow(QString deviceId, Json patch) override;
    QCoro::Task<bool> deleteDevice(QString deviceId) override;
    QCoro::Task<QString> getLayoutJson(QString deviceId, bool replaceUnreadable = false) override;
    QCoro::Task<QString> saveLayoutJson(QString deviceId, QString layoutJson, bool replaceUnreadable = false) override;
    std::unique_ptr<layout::LayoutEditSession> beginLayoutEdit(QString deviceId, bool replaceUnreadable = false) override;
    QCoro::Task<> commitLayoutEdit(layout::LayoutEditSession &session, qint64 stamp, bool replaceUnreadable = false,
                                   std::optional<QString> text = std::nullopt) override;
    bool isLayoutOpen(const QString &deviceId) override;
    QCoro::Task<QString> executeCommand(QString deviceId, QString commandId, McpCall call) override;
    QCoro::Task<QString> executeCommandJson(QString deviceId, Json command, McpCall call) override;
    QCoro::Task<Json> getExecutionState(QString deviceId) override;
    std::optional<Json> liveVariableValue(const QString &deviceId, const QString &variableId) override;
    QCoro::Task<QStringList> deviceLibraryCommandIds(QString deviceId) override;
    bool setLiveVariableValue(const QString &deviceId, const QString &variableId, const Json &value) override;
    QString newId(const QString &prefix) override;
    Json listComponentPresets(const std::optional<QString> &kind) override;
    Json buildComponentPreset(const QString &presetId, double originX, double originY,
                              const std::optional<QString> &sharedCommandId, std::optional<qint64> rows,
                              std::optional<qint64> columns, const std::optional<QStringList> &options) override;
    QCoro::Task<Json> listLayoutKits(std::optional<QString> query, std::optional<QString> tag,
                                     std::optional<QString> category) override;
    QCoro::Task<std::optional<Json>> getLayoutKit(QString kitId, std::optional<QString> query, QString view) override;
    QCoro::Task<Json> importLayoutKit(KitImportRequest request) override;
    std::optional<QString> validateComponent(const Json &component) override;
    QCoro::Task<Json> summarizeLocalMedia(QString deviceId, std::optional<QString> pageId) override;
    QCoro::Task<Json> transferLayoutMedia(QString sourceDeviceId, QString destDeviceId, MediaAllowance allow) override;
    QCoro::Task<Json> exportLayoutPortableFile(QString deviceId, bool unreadableAllowed = false) override;
    QCoro::Task<Json> pushLayoutMediaToPeer(QString sourceDeviceId, PeerPush peer) override;

    Json deviceRowForMcp(const DeviceItem &record, bool detailed = false) const;
    // The private folder the exported portable files are written into.
    QString exportFolder() const;

    ~AppLayoutMcpBridge() override;
    AppLayoutMcpBridge(const AppLayoutMcpBridge &) = delete;
    AppLayoutMcpBridge &operator=(const AppLayoutMcpBridge &) = delete;

private:
    DeviceItem requireDevice(const QString &deviceId) const;
    // The product catalog, read once when nothing has read it yet.
    QCoro::Task<> loadCatalog();
    QCoro::Task<QString> runQueued(DeviceItem record, layout::LayoutCommand command, QString lead, McpCall call);
    // The device's stored layout packed with its local images; one no reader
    // accepts is refused ("layout_unreadable") unless allowed.
    std::pair<Json, McpPackFacts> packLayout(const DeviceItem &record, bool unreadableAllowed) const;
    // What a push sends: the source's identity, its packed layout, and the
    // pack's facts; refuses as the push does.
    Json packForPeer(const QString &sourceDeviceId, bool allowPartial, bool unreadableAllowed) const;

    QCoro::Task<QList<layout::LayoutKitIndexEntry>> loadKitIndex();

    ServiceProvider &m_context;
    layout::LayoutKitCatalogRepository m_kits;
    int m_idCounter = 0;
    // The files this bridge exported; gone with it at the latest.
    QStringList m_exportedFiles;
};

} // namespace kelzo
