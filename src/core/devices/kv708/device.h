#pragma once

// The KV-708 and KV-709 wireless presentation systems: a base unit shows the
// screens that presenters share from wireless buttons and sharing apps, in
// the panes of a screen layout. The object keeps what it polled from the unit
// in `settings` (the command line's query replies and the web interface's
// button lists and display parameters) and the input list parsed from it in
// `ports` "inputs"; the pages read neither: they read the presenters, the
// layout and the volume typed, and act through the calls below.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/device_object.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/kv708/command_batch.h"
#include "core/devices/kv708/device_tables.h"
#include "core/devices/kv708/family.h"
#include "core/devices/kv708/presenter.h"
#include "core/devices/kv708/sharing_engine.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::kv708 {

class Device : public DeviceObject, public PolledDevice, public PresetSource, public Rebootable
{
    Q_OBJECT
public:
    // `typeId` is "708" or "709"; a record of either model given later wins.
    explicit Device(const FamilyServices &context, QString typeId = QString::fromLatin1(k709));

    QString typeId() const;
    // The unit's current screen layout (a screenLayouts() id).
    int screenLayoutId = 1;
    // The control page's layouts sheet is open.
    bool bottomSheetOpen = false;
    // The pane whose presenter is previewed; 0 for none.
    int previewPosition = 0;
    // Where the unit's command line listens; every unit uses 5656.
    quint16 commandPort = kCommandPort;
    BatchTiming batchTiming;

    // The settings of a unit nothing was read from yet and the inputs read from them.
    void initSettings();
    Json parsePorts(const Json &settings) override;
    Json parsePresets(const Json &) override { return Json::object(); }

    // Reaches the command line (2 s), then signs in to the web interface with
    // the record's user name and password. The session id is kept in this
    // object only; it is never written into the record or a log line.
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    bool hasSession() const { return !m_sessionId.isEmpty(); }
    // One poll: the query batch and the three web endpoints. A poll that
    // starts while another runs, or while the poll is held, reads nothing.
    QCoro::Task<> getAllSettings() override;

    // `url` is the unit's address followed by a path ("http://" is optional).
    // Throws HttpError.
    QCoro::Task<HttpResponse> getRequest(QString url);
    QCoro::Task<HttpResponse> postRequest(QString body, QString url);
    // The login line every batch begins with: "login " and the record's password.
    QString loginLine() const;
    // Sends a batch to this unit with the login line in front.
    QCoro::Task<Json> sendBatch(QStringList commands);

    // The sharing engine for one gesture (see sharing_engine.h). The input
    // list changes at once; the unit then gets the batch. Throws with a
    // message for the user when the gesture cannot be carried out or the unit
    // cannot be reached; the display's name mode is put back either way.
    QCoro::Task<SharingOutcome> routingFunc(SharingOrigin origin, std::optional<Json> dragged,
                                            std::optional<Json> target);

    // The presenters the unit knows, in its order.
    QList<Presenter> presenters() const;
    // The presenter sharing on pane `position`, else an empty pane there.
    Presenter paneAt(int position) const;
    VolumeState volume() const;
    // The layout the display uses now; nullptr when the unit reports one this page does not know.
    const ScreenLayout *screenLayout() const { return screenLayoutById(screenLayoutId); }

    // The sharing engine for a gesture on presenters or panes (see routingFunc).
    QCoro::Task<SharingOutcome> sharePresenter(SharingOrigin origin, std::optional<Presenter> dragged,
                                               std::optional<Presenter> target);
    // Makes `layout` the display's layout: the state changes at once (presenters
    // past its panes leave the display), then the unit is told. Throws with the
    // reason when it was not; the poll shows what the display uses a second later.
    QCoro::Task<> chooseScreenLayout(ScreenLayout layout);
    // Shows pane `position` on the whole display, or the layout again when it
    // is the pane shown already. Throws when the unit was not told.
    QCoro::Task<> previewPane(int position);
    // Sets the display's volume (0 to 100). Throws when the unit was not told.
    QCoro::Task<> setVolume(int level);
    // Mutes or unmutes the display; false when the unit never reported its
    // volume. The state is put back and the error thrown when the unit was not told.
    QCoro::Task<bool> toggleMute();
    QCoro::Task<Outcome> reboot() override;

    // Holds the poll back (the `pauseTimer` flag) for `ms`, then lets it go and bumps the refresh counter.
    void delayRefresh(int ms = 1000);

    // The state of this family lives on the unit: nothing is kept in the record.
    void writeStateIntoRecord() override {}
    void readStoredFields(StoredFields) override {}

private:
    QString address() const;
    QString urlOf(const QString &path) const;
    HttpOptions requestOptions(const QString &contentType = QString()) const;
    QCoro::Task<> setNameMode(QString value);

    QString m_typeId;
    QString m_sessionId;
    bool m_polling = false;
};

} // namespace kelzo::kv708
