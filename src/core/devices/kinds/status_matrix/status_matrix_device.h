#pragma once

// The device object of a compact HDMI matrix that logs in with a session
// cookie and takes "#" command lines as form posts. It does what these
// matrices share: the state the record keeps read once, the login, the
// poll pass (with the status read through the family's dialect row), the
// posts and the paced name posts; a family adds its row, its commands and
// its typed settings.
#include "core/devices/framework/capabilities.h"
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/devices/framework/naming_capabilities.h"
#include "core/devices/kinds/status_matrix/command_post.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <optional>

namespace kelzo::sxmatrix {

// What the kit needs to know of a family.
struct StatusMatrixRow
{
    int inputs = 0;
    int outputs = 0;
    int presets = 0;
    // Where the status is a record of the binary dialect: its row. Without
    // one the family reads its status itself (`pollPass`).
    const SxDialect *dialect = nullptr;
    // The login form's statuses where there is no dialect row.
    QString loginSuccess = QStringLiteral("0");
    QString loginWrong = QStringLiteral("0");
    // Before the kit's log lines: "KV-722: ".
    QString logName;
    // The status request carries the session cookie and no time.
    bool statusWithSession = false;
    // A status reply that cannot be read leaves the matrix unreachable with
    // this text (`%1` the address); empty keeps it reachable.
    QString unreadableProblem;
    // How the matrix takes a command post, and what comes before the reason
    // when the record's address cannot be asked.
    SxPostRule postRule;
    QString addressPrefix;

    static StatusMatrixRow shaped(int inputs, int outputs, int presets, const SxDialect *dialect = nullptr)
    {
        StatusMatrixRow row;
        row.inputs = inputs;
        row.outputs = outputs;
        row.presets = presets;
        row.dialect = dialect;
        return row;
    }
};

// One name line of a paced name post.
struct NameLine
{
    QString path;
    QString line;
    // What the user reads when it was not taken: "input 2".
    QString what;
};

class StatusMatrixDevice : public MatrixDevice,
                           public MatrixRouting,
                           public PresetRecall,
                           public PresetSaving,
                           public PresetAliases,
                           public PortNaming
{
    Q_OBJECT
public:
    StatusMatrixDevice(const FamilyServices &context, StatusMatrixRow row);

    int presetCount() const override { return m_row.presets; }
    int inputCount() const override { return m_row.inputs; }
    int outputCount() const override { return m_row.outputs; }

    // Reads the state the record keeps; the login and the first poll do it when nobody did.
    void init();

    QCoro::Task<ConnResult> login(DeviceItem record) override;
    QCoro::Task<> getAllSettings() override;
    QCoro::Task<Outcome> routeAllOutputs(MatrixPort input) override;
    // Presets 1 to `presets`, through `presetCommand`.
    QCoro::Task<Outcome> recallPreset(int number) override;
    QCoro::Task<Outcome> savePreset(int number) override;
    // The session cookie of the last login; empty before one succeeded.
    const QString &cookie() const { return m_cookie; }
    // Names travel inside command lines.
    std::optional<QString> portNameProblem(const QString &name) const override;
    // The presets as the pages show them, each titled "Preset <n>".
    QList<Alias> presetAliases() const override;
    // The default names through the family's setPresetAliases (sent where the
    // matrix keeps names), then the record's preset map emptied, unless a
    // preset keeps what it saved there.
    QCoro::Task<Outcome> resetPresetAliases() override;
    // The record as stored after a save into the family's state (readStoredState), shown.
    void readStoredFields(StoredFields changed) override;

protected:
    const StatusMatrixRow &row() const { return m_row; }
    void ensureInitialised()
    {
        if (!m_initialised)
            init();
    }

    // The row's dialect, or the one of the record's model.
    virtual const SxDialect *statusDialect() const { return m_row.dialect; }
    // Recalls or saves preset `number`, known to be one of the row's.
    virtual QCoro::Task<Outcome> presetCommand(int number, bool save) = 0;
    // The record's stored state into the family's; `init` shows it after.
    virtual void restoreState() = 0;
    // After a save, the record as stored (with what another writer changed)
    // into the family's state, so that the next save keeps it: by default
    // what restoreState reads.
    virtual void readStoredState() { restoreState(); }
    virtual MatrixState derive() const = 0;
    // The login after the record was taken: by default the session cookie
    // through the dialect row, or the plain login form without one.
    virtual QCoro::Task<ConnResult> signIn(DeviceItem record);
    // One poll pass once the address can be asked: by default the status
    // read through the dialect row, taken with `takeStatus`.
    virtual QCoro::Task<> pollPass(PollPass pass);
    // A status record of a current pass into the family's state; true when
    // the pages have more to show than the routing (a Status change).
    virtual bool takeStatus(const SxStatusRecord &) { return true; }
    // After every pass, however it ended.
    virtual void pollEnded() {}
    // One read of a poll pass: the reply, or nothing when the request failed,
    // which leaves the matrix unreachable with the reason (logged after `logPrefix`).
    QCoro::Task<std::optional<HttpResponse>> pollRead(QString url, HttpOptions options, QString logPrefix);
    // Before a route goes out, what to answer at once: no input, or one
    // outside the matrix's (`noInput`); no outputs (success); the matrix
    // could not be read first (why, after the row's address prefix); the
    // page closed. Nothing when the route goes ahead.
    QCoro::Task<std::optional<Outcome>> routeGate(PortList outputs, std::optional<MatrixPort> input, QString noInput);
    // Logs that a pass read older state than the pages show; false then.
    bool keepPass(const PollPass &pass);
    void log(const QString &line) const;

    // Posts one command body, with the session cookie unless `anonymous`;
    // `post` as the family answers it (its address is filled in).
    QCoro::Task<Outcome> postBody(SxPost post, bool anonymous = false);
    QCoro::Task<Outcome> postBody(SxPost post, SxPostRule rule, bool anonymous);
    // The same with the poll held until the matrix answered.
    QCoro::Task<Outcome> postHeld(SxPost post);
    // Where the record's address cannot be asked: why, with `prefix`.
    std::optional<Outcome> addressRefusal(const QString &prefix = QString()) const;

    // The lines of the names that differ from `known`: each name is trimmed,
    // must not be empty (`empty`, `%1` its number from 1) and must travel
    // inside a command line. Nothing goes into `lines` when any fails.
    using NameLineOf = std::function<NameLine(int index, const QString &name)>;
    static std::optional<QString> nameLines(const QStringList &known, QStringList &given, const QString &empty,
                                            const NameLineOf &lineOf, QList<NameLine> &lines);
    // The "#name input<i>" and "#name output<i>" lines (from 0) of the port
    // names that differ from the known ones, to `inputPath` and `outputPath`.
    static std::optional<QString> portNameLines(const QStringList &knownInputs, QStringList &inputs,
                                                const QStringList &knownOutputs, QStringList &outputs,
                                                const QString &inputPath, const QString &outputPath, QList<NameLine> &lines);
    // The lines as one body.
    static QString joinedLines(const QList<NameLine> &lines);
    // Sends the lines one by one through `send` with the poll held, `gap`
    // after each; a line refused as a whole ends it. Stores the record after.
    using LinePost = std::function<QCoro::Task<Outcome>(const NameLine &line)>;
    QCoro::Task<Outcome> postNames(QList<NameLine> lines, std::chrono::milliseconds gap, LinePost send);
    // The record's port map, preset map and settings, each taken where it has
    // the form the family keeps: a port map with both sides, a map of
    // presets, and settings that are no port map and pass `settingsFit`.
    void restoreStoredMaps(const std::function<bool(const Json &settings)> &settingsFit);
    // The "name" of ports 1 to `count` under `side` ("inputs", "outputs") of
    // a port map; empty where there is none.
    static QStringList portMapNames(const Json &ports, const char *side, int count);
    // The "name" of presets 1 to `count` of a preset map; where there is
    // none, `stem` and the number.
    static QStringList presetMapNames(const Json &modes, int count, const QString &stem);
    // Sends one command per output in the order given, each awaited; the
    // first the matrix did not take ends it.
    using OutputSend = std::function<QCoro::Task<Outcome>(const MatrixPort &output)>;
    QCoro::Task<Outcome> sendInTurn(PortList outputs, OutputSend send);
    // Why preset `number` cannot be recalled or saved: it is none of 1 to `presets`.
    std::optional<Outcome> presetRefusal(int number) const;

private:
    StatusMatrixRow m_row;
    QString m_cookie;
    bool m_initialised = false;
};

// A matrix whose presets the program reads from its preset map as it stands.
class PresetMapDevice : public StatusMatrixDevice, public PresetSource
{
    Q_OBJECT
public:
    using StatusMatrixDevice::StatusMatrixDevice;

    Json parsePresets(const Json &settings) override;
};

} // namespace kelzo::sxmatrix
