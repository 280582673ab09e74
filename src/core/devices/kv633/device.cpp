#include "core/devices/kv633/device.h"

#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/stored_json.h"
#include "core/devices/kv633/parser.h"

#include <QDebug>
#include <QPointer>

namespace kelzo::kv633 {

using sxmatrix::SxCommandLine;
using sxmatrix::SxFamily;

namespace {

const QString kVideoPath = QStringLiteral("video_set");

sxmatrix::StatusMatrixRow kv633Row()
{
    return sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets, &sxmatrix::dialect(SxFamily::kv633));
}

} // namespace

Device::Device(const FamilyServices &context)
    : StatusRecordDevice(context, kv633Row(), demoStatus(), {QStringLiteral("video_mx"), kPorts, QStringLiteral("Preset ")}),
      m_edidSlots(defaultEdidSlots())
{
    settings = settingsOf(m_status);
    ports = portsOf(m_status, m_edidSlots);
    modes = presetsOf(m_status, Json::object());
    show(derive());
}

void Device::restoreState()
{
    const auto unreadable = [](const QString &why) {
        qInfo().noquote() << QStringLiteral("The stored KV-633 state is unreadable: ") + why;
    };
    const Json saved = storedJson(item.savemodelist, unreadable).value_or(Json());
    if (saved.is_object() && saved.contains("binary")) {
        if (const auto status = statusFromJson(saved["binary"])) {
            m_status = *status;
            if (!m_status.names)
                m_status.names = demoStatus().names;
        }
    }
    const Json storedModes = storedJson(item.modenamelist, unreadable).value_or(Json());
    reflect();
    if (storedModes.is_object())
        modes = presetsOf(m_status, storedModes);
}

void Device::reflect()
{
    const sxmatrix::SxStatusRecord &status = m_status;
    const QStringList infos = status.names ? status.names->value(QStringLiteral("edids")) : QStringList();
    for (int i = 0; i < m_edidSlots.size() && i < infos.size(); ++i)
        m_edidSlots[i].info = infos[i];
    for (int o = 0; o < kPorts; ++o) {
        m_switches.display[o] = status.value(QStringLiteral("video_nf"), o) == 1;
        m_switches.hdmiAudio[o] = status.value(QStringLiteral("audio_hdmi"), o) == 1;
        m_switches.deEmbed[o] = status.value(QStringLiteral("audio_dec"), o) == 1;
    }
    settings = settingsOf(status);
    ports = portsOf(status, m_edidSlots);
    modes = presetsOf(status, modes);
}

std::array<int, kPorts> Device::inputEdids() const
{
    std::array<int, kPorts> result{};
    const QStringList infos = m_status.names ? m_status.names->value(QStringLiteral("edids")) : QStringList();
    for (int k = 0; k < kPorts; ++k) {
        result[k] = -1;
        const QString info = infos.value(12 + k);
        for (int i = 0; i < m_edidSlots.size(); ++i) {
            if (m_edidSlots[i].info == info) {
                result[k] = i;
                break;
            }
        }
    }
    return result;
}

QCoro::Task<Outcome> Device::post(QString path, QString body, bool anonymous)
{
    sxmatrix::SxPost form;
    form.path = std::move(path);
    form.body = std::move(body);
    form.only200 = anonymous;
    form.refusedText = anonymous ? QStringLiteral("Communication error: the matrix answered with status %1 and did not "
                                                  "take the preset. Check the matrix, then try again.")
                                 : sxmatrix::refusedAskLogin();
    co_return co_await postBody(std::move(form), anonymous);
}

QCoro::Task<Outcome> Device::sendNames(QString body, QMap<QString, QStringList> lists)
{
    QPointer<Device> self(this);
    // The lists show at once; they are the matrix's once it took them. A
    // list it did not take goes back to what it reported, so that the page
    // shows what it holds and the next save sends the names again.
    const std::optional<QMap<QString, QStringList>> reported = m_status.names;
    if (m_status.names)
        for (auto it = lists.cbegin(); it != lists.cend(); ++it)
            (*m_status.names)[it.key()] = it.value();
    showStatus();
    const Outcome sent = co_await post(kVideoPath, body);
    if (!self)
        co_return sent;
    if (!sent && reported && m_status.names) {
        for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
            if (m_status.names->value(it.key()) != it.value())
                continue;
            if (reported->contains(it.key()))
                (*m_status.names)[it.key()] = reported->value(it.key());
            else
                m_status.names->remove(it.key());
        }
        showStatus();
    }
    co_await storeDeviceRecord(*this);
    co_return sent;
}

QCoro::Task<Outcome> Device::sendSwitch(const QString &group, const QString &verb, const QString &key, int output, bool on)
{
    if (output < 1 || output > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-633 has outputs 1 to 4 only."));
    setLocally(group, output - 1, on ? 1 : 0);
    const QString path = verb == QLatin1String("#video_d") ? kVideoPath : QStringLiteral("audio_set");
    const QString line = SxCommandLine(verb + QStringLiteral(" out") + QString::number(output)).set(key, on ? 1 : 0).text();
    co_return co_await post(path, line);
}

QCoro::Task<Outcome> Device::setDisplay(int output, bool on)
{
    return sendSwitch(QStringLiteral("video_nf"), QStringLiteral("#video_d"), QStringLiteral("onoff"), output, on);
}

QCoro::Task<Outcome> Device::setHdmiAudio(int output, bool on)
{
    return sendSwitch(QStringLiteral("audio_hdmi"), QStringLiteral("#audio_d"), QStringLiteral("hdmi"), output, on);
}

QCoro::Task<Outcome> Device::setDeEmbed(int output, bool on)
{
    return sendSwitch(QStringLiteral("audio_dec"), QStringLiteral("#audio_d"), QStringLiteral("dec"), output, on);
}

QCoro::Task<Outcome> Device::setInputEdid(int input, int slot)
{
    if (input < 1 || input > kPorts || slot < 0 || slot >= m_edidSlots.size())
        co_return Outcome::failure(QStringLiteral("Choose one of the EDID slots for inputs 1 to 4."));
    const EdidSlot chosen = m_edidSlots[slot];
    if (m_status.names) {
        QStringList &edids = (*m_status.names)[QStringLiteral("edids")];
        while (edids.size() < kEdidSlots)
            edids << QString();
        edids[12 + input - 1] = chosen.info;
    }
    showStatus();
    Q_EMIT changed(DeviceChange::status);
    const QString line =
        QStringLiteral("#edid in") + QString::number(input) + QStringLiteral(" cfg=") + chosen.id;
    co_return co_await post(QStringLiteral("edid_set"), line);
}

QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    const QString noInput = QStringLiteral("The KV-633 always shows an input on every output. Choose an input.");
    if (const std::optional<Outcome> answer = co_await routeGate(outputs, input, noInput))
        co_return *answer;
    for (const MatrixPort &o : outputs)
        m_status.set(QStringLiteral("video_mx"), o.port - 1, input->port - 1);
    showStatus();
    if (outputs.size() == kPorts) {
        const QString line = SxCommandLine(QStringLiteral("#video_d out0"))
                                 .set(QStringLiteral("matrix"), input->port)
                                 .set(QStringLiteral("onoff"), 1)
                                 .text();
        co_return co_await post(kVideoPath, line);
    }
    const auto sendOne = [this, in = input->port](const MatrixPort &o) {
        return post(kVideoPath, SxCommandLine(QStringLiteral("#video_d out%1").arg(o.port)).set(QStringLiteral("matrix"), in).set(QStringLiteral("onoff"), 1).text());
    };
    co_return co_await sendInTurn(outputs, sendOne);
}

QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    co_return co_await post(kVideoPath, SxCommandLine(QStringLiteral("#preset:%1").arg(number)).set(QStringLiteral("exe"), save ? 1 : 0).text(), true);
}

QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    const QStringList known = statusNames(m_status, QStringLiteral("presets"), QStringLiteral("Preset "));
    QStringList names = withPresetNames(known, given);
    QList<sxmatrix::NameLine> lines;
    const auto lineOf = [](int p, const QString &name) {
        return sxmatrix::NameLine{kVideoPath, SxCommandLine(QStringLiteral("#name%1").arg(8 + p)).name(QStringLiteral("str"), name).text(), QString()};
    };
    // Only the names that change go out: a name another installation gave
    // another preset on the matrix meanwhile stays.
    if (const auto problem = nameLines(known, names, QStringLiteral("Preset %1 needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    if (lines.isEmpty())
        co_return Outcome::success();
    QMap<QString, QStringList> shown;
    shown.insert(QStringLiteral("presets"), names);
    co_return co_await sendNames(joinedLines(lines), shown);
}

QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-633 needs four input and four output names."));
    QStringList all = inputs + outputs;
    QList<sxmatrix::NameLine> lines;
    const auto lineOf = [](int k, const QString &name) {
        return sxmatrix::NameLine{kVideoPath, SxCommandLine(QStringLiteral("#name%1").arg(k)).name(QStringLiteral("str"), name).terminate().text(), QString()};
    };
    if (const auto problem = nameLines({}, all, QStringLiteral("Every port needs a name."), lineOf, lines))
        co_return Outcome::failure(*problem);
    QMap<QString, QStringList> shown;
    shown.insert(QStringLiteral("inputs"), all.mid(0, kPorts));
    shown.insert(QStringLiteral("outputs"), all.mid(kPorts));
    co_return co_await sendNames(joinedLines(lines), shown);
}

} // namespace kelzo::kv633
