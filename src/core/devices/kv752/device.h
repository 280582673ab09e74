#pragma once

// The KV-752 matrix controller: AV-over-IP encoders and decoders routed over
// one telnet session in the KVY text commands. Its whole picture of the
// controller is the settings map (units, routes, walls, presets) under the
// controller's keys; `parsePorts` turns it into the lists the pages draw.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kinds/avip_controller/avip_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelzo {
class LineSession;
enum class CommandFailure;
}

namespace kelzo::kv752 {

class RefreshSystem;

inline constexpr quint16 kTelnetPort = 23;

// One rename asked for on the names page; `newName` is already sanitised.
struct UnitNameEdit
{
    Json unit;
    bool encoder = false;
    QString newName;
};

// One rename asked for on the names page, as the screens know the unit.
struct UnitRename
{
    avip::Unit unit;
    bool encoder = false;
    QString newName;
};

// How many units a name sync queried.
struct UnitNameSync
{
    int dec = 0;
    int enc = 0;
};

class Device : public DeviceObject,
               public PolledDevice,
               public PresetSource,
               public UserLockable,
               public avip::AvipController,
               public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    int presetCount() const override { return 1; }

    // Connects and waits up to 5 s for the controller's greeting. A failed
    // login stops reconnecting until the next login.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // One poll: status and wall status (and the unit search when `scanNetwork`).
    QCoro::Task<> getAllSettings() override { return refreshSettings(false); }
    QCoro::Task<> refreshSettings(bool scanNetwork);
    // One poll outside the timer: status and walls read, the port lists drawn
    // from them; without a connection it connects first (at most 5 s).
    QCoro::Task<> pullAll();
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &) override { return modes; }
    Json userLockableMap() const override;

    // Ports, presets and settings the record kept, where they are usable.
    void restoreFromRecord();
    void ensureMatrixPresetScenes();

    // Sends now or after the commands before it; the reply is filed by
    // processKvyResponse. Sent only when the command went on the wire now.
    avip::Press writeCommand(const QString &command);
    // Waits (at most 8 s) for the channel, writes, and waits for the
    // command's end: its reply, or its deadline (the session is then opened
    // again). True once the reply came. A command that cannot go within 8 s
    // (the channel stayed busy, no connection) is not sent and not left queued.
    QCoro::Task<bool> sendAndWait(QString command);
    // Files one reply into `settings`.
    void processKvyResponse(const QString &command, const QString &reply);

    // The first input or output whose alias, true name or id is `name`; null when none.
    Json findUnitByAlias(const QString &name, bool isInput) const;
    QString getPreviewUrl(const QString &ip) const;

    RefreshSystem &refreshSystem() { return *m_refresh; }
    LineSession &session() { return *m_session; }
    // Routes `input` to `output` by mode ("matrix", "video", "audio", "rs232"),
    // shows it at once and pauses the poll; false when an id cannot be found.
    bool routeImmediate(const QString &mode, const QString &output, const QString &input);
    // Sends the encoder's audio input ("HDMI" or "ANALOG", any case) and
    // shows it at once in `encoder` and the unit list; nothing without an id.
    avip::Press setEncAudioSource(const QString &source, Json &encoder);
    // Keeps ports, presets and settings in the record.
    QCoro::Task<> persistSessionUi();
    // Forgets everything but the page options and reads the controller again, search included.
    QCoro::Task<> forceRefreshFromController();

    // Copies of the encoders or decoders of the unit list that have an id,
    // sorted by it. Copies, since a poll may replace the list while a page
    // still works on them; a rename finds the records by id.
    QList<Json> nameableUnits(bool encoders) const;
    // Asks every nameable unit for its status (its name among it), one after
    // the other, and redraws.
    QCoro::Task<UnitNameSync> syncUnitNames();
    // Sends the new name and renames the unit at once in the unit list, the
    // route maps and the port lists; false when nothing was renamed.
    bool renameUnit(bool encoder, const QString &newName, Json &unit);
    // Renames one after the other, each after the channel went idle; the count applied.
    QCoro::Task<int> applyUnitNameEdits(QList<UnitNameEdit> edits);
    // The names page's units: every encoder or decoder that has a number, by number.
    QList<avip::Unit> namedUnits(bool encoders) const;
    // A name as the controller keeps it (one word).
    static QString nameAsKept(const QString &name);
    QCoro::Task<int> applyUnitRenames(QList<UnitRename> renames);

    // The kind's state and actions (device_state.cpp): the port lists and
    // page options read into typed state, each action in its KVY command.
    avip::ControllerState controllerState() const override;
    bool route(avip::RouteMode mode, const QString &decoder, const QString &encoder) override;
    bool pickSource(avip::RouteMode mode, const QString &decoder, const avip::Encoder &encoder) override;
    avip::WallSend setWallSource(const QString &wall, const avip::Encoder &encoder) override;
    avip::WallSend recallWallPreset(const QString &wall, const QString &preset) override;
    void recallScene(const avip::Scene &scene) override;
    avip::Press setAudioInput(const avip::Encoder &encoder, avip::AudioInput input) override;
    avip::Press setVolume(const avip::Decoder &decoder, int volume) override;
    avip::Press identify(const avip::Unit &unit, bool isEncoder, bool flash) override;
    avip::Press rebootUnit(const avip::Unit &unit, bool isEncoder) override;
    bool renameUnit(const avip::Unit &unit, bool isEncoder, const QString &name) override;
    void setOption(avip::Option option, bool on) override;
    QString previewUrl(const QString &ip) const override;

    // The filter's lists: encoders, decoders, matrix presets and walls (port_filter.cpp).
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

    static const QStringList &logicalCommands();
    void completeLogical(const QString &key);
    // Waits for the next completion of a logical key, at most `timeout_ms`.
    QCoro::Task<bool> waitLogical(QString key, int timeout_ms);

Q_SIGNALS:
    void logicalCompleted(const QString &key);
    // A command got no answer: what happened and what to do, for the page.
    void commandFailed(const QString &advice);

private:
    // The port lists drawn again from the settings; the pages hear what
    // differs in them, and of the status when the settings moved since `before`.
    void portsFromSettings(const Json &before);
    // The record of an encoder or a decoder in the port lists by its alias or own name; nullptr when none.
    Json *unitRecord(bool encoder, const avip::Unit &unit);
    avip::Press sendLogged(const QString &command);
    void onGreeted();
    void onCommandFailed(const QString &command, CommandFailure failure);
    QCoro::Task<UnitNameSync> enrichUnitNames();
    void configureSession();

    LineSession *m_session;
    RefreshSystem *m_refresh;
    bool m_restored = false;
};

} // namespace kelzo::kv752
