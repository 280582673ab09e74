/*
 * Keeps the matrix as one Status value and turns the user's actions into command lines. The
 * routing, enable, audio and EDID setters check the port, change m_status, call changedLocally and
 * only then send, so the page shows the new value before the command is out. Lines leave through
 * postCommand, which picks the command port or an HTTP post. Reports arrive through takeStatus and
 * go to take, which rebuilds settings, ports and modes from m_status; derive reads the same value
 * for the routing state.
 */
#include "core/devices/kv742/device.h"
#include "core/devices/kv742/family.h"

#include "core/common/tcp_sender.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_endpoint.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/store_record.h"
#include "core/devices/framework/stored_json.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv742 {

using sxmatrix::SxCommandLine;

// The demo address matters beyond display: sendTcpCli reports success for it without opening a
// connection.
DeviceItem missingRecordPlaceholder()
{
    DeviceItem item;
    item.id = -1;
    item.modelid = 51;
    item.kvId = QString::fromLatin1(k742);
    item.kvIdAlt = QString();
    item.displayName = QStringLiteral("KV-HB57-ER");
    item.tag = QStringLiteral("KV-742");
    item.ipaddr = kDemoAddress;
    item.listorder = 0;
    item.username = QString();
    item.password = QString();
    for (RequiredField<QString> *text : {&item.modenamelist, &item.portnamelist, &item.savemodelist, &item.data,
                                         &item.layoutData})
        *text = QString();
    return item;
}

namespace {

sxmatrix::StatusMatrixRow kv742Row()
{
    return sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets, &sxmatrix::dialect(sxmatrix::SxFamily::kv742));
}

sxmatrix::SceneRow kv742Scenes()
{
    // The preset count and the text that quotes it both come from kPresets, so they change
    // together.
    return {QStringLiteral("The KV-742 always shows an input on every output. Choose an input."), kPresets,
            QStringLiteral("Choose one of the presets 1 to %1.").arg(kPresets)};
}

const QString kPortsOnly = QStringLiteral("The KV-742 has ports 1 to 8 only.");

// Writes `value` into one entry, or into all eight for kAllPorts; a list too
// short for the entry is left as it is.
void putAt(QList<int> &list, int port, int value)
{
    // All ports at once replaces the whole list, so it also restores eight entries where the list
    // was shorter or empty.
    if (port == kAllPorts) {
        list = QList<int>(kPorts, value);
        return;
    }
    // Port 3 writes index 2, provided the list has at least three entries. Only the upper end is
    // checked here, so the port must be 1 or more; callers test wirePort first.
    if (port - 1 < list.size())
        list[port - 1] = value;
}

// Adds one group of lockable functions. Each entry starts with enabled false and repeats the
// group's key as its parent, so an entry taken out of the map still tells where it belongs.
void kv742AddGroup(Json &map, const char *group, std::initializer_list<std::pair<const char *, const char *>> functions)
{
    Json entries = Json::object();
    for (const auto &[key, name] : functions)
        entries[key] = Json{{"name", name}, {"enabled", false}, {"parent", group}};
    map[group] = std::move(entries);
}

} // namespace

// The defaults go through take before derive runs, so settings, ports, modes and the shown state
// agree even before a record or a report has come in.
Device::Device(const FamilyServices &context)
    : SceneMatrixDevice(context, kv742Row(), kv742Scenes()), m_status(defaultStatus())
{
    take(m_status);
    show(derive());
}

Json Device::userLockableMap() const
{
    Json map = Json::object();
    kv742AddGroup(map, "deviceProperties",
             {{"manual", "Product Manual"}, {"reboot", "Reboot"}, {"networkMode", "Network Mode (HTTP / TCP)"}});
    kv742AddGroup(map, "ports",
             {{"portInfo", "Input/Output Setup"},
              {"videoRoute", "Video Routing"},
              {"audioRoute", "Audio Routing"},
              {"inputControl", "Input Enable / EDID"},
              {"cecControl", "CEC Control"}});
    kv742AddGroup(map, "presets",
             {{"modeNameSetup", "Preset Names"}, {"saveMode", "Save Preset"}, {"loadMode", "Load Preset"}, {"clearMode", "Clear Preset"}});
    return map;
}

void Device::restoreState()
{
    const std::optional<Json> kept = storedJson(item.savemodelist, [](const QString &why) {
        qInfo().noquote() << QStringLiteral("The stored KV-742 state is unreadable: ") + why;
    });
    // With no usable stored JSON, the constructor's defaults stay in force, HTTP transport
    // included.
    if (!kept)
        return;
    const Json &saved = *kept;
    // The transport is read on its own, before the status: a record without a usable route list
    // still brings back the chosen transport, while m_status stays as it was.
    m_transport = transportOf(saved);
    if (const std::optional<Status> stored = statusFromSettings(saved))
        m_status = *stored;
    // Comes last because settings is built from both the status and the transport.
    take(m_status);
}

bool Device::takeStatus(const sxmatrix::SxStatusRecord &status)
{
    // The present status goes in as the base, so the names survive a report that carries none.
    take(statusOf(status, m_status));
    return true;
}

// Makes the given status the current one and rebuilds the three JSON members from it. Callers
// often pass m_status itself, after editing it in place, just to have settings, ports and modes
// follow.
void Device::take(const Status &status)
{
    m_status = status;
    settings = settingsOf(m_status, m_transport);
    ports = portsOf(m_status);
    // The old presets are handed in because only their names are rewritten; the val and data of
    // existing entries are kept.
    modes = presetsOf(m_status, modes);
}

// Call this after editing m_status and before sending. The order inside matters too: the JSON
// members are rebuilt first, so whoever hears the announcement finds the new values in them.
void Device::changedLocally()
{
    take(m_status);
    publishLocal(derive());
    announce(DeviceChange::status);
}

void Device::writeStateIntoRecord()
{
    // The JSON members are rebuilt before the base class writes, so the record gets the current
    // m_status and m_transport.
    take(m_status);
    MatrixDevice::writeStateIntoRecord();
}

void Device::setCliTransport(CliTransport transport)
{
    m_transport = transport;
    // The status has not changed, but settings holds the transport under cliTransport and has to
    // be rebuilt. Nothing is sent to the matrix here.
    take(m_status);
    announce(DeviceChange::status);
}

QString Device::cliTransportLabel() const
{
    // The 5000 is written out in the text, as it is in the error message of sendTcpCli; both have
    // to follow kCliPort if that changes.
    return m_transport == CliTransport::tcp ? QStringLiteral("TCP:5000") : QStringLiteral("HTTP");
}

MatrixState Device::derive() const
{
    QStringList inputs;
    QStringList outputs;
    QList<int> feeds;
    for (int n = 1; n <= kPorts; ++n) {
        inputs << nameAt(m_status.inputs, n - 1, QStringLiteral("Input"));
        outputs << nameAt(m_status.outputs, n - 1, QStringLiteral("Output"));
        // Routes count inputs from 0 and feeds from 1, so route 4 becomes 5. A missing route reads
        // as -1 and becomes 0, which is no input's number; portsOf instead falls back to the input
        // with the output's own number.
        feeds << m_status.routes.value(n - 1, -1) + 1;
    }
    QStringList presets;
    for (int p = 1; p <= kPresets; ++p)
        presets << nameAt(m_status.presets, p - 1, QStringLiteral("Preset"));
    return routedMatrixState(inputs, outputs, feeds, presets);
}

// The way out for command lines on both transports. Characters below 0x20 are refused, tabs
// included, while a space passes. The address is checked next, so sendTcpCli can count on that
// check having been made.
QCoro::Task<Outcome> Device::postCommand(QString line, QString path)
{
    // A line break inside a line would end it early on the command port and start another command.
    for (const QChar c : line)
        if (c.unicode() < 0x20)
            co_return Outcome::failure(QStringLiteral("The command holds a line break or control character and was not sent."));
    if (const QString why = addressProblem(*this); !why.isEmpty())
        co_return Outcome::failure(why);
    if (m_transport == CliTransport::tcp)
        co_return co_await sendTcpCli(std::move(line));
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(line);
    form.refusedText = sxmatrix::refusedAskLogin();
    co_return co_await postBody(std::move(form));
}

// Adapts the base class's hook, which takes the path first, to postCommand, which takes the line
// first. Both are QString, so a swap would compile without a word.
QCoro::Task<Outcome> Device::sendLine(QString path, QString line)
{
    return postCommand(std::move(line), std::move(path));
}

QCoro::Task<Outcome> Device::sendTcpCli(QString line)
{
    // Only the host is taken from the recorded address; the port is kCliPort whatever the address
    // says.
    const std::optional<DeviceEndpoint> endpoint = DeviceEndpoint::parse(recordAddress(item));
    const QString host = endpoint ? endpoint->host : QString();
    // The demo has no command port to connect to, so the line is logged and counts as sent.
    if (host == kDemoAddress) {
        qInfo().noquote() << QStringLiteral("kv742 tcp cli (demo): ") + line;
        co_return Outcome::success();
    }
    OneshotOptions options;
    options.connectTimeout = std::chrono::milliseconds(3000);
    options.noDelay = true;
    // The carriage return that ends a command is added here. Callers pass the bare line, and
    // postCommand would refuse one that already held it. No reply is read in this method, so
    // success speaks for the sending alone.
    const bool sent = co_await sendTCPOneshot(host, kCliPort, (line + QLatin1Char('\r')).toUtf8(), QStringLiteral("kv742 cli"), options);
    if (!sent) {
        qInfo().noquote() << QStringLiteral("kv742 tcp cli error: ") + line;
        co_return Outcome::failure(QStringLiteral("Communication error: the matrix did not take the command on port 5000. "
                                                  "Check the matrix and the network mode, then try again."));
    }
    qInfo().noquote() << QStringLiteral("kv742 tcp cli ok: ") + line;
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::routeOutput(int output, int input)
{
    const std::optional<int> out = wirePort(output);
    // The output may be kAllPorts, but the input has to be a single one from 1 to 8.
    if (!out || input < 1 || input > kPorts)
        co_return Outcome::failure(kPortsOnly);
    // Input 3 for output 2 stores 2 at index 1 and sends 2 as the source, since the matrix counts
    // sources from 0. The out number in the line comes from wirePort and not from this index.
    putAt(m_status.routes, output, input - 1);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(*out)).set(QStringLiteral("source"), input - 1).text();
    co_return co_await postCommand(line, QStringLiteral("video.set"));
}

QCoro::Task<Outcome> Device::setOutputEnabled(int output, bool on)
{
    const std::optional<int> out = wirePort(output);
    if (!out)
        co_return Outcome::failure(kPortsOnly);
    // The switches are kept as 1 and 0, the form in which the status lists hold them. The new
    // value stays if the command fails, until the next status report replaces the list.
    putAt(m_status.outputOn, output, on ? 1 : 0);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#video_d out") + QString::number(*out)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    // The path does not follow from the start of the line: "#video_d out" goes to output.set for
    // the switch but to video.set for a route.
    co_return co_await postCommand(line, QStringLiteral("output.set"));
}

QCoro::Task<Outcome> Device::setAudioSource(AudioSource which, int output, int code)
{
    const std::optional<int> out = wirePort(output);
    if (!out)
        co_return Outcome::failure(kPortsOnly);
    // Unlike the input of routeOutput, the code counts inputs from 0: code 0 is input 1 and code 7
    // is input 8. Codes 16 and 17 pass for either kind of source, while 8 to 15 are refused.
    if (!((code >= 0 && code < kPorts) || code == kRoutedHdmi || code == kRoutedAnalog))
        co_return Outcome::failure(QStringLiteral("Choose an input or a routed source."));
    const bool hdmi = which == AudioSource::hdmi;
    putAt(hdmi ? m_status.hdmiSource : m_status.analogSource, output, code);
    changedLocally();
    // The code goes out as given, without a shift. The analog source is called dec_source in the
    // command, though the status keeps it under audio_analog_src.
    const QString line = SxCommandLine(QStringLiteral("#audio_d out") + QString::number(*out))
                             .set(hdmi ? QStringLiteral("hdmi_source") : QStringLiteral("dec_source"), code)
                             .text();
    co_return co_await postCommand(line, QStringLiteral("output.set"));
}

QCoro::Task<Outcome> Device::setAudioSwitch(AudioSwitch which, int output, bool on)
{
    const std::optional<int> out = wirePort(output);
    if (!out)
        co_return Outcome::failure(kPortsOnly);
    // The list and the command key are picked by the same two tests, with arc as the remaining
    // case in both. A new switch has to be added to both lines, or it would change the arc entry.
    QList<int> &list = which == AudioSwitch::hdmi ? m_status.hdmiAudioOn : which == AudioSwitch::dec ? m_status.decAudioOn : m_status.arcAudioOn;
    const QString key = which == AudioSwitch::hdmi ? QStringLiteral("hdmi") : which == AudioSwitch::dec ? QStringLiteral("dec") : QStringLiteral("arc");
    putAt(list, output, on ? 1 : 0);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#audio_d out") + QString::number(*out)).set(key, on ? 1 : 0).text();
    co_return co_await postCommand(line, QStringLiteral("output.set"));
}

QCoro::Task<Outcome> Device::setInputEnabled(int input, bool on)
{
    const std::optional<int> in = wirePort(input);
    if (!in)
        co_return Outcome::failure(kPortsOnly);
    putAt(m_status.inputOn, input, on ? 1 : 0);
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#video_d in") + QString::number(*in)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    // Input switches go to video.set, where the output switches use output.set.
    co_return co_await postCommand(line, QStringLiteral("video.set"));
}

QCoro::Task<Outcome> Device::copyEdid(int input, int slot)
{
    const std::optional<int> in = wirePort(input);
    // Slots count from 0, so 0 to 23 are taken and 24 is refused.
    if (!in || slot < 0 || slot >= kEdidSlots)
        co_return Outcome::failure(QStringLiteral("Choose one of the 24 EDID slots for inputs 1 to 8."));
    // The status holds the name of the current EDID and not its slot, so the name is looked up:
    // with the default names, slot 2 for input 5 writes "EDID3" at index 4. If the slot list is
    // too short for the slot, the shown name stays and the command is still sent.
    if (slot < m_status.edids.size()) {
        const QString name = m_status.edids[slot];
        if (input == kAllPorts)
            m_status.currentEdid = QStringList(QList<QString>(kPorts, name));
        else if (input - 1 < m_status.currentEdid.size())
            m_status.currentEdid[input - 1] = name;
    }
    changedLocally();
    const QString line = SxCommandLine(QStringLiteral("#edid_d in") + QString::number(*in)).set(QStringLiteral("source"), slot).text();
    co_return co_await postCommand(line, QStringLiteral("input.set"));
}

// Status has no field for CEC, so this action changes nothing locally and announces nothing; its
// result is the only feedback.
QCoro::Task<Outcome> Device::setCec(int output, bool on)
{
    const std::optional<int> out = wirePort(output);
    if (!out)
        co_return Outcome::failure(kPortsOnly);
    const QString line = SxCommandLine(QStringLiteral("#cec out") + QString::number(*out)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    co_return co_await postCommand(line, QStringLiteral("cec.set"));
}

QList<PresetAliases::Alias> Device::presetAliases() const
{
    QList<Alias> list;
    // Presets count from 1 here and from 0 in the status list. Each entry carries both the plain
    // "Preset n" and the name now in m_status.
    for (int p = 1; p <= kPresets; ++p)
        list.append({p, QStringLiteral("Preset %1").arg(p), nameAt(m_status.presets, p - 1, QStringLiteral("Preset")), true});
    return list;
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    // Both lists must be complete, because the loop below reads all eight entries of each.
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-742 needs eight input and eight output names."));
    QList<sxmatrix::NameLine> lines;
    // The old and new names are compared here, so this has to run before the loop overwrites the
    // old ones; afterwards there would be no difference left to send. Names of outputs go to
    // input.set as well.
    if (const auto problem = portNameLines(m_status.inputs, inputs, m_status.outputs, outputs, QStringLiteral("input.set"), QStringLiteral("input.set"), lines))
        co_return Outcome::failure(*problem);
    for (int i = 0; i < kPorts; ++i) {
        if (i < m_status.inputs.size())
            m_status.inputs[i] = inputs[i];
        if (i < m_status.outputs.size())
            m_status.outputs[i] = outputs[i];
    }
    changedLocally();
    // changedLocally announces the status only, so the names get a signal of their own.
    Q_EMIT changed(DeviceChange::names);
    co_return co_await sendNames(std::move(lines));
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    QList<sxmatrix::NameLine> lines;
    // The command counts scenes from 0 and the user's text counts from 1: for p 0 the line names
    // scene0 and the text says "preset 1".
    const auto lineOf = [](int p, const QString &name) {
        return sxmatrix::NameLine{QStringLiteral("input.set"), SxCommandLine(QStringLiteral("#name scene%1").arg(p)).name(QStringLiteral("str"), name).text(),
                                  QStringLiteral("preset %1").arg(p + 1)};
    };
    // Starts from the present names, cut to eight, and works in a copy, so a name that is refused
    // below leaves m_status untouched.
    QStringList aliases = withPresetNames(m_status.presets.mid(0, kPresets), given);
    if (const auto problem = nameLines(m_status.presets, aliases, QStringLiteral("Preset %1 needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    // Kept before the loop overwrites it: the way back after a failed send needs these names.
    const QStringList reported = m_status.presets;
    for (int p = 0; p < aliases.size() && p < m_status.presets.size(); ++p)
        m_status.presets[p] = aliases[p];
    changedLocally();
    Q_EMIT changed(DeviceChange::presets);
    // The device may be destroyed while the names are being sent. After the wait, self tells
    // whether members may still be touched; aliases and reported are locals of the coroutine and
    // remain valid either way.
    QPointer<Device> self(this);
    const Outcome sent = co_await sendNames(std::move(lines));
    if (sent || !self)
        co_return sent;
    // The matrix did not take every name: the names shown go back to what it
    // reported, so that the page shows what it holds and the next save sends
    // them again.
    bool back = false;
    for (int p = 0; p < aliases.size() && p < m_status.presets.size() && p < reported.size(); ++p) {
        // A name goes back only if it is still the one set above. If preset 3 went from "Cinema"
        // to "Sport" and a report or another save made it "News" in the meantime, "News" stays.
        if (m_status.presets[p] == aliases[p] && aliases[p] != reported[p]) {
            m_status.presets[p] = reported[p];
            back = true;
        }
    }
    if (back) {
        changedLocally();
        Q_EMIT changed(DeviceChange::presets);
        // The record is stored again so that it does not keep names the matrix did not take.
        co_await storeDeviceRecord(*this);
    }
    co_return sent;
}

QCoro::Task<Outcome> Device::reboot()
{
    // Here the transport decides the text of the line and not just its way out, so the choice is
    // made before postCommand. The path is empty because the command port does not use one.
    if (m_transport == CliTransport::tcp)
        co_return co_await postCommand(QStringLiteral("#power shut=1 start=5"), QString());
    co_return co_await postCommand(QStringLiteral("#power start=1"), QStringLiteral("system_set"));
}

} // namespace kelzo::kv742
