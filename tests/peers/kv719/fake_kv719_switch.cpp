#include "peers/kv719/fake_kv719_switch.h"

#include <QRandomGenerator>
#include <QHostAddress>
#include <QUrl>
#include <QUrlQuery>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace kelzo::test {

namespace {

const QString kInput = QStringLiteral("lang('hdmi','txtHdmiInput')");
const QString kOutput = QStringLiteral("lang('hdmi','txtHdmiOutput')");
const QString kMgmt = QStringLiteral("lang('hdmi','txtHdmiMgmt')");

EVP_PKEY *pkey(void *key)
{
    return static_cast<EVP_PKEY *>(key);
}

// The fields of a form body, values decoded as a form decodes them.
QMap<QString, QString> formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QByteArray json(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

} // namespace

FakeKv719Switch::FakeKv719Switch(int portCount, QObject *parent)
    : QObject(parent), m_portCount(portCount)
{
    m_key = EVP_RSA_gen(1024);
    accounts = {{QStringLiteral("admin"), 15, QStringLiteral("admin")}, {QStringLiteral("user"), 1, QStringLiteral("user")}};
    const int half = portCount / 2;
    m_inputs = Json::array();
    m_outputs = Json::array();
    m_ports = Json::array();
    for (int i = 0; i < portCount; ++i) {
        const QString role = i < half - 1 ? kInput : (i < portCount - 2 ? kOutput : kMgmt);
        m_ports.push_back({{"descp", ""}, {"modetype", role}});
        if (role == kInput)
            m_inputs.push_back({{"inPort", i}, {"descp", ""}, {"outmap", 0}, {"outmap2", 0}});
        else if (role == kOutput)
            m_outputs.push_back({{"outPort", i}, {"descp", ""}, {"input", nullptr}});
        links.append(i % 3 != 0);
    }
    m_presetNames = Json::array();
    m_presets = Json::object();
    for (int n = 1; n <= 9; ++n) {
        m_presetNames.push_back(n == 9 ? QStringLiteral("Current") : QStringLiteral("Preset%1").arg(n));
        m_presets[std::to_string(n)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
    }
}

FakeKv719Switch::~FakeKv719Switch()
{
    EVP_PKEY_free(pkey(m_key));
}

bool FakeKv719Switch::listen(Binding binding)
{
    // Made here, so that it lives in the thread the switch answers from.
    m_http = new HttpPeer(this);
    m_http->setHandler([this](const HttpPeerRequest &request) { return onRequest(request); });
    if (binding == Binding::AnyPort) {
        if (!m_http->listen())
            return false;
        m_address = m_http->hostAndPort();
        return true;
    }
    auto *random = QRandomGenerator::global();
    for (int attempt = 0; attempt < 32; ++attempt) {
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(random->bounded(64, 250))
                                    .arg(random->bounded(1, 250))
                                    .arg(random->bounded(2, 250));
        if (m_http->listen(QHostAddress(address), 80)) {
            m_address = address;
            return true;
        }
        if (m_http->serverError() == QAbstractSocket::SocketAccessError)
            return false;
    }
    return false;
}

QString FakeKv719Switch::modulusHex() const
{
    BIGNUM *n = nullptr;
    EVP_PKEY_get_bn_param(pkey(m_key), OSSL_PKEY_PARAM_RSA_N, &n);
    char *hex = BN_bn2hex(n);
    const QString text = QString::fromLatin1(hex).toLower();
    OPENSSL_free(hex);
    BN_free(n);
    return text;
}

QString FakeKv719Switch::decryptPassword(const QString &formValue) const
{
    const QByteArray cipher = QByteArray::fromBase64(formValue.toLatin1());
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(pkey(m_key), nullptr);
    QByteArray plain;
    size_t length = 0;
    if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &length, reinterpret_cast<const unsigned char *>(cipher.constData()),
                            size_t(cipher.size())) > 0) {
        plain.resize(qsizetype(length));
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(plain.data()), &length,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), size_t(cipher.size())) > 0)
            plain.resize(qsizetype(length));
        else
            plain = QByteArray("\x01undecryptable");
    } else {
        plain = QByteArray("\x01undecryptable");
    }
    EVP_PKEY_CTX_free(ctx);
    return QString::fromUtf8(plain);
}

HttpPeerReply FakeKv719Switch::onRequest(const HttpPeerRequest &request)
{
    const Request taken{request.method, QString::fromUtf8(request.target), request.body};
    requests.append(taken);
    auto toReply = [](const Reply &reply) {
        return HttpPeerReply::text(reply.status, reply.body, "text/html; charset=utf-8");
    };
    const bool routing = taken.path.contains(QLatin1String("cmd=hdmi_hdmiportVlanEdit"));
    if (routing && routingDelay_ms > 0) {
        maxRoutingInFlight = std::max(maxRoutingInFlight, ++m_routingInFlight);
        return HttpPeerReply::after(routingDelay_ms, [this, taken, toReply] {
            --m_routingInFlight;
            return toReply(handle(taken));
        });
    }
    if (routing)
        maxRoutingInFlight = std::max(maxRoutingInFlight, 1);
    return toReply(handle(taken));
}

QList<QByteArray> FakeKv719Switch::postsTo(const QString &path) const
{
    QList<QByteArray> bodies;
    for (const Request &request : requests) {
        if (request.method == "POST" && request.path == path)
            bodies.append(request.body);
    }
    return bodies;
}

Json FakeKv719Switch::vlanData() const
{
    Json presets = Json::array();
    for (int n = 1; n <= 9; ++n)
        presets.push_back({{"val", n}, {"name", m_presetNames.at(n - 1)}});
    return {{"activemode", m_activeMode}, {"inputs", m_inputs}, {"outputs", m_outputs}, {"presets", presets}};
}

FakeKv719Switch::Reply FakeKv719Switch::dataPage(const QString &path) const
{
    const QUrlQuery query(QUrl(path).query());
    const QString cmd = query.queryItemValue(QStringLiteral("cmd"));
    if (cmd == QLatin1String("hdmi_hdmiportVlan"))
        return {200, json({{"data", vlanData()}})};
    if (cmd == QLatin1String("hdmi_hdmiport"))
        return {200, json({{"data", {{"ports", m_ports}}}})};
    if (cmd == QLatin1String("panel_info")) {
        Json list = Json::array();
        for (const bool up : links)
            list.push_back({{"autoNego", true}, {"linkup", up}});
        return {200, json({{"data", {{"ports", list}}}})};
    }
    if (cmd == QLatin1String("hdmi_hdmiPresets")) {
        const std::string n = query.queryItemValue(QStringLiteral("selPreset")).toStdString();
        if (!m_presets.contains(n))
            return {404, {}};
        Json data = m_presets.at(n);
        data["activemode"] = std::stoi(n);
        return {200, json({{"data", data}})};
    }
    if (cmd == QLatin1String("sys_acct")) {
        Json users = Json::array();
        for (const Account &account : accounts)
            users.push_back({{"user", account.user}, {"priv", account.priv}});
        return {200, json({{"data", {{"users", users}}}})};
    }
    return {404, {}};
}

void FakeKv719Switch::applyRoutes(const QMap<QString, QString> &form)
{
    QMap<int, QList<int>> routes;
    for (auto it = form.begin(); it != form.end(); ++it) {
        if (!it.key().startsWith(QLatin1String("outport")) || it.value() != QLatin1String("on"))
            continue;
        const QStringList numbers = it.key().mid(7).split(u'_');
        if (numbers.size() == 2)
            routes[numbers.at(0).toInt()].append(numbers.at(1).toInt());
    }
    setRoutes(routes);
    m_activeMode = form.value(QStringLiteral("mode")).toInt();
    if (m_activeMode >= 1 && m_activeMode <= 9)
        m_presets[std::to_string(m_activeMode)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
}

void FakeKv719Switch::setRoutes(const QMap<int, QList<int>> &routes)
{
    for (Json &output : m_outputs)
        output["input"] = nullptr;
    for (Json &input : m_inputs) {
        const int inPort = input.at("inPort").get<int>();
        quint64 low = 0, high = 0;
        for (const int out : routes.value(inPort)) {
            if (out < 32)
                low |= quint64(1) << out;
            else
                high |= quint64(1) << (out - 32);
            for (Json &output : m_outputs) {
                if (output.at("outPort").get<int>() == out)
                    output["input"] = inPort;
            }
        }
        input["outmap"] = low;
        input["outmap2"] = high;
    }
}

void FakeKv719Switch::storePreset(int preset, const QMap<int, QList<int>> &routes)
{
    const Json inputs = m_inputs, outputs = m_outputs;
    setRoutes(routes);
    m_presets[std::to_string(preset)] = {{"inputs", m_inputs}, {"outputs", m_outputs}};
    m_inputs = inputs;
    m_outputs = outputs;
}

QList<int> FakeKv719Switch::outputsOf(int inPort) const
{
    QList<int> outs;
    for (const Json &input : m_inputs) {
        if (input.at("inPort").get<int>() != inPort)
            continue;
        const quint64 low = input.at("outmap").get<quint64>(), high = input.value("outmap2", quint64(0));
        for (int b = 0; b < 32; ++b) {
            if (low & (quint64(1) << b))
                outs << b;
        }
        for (int b = 0; b < 32; ++b) {
            if (high & (quint64(1) << b))
                outs << 32 + b;
        }
    }
    return outs;
}

QString FakeKv719Switch::portName(int port) const
{
    return QString::fromStdString(m_ports.at(port).at("descp").get<std::string>());
}

QString FakeKv719Switch::portRole(int port) const
{
    return QString::fromStdString(m_ports.at(port).at("modetype").get<std::string>());
}

QString FakeKv719Switch::presetName(int preset) const
{
    return QString::fromStdString(m_presetNames.at(preset - 1).get<std::string>());
}

FakeKv719Switch::Reply FakeKv719Switch::handle(const Request &request)
{
    for (auto it = statusOverride.begin(); it != statusOverride.end(); ++it) {
        if (request.path == it.key())
            return {it.value(), {}};
    }
    const QUrlQuery query(QUrl(request.path).query());
    const QString cmd = query.queryItemValue(QStringLiteral("cmd"));
    const QMap<QString, QString> form = formFields(request.body);
    const Json ok = Json::object();

    if (cmd == QLatin1String("home_logout")) {
        m_loggedIn = false;
        return {200, json(ok)};
    }
    if (cmd == QLatin1String("home_login")) {
        if (keyOffer == KeyOffer::NoKey)
            return {200, json({{"data", Json::object()}})};
        return {200, json({{"data", {{"modulus", keyOffer == KeyOffer::Key ? modulusHex() : QString()}}}})};
    }
    if (cmd == QLatin1String("home_loginAuth")) {
        lastLoginUser = form.value(QStringLiteral("username"));
        lastLoginPassword = decryptPassword(form.value(QStringLiteral("password")));
        m_loggedIn = false;
        for (const Account &account : accounts) {
            if (account.user == lastLoginUser && account.password == lastLoginPassword)
                m_loggedIn = true;
        }
        // A wrong login is accepted here; the next data page tells.
        return {200, json(ok)};
    }
    if (!m_loggedIn)
        return {200, json({{"reason", "notAuth"}})};

    if (request.method == "GET")
        return dataPage(request.path);

    if (cmd == QLatin1String("hdmi_hdmiportVlanEdit")) {
        applyRoutes(form);
    } else if (cmd == QLatin1String("hdmi_hdmiportEdit")) {
        const int port = form.value(QStringLiteral("portList")).mid(2).toInt() - 1;
        if (port < 0 || port >= m_portCount)
            return {400, {}};
        const QString word = form.value(QStringLiteral("modetype"));
        const QString role = word == QLatin1String("Input") ? kInput : word == QLatin1String("Output") ? kOutput : kMgmt;
        const QString name = form.value(QStringLiteral("descp"));
        m_ports[port] = {{"descp", name}, {"modetype", role}};
        Json inputs = Json::array(), outputs = Json::array();
        for (const Json &e : m_inputs) {
            if (e.at("inPort").get<int>() != port)
                inputs.push_back(e);
        }
        for (const Json &e : m_outputs) {
            if (e.at("outPort").get<int>() != port)
                outputs.push_back(e);
        }
        if (role == kInput)
            inputs.push_back({{"inPort", port}, {"descp", name}, {"outmap", 0}, {"outmap2", 0}});
        else if (role == kOutput)
            outputs.push_back({{"outPort", port}, {"descp", name}, {"input", nullptr}});
        m_inputs = inputs;
        m_outputs = outputs;
    } else if (cmd == QLatin1String("hdmi_hdmiPresetRename")) {
        const int n = form.value(QStringLiteral("selPreset")).toInt();
        if (n < 1 || n > 9)
            return {400, {}};
        m_presetNames[n - 1] = form.value(QStringLiteral("presetRename"));
    } else if (cmd == QLatin1String("sys_acctAdd") || cmd == QLatin1String("sys_acctEdit")) {
        const QString user = form.value(QStringLiteral("userName"));
        const Account account{user, form.value(QStringLiteral("priv")).toInt(),
                              decryptPassword(form.value(QStringLiteral("password")))};
        bool found = false;
        for (Account &existing : accounts) {
            if (existing.user == user) {
                existing = account;
                found = true;
            }
        }
        if (!found)
            accounts.append(account);
    } else if (cmd == QLatin1String("sys_acctDel")) {
        const QString user = form.value(QStringLiteral("user"));
        accounts.removeIf([&user](const Account &a) { return a.user == user; });
    } else if (cmd == QLatin1String("sys_reboot")) {
        ++reboots;
        m_loggedIn = false;
    } else {
        return {404, {}};
    }
    return {200, json(ok)};
}

} // namespace kelzo::test
