/*
 * Drives the matrix with single GET requests and keeps three JSON maps as shared state: settings
 * with the last status, ports with routing and names, modes with the presets. A routing or name
 * change from a poll or a command is written to both status and ports, and derive then builds the
 * shown state from ports and modes. Commands send first and change the maps only when the matrix
 * took something. Coroutines that use members after a request hold a QPointer and test it first,
 * since the device may be gone by then.
 */
#include "core/devices/kv634/device.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/framework/device_record.h"
#include "core/devices/framework/login_problem.h"
#include "core/devices/framework/routed_matrix_state.h"
#include "core/devices/framework/stored_json.h"
#include "core/matrix/name_rules.h"
#include "core/services/http/http_service.h"
#include "core/services/http/http_types.h"

#include <QDebug>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>

namespace kelzo::kv634 {

namespace {

// The status reply separates fields with "&" and the names inside a field with ".", so a name
// holding either would shift what parseStatusReply reads.
const QStringList &kv634Denied()
{
    static const QStringList denied{QStringLiteral("*"), QStringLiteral("."), QStringLiteral("&"), QStringLiteral(" "),
                                    QStringLiteral("\n")};
    return denied;
}

// Unreadable text is logged and becomes a null Json, which fails the is_object tests in
// restoreState and so leaves the defaults in place.
Json kv634Decoded(const RequiredField<QString> &field)
{
    return storedJson(field, [](const QString &why) {
               qInfo().noquote() << QStringLiteral("KV634: the stored state is unreadable: ") + why;
           }).value_or(Json());
}

// Stored maps may hold a port as "3" or as the number 3; both give "3". Any other type gives an
// empty string, read as no name or no port.
QString kv634Text(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString();
}

Json kv634EmptySlots()
{
    Json modes = Json::object();
    for (int k = 1; k <= kPresets; ++k)
        modes[std::to_string(k)] = {{"name", "Preset" + std::to_string(k)}, {"data", Json::object()}};
    return modes;
}

sxmatrix::StatusMatrixRow kv634Row()
{
    sxmatrix::StatusMatrixRow row = sxmatrix::StatusMatrixRow::shaped(kPorts, kPorts, kPresets);
    row.logName = QStringLiteral("KV634: ");
    return row;
}

} // namespace

// The three maps must be filled before show, since derive reads ports and modes. bounded(9)
// excludes its limit, so the login digit is 0 to 8.
Device::Device(const FamilyServices &context) : PresetMapDevice(context, kv634Row())
{
    settings = Json{{kStatusKey, sampleStatus()}};
    ports = defaultPorts();
    modes = kv634EmptySlots();
    loginShift = [] { return int(QRandomGenerator::global()->bounded(9)); };
    show(derive());
}

std::optional<QStringList> Device::deniedInput() const
{
    return kv634Denied();
}

// Returns a reference into settings for callers to write through. A missing or malformed status is
// first replaced by the sample, so the routing and name keys are present. Do not hold the
// reference across an assignment to settings.
Json &Device::status()
{
    Json &s = settings[kStatusKey];
    if (!isStatusMap(s))
        s = sampleStatus();
    return s;
}

// The three record fields are judged separately: one of another form leaves its default from the
// constructor, and the others are still taken.
void Device::restoreState()
{
    const Json storedPorts = kv634Decoded(item.portnamelist);
    if (storedPorts.is_object() && storedPorts.contains("inputs") && storedPorts.contains("outputs")) {
        // Taken through the status form, so a map from elsewhere gets every entry it lacks.
        Json restored = sampleStatus();
        // Stored ports are laid over a sample status and written back. An output 3 stored without
        // input and name thus gets input 3 and the name "Out3", and the "out" lists of the inputs
        // are rebuilt.
        writePortsIntoStatus(storedPorts, restored);
        ports = storedPorts;
        writeStatusIntoPorts(restored, ports);
    }
    const Json storedModes = kv634Decoded(item.modenamelist);
    if (storedModes.is_object()) {
        Json stored = storedModes;
        // Padded to eight slots; a slot of another form starts empty.
        for (int k = 1; k <= kPresets; ++k) {
            // Indexing adds a missing slot as null, which the next test turns into an empty
            // preset.
            Json &slot = stored[std::to_string(k)];
            if (!slot.is_object())
                slot = {{"name", "Preset" + std::to_string(k)}, {"data", Json::object()}};
            if (!slot.value("name", Json()).is_string())
                slot["name"] = "Preset" + std::to_string(k);
        }
        modes = stored;
    }
    const Json storedSettings = kv634Decoded(item.savemodelist);
    // Top-level port keys mark a port map, which must not be taken for settings.
    if (storedSettings.is_object() && !storedSettings.contains("inputs") && !storedSettings.contains("outputs")
        && isStatusMap(storedSettings.value(kStatusKey, Json()))) {
        Json merged = sampleStatus();
        for (const auto &[k, v] : storedSettings[kStatusKey].items())
            merged[k] = v;
        settings = storedSettings;
        settings[kStatusKey] = merged;
    }
}

// Does not look at settings, so a new status shows only after writeStatusIntoPorts has carried it
// into ports. An entry that is not an object is read as empty, because the maps may come from a
// stored record.
MatrixState Device::derive() const
{
    const Json outputs = ports.value("outputs", Json::object());
    const Json inputs = ports.value("inputs", Json::object());
    QStringList inputNames;
    QStringList outputNames;
    for (int n = 1; n <= kPorts; ++n) {
        const std::string key = std::to_string(n);
        const Json in = inputs.is_object() ? inputs.value(key, Json::object()) : Json::object();
        const Json out = outputs.is_object() ? outputs.value(key, Json::object()) : Json::object();
        inputNames << (in.is_object() ? kv634Text(in.value("name", Json())) : QString());
        outputNames << (out.is_object() ? kv634Text(out.value("name", Json())) : QString());
    }
    QList<int> feeds;
    for (int n = 1; n <= kPorts; ++n) {
        const Json out = outputs.is_object() ? outputs.value(std::to_string(n), Json::object()) : Json::object();
        bool number = false;
        const int feed = out.is_object() ? kv634Text(out.value("in", Json())).toInt(&number) : 0;
        // -1 stands for no known input: "8" gives 8, while "0", "9" and an empty text give -1.
        feeds << (number && feed >= 1 && feed <= kPorts ? feed : -1);
    }
    QStringList presetNames;
    for (int p = 1; p <= kPresets; ++p) {
        const Json slot = modes.is_object() ? modes.value(std::to_string(p), Json::object()) : Json::object();
        const QString name = slot.is_object() ? kv634Text(slot.value("name", Json())) : QString();
        presetNames << (name.isEmpty() ? QStringLiteral("Preset%1").arg(p) : name);
    }
    return routedMatrixState(inputNames, outputNames, feeds, presetNames);
}

// Makes one login request and turns its reply or exception into a ConnResult, with the text for
// the user in loginFailure. That text is cleared first, so a success leaves no message from an
// earlier try.
QCoro::Task<ConnResult> Device::signIn(DeviceItem record)
{
    QPointer<Device> self(this);
    loginFailure.clear();
    if (const QString why = addressProblem(*this); !why.isEmpty()) {
        loginFailure = why;
        co_return ConnResult::ipError;
    }
    const QString credentials =
        credentialText(record.username.value_or(QString()), record.password.value_or(QString()), loginShift());
    // The query carries the credentials, merely shifted: it goes to the
    // client directly, past the service's log of failed URLs, and no line
    // here shows it.
    const QString url = recordUrl(item, QStringLiteral("/LGI?") + credentials);
    HttpOptions options;
    ConnResult result = ConnResult::exception;
    try {
        const HttpResponse reply =
            co_await transport().sendUnlogged("GET", QUrl(url, QUrl::TolerantMode), {}, options);
        if (!self)
            co_return ConnResult::failed;
        // The matrix answers its login with 1 for taken; any other answer it
        // gives with 200, an empty one too, refuses the user name or password.
        if (reply.statusCode != 200)
            result = ConnResult::ipError;
        else if (reply.text().trimmed() == QLatin1String("1"))
            result = ConnResult::success;
        else
            result = declinedLogin(true).result;
    } catch (const HttpError &error) {
        // The exception can also arrive after the device is gone, and the lines below use its
        // members.
        if (!self)
            co_return ConnResult::failed;
        qInfo().noquote() << QStringLiteral("KV634: exception: ") + httpErrorKindName(error.kind());
        loginFailure = loginProblemMessage(error, recordAddress(item));
        co_return ConnResult::exception;
    } catch (const std::exception &error) {
        if (!self)
            co_return ConnResult::failed;
        qInfo().noquote() << QStringLiteral("KV634: exception during the login");
        loginFailure = loginProblemMessage(error, recordAddress(item));
        co_return ConnResult::exception;
    }
    if (result == ConnResult::success) {
        forgetAnswer();
        setReach(DeviceReach::reachable);
    } else if (result == ConnResult::nameOrPassError) {
        loginFailure = loginProblemMessage(LoginProblem::wrongPassword, recordAddress(item));
    } else {
        loginFailure = loginProblemMessage(LoginProblem::refused, recordAddress(item));
    }
    co_return result;
}

// Status and ports change only when the whole reply parses and keepPass accepts the pass, so a
// damaged reply cannot leave half a routing.
QCoro::Task<> Device::pollPass(PollPass pass)
{
    QPointer<Device> self(this);
    HttpOptions options;
    const std::optional<HttpResponse> reply = co_await pollRead(
        recordUrl(item, QLatin1Char('/') + QLatin1String(kStatusKey)), options, QStringLiteral("KV634: the status was not read: "));
    if (!self || !reply)
        co_return;
    const std::optional<Json> parsed = parseStatusReply(reply->text());
    if (!parsed) {
        // The count is the number of separators plus one, so "a&b" counts 2. A reply of 24 fields
        // lands here too when a name list is short or a routing field is no number.
        qInfo().noquote() << QStringLiteral("KV634: a status reply of %1 fields (24 with 8 names each expected) is "
                                            "ignored; the last state is kept")
                                 .arg(reply->text().count(QLatin1Char('&')) + 1);
        // Even a reply that cannot be parsed shows that the matrix answers.
        setReach(DeviceReach::reachable);
        co_return;
    }
    setReach(DeviceReach::reachable);
    // Reach is set before this test, because an answer proves it even when the content of the pass
    // is turned down.
    if (!keepPass(pass))
        co_return;
    settings[kStatusKey] = *parsed;
    writeStatusIntoPorts(*parsed, ports);
    markAnswered();
    publish(pass, derive());
}

// Folds an address problem, a status other than 200 and an exception into false, so callers handle
// one kind of failure. No member is read after the await; code added there would need a QPointer.
QCoro::Task<bool> Device::get(QString path)
{
    if (!addressProblem(*this).isEmpty())
        co_return false;
    qInfo().noquote() << QStringLiteral("KV634: GET ") + path;
    HttpOptions options;
    try {
        const HttpResponse reply = co_await transport().get(recordUrl(item, path), options);
        co_return reply.statusCode == 200;
    } catch (const std::exception &) {
        co_return false; // the client has logged it
    }
}

// A refused route does not stop the ones after it. If the device goes away meanwhile, the rest are
// dropped and the result comes from local values alone.
QCoro::Task<bool> Device::sendRoutes(QList<QPair<int, int>> routes)
{
    QPointer<Device> self(this);
    bool any = false;
    for (const auto &[output, input] : routes) {
        const bool sent = co_await get(routePath(output, input));
        if (!self)
            co_return any || sent;
        any = any || sent;
    }
    co_return any;
}

// An empty output list succeeds without a request, and ports outside 1 to 8 are skipped. The maps
// change after the sending, so a matrix that took nothing keeps the routing shown before.
QCoro::Task<Outcome> Device::routeOutputs(PortList outputs, std::optional<MatrixPort> input)
{
    QPointer<Device> self(this);
    if (!input || input->port < 1 || input->port > kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-634 always shows an input on every output. Choose an input."));
    if (outputs.isEmpty())
        co_return Outcome::success();
    const int in = input->port;
    // A poll that began before this change must not bring the old routing back.
    noteLocalChange();
    // The test below needs distinct ports: outputs 1, 1, 2, 3, 4, 5, 6, 7 are eight entries but
    // seven ports, and the request for all outputs would switch output 8 as well.
    QSet<int> distinct;
    for (const MatrixPort &o : outputs)
        if (o.port >= 1 && o.port <= kPorts)
            distinct.insert(o.port);
    qInfo().noquote() << QStringLiteral("KV634: apply pressed, ") + recordAddress(item);
    bool sent = false;
    if (distinct.size() == kPorts) {
        sent = co_await get(routeAllPath(in));
    } else {
        QList<QPair<int, int>> routes;
        for (const MatrixPort &o : outputs)
            if (o.port >= 1 && o.port <= kPorts)
                routes.append({o.port, in});
        sent = co_await sendRoutes(routes);
    }
    if (!self)
        co_return sent ? Outcome::success() : Outcome::failure(QStringLiteral("Command failed"));
    if (!sent)
        co_return Outcome::failure(addressProblem(*this).isEmpty()
                                       ? QStringLiteral("the matrix at %1 took none of the routes. Check that it is "
                                                        "on and reachable, then press Apply again.")
                                             .arg(recordAddress(item))
                                       : addressProblem(*this));
    // One accepted request is enough to get here, and each requested output is then shown on the
    // new input until a later poll brings the routing the matrix reports.
    for (const int o : std::as_const(distinct))
        ports["outputs"][std::to_string(o)]["in"] = std::to_string(in);
    // The order matters: the status takes the new inputs first, then the "out" lists in ports are
    // rebuilt from it. When output 2 moves from input 2 to input 5, "2" leaves one list and joins
    // the other.
    writePortsIntoStatus(ports, status());
    writeStatusIntoPorts(status(), ports);
    publishLocal(derive());
    co_return Outcome::success();
}

QCoro::Task<Outcome> Device::presetCommand(int number, bool save)
{
    return save ? saveStored(number) : recallStored(number);
}

// Replays the snapshot of saveStored as eight single routes. Each level down to the status is
// checked, so an empty slot or an unknown number ends in the message that no preset is saved.
QCoro::Task<Outcome> Device::recallStored(int number)
{
    QPointer<Device> self(this);
    // The presets live in the record, and a record the store does not keep
    // (the demo's) keeps none.
    if (!recordInStore())
        co_return Outcome::refusal(QStringLiteral("Demo is read only"));
    const Json slot = modes.value(std::to_string(number), Json::object());
    const Json data = slot.is_object() ? slot.value("data", Json::object()) : Json::object();
    const Json saved = data.is_object() ? data.value("settings", Json()) : Json();
    if (!saved.is_object() || !isStatusMap(saved.value(kStatusKey, Json())))
        co_return Outcome::failure(QStringLiteral("No preset saved in position %1").arg(number));
    // This is a copy, so saving into the same slot while the routes are being sent does not change
    // what is shown at the end.
    const Json snapshot = saved[kStatusKey];
    noteLocalChange();
    qInfo().noquote() << QStringLiteral("KV634: apply from modes, ") + recordAddress(item);
    QList<QPair<int, int>> routes;
    // "i3" holding "5" becomes the pair (3, 5), output 3 on input 5.
    for (int n = 1; n <= kPorts; ++n)
        routes.append({n, kv634Text(snapshot["i" + std::to_string(n)]).toInt()});
    const bool sent = co_await sendRoutes(routes);
    if (!self)
        co_return sent ? Outcome::success() : Outcome::failure(QStringLiteral("Command failed"));
    if (!sent)
        co_return Outcome::failure(QStringLiteral("Command failed: the matrix at %1 took none of the preset's routes. "
                                                  "Check that it is on and reachable, then load the preset again.")
                                       .arg(recordAddress(item)));
    // The preset's routing and names show until the next poll brings the matrix's own names.
    writeStatusIntoPorts(snapshot, ports);
    // Going through ports takes only routing and names from the snapshot; the network fields and
    // the "o1" to "o8" values of the current status stay.
    writePortsIntoStatus(ports, status());
    publishLocal(derive());
    co_return Outcome::success();
}

// Saves the state last read or set, without asking the matrix. The whole settings map goes under
// "data" and "settings", where recallStored looks for it.
QCoro::Task<Outcome> Device::saveStored(int number)
{
    // The presets live in the record, and a record the store does not keep
    // (the demo's) keeps none.
    if (!recordInStore())
        co_return Outcome::refusal(QStringLiteral("Demo is read only"));
    const std::string key = std::to_string(number);
    // A copy through JSON text, so later polls leave the snapshot alone.
    const Json copy = jsonDecode(jsonEncode(settings));
    Json &slot = modes[key];
    // A slot that already has data skips this and keeps its name, so saving again replaces the
    // snapshot alone.
    if (!slot.is_object() || !slot.contains("data")) {
        qInfo().noquote() << QStringLiteral("KV634: no saved modes found, generating");
        slot = {{"name", "Preset " + key}, {"data", Json::object()}};
    }
    if (!slot["data"].is_object())
        slot["data"] = Json::object();
    slot["data"]["settings"] = copy;
    show(derive());
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

// Every number and name is checked before the first is written, so one bad entry leaves modes as
// it was.
QCoro::Task<Outcome> Device::setPresetAliases(PresetNames given)
{
    // Checked against the names of the presets that keep theirs: two presets
    // given one new name together both take it, and a reset of every name
    // meets no name it repeats. The names stay in the record, so the
    // characters the matrix refuses in a port name may stand in them.
    Json staying = modes.is_object() ? modes : Json::object();
    // Erasing an absent key does nothing; a number out of range is refused in the next loop.
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        staying.erase(std::to_string(it.key()));
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        if (it.key() < 1 || it.key() > kPresets)
            co_return Outcome::failure(QStringLiteral("The KV-634 has presets 1 to %1 only.").arg(kPresets));
        if (const auto why = presetNameError(it.value().trimmed(), it.key(), staying))
            co_return Outcome::failure(*why);
    }
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        Json &slot = modes[std::to_string(it.key())];
        if (!slot.is_object())
            slot = {{"data", Json::object()}};
        slot["name"] = it.value().trimmed();
    }
    show(derive());
    Q_EMIT changed(DeviceChange::presets);
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

// An empty name holds none of the denied characters and passes.
std::optional<QString> Device::portNameProblem(const QString &name) const
{
    for (const QString &denied : kv634Denied())
        if (name.contains(denied))
            return QStringLiteral("Invalid character input. A name may not hold a blank, \"*\", \".\" or \"&\".");
    return std::nullopt;
}

// All sixteen names are checked before the first request, so a bad one leaves the matrix
// untouched. One accepted name is enough for the whole set to be shown and stored.
QCoro::Task<Outcome> Device::setPortNames(QStringList inputs, QStringList outputs)
{
    QPointer<Device> self(this);
    if (inputs.size() != kPorts || outputs.size() != kPorts)
        co_return Outcome::failure(QStringLiteral("The KV-634 needs eight input and eight output names."));
    for (const QString &name : inputs + outputs)
        if (const auto why = portNameProblem(name))
            co_return Outcome::failure(*why);
    qInfo().noquote() << QStringLiteral("KV634: remoteSetPortNames, ") + recordAddress(item);
    noteLocalChange();
    bool any = false;
    for (int slot = 1; slot <= 2 * kPorts; ++slot) {
        // Slot 8 reads inputs[7], slot 9 outputs[0] and slot 16 outputs[7]. The lists are the
        // coroutine's own parameters, so the reference stays valid across the await.
        const QString &name = slot <= kPorts ? inputs[slot - 1] : outputs[slot - kPorts - 1];
        const bool sent = co_await get(namePath(slot, name));
        if (!self)
            co_return Outcome::failure(QStringLiteral("Command failed"));
        any = any || sent;
    }
    if (!any)
        co_return Outcome::failure(QStringLiteral("Command failed: the matrix at %1 took none of the names. Check that it "
                                                  "is on and reachable, then save again.")
                                       .arg(recordAddress(item)));
    for (int n = 1; n <= kPorts; ++n) {
        ports["inputs"][std::to_string(n)]["name"] = inputs[n - 1];
        ports["outputs"][std::to_string(n)]["name"] = outputs[n - 1];
    }
    // The status needs the names too, because saveStored copies settings and not ports.
    writePortsIntoStatus(ports, status());
    publishLocal(derive());
    co_await storeDeviceRecord(*this);
    co_return Outcome::success();
}

} // namespace kelzo::kv634
