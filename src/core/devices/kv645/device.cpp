/*
 * Keeps one status record as the source of what the pages show, and turns user actions into text
 * commands posted to one of three paths. Switches, routes and names are entered locally before
 * their post is awaited, while power and preset commands are only sent. After the record is
 * replaced, reflect() has to run so that the switches, settings, ports and presets agree with it.
 * Outputs 5 to 8 live in second groups of the record, counted from 0 again.
 */
#include "core/devices/kv645/device.h"

#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/stored_json.h"
#include "core/devices/kinds/status_matrix/status_record_json.h"
#include "core/devices/kv645/parser.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>

namespace kelzo::kv645 {

using sxmatrix::SxCommandLine;
using sxmatrix::SxFamily;

namespace {

const QString kOutputPath = QStringLiteral("output.set");
const QString kInputPath = QStringLiteral("input.set");
const QString kPresetPath = QStringLiteral("preset.set");
// "#name" k numbers: inputs from 0, outputs from 4, presets from 12.
constexpr int kFirstOutputK = kInputs;
constexpr int kFirstPresetK = kInputs + kOutputs;

sxmatrix::StatusMatrixRow kv645Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kInputs, kOutputs, kPresets, &sxmatrix::dialect(SxFamily::kv645));
    row.logName = QStringLiteral("KV645: ");
    row.statusWithSession = true;
    row.addressPrefix = QStringLiteral("Change failed: ");
    row.postRule.problemPrefix = row.addressPrefix;
    row.postRule.headers = {{"accept", "*/*"},         {"accept-language", "en-US,en;q=0.9"}, {"cache-control", "no-cache"},
                            {"isajax", "yes"},         {"pragma", "no-cache"}};
    // 401 and 403 send the user to the login; another status, such as 500, points at the matrix
    // instead.
    row.postRule.refusedFor = [](int status) {
        const bool session = status == 401 || status == 403;
        return QStringLiteral("Change failed: the matrix answered with status %1 and did not take the command. %2, then "
                              "try again.")
            .arg(status)
            .arg(session ? QStringLiteral("Log in again from the device list") : QStringLiteral("Check the matrix"));
    };
    return row;
}

// Unreadable text is logged and becomes an empty value, so callers only have to test is_object().
Json kv645Decoded(const RequiredField<QString> &text)
{
    return storedJson(text, [](const QString &why) {
               qInfo().noquote() << QStringLiteral("KV645: the stored state is unreadable: ") + why;
           }).value_or(Json());
}

} // namespace

// The base constructor cannot reach this class's reflect(), so the first fill from the demo status
// happens here. It comes before show(), so that the state is derived once the settings, ports and
// modes are filled.
Device::Device(const FamilyServices &context)
    : StatusRecordDevice(context, kv645Row(), demoStatus(), {QStringLiteral("out_souece"), kRoutedOutputs})
{
    reflect();
    show(derive());
}

void Device::restoreState()
{
    const Json saved = kv645Decoded(item.savemodelist);
    if (saved.is_object() && saved.contains("binary")) {
        // A saved record that cannot be turned into a status leaves the present one in place.
        if (const auto status = sxmatrix::statusRecordFromJson(saved["binary"], "out_souece"))
            m_status = *status;
    }
    // The stored modes have to be in place before reflect(), which hands them to presetsOf()
    // together with the status.
    const Json storedModes = kv645Decoded(item.modenamelist);
    if (storedModes.is_object())
        modes = storedModes;
    reflect();
}

void Device::reflect()
{
    const sxmatrix::SxStatusRecord &status = m_status;
    for (int o = 0; o < kOutputs; ++o) {
        const bool twin = o >= kRoutedOutputs;
        // For o = 5, which is output 6, this gives index 1 in the second groups, the same index
        // output 2 has in the first.
        const int i = twin ? o - kRoutedOutputs : o;
        // Only a reported 1 counts as on; any other value reads as off.
        m_switches.video[o] = status.value(twin ? QStringLiteral("out_onff2") : QStringLiteral("out_onff"), i) == 1;
        m_switches.hdmiAudio[o] =
            status.value(twin ? QStringLiteral("out_audio_hdmi2") : QStringLiteral("out_audio_hdmi"), i) == 1;
    }
    for (int i = 0; i < kRoutedOutputs; ++i)
        m_switches.deEmbed[i] = status.value(QStringLiteral("out_audio_dec"), i) == 1;
    for (int i = 0; i < kInputs; ++i)
        m_switches.audioEmbed[i] = status.value(QStringLiteral("in_audio_embed"), i) == 1;
    settings = settingsOf(status);
    ports = portsOf(status);
    // The present modes go in as well as come out, so the result depends on what was held before
    // and not on the status alone.
    modes = presetsOf(status, modes);
}

QCoro::Task<Outcome> Device::post(QString path, QString body)
{
    // The matrix takes the time right after the path, with no separator.
    sxmatrix::SxPost form;
    // At 1700000000000 ms, "output.set" becomes "output.set1700000000000".
    form.path = path + QString::number(QDateTime::currentMSecsSinceEpoch());
    form.body = std::move(body);
    form.only200 = true;
    // The body is read from the form because the parameter has been moved from, and it is logged
    // before the form is moved too.
    qInfo().noquote() << QStringLiteral("KV645: postSetting: ") + form.body + QStringLiteral(", ") + path;
    co_return co_await postBody(std::move(form));
}

// The arguments are taken by value so that they live as long as the coroutine, even when the
// caller's own strings are gone. The local value is set first and stands while the post is
// awaited.
QCoro::Task<Outcome> Device::sendSwitch(QString group, int index, bool on, QString line, QString path)
{
    setLocally(group, index, on ? 1 : 0);
    co_return co_await post(path, line);
}

// Goes straight to post() and not through sendSwitch(), since the record has no group that could
// hold this switch. Output 2 switched on sends "#power poc2=1".
QCoro::Task<Outcome> Device::setPowerOverCable(int output, bool on)
{
    if (output < 1 || output > kRoutedOutputs)
        co_return Outcome::failure(QStringLiteral("Power over cable is switched on outputs 1 to 4 only."));
    const QString line = QStringLiteral("#power poc%1=%2").arg(output).arg(on ? 1 : 0);
    co_return co_await post(kOutputPath, line);
}

QCoro::Task<Outcome> Device::setVideo(int output, bool on)
{
    if (output < 1 || output > kOutputs)
        co_return Outcome::failure(QStringLiteral("The KV-645 has outputs 1 to 8 only."));
    const bool twin = output > kRoutedOutputs;
    const QString line = SxCommandLine(QStringLiteral("#video_d out%1").arg(output)).set(QStringLiteral("onoff"), on ? 1 : 0).text();
    const QString group = twin ? QStringLiteral("out_onff2") : QStringLiteral("out_onff");
    // The command keeps the full output number and only the record is split: output 7 is sent as
    // out7 but kept at index 7 - 1 - 4 = 2 of out_onff2.
    const int index = twin ? output - 1 - kRoutedOutputs : output - 1;
    co_return co_await sendSwitch(group, index, on, line, kOutputPath);
}

QCoro::Task<Outcome> Device::setHdmiAudio(int output, bool on)
{
    if (output < 1 || output > kOutputs)
        co_return Outcome::failure(QStringLiteral("The KV-645 has outputs 1 to 8 only."));
    const bool twin = output > kRoutedOutputs;
    const QString line = SxCommandLine(QStringLiteral("#audio_d out%1").arg(output)).set(QStringLiteral("hdmi"), on ? 1 : 0).text();
    const QString group = twin ? QStringLiteral("out_audio_hdmi2") : QStringLiteral("out_audio_hdmi");
    const int index = twin ? output - 1 - kRoutedOutputs : output - 1;
    co_return co_await sendSwitch(group, index, on, line, kOutputPath);
}

QCoro::Task<Outcome> Device::setDeEmbed(int output, bool on)
{
    if (output < 1 || output > kRoutedOutputs)
        co_return Outcome::failure(QStringLiteral("De-embedded audio is switched on outputs 1 to 4 only."));
    const QString line = SxCommandLine(QStringLiteral("#audio_d out%1").arg(output)).set(QStringLiteral("dec"), on ? 1 : 0).text();
    // This group has no second one for the twins, which is why the range check above stops at 4
    // and output - 1 is enough.
    const QString group = QStringLiteral("out_audio_dec");
    co_return co_await sendSwitch(group, output - 1, on, line, kOutputPath);
}

QCoro::Task<Outcome> Device::setAudioEmbed(int input, bool on)
{
    if (input < 1 || input > kInputs)
        co_return Outcome::failure(QStringLiteral("The KV-645 has inputs 1 to 4 only."));
    const QString line = SxCommandLine(QStringLiteral("#audio_d in%1").arg(input)).set(QStringLiteral("enc"), on ? 1 : 0).text();
    const QString group = QStringLiteral("in_audio_embed");
    // The one switch that goes to the input path; input 3 is kept at index 2.
    co_return co_await sendSwitch(group, input - 1, on, line, kInputPath);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    // Outputs outside 1 to 4 are dropped without an error: a request for 2 and 6 routes output 2
    // alone.
    PortList routed;
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kRoutedOutputs)
            routed << o;
    const QString noInput = QStringLiteral("The KV-645 always shows an input on outputs 1 to 4. Choose an input.");
    // The input is dereferenced from here on, so the gate has to turn away a call without one;
    // noInput is the text it gets for that.
    if (const std::optional<Outcome> answer = co_await routeGate(routed, input, noInput))
        co_return *answer;
    for (const MatrixPort &o : routed)
        m_status.set(QStringLiteral("out_souece"), o.port - 1, input->port - 1);
    // Shown once after the loop, so that the routes appear together and before the first command
    // is sent.
    showStatus();
    // Not a coroutine itself: the line is built before the task is returned, so the reference to
    // the port is not held across a wait. Input 3 on output 2 sends matrix=3 for out2, while the
    // record got 2 at index 1.
    const auto sendOne = [this, in = input->port](const MatrixPort &o) {
        return post(kOutputPath, SxCommandLine(QStringLiteral("#video_d out%1").arg(o.port)).set(QStringLiteral("matrix"), in).text());
    };
    co_return co_await sendInTurn(routed, sendOne);
}

// Saving sends exe=1 and recalling exe=0. The record is left alone, so any change a recall makes
// on the matrix has to come in with a later status.
QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    co_return co_await post(kPresetPath, SxCommandLine(QStringLiteral("#preset:%1").arg(number)).set(QStringLiteral("exe"), save ? 1 : 0).text());
}

QCoro::Task<Outcome> Device::sendNames(QList<NameList> lists)
{
    // The device can be deleted while the post is awaited; this pointer then turns null.
    QPointer<Device> self(this);
    QList<sxmatrix::NameLine> lines;
    for (NameList &list : lists) {
        const QStringList now = sxmatrix::namesOf(m_status, list.key, list.stem, int(list.given.size()));
        // Output and preset names go to the input path as well; only the "#name" number tells the
        // lists apart.
        const auto lineOf = [first = list.firstK](int i, const QString &name) {
            return sxmatrix::NameLine{kInputPath, SxCommandLine(QStringLiteral("#name%1").arg(first + i)).name(QStringLiteral("str"), name).text(),
                                      QString()};
        };
        // Lines from all lists gather before anything is posted, so one bad name stops the whole
        // save with the record untouched.
        if (const auto problem = nameLines(now, list.given, QStringLiteral("Every port and preset needs a name."), lineOf, lines))
            co_return Outcome::failure(*problem);
    }
    // Nothing differs from the names held, so the matrix is not contacted.
    if (lines.isEmpty())
        co_return Outcome::success();
    // The lists show at once; they are the matrix's once it took them. A
    // list it did not take goes back to what it reported, so that the page
    // shows what it holds and the next save sends the names again.
    const std::optional<QMap<QString, QStringList>> reported = m_status.names;
    // The loop below writes through this optional, so it needs a map first; the copy above still
    // remembers that there was none.
    if (!m_status.names)
        m_status.names = QMap<QString, QStringList>();
    for (const NameList &list : std::as_const(lists))
        (*m_status.names)[list.key] = list.given;
    showStatus();
    const Outcome sent = co_await post(kInputPath, joinedLines(lines));
    // Members must not be touched once the device is gone; the result is a local and can still be
    // returned.
    if (!self)
        co_return sent;
    if (!sent && m_status.names) {
        for (const NameList &list : std::as_const(lists)) {
            // The list was changed again while the post was under way, so the newer names stay and
            // are not rolled back.
            if (m_status.names->value(list.key) != list.given)
                continue;
            // A list that was not in the record before is removed, not set to an empty one, so
            // that it counts as unreported again.
            if (reported && reported->contains(list.key))
                (*m_status.names)[list.key] = reported->value(list.key);
            else
                m_status.names->remove(list.key);
        }
        showStatus();
    }
    // Runs after a refused post too, once the names are put back, so the record is stored as it
    // then stands.
    co_await storeDeviceRecord(*this);
    co_return sent;
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != kInputs || outputs.size() != kOutputs)
        co_return Outcome::failure(QStringLiteral("The KV-645 needs four input and eight output names."));
    QList<NameList> lists;
    lists.append({QStringLiteral("inputs"), QStringLiteral("Input"), 0, inputs});
    // Output 3 is entry 2 of its list and goes out as "#name6", from 4 + 2.
    lists.append({QStringLiteral("outputs"), QStringLiteral("Output"), kFirstOutputK, outputs});
    co_return co_await sendNames(std::move(lists));
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    // The names held with the given ones in place: only those that change are sent.
    const QStringList names = withPresetNames(sxmatrix::namesOf(m_status, QStringLiteral("presets"), QStringLiteral("Preset"), kPresets), given);
    QList<NameList> lists;
    // Preset 3 goes out as "#name14", from 12 + 2.
    lists.append({QStringLiteral("presets"), QStringLiteral("Preset"), kFirstPresetK, names});
    co_return co_await sendNames(std::move(lists));
}

} // namespace kelzo::kv645
