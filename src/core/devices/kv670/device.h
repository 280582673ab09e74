#pragma once

// The KV-670 matrix controller: AV-over-IP encoders and decoders, their
// groups, scenes and video walls, reached over one telnet session. The
// controller does not pair replies with commands: the poll sends its
// requests a fixed time apart and each reply is filed under its kind as it
// comes. `settings` holds the replies, `ports` the model the pages draw.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/family_services.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kinds/avip_controller/avip_controller.h"
#include "core/devices/kv670/commands.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPair>
#include <QString>
#include <memory>

namespace kelzo {
class LineSession;
}

namespace kelzo::kv670 {

class RefreshSystem;

inline constexpr quint16 kTelnetPort = 23;

class Device : public DeviceObject,
               public PolledDevice,
               public PresetSource,
               public UserLockable,
               public avip::AvipController,
               public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &services);
    ~Device() override;

    // Connects and waits up to 5 s for the banner; a greeted session logs in
    // at once. A failed login stops reconnecting until the next login.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Closes the connection and stops reconnecting until the next login:
    // the page closed or the program left the foreground.
    void logout();
    // One poll cycle: the matrix and wall requests, and the dumps not yet
    // stored, 3000 / n ms apart; the replies are filed as they come.
    QCoro::Task<> getAllSettings() override;
    // One poll cycle and the port model built from what it read.
    QCoro::Task<> pullNow();
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &) override { return modes; }
    Json userLockableMap() const override;

    // Files one frame under its reply kind.
    void processResponse(const QString &frame);
    // Writes a built command while connected; a refused one is logged, and
    // one that finds no connection is announced by `notSent`. False when nothing went out.
    bool send(const CommandLine &command);
    // Commands go out only on a connection the controller greeted.
    bool canSend() const;
    QString getPreviewUrl(const QString &ip, PreviewType type) const { return Commands::previewUrl(ip, type); }
    // Where the still cache fetches an encoder's picture: "http://<ip>/capture.jpg?"; empty for no address.
    static QString stillAddress(const QString &ip);

    // Shows the route at once and writes it; `mode` is "matrix", "video" or
    // "audio". A route that went out is kept against matrix replies asked
    // for before it, until one asked for after it comes.
    void routeImmediate(const QString &mode, const QString &rx, const QString &tx);
    // The output dialog's own actions (device_state.cpp). A unit's empty
    // alias gives way to its own name in every command.
    // Makes a wall's decoder reconnect to the encoder for what `mode` says.
    bool reconnect(avip::RouteMode mode, const QString &decoder, const avip::Encoder &encoder);
    // Asks the decoder at `ip` to leave its wall layout; only a failure is logged.
    void resetDecoderWall(const QString &ip);
    // Lets the decoder step its own output level, and keeps the estimate
    // ten up or down, within 0 to 100.
    bool stepVolume(const avip::Decoder &decoder, bool up);
    bool setInputVolume(const avip::Encoder &encoder, int level);
    // The encoder's analog input level last set here; 100 before.
    int inputVolume(const avip::Encoder &encoder) const;
    bool cec(CecAction action, const avip::Decoder &decoder);

    // Forgets the replies and the port model, keeps the view settings, and polls again.
    QCoro::Task<> forceRefreshFromController();

    // The page's view (device_state.cpp): the group shown, and whether the group of units in no group is offered.
    int selectedGroup() const;
    void selectGroup(int sequence);
    bool showUngrouped() const;
    // Flips "showUngrouped" and shows the second group by order (the first one in a group).
    void toggleShowUngrouped();
    // Switches audio routing on when it was never set, else flips it.
    void toggleAudioRouting();
    // Switches the displays of `decoders` (own names) on or off; false, with
    // nothing sent, when there is none.
    bool groupCec(CecAction action, const QStringList &decoders);
    // The view settings and the filter's flags the record kept.
    void restoreFromRecord();
    // A demo device starts from the run's demo installation at once, with
    // the view the demo last had; any other device is left as it is.
    void initSettings();
    // A demo device leaves its view and filter to the run's installation.
    void keepDemoState();
    // Keeps the port model and the view settings, not the controller's replies, which the next poll asks again.
    void writeStateIntoRecord() override;
    void readStoredFields(StoredFields changed) override;

    // Whether the controller answers: unknown before the first connection;
    // unreachable while attempts fail or a poll got no reply, with why.
    DeviceReach reach() const { return m_reach; }
    QString reachProblem() const { return m_reachProblem; }

    avip::ControllerState controllerState() const override;
    // Without a connection nothing is shown or sent, and `notSent` says so.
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

    // The filter's lists: encoders, decoders, scenes, groups and walls (port_filter.cpp).
    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

    RefreshSystem &refreshSystem() { return *m_refresh; }
    LineSession &session() { return *m_session; }

Q_SIGNALS:
    // A reply of `kind` was filed (never for a heartbeat).
    void replyProcessed(const QString &kind);
    void reachChanged(kelzo::DeviceReach reach);
    // A change was not sent for want of a connection: what the user is told.
    void notSent(const QString &advice);

private:
    bool configureSession();
    Json &viewSettings();
    QString address() const;
    void setReach(DeviceReach reach, const QString &problem = QString());
    void followDrop(const QString &why, bool hadGreeted);
    // Counts each line that went out, so replies and routes can be ordered.
    bool write(const QString &text);
    void holdRoute(const QString &mode, const QString &rx);
    bool routeHeld(const QString &kind, const QString &rx) const;
    void adviseNotSent();

    FamilyServices m_family;
    LineSession *m_session;
    std::unique_ptr<RefreshSystem> m_refresh;
    DeviceReach m_reach = DeviceReach::unknown;
    QString m_reachProblem;
    quint64 m_framesReceived = 0;
    quint64 m_wireStep = 0;
    // The step at which each poll request last went out, and the request
    // step the stored reply of each kind answers.
    QHash<QString, quint64> m_requestedAt;
    QHash<QString, quint64> m_answeredAt;
    // (reply kind, decoder alias) -> the step at which the route went out.
    QHash<QPair<QString, QString>, quint64> m_heldRoutes;
};

} // namespace kelzo::kv670
