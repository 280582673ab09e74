/*
 * Drives a KV-717 splicer over HTTP: login gets the session cookie, getAllSettings reads the
 * resources one after another into m_state, and the setters check their arguments and send
 * commands. m_state and the two name lists are the source; settings, ports and the published
 * MatrixState are built from them, so they must be rebuilt after a change. Values kept in m_state
 * are changed and shown before their command goes out. init reads the stored state once, and login
 * and readResources run it if that has not happened. Coroutines that use the device after a
 * co_await check a QPointer first, since it may be deleted meanwhile.
 */
#include "core/devices/kv717/device.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/data/shared_load.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/kv717/parser.h"
#include "core/devices/kv717/splicer_command.h"
#include "core/devices/kinds/status_matrix/command_post.h"
#include "core/devices/kinds/status_matrix/matrix_login.h"
#include "core/services/http/http_types.h"

#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QPointer>
#include <chrono>

namespace kelzo::kv717 {

namespace {

const QString kSplicingSection = QStringLiteral("splicing.get");

// Numbers start at 1: "Input" with a count of 4 gives Input1 to Input4.
QStringList kv717Names(const QString &prefix, int count)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names << prefix + QString::number(n);
    return names;
}

// Null Json stands both for nothing stored and for text that does not decode, so callers treat the
// two alike; only the second is logged.
Json kv717Decoded(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return Json();
    try {
        return jsonDecode(*text);
    } catch (const std::exception &error) {
        qInfo().noquote() << QStringLiteral("KV717: the stored state is unreadable: ") + QString::fromUtf8(error.what());
        return Json();
    }
}

// The names a stored port map holds, over the defaults.
void kv717TakeNames(const Json &ports, const char *role, QStringList &names)
{
    if (!ports.is_object() || !ports.contains(role) || !ports[role].is_object())
        return;
    // Ports are keyed by their number as text, from "1", while the list starts at 0: {"inputs":
    // {"2": {"name": "Laptop"}}} changes names[1] alone. A missing or empty name keeps what the
    // list holds, and keys beyond the list are ignored.
    for (int n = 1; n <= names.size(); ++n) {
        const std::string key = std::to_string(n);
        if (ports[role].contains(key) && ports[role][key].is_object())
            if (const QString name = jsonText(ports[role][key], "name"); !name.isEmpty())
                names[n - 1] = name;
    }
}

} // namespace

// Starts from the demo state and numbered names, so settings, ports and the shown state agree with
// each other before init has read a record.
Device::Device(const FamilyServices &context)
    : MatrixDevice(context), m_state(SplicerState::demo()), m_inputNames(kv717Names(QStringLiteral("Input"), kInputs)),
      m_outputNames(kv717Names(QStringLiteral("Output"), kOutputs))
{
    pauseTimer = false;
    settings = m_state.toJson();
    updatePorts();
    show(derive());
}

Device::~Device() = default;

const QStringList &Device::inputTypes()
{
    static const QStringList names{QStringLiteral("Type-C"), QStringLiteral("VGA"), QStringLiteral("DP"), QStringLiteral("HDMI")};
    return names;
}

// The index is the mode number that setMirror passes on, so the order must stay.
const QStringList &Device::mirrorModes()
{
    static const QStringList names{QStringLiteral("Default"), QStringLiteral("X-axis"), QStringLiteral("Y-axis"),
                                   QStringLiteral("X&Y-axis")};
    return names;
}

// A format's place in the list is its number, "4K30" being 0 and "Auto" 6. setOutputFormat stores
// that number and puts it in the command, so reordering the list would change what a choice means.
const QStringList &Device::outputFormats()
{
    static const QStringList names{QStringLiteral("4K30"),      QStringLiteral("1080p60"),  QStringLiteral("720p60"),
                                   QStringLiteral("2560x1440"), QStringLiteral("1920x1200"), QStringLiteral("1366x768"),
                                   QStringLiteral("Auto")};
    return names;
}

// As with the formats, the index is the code that setEdid stores and sends.
const QStringList &Device::edidOptions()
{
    static const QStringList names{QStringLiteral("4K30"), QStringLiteral("1080P")};
    return names;
}

// Port numbers counted from 1; setEdid refuses input 2 because it is not listed here.
const QList<int> &Device::edidInputs()
{
    static const QList<int> inputs{1, 3, 4};
    return inputs;
}

void Device::init()
{
    m_initialised = true;
    // An unset field becomes nullopt, so get() is called only on fields that hold a value.
    const auto field = [](const RequiredField<QString> &value) {
        return value.isSet() ? std::optional<QString>(value.get()) : std::nullopt;
    };
    const Json saved = kv717Decoded(field(item.savemodelist));
    const Json portMap = kv717Decoded(field(item.portnamelist));
    // The saved state comes first, then the port map; when neither holds a state, the demo state
    // from the constructor stays.
    if (const auto state = SplicerState::fromJson(saved))
        m_state = *state;
    else if (const auto older = SplicerState::fromJson(portMap))
        m_state = *older; // an older record kept the sections where the port names belong
    // The names come from the port map whichever of the two supplied the state.
    kv717TakeNames(portMap, "inputs", m_inputNames);
    kv717TakeNames(portMap, "outputs", m_outputNames);
    settings = m_state.toJson();
    updatePorts();
    show(derive());
}

QCoro::Task<ConnResult> Device::login(DeviceItem record)
{
    QPointer<Device> self(this);
    // Must come before init, which reads the saved fields from `item`.
    item = record;
    if (!m_initialised)
        init();
    loginFailure.clear();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        loginFailure = why;
        co_return ConnResult::ipError;
    }
    sxmatrix::SxLoginRule rule;
    rule.success = QStringLiteral("0");
    rule.wrongCredentials = QStringLiteral("6");
    const sxmatrix::SxMatrixLogin login = co_await sxmatrix::loginSxMatrix(this, transport(), rule, record, recordAddress(item));
    // The device may have been deleted during the login; from here on its members may be used only
    // if it still exists.
    if (!self)
        co_return ConnResult::failed;
    loginFailure = login.failure;
    // A failed login leaves the earlier cookie in place; only a success replaces it.
    if (login.result == ConnResult::success) {
        m_cookie = login.cookie;
        forgetAnswer();
        setReach(DeviceReach::reachable);
    }
    co_return login.result;
}

// Only one read runs at a time. A call that arrives during one waits for it to end and returns
// without reading again.
QCoro::Task<> Device::getAllSettings()
{
    if (m_read) {
        // The local copy keeps the run alive while this call waits, since the reading call resets
        // m_read before it finishes the run.
        const std::shared_ptr<SharedRun<bool>> running = m_read;
        co_await running->wait();
        co_return;
    }
    const auto run = std::make_shared<SharedRun<bool>>();
    m_read = run;
    QPointer<Device> self(this);
    co_await readResources();
    // m_read is cleared before the waiters are released, so one that asks again at once starts a
    // new read instead of joining the finished one. `run` is a local, so they are released even
    // when the device is gone.
    if (self)
        m_read.reset();
    run->finish(true);
}

// Reads the resources in turn and applies each section as it arrives. A transport failure or a
// status other than 200 ends the read, but the sections already applied are kept and published
// through endRead.
QCoro::Task<> Device::readResources()
{
    QPointer<Device> self(this);
    if (!m_initialised)
        init();
    const PollPass pass = beginPollPass();
    // Kept for endRead, which compares it with the state after the read to decide whether to
    // announce a change.
    const SplicerState before = m_state;
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        setReach(DeviceReach::unreachable, why);
        co_return;
    }
    HttpOptions options;
    options.responseType = HttpResponseType::bytes;
    for (const QString &resource : SplicerState::resources()) {
        const QString url = recordUrl(item, QLatin1Char('/') + resource);
        HttpResponse reply;
        try {
            reply = co_await transport().get(url, options);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            // A status the client counts as an error is still the splicer's answer.
            const auto *http = dynamic_cast<const HttpError *>(&error);
            // Only a bad response that carries an answer goes on to the status check below. Any
            // other error means the splicer could not be reached, and the read ends as
            // unreachable.
            if (!http || http->kind() != HttpErrorKind::badResponse || !http->response()) {
                qInfo().noquote() << QStringLiteral("KV717: reading %1 failed: ").arg(resource) + QString::fromUtf8(error.what());
                endRead(pass, before);
                setReach(DeviceReach::unreachable, loginProblemMessage(error, recordAddress(item)));
                co_return;
            }
            reply = *http->response();
        }
        if (!self)
            co_return;
        // Set before the status is checked: a splicer that answers with an error status is still
        // reachable.
        setReach(DeviceReach::reachable);
        if (reply.statusCode != 200) {
            qInfo().noquote() << QStringLiteral("KV717: %1 answered status %2; the read ends here").arg(resource).arg(reply.statusCode);
            endRead(pass, before);
            co_return;
        }
        // This must be checked between the reply and setSection. The reply may be older than the
        // user's change and would overwrite it. endRead is not needed here, because changedLocally
        // has already rebuilt and published the state.
        if (!passIsCurrent(pass)) {
            qInfo().noquote() << QStringLiteral("KV717: a change was made while the splicer was read; the read ends here");
            co_return;
        }
        if (std::optional<Section> pairs = readSection(reply.body))
            m_state.setSection(resource, std::move(*pairs));
        else
            qInfo().noquote() << QStringLiteral("KV717: %1 answered without any value; the last one is kept").arg(resource);
        // The pause keeps the requests apart. It is a suspension like the request itself, so the
        // device is checked again after it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(kResourcePause_ms));
        if (!self)
            co_return;
    }
    // Reached only when every resource was answered with status 200; a read that ended early does
    // not count as an answer.
    markAnswered();
    endRead(pass, before);
}

// Brings everything derived from m_state up to date after a full or a partial read. The status
// change is announced only when the state differs from `before`, so a poll that brought the same
// values does not announce one.
void Device::endRead(const PollPass &pass, const SplicerState &before)
{
    // Sections read before a change the user made are theirs to keep, since
    // each was applied while the pass was still current.
    settings = m_state.toJson();
    updatePorts();
    publish(pass, derive());
    if (!(m_state == before))
        Q_EMIT changed(DeviceChange::status);
}

// The argument is ignored, because the ports are built from m_state and the names and not from a
// passed document.
Json Device::parsePorts(const Json &)
{
    updatePorts();
    return ports;
}

// Only a change of the port names matters here. Ports the new map does not name keep their current
// names.
void Device::readStoredFields(StoredFields changed)
{
    if (!changed.portnamelist)
        return;
    const Json portMap = kv717Decoded(std::optional<QString>(item.portnamelist.get()));
    kv717TakeNames(portMap, "inputs", m_inputNames);
    kv717TakeNames(portMap, "outputs", m_outputNames);
    updatePorts();
    publishLocal(derive());
}

// Rebuilds `ports` from m_state and the name lists, so it must run after either changes. Every
// output gets the same "in", since one input feeds the whole wall; output 3 takes its position
// from "m3".
void Device::updatePorts()
{
    const QString in = m_state.text(kSplicingSection, QStringLiteral("in"));
    Json inputs = Json::object();
    for (int k = 1; k <= kInputs; ++k)
        inputs[std::to_string(k)] = {{"name", m_inputNames[k - 1]}};
    Json outputs = Json::object();
    for (int o = 1; o <= kOutputs; ++o)
        outputs[std::to_string(o)] = {{"name", m_outputNames[o - 1]},
                                      {"in", in},
                                      {"position", m_state.text(kSplicingSection, QStringLiteral("m%1").arg(o))}};
    ports = {{"outputs", outputs}, {"inputs", inputs}};
}

MatrixState Device::derive() const
{
    MatrixState state;
    // input() counts from 0 and may be empty. Input 2 gives feed 3; no input gives -1 + 1 = 0,
    // which matches no port number, so no input is shown as connected and the outputs carry -1.
    const int feed = m_state.input().value_or(-1) + 1;
    for (int k = 1; k <= kInputs; ++k) {
        MatrixPort port{PortRole::input, k, 0, m_inputNames[k - 1], {}, -1, true, LinkState::unknown};
        // The feeding input lists all outputs by name, and below each output lists that input, so
        // both sides tell the same story.
        if (k == feed)
            port.connected = m_outputNames;
        state.inputs << port;
    }
    for (int o = 1; o <= kOutputs; ++o) {
        MatrixPort port{PortRole::output, o, 0, m_outputNames[o - 1], {}, feed > 0 ? feed : -1, true, LinkState::unknown};
        if (feed > 0)
            port.connected << m_inputNames[feed - 1];
        state.outputs << port;
    }
    state.ports = state.inputs + state.outputs;
    state.admin = true;
    return state;
}

// Call this after editing m_state. Settings and ports are rebuilt before the state is published
// and the signal sent, so listeners find the new values.
void Device::changedLocally()
{
    settings = m_state.toJson();
    updatePorts();
    publishLocal(derive());
    Q_EMIT changed(DeviceChange::status);
}

// Shows the value first and then sends it, so the pages follow at once. The value is not taken
// back when the command fails; the next read that brings this section replaces it with the
// splicer's own.
QCoro::Task<Outcome> Device::keep(QString resource, QString key, QString value, SplicerCommand command)
{
    m_state.setText(resource, key, value);
    changedLocally();
    co_return co_await send(std::move(command));
}

// Nothing of the device is used after the post, so no QPointer is needed here; a caller that goes
// on using the device must hold its own.
QCoro::Task<Outcome> Device::send(SplicerCommand command)
{
    if (const QString why = addressProblem(*this); !why.isEmpty())
        co_return Outcome::failure(why);
    // The wall commands go without the session and need a 200; the others carry its cookie.
    sxmatrix::SxPost post{recordAddress(item), command.path, command.body, command.withCookie ? m_cookie : QString(),
                          !command.withCookie};
    co_return co_await sxmatrix::postCommandBody(transport(), std::move(post));
}

QCoro::Task<Outcome> Device::setWall(int columns, int rows, int cascade)
{
    // The ranges are checked before m_state is touched, so a refused call changes nothing and
    // sends nothing.
    if (columns < 1 || columns > 10 || rows < 1 || rows > 10 || cascade < 1 || cascade > 16)
        co_return Outcome::failure(QStringLiteral("A wall has 1 to 10 columns and rows, in cascade group 1 to 16."));
    m_state.setWall(columns, rows, cascade);
    changedLocally();
    co_return co_await send(SplicerCommand::splice(columns, rows, cascade));
}

QCoro::Task<Outcome> Device::setInput(int input)
{
    if (input < 0 || input >= kInputs)
        co_return Outcome::failure(QStringLiteral("Choose one of the four inputs."));
    m_state.setInput(input);
    changedLocally();
    // The command counts inputs from 1, so input 2 is sent as 3.
    co_return co_await send(SplicerCommand::spliceInput(input + 1));
}

QCoro::Task<Outcome> Device::swapPositions(int from, int to)
{
    QPointer<Device> self(this);
    // Looked up before the swap, because afterwards `from` shows the other output.
    const std::optional<int> output = m_state.outputAt(from);
    if (from < 1 || from > kPositions || to < 1 || to > kPositions || !output)
        co_return Outcome::failure(QStringLiteral("Wall position %1 shows no output.").arg(from));
    qInfo().noquote() << QStringLiteral("target: %1, origin: %2").arg(to).arg(from);
    m_state.swapPositions(from, to);
    changedLocally();
    // The command names the moved output and its new place: with output index 4 at position 2, a
    // move to 7 is sent as map(5, 7).
    const SplicerCommand command = SplicerCommand::map(*output + 1, to);
    const Outcome first = co_await send(command);
    if (!self)
        co_return first;
    // The same command goes out twice, the second time even when the first failed. The first
    // failure is the one reported; if the first succeeded, the second decides.
    const Outcome second = co_await send(command);
    co_return first ? second : first;
}

QCoro::Task<Outcome> Device::setOutputFormat(int output, int format)
{
    // Outputs count from 1, formats from 0, as the index into outputFormats().
    if (output < 1 || output > kOutputs || format < 0 || format >= outputFormats().size())
        co_return Outcome::failure(QStringLiteral("Choose a format for outputs 1 to 9."));
    co_return co_await keep(QStringLiteral("format.get"), QStringLiteral("f%1").arg(output), QString::number(format),
                            SplicerCommand::outputFormat(output, format));
}

QCoro::Task<Outcome> Device::setEdid(int input, int code)
{
    if (!edidInputs().contains(input) || code < 0 || code >= edidOptions().size())
        co_return Outcome::failure(QStringLiteral("Inputs 1, 3 and 4 take an EDID."));
    co_return co_await keep(QStringLiteral("edid.get"), QStringLiteral("e%1").arg(input), QString::number(code),
                            SplicerCommand::edid(input, code));
}

// Only sends the command. m_state is not changed here, so the shown mode follows from a later
// read.
QCoro::Task<Outcome> Device::setMirror(int mode)
{
    if (mode < 0 || mode >= mirrorModes().size())
        co_return Outcome::failure(QStringLiteral("Choose one of the mirror modes."));
    co_return co_await send(SplicerCommand::mirror(mode));
}

QCoro::Task<Outcome> Device::setEdge(QChar axis, QString digits)
{
    // Building the command also checks the digits, and a complaint comes back in `problem`. It
    // must be looked at before keep, or a refused value would already be in m_state. When only the
    // axis is wrong, the fallback text is returned.
    const SplicerCommand command = SplicerCommand::edge(axis, digits);
    if (command.problem || (axis != QLatin1Char('x') && axis != QLatin1Char('y')))
        co_return Outcome::failure(command.problem.value_or(QStringLiteral("An edge is horizontal or vertical.")));
    co_return co_await keep(QStringLiteral("mirror.get"), QString(axis) + QLatin1Char('1'), digits, command);
}

QCoro::Task<Outcome> Device::setRotation(int output, bool rotated)
{
    // Output 0 has to be refused, since in the rotate command it stands for all outputs, as
    // rotateAll uses it.
    if (output < 1 || output > kOutputs)
        co_return Outcome::failure(QStringLiteral("Choose one of the outputs 1 to 9."));
    co_return co_await keep(QStringLiteral("rotate.get"), QStringLiteral("r%1").arg(output), QString::number(rotated ? 1 : 0),
                            SplicerCommand::rotate(output, rotated));
}

// Sets all the keys first and announces them once, then sends a single command with output 0
// instead of one for each output.
QCoro::Task<Outcome> Device::rotateAll(bool rotated)
{
    for (int o = 1; o <= kOutputs; ++o)
        m_state.setText(QStringLiteral("rotate.get"), QStringLiteral("r%1").arg(o), rotated ? QStringLiteral("1") : QStringLiteral("0"));
    changedLocally();
    co_return co_await send(SplicerCommand::rotate(0, rotated));
}

QCoro::Task<Outcome> Device::setAudio(int output, bool on)
{
    if (output < 1 || output > kOutputs)
        co_return Outcome::failure(QStringLiteral("Choose one of the outputs 1 to 9."));
    // Switch, delay and channel layout share the audio section and are told apart by key: "a4" is
    // the switch of output 4 and "d4" its delay.
    co_return co_await keep(QStringLiteral("audio.get"), QStringLiteral("a%1").arg(output), QString::number(on ? 1 : 0),
                            SplicerCommand::audioSwitch(output, on));
}

QCoro::Task<Outcome> Device::setDelay(int output, QString digits)
{
    // Checked as in setEdge: the command reports bad digits, and a wrong output gets the fallback
    // text.
    const SplicerCommand command = SplicerCommand::audioDelay(output, digits);
    if (command.problem || output < 1 || output > kOutputs)
        co_return Outcome::failure(command.problem.value_or(QStringLiteral("Choose one of the outputs 1 to 9.")));
    co_return co_await keep(QStringLiteral("audio.get"), QStringLiteral("d%1").arg(output), digits, command);
}

QCoro::Task<Outcome> Device::setChannel(int layout)
{
    if (layout != 0 && layout != 1)
        co_return Outcome::failure(QStringLiteral("HDMI 4 audio is 2.0 or 5.1."));
    // There is one such value for the whole splicer, so the key "ch" carries no port number.
    co_return co_await keep(QStringLiteral("audio.get"), QStringLiteral("ch"), QString::number(layout),
                            SplicerCommand::channel(layout));
}

QCoro::Task<Outcome> Device::reboot()
{
    // Hands on the task of send directly; m_state is left as it is.
    return send(SplicerCommand::reboot());
}

// The names belong to the app's record, so no command goes to the splicer. They are shown at once
// and then stored, and they stay shown when storing fails.
QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    QPointer<Device> self(this);
    if (inputs.size() != kInputs || outputs.size() != kOutputs)
        co_return Outcome::failure(QStringLiteral("The KV-717 needs four input and nine output names."));
    for (QString &name : inputs)
        name = name.trimmed();
    for (QString &name : outputs)
        name = name.trimmed();
    // Runs after the trimming, so a name of spaces alone is refused too: an empty string equals
    // QString().
    if (inputs.contains(QString()) || outputs.contains(QString()))
        co_return Outcome::failure(QStringLiteral("Every port needs a name."));
    m_inputNames = inputs;
    m_outputNames = outputs;
    updatePorts();
    publishLocal(derive());
    // The record must hold the new names before it is stored. A device whose record is not in the
    // store ends with success here, and its names live only in memory.
    writeStateIntoRecord();
    if (!recordInStore())
        co_return Outcome::success();
    const bool stored = co_await storeOwnRecord(*this, false);
    if (!self)
        co_return Outcome::success();
    if (!stored)
        co_return Outcome::failure(QStringLiteral("The names could not be stored. Try again."));
    co_return Outcome::success();
}

} // namespace kelzo::kv717
