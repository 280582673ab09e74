#pragma once

// The KV-661 family (KV-661, KV-657, KV-664): HDMI matrices with a scripted
// web interface. A form login sets a session cookie; every poll reads the
// caption page (scene, input and output names) and the routing list side by
// side and swaps them in as a whole; names go back as one caption-form post;
// routing goes out as named commands of the matrix's command library; presets
// are stored and recalled on the matrix itself.
//
// `settings` keeps the replies by request path ("login.php", "caption.php",
// "get_json_scene.php?id=0", and the routing stored with each preset here),
// plus the page's own options under "settings". The record keeps `ports`,
// `modes` and `settings`, the last without the matrix's key.
#include "core/devices/framework/command_handler.h"
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"
#include "core/devices/framework/port_filtering.h"
#include "core/devices/kv661/parser.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo::kv661 {

inline constexpr int kPresets = 40;

struct ModelCounts
{
    int inputs = 0;
    int outputs = 0;
    int presets = kPresets;
    int totalPorts = 0;
};
// The counts of "661", "657" and "664"; nothing for another kind.
std::optional<ModelCounts> modelCounts(const QString &kvId);

// The numbers of a port map's entries that are objects, from 1 to `count`
// (any when `count` is 0 or less), in order.
QList<int> kv661Numbers(const Json &map, int count);
// Every value of a reply's Set-Cookie headers, as one Cookie header value:
// the name=value part of each, joined by "; ".
QString kv661Cookie(const HttpHeaders &headers);

class Device : public MatrixDevice,
               public MatrixRouting,
               public PresetRecall,
               public PresetSaving,
               public PresetAliases,
               public PortNaming,
               public PresetSource,
               public PortFiltering
{
    Q_OBJECT
public:
    explicit Device(const FamilyServices &context);
    ~Device() override;

    // 0 until init() or setCounts() gave them.
    int inputCount() const override { return m_counts.inputs; }
    int outputCount() const override { return m_counts.outputs; }
    int presetCount() const override { return m_counts.presets; }
    int totalPorts() const { return m_counts.totalPorts; }
    void setCounts(const ModelCounts &counts);
    std::optional<QStringList> deniedInput() const override;

    // The model's default tables for `record`, then the state the record keeps.
    // The login and the first poll run it when nobody did.
    void init(const DeviceItem &record);
    QCoro::Task<ConnResult> login(DeviceItem record) override;
    // Reads names and routing side by side; nothing of a failed read is kept.
    // The record is stored when the matrix's answer changed.
    QCoro::Task<> getAllSettings() override;
    // `ports` from the caption lists and the routing list of `settings`.
    Json parsePorts(const Json &settings) override;
    // `modes` names from the caption page's scenes.
    Json parsePresets(const Json &settings) override;
    // Copies the names of `ports` and `modes` into the caption lists of `settings`.
    Json &parseSettings();
    // The record's fields, with the matrix's key left out of the stored settings.
    void writeStateIntoRecord() override;
    void readStoredFields(StoredFields changed) override;

    // The session cookie of the last good login; never logged.
    QString cookie() const { return m_cookie; }
    // Per output, the input it shows, from 0; kUnrouted for none.
    QList<int> routingList() const { return kv661::routingList(settings); }

    // The page's view the user had last, kept with the record; none before the first.
    std::optional<int> lastViewed() const;
    void setLastViewed(int view);

    const Json &commandLibrary() const { return m_library; }
    // Sends a command of the library by name, to this matrix, over GET.
    // Throws KelzoException with the handler's reason (a missing or
    // out-of-range parameter, an unknown name, a failed request).
    QCoro::Task<QString> executeCommand(QString name, Json parameters);

    // Ports from 1. Each shows the change at once, then sends; a failed send
    // keeps the change shown until the next poll brings the matrix's own routing.
    QCoro::Task<Outcome> route(int output, int input);
    QCoro::Task<Outcome> unroute(int output);
    QCoro::Task<Outcome> allToAll();
    QCoro::Task<Outcome> allToNone();
    QCoro::Task<Outcome> allToOne(int input);
    // MatrixRouting
    QCoro::Task<Outcome> routeOutputs(PortList outputs, std::optional<MatrixPort> input) override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;

    // Presets from 1: the matrix stores and recalls them; the routing shown
    // after a recall is the one stored here with the preset, until the next poll.
    QCoro::Task<Outcome> recallPreset(int number) override;
    QCoro::Task<Outcome> savePreset(int number) override;
    QString presetName(int number) const;
    QList<Alias> presetAliases() const override;
    QCoro::Task<Outcome> setPresetAliases(PresetNames given) override;
    // The default names, then the record's preset map emptied (unless a
    // preset keeps its saved routing there).
    QCoro::Task<Outcome> resetPresetAliases() override;

    QCoro::Task<Outcome> setPortNames(QStringList inputs, QStringList outputs) override;
    std::optional<QString> portNameProblem(const QString &name) const override;
    // The matrix's own word for names it took: "Command sent".
    QString portNamesTakenText(const QString &tag, bool reset) const override;
    // Posts the caption form with every scene, input and output name; true when the matrix took it.
    QCoro::Task<bool> remoteSetPortNames();

    QList<PortEntry> filterablePorts(PortSide side) const override;
    void setPortShown(PortSide side, const QString &key, bool shown) override;

    // One request without the cookie; true for status 200, false for anything else. Never throws.
    QCoro::Task<bool> getRequest(QString path);
    QCoro::Task<bool> postRequest(QByteArray body);

private:
    MatrixState derive() const;
    void defaultTables(const DeviceItem &record);
    void restoreFromRecord(const DeviceItem &record);
    Json &routing();
    // Puts a routing list in place and shows it as the user's change.
    void showRouting(const std::function<void(Json &list)> &change);
    QCoro::Task<Outcome> sendCommand(QString name, Json parameters, QString what);
    // Shows the names, posts them all and stores the record.
    QCoro::Task<Outcome> writeNames();
    QCoro::Task<void> storeRecord(bool refreshList);
    QString unreachable(const QString &what);
    // A routing list of `count` entries that show no input.
    static Json unroutedList(int count);

    ModelCounts m_counts{0, 0, kPresets, 0};
    Json m_library;
    std::unique_ptr<CommandHandler> m_handler;
    QString m_cookie;
    bool m_initialised = false;
};

} // namespace kelzo::kv661
