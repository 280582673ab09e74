#pragma once

// A KV-627 installation: IP681 encoders ("tx") and decoders ("rx") on one LAN,
// kept in one record that has no address of its own. The whole state is the
// settings map (units, groups, discovery parameters, command channel), which
// the screens read and change typed (units.h) through the calls below; units
// are found by UDP discovery and sent their commands one unit at a time, as
// binary frames over TCP (answers come back on the reply server) or as lines
// on their console.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/kv627/units.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace kelzo {
class NetworkInfo;
class PlatformServices;
struct UdpReply;
} // namespace kelzo

namespace kelzo::kv627 {

class ReplyServer;
struct TelnetExchangeResult;

inline constexpr quint16 kTcpPort = 9001;
inline constexpr quint16 kUdpPort = 9002;
inline constexpr quint16 kTelnetPort = 9999;
inline constexpr quint16 kReplyPort = 51011;
// More faults in a row than this show a unit as disconnected.
inline constexpr int kUnitFaultLimit = 5;
// This many faults within the fault window switch polling off.
inline constexpr int kPollingFaultLimit = 100;

// One command waiting for its unit.
struct QueueEntry
{
    QString ip;
    // kTcpPort: `frame` goes as a binary command; kTelnetPort: `text` goes as a console line.
    quint16 port = kTcpPort;
    QByteArray frame;
    QString text;
    QString caller;
    std::chrono::milliseconds timeout{1000};
    UnitRef unit;
    bool isTelnet() const { return port == kTelnetPort; }
};

// The named values a binary command is built from.
struct TcpCommandArgs
{
    QString gateway = QStringLiteral("192.168.1.1");
    int groupId = 0;
    QString ip = QStringLiteral("127.0.0.1");
    QString name;
    QString subnet = QStringLiteral("255.255.255.0");
};

// How a unit's tile is drawn: the page maps each to a colour of the theme.
enum class TileTone {
    groupIdConflict,         // error colour: a transmitter sharing its group id
    transmitterWhilePicking, // primary, half transparent
    selectedReceiver,        // on-primary-container, half transparent
    normal,                  // primary container
};

struct GroupColor
{
    QString name;
    quint32 argb;
};
struct GroupIcon
{
    QString name;
    QString glyph; // Material Icons name
};

// What one console answer said.
struct TelnetAnswer
{
    enum class Kind { name, groupId, groupIdSet, nameSet };
    Kind kind;
    QString text;
    int groupId = -1;
};
// The first answer the received text holds to one of the four console
// commands whose answers are read; none while it holds none yet.
std::optional<TelnetAnswer> parseTelnetBuffer(const QString &text);

class Device : public DeviceObject, public PolledDevice, public PresetSource, public UserLockable
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    // No network access: the installation has no address to log in to.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    int presetCount() const override { return 8; }
    // One refresh tick.
    QCoro::Task<> getAllSettings() override { return refreshTick(std::nullopt, std::nullopt); }
    QCoro::Task<> refreshTick(std::optional<int> overrideListenDuration_s, std::optional<int> overrideMulticastHops);
    Json parsePorts(const Json &) override { return ports; }
    Json parsePresets(const Json &) override { return modes; }
    Json userLockableMap() const override;

    static Json defaultSettings();
    static Json defaultPorts();
    static const QList<GroupColor> &groupColors();
    static const QList<GroupIcon> &groupIcons();
    // "common", "rx", "tx": operation name -> template.
    static const Json &telnetCommands();

    // --- units ---
    // The unit a reference names; nullptr when it is gone.
    Json *unitFor(const UnitRef &ref);
    static UnitRef refOf(const Json &unit);
    // Writes into every unit of "rx" and "tx" at the address.
    void updateDeviceByIp(const QString &ip, std::optional<int> groupId, std::optional<QString> name,
                          std::optional<int> videoLockStatus = std::nullopt);
    bool isKnownUnitAddress(const QString &ip) const;
    // "telnet", or anything else for the binary channel.
    bool telnetMode() const;

    // --- commands ---
    // Throws KelzoException for an unknown command, an address without four
    // numeric parts, or a name that is not printable ASCII.
    QByteArray generateTCPCommand(const QString &command, const TcpCommandArgs &args = {}) const;
    // The empty text for an unknown operation; throws KelzoException for a
    // name parameter of "setDeviceName" that is not printable ASCII.
    QString generateTelnetCommand(const QString &operation, const QStringList &params = {}) const;
    // The entry for `unit` on the channel of the control mode: `telnetOperation`
    // with `params` on the console, else `tcpCommand` with `args`.
    QueueEntry commandFor(const Json &unit, const QString &caller, const QString &telnetOperation,
                          const QStringList &params, const QString &tcpCommand, const TcpCommandArgs &args = {}) const;

    QList<QueueEntry> tcpQueue;
    // Takes the waiting entries into the lanes of their units and completes
    // when every lane ran dry. One lane per unit: the entries of one unit
    // never overlap, whoever queued them.
    QCoro::Task<> processTcpQueue();
    bool tcpQueueRunning() const { return m_preparing > 0 || !m_lanes.isEmpty(); }
    // Counts one failed entry; the hundredth within the window switches polling off.
    void handlePollingFault();
    int pollingFaultCount() const { return m_pollingFaultCount; }
    // The unit's fault counter in `ports`.
    int faultCounter(const UnitRef &unit) const;
    // The pause behind every entry of one unit (tests shorten it).
    std::chrono::milliseconds entryGap{1000};
    std::chrono::milliseconds pollingFaultWindow{300000};

    // --- reply server ---
    QCoro::Task<bool> ensureTcpReplyServer();
    QCoro::Task<> initializeTCPServer();
    void closeTcpReplyServer();
    bool tcpReplyServerListening() const;
    // Applies one reply frame that came from `peerIp`.
    void parseDeviceTcpMessage(const QByteArray &frame, const QString &peerIp);
    quint16 replyPort = kReplyPort;

    // --- discovery ---
    QString localIp = QStringLiteral("127.0.0.1");
    quint16 udpPort = kUdpPort;
    QCoro::Task<> udpPolling(std::optional<int> listenDuration_s = std::nullopt, std::optional<int> multicastHops = std::nullopt);
    static QByteArray generateUDPCommand(const QString &senderIp, int senderPort);
    // The discovery message of one datagram; an empty object when it is none.
    Json parseUdpMessage(const QByteArray &datagram, int nextId);
    // Merges the replies of one poll; true when something changed.
    bool mergeDiscoveryReplies(const QList<UdpReply> &replies);
    void resetUdpDiscoveryWindow();
    QCoro::Task<> applyDiscoveryBind(std::optional<QString> address);
    int udpPollCount = 0;
    bool udpPollingInFlight = false;
    bool discoveryWindowExhausted = false;
    // Units found by discovery that are in neither "rx" nor "tx".
    Json discoveredUnits = Json::array();

    // --- interface choice ---
    std::optional<QString> discoveryBindLocalIp() const;
    bool nicStillPresent(const QString &ip) const;
    QStringList preferredScanPrefixes() const;
    QCoro::Task<> initializeIp();
    QCoro::Task<QString> ensureLocalIp(bool realignToUnits = false);
    // The directed broadcast address of the card that holds `ip`; none when no card does.
    std::optional<QString> directedBroadcastOf(const QString &ip) const;

    // --- names, group ids, saved settings ---
    QCoro::Task<> getAllDeviceNames();
    QCoro::Task<> getAllDeviceGroupIds();
    QCoro::Task<> updateSaveModeList();
    void loadSaveModeList(const QString &stored);
    TileTone getListTileTone(const Json &unit, const QString &pageType);
    TileTone getListTileTone(const Unit &unit, const QString &pageType);

    // --- typed state for the screens ---
    // The units of "rx" or "tx", in list order, and one of them; none when it is gone.
    QList<Unit> units(const QString &type) const;
    std::optional<Unit> unit(const UnitRef &ref) const;
    QList<UnitGroup> groups() const;
    // The units discovery found that are in neither list.
    QList<Unit> discovered() const;
    // Moves a discovered unit (or every one) into its list.
    void adoptDiscovered(int index);
    void adoptAllDiscovered();
    ScanOptions scanOptions() const;
    // Polling on or off: every unit counts as connected again, and a resume is forgotten.
    void setPolling(bool on);
    void setPollingInterval(int seconds);
    // Discovery on or off: what it found is dropped, and when on it starts a fresh window.
    void setDiscovery(bool on);
    // Puts a polling choice and interval in place where the settings have none.
    void completeScanOptions();
    // Polling that was asked to resume comes back on.
    void resumePollingIfAsked();
    // "telnet" or "tcp".
    QString networkControlMode() const;
    void setNetworkControlMode(const QString &mode);
    // "devices" or "groups": the tab the page shows first.
    QString lastScreen() const;
    void setLastScreen(const QString &screen);
    // Takes the record's stored port map where it holds one.
    void restoreStoredPorts();
    QList<int> groupIdConflicts;
    QList<UnitRef> selectedReceivers;
    bool deviceEditing = false;

Q_SIGNALS:
    // Polling was switched off after a flood of faults.
    void pollingDisabled();
    // The last lane of the command queue ran dry.
    void queueDrained();

private:
    struct Lane
    {
        QList<QueueEntry> entries;
    };
    QCoro::Task<> runLane(QString ip);
    QCoro::Task<bool> sendEntry(QueueEntry entry);
    bool applyTelnetResult(const QueueEntry &entry, const TelnetExchangeResult &result);
    // Sets `key` of a unit's record to what a unit answered; `what` when the
    // value moved, nothing when it stayed.
    static DeviceChanges putUnitField(Json &unit, const char *key, Json value, DeviceChange what);
    void finishLane(const QString &ip);
    void countSuccess(const UnitRef &unit);
    void countFault(const UnitRef &unit);
    Json &faultEntry(const UnitRef &unit);
    const NetworkInfo *network() const;

    PlatformServices &m_platform;
    QHash<QString, Lane> m_lanes;
    // Drains still choosing the address and starting the reply server.
    int m_preparing = 0;
    int m_pollingFaultCount = 0;
    QTimer m_pollingFaultResetTimer;
    ReplyServer *m_replyServer = nullptr;
};

} // namespace kelzo::kv627
