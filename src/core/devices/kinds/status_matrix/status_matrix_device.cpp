#include "core/devices/kinds/status_matrix/status_matrix_device.h"

#include "core/common/json_read.h"
#include "core/data/device_data.h"
#include "core/devices/framework/common_logins.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/stored_json.h"
#include "core/services/http/http_service.h"
#include "core/devices/kinds/status_matrix/demo_command_matrix.h"
#include "core/devices/kinds/status_matrix/matrix_login.h"
#include "core/devices/kinds/status_matrix/status_read.h"
#include "core/matrix/name_rules.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <memory>

namespace kelzo::sxmatrix {

StatusMatrixDevice::StatusMatrixDevice(const FamilyServices &context, StatusMatrixRow row)
    : MatrixDevice(context), m_row(std::move(row))
{
    pauseTimer = false;
}

void StatusMatrixDevice::init()
{
    m_initialised = true;
    restoreState();
    show(derive());
}

void StatusMatrixDevice::readStoredFields(StoredFields changed)
{
    if (!changed)
        return;
    readStoredState();
    show(derive());
    announce(DeviceChange::status);
}

void StatusMatrixDevice::log(const QString &line) const
{
    qInfo().noquote() << m_row.logName + line;
}

bool StatusMatrixDevice::keepPass(const PollPass &pass)
{
    if (passIsCurrent(pass))
        return true;
    log(QStringLiteral("a change was made while the matrix was read; this older answer is dropped"));
    return false;
}

QCoro::Task<ConnResult> StatusMatrixDevice::login(DeviceItem record)
{
    item = record;
    ensureInitialised();
    co_return co_await signIn(std::move(record));
}

QCoro::Task<ConnResult> StatusMatrixDevice::signIn(DeviceItem record)
{
    QPointer<StatusMatrixDevice> self(this);
    if (const SxDialect *spoken = statusDialect()) {
        const SxMatrixLogin login = co_await loginSxDevice(*this, *spoken, record);
        if (!self)
            co_return ConnResult::failed;
        if (login.result == ConnResult::success) {
            m_cookie = login.cookie;
            forgetAnswer();
            setReach(DeviceReach::reachable);
        }
        co_return login.result;
    }
    loginFailure.clear();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        loginFailure = why;
        co_return ConnResult::ipError;
    }
    LoginSxOptions options;
    options.statusNameOrPassError = m_row.loginWrong;
    const LoginVerdict verdict = co_await loginSx(transport(), record, m_row.loginSuccess, options);
    if (!self)
        co_return ConnResult::failed;
    if (verdict.result == ConnResult::success) {
        m_cookie = sxLoginCookie(record.username.value_or(QString()), record.password.value_or(QString()));
        forgetAnswer();
        setReach(DeviceReach::reachable);
    } else {
        loginFailure = loginProblemMessage(verdict, recordAddress(item));
    }
    co_return verdict.result;
}

QCoro::Task<> StatusMatrixDevice::getAllSettings()
{
    QPointer<StatusMatrixDevice> self(this);
    ensureInitialised();
    const PollPass pass = beginPollPass();
    if (const QString why = addressProblem(*this); !why.isEmpty())
        setReach(DeviceReach::unreachable, why);
    else
        co_await pollPass(pass);
    if (self)
        pollEnded();
}

QCoro::Task<std::optional<HttpResponse>> StatusMatrixDevice::pollRead(QString url, HttpOptions options, QString logPrefix)
{
    QPointer<StatusMatrixDevice> self(this);
    try {
        co_return co_await transport().get(url, options);
    } catch (const std::exception &error) {
        if (!self)
            co_return std::nullopt;
        qInfo().noquote() << logPrefix + QString::fromUtf8(error.what());
        setReach(DeviceReach::unreachable, loginProblemMessage(error, recordAddress(item)));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Outcome>> StatusMatrixDevice::routeGate(PortList outputs, std::optional<MatrixPort> input,
                                                                  QString noInput)
{
    QPointer<StatusMatrixDevice> self(this);
    if (!input || input->port < 1 || input->port > m_row.inputs)
        co_return Outcome::failure(noInput);
    if (outputs.isEmpty())
        co_return Outcome::success();
    const bool read = co_await readBeforeSending();
    if (!self)
        co_return Outcome::failure(QStringLiteral("The page was closed."));
    if (!read)
        co_return Outcome::failure(m_row.addressPrefix + reachProblem());
    co_return std::nullopt;
}

QCoro::Task<> StatusMatrixDevice::pollPass(PollPass pass)
{
    QPointer<StatusMatrixDevice> self(this);
    const SxDialect *spoken = statusDialect();
    if (!spoken)
        co_return;
    // A demo that keeps no status has none to give: asking would only be
    // answered "not found" on every pass. The page shows what the user set.
    if (dynamic_cast<const DemoCommandMatrix *>(transport().currentDemo())) {
        markAnswered();
        setReach(DeviceReach::reachable);
        co_return;
    }
    SxStatusAsk ask;
    if (m_row.statusWithSession)
        ask.session = m_cookie;
    const SxStatusRead read = co_await readSxStatus(transport(), *spoken, recordAddress(item), ask);
    if (!self)
        co_return;
    // Whatever went wrong, the last state stays on screen.
    if (!read.unreachable.isEmpty()) {
        setReach(DeviceReach::unreachable, read.unreachable);
        co_return;
    }
    if (read.status != 200) {
        log(QStringLiteral("getAllSettings: status %1; the last state is kept").arg(read.status));
        co_return;
    }
    if (!read.record) {
        log(read.unreadable);
        if (!m_row.unreadableProblem.isEmpty())
            setReach(DeviceReach::unreachable, m_row.unreadableProblem.arg(recordAddress(item)));
        co_return;
    }
    markAnswered();
    setReach(DeviceReach::reachable);
    if (!keepPass(pass))
        co_return;
    const bool more = takeStatus(*read.record);
    publish(pass, derive());
    if (more)
        Q_EMIT changed(DeviceChange::status);
}

QCoro::Task<Outcome> StatusMatrixDevice::routeAllOutputs(MatrixPort input)
{
    return routeOutputs(outputPorts(), input);
}

QCoro::Task<Outcome> StatusMatrixDevice::recallPreset(int number)
{
    if (const std::optional<Outcome> refused = presetRefusal(number))
        co_return *refused;
    co_return co_await presetCommand(number, false);
}

QCoro::Task<Outcome> StatusMatrixDevice::savePreset(int number)
{
    if (const std::optional<Outcome> refused = presetRefusal(number))
        co_return *refused;
    co_return co_await presetCommand(number, true);
}

std::optional<QString> StatusMatrixDevice::portNameProblem(const QString &name) const
{
    return commandNameProblem(name);
}

QList<PresetAliases::Alias> StatusMatrixDevice::presetAliases() const
{
    QList<Alias> list;
    for (const MatrixPreset &preset : presetList().presets)
        list.append({preset.number, QStringLiteral("Preset %1").arg(preset.number), preset.name, true});
    return list;
}

QCoro::Task<Outcome> StatusMatrixDevice::resetPresetAliases()
{
    QPointer<StatusMatrixDevice> self(this);
    const Outcome renamed = co_await setPresetAliases(defaultPresetNames(presetCount()));
    if (!self || !renamed)
        co_return renamed;
    if (presetsKeepData(modes))
        co_return renamed;
    RecordEdit drop = [](DeviceItem &stored) { stored.modenamelist = QString(); };
    co_await storeDeviceRecordEdit(*this, std::move(drop));
    co_return renamed;
}

std::optional<Outcome> StatusMatrixDevice::addressRefusal(const QString &prefix) const
{
    if (const QString why = addressProblem(*this); !why.isEmpty())
        return Outcome::failure(prefix + why);
    return std::nullopt;
}

QCoro::Task<Outcome> StatusMatrixDevice::postBody(SxPost post, bool anonymous)
{
    return postBody(std::move(post), m_row.postRule, anonymous);
}

QCoro::Task<Outcome> StatusMatrixDevice::postBody(SxPost post, SxPostRule rule, bool anonymous)
{
    if (const std::optional<Outcome> refused = addressRefusal(m_row.addressPrefix))
        co_return *refused;
    post.address = recordAddress(item);
    post.cookie = anonymous ? QString() : m_cookie;
    rule.owner = this;
    co_return co_await postCommandBody(transport(), std::move(post), std::move(rule));
}

QCoro::Task<Outcome> StatusMatrixDevice::postHeld(SxPost post)
{
    auto hold = std::make_shared<PollHold>(holdPolling());
    co_return co_await postBody(std::move(post));
}

std::optional<QString> StatusMatrixDevice::nameLines(const QStringList &known, QStringList &given, const QString &empty,
                                                     const NameLineOf &lineOf, QList<NameLine> &lines)
{
    QList<NameLine> made;
    for (int i = 0; i < given.size(); ++i) {
        given[i] = given[i].trimmed();
        // A matrix drops an empty name from its report, which would shift every name after it.
        if (given[i].isEmpty())
            return empty.contains(QLatin1String("%1")) ? empty.arg(i + 1) : empty;
        if (const std::optional<QString> why = commandNameProblem(given[i]))
            return why;
        if (given[i] != known.value(i))
            made << lineOf(i, given[i]);
    }
    lines += made;
    return std::nullopt;
}

std::optional<QString> StatusMatrixDevice::portNameLines(const QStringList &knownInputs, QStringList &inputs,
                                                        const QStringList &knownOutputs, QStringList &outputs,
                                                        const QString &inputPath, const QString &outputPath,
                                                        QList<NameLine> &lines)
{
    const auto sideLines = [](const QString &path, const QString &stem) {
        return [path, stem](int i, const QString &name) {
            return NameLine{path, SxCommandLine(QStringLiteral("#name ") + stem + QString::number(i)).name(QStringLiteral("str"), name).text(),
                            stem + QLatin1Char(' ') + QString::number(i + 1)};
        };
    };
    const QString empty = QStringLiteral("Every port needs a name.");
    QList<NameLine> made;
    if (const auto problem = nameLines(knownInputs, inputs, empty, sideLines(inputPath, QStringLiteral("input")), made))
        return problem;
    if (const auto problem = nameLines(knownOutputs, outputs, empty, sideLines(outputPath, QStringLiteral("output")), made))
        return problem;
    lines += made;
    return std::nullopt;
}

QString StatusMatrixDevice::joinedLines(const QList<NameLine> &lines)
{
    QString body;
    for (const NameLine &line : lines)
        body += line.line;
    return body;
}

QCoro::Task<Outcome> StatusMatrixDevice::postNames(QList<NameLine> lines, std::chrono::milliseconds gap, LinePost send)
{
    QPointer<StatusMatrixDevice> self(this);
    auto hold = std::make_shared<PollHold>(holdPolling());
    QStringList refused;
    for (const NameLine &line : std::as_const(lines)) {
        const Outcome sent = co_await send(line);
        if (!self || sent.refused)
            co_return sent;
        if (!sent)
            refused << line.what;
        // The poll stays held through the last gap too, until the unit has taken the name.
        if (const auto wait = transport().pause(gap); wait.count() > 0)
            co_await QCoro::sleepFor(wait);
        if (!self)
            co_return Outcome::failure(QStringLiteral("The page was closed."));
    }
    co_await storeDeviceRecord(*this);
    if (!refused.isEmpty())
        co_return Outcome::failure(QStringLiteral("Communication error: the matrix did not take the name of %1. Try again.")
                                       .arg(refused.join(QStringLiteral(", "))));
    co_return Outcome::success();
}

void StatusMatrixDevice::restoreStoredMaps(const std::function<bool(const Json &settings)> &settingsFit)
{
    const auto stored = [this](const RequiredField<QString> &field) {
        return storedJson(field, [this](const QString &why) {
                   log(QStringLiteral("the stored state of ") + (item.tag.isSet() ? item.tag.get() : QString())
                       + QStringLiteral(" is unreadable: ") + why);
               }).value_or(Json());
    };
    const Json storedPorts = stored(item.portnamelist);
    if (storedPorts.is_object() && storedPorts.contains("inputs") && storedPorts.contains("outputs"))
        ports = storedPorts;
    const Json storedModes = stored(item.modenamelist);
    if (storedModes.is_object())
        modes = storedModes;
    const Json storedSettings = stored(item.savemodelist);
    if (storedSettings.is_object() && !storedSettings.contains("inputs") && !storedSettings.contains("outputs")
        && settingsFit(storedSettings))
        settings = storedSettings;
}

QStringList StatusMatrixDevice::portMapNames(const Json &ports, const char *side, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << json::memberText(json::at(ports, {side, std::to_string(n)}), "name");
    return names;
}

QStringList StatusMatrixDevice::presetMapNames(const Json &modes, int count, const QString &stem)
{
    QStringList names;
    for (int p = 1; p <= count; ++p) {
        const QString name = json::memberText(json::at(modes, {std::to_string(p)}), "name");
        names << (name.isEmpty() ? stem + QString::number(p) : name);
    }
    return names;
}

QCoro::Task<Outcome> StatusMatrixDevice::sendInTurn(PortList outputs, OutputSend send)
{
    QPointer<StatusMatrixDevice> self(this);
    for (const MatrixPort &o : outputs) {
        const Outcome sent = co_await send(o);
        if (!self)
            co_return Outcome::failure(QStringLiteral("The page was closed."));
        if (!sent)
            co_return sent;
    }
    co_return Outcome::success();
}

std::optional<Outcome> StatusMatrixDevice::presetRefusal(int number) const
{
    if (number < 1 || number > m_row.presets)
        return Outcome::failure(QStringLiteral("Choose one of the presets 1 to %1.").arg(m_row.presets));
    return std::nullopt;
}

Json PresetMapDevice::parsePresets(const Json &)
{
    return modes;
}

} // namespace kelzo::sxmatrix
