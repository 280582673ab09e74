/*
 * Plays a network switch's web interface over HTTP, with its accounts, login and RSA-encrypted
 * passwords. onRequest() records each request, applies the configured stalls and delays and lets
 * handle() work out the answer. handle() goes through overrides, the login commands and the
 * session check before it reaches pages and settings, so that order decides what a client without
 * a session can see. Passwords pass through decryptPassword() with the key whose modulus the login
 * page offers.
 */
#include "peers/cgi_switch/fake_cgi_switch.h"

#include <QUrl>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace kelzo::test {

namespace {

EVP_PKEY *rsaKey(void *key)
{
    return static_cast<EVP_PKEY *>(key);
}

} // namespace

FakeCgiSwitch::FakeCgiSwitch(QObject *parent) : QObject(parent)
{
    // The object owns this key and frees it in the destructor. With 1024 bits the modulus has 256
    // hex digits, and PKCS #1 padding leaves room for a password of at most 117 bytes.
    m_key = EVP_RSA_gen(1024);
    accounts = {{QStringLiteral("admin"), 15, QStringLiteral("admin")}, {QStringLiteral("user"), 1, QStringLiteral("user")}};
}

FakeCgiSwitch::~FakeCgiSwitch()
{
    EVP_PKEY_free(rsaKey(m_key));
}

bool FakeCgiSwitch::listen(Binding binding)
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
    // An empty address is the sign of failure here, so it also decides the result.
    m_address = m_http->listenOnLoopbackPort80();
    return !m_address.isEmpty();
}

QString FakeCgiSwitch::modulusHex() const
{
    // Starting from null makes OpenSSL allocate the number, which must then be freed here. The hex
    // text comes from OpenSSL too and needs its own free function; it is in capitals, hence
    // toLower().
    BIGNUM *n = nullptr;
    EVP_PKEY_get_bn_param(rsaKey(m_key), OSSL_PKEY_PARAM_RSA_N, &n);
    char *hex = BN_bn2hex(n);
    const QString text = QString::fromLatin1(hex).toLower();
    OPENSSL_free(hex);
    BN_free(n);
    return text;
}

QString FakeCgiSwitch::decryptPassword(const QString &formValue) const
{
    const QByteArray cipher = QByteArray::fromBase64(formValue.toLatin1());
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(rsaKey(m_key), nullptr);
    // This text stays when any step fails, so a password that cannot be decrypted is not mistaken
    // for an empty one.
    QByteArray plain("\x01undecryptable");
    size_t length = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(cipher.constData());
    // The call without an output buffer only reports the space needed, 128 bytes for this key. The
    // second call sets the true length, for example 5 for "admin", and the buffer is cut to it.
    if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &length, in, size_t(cipher.size())) > 0) {
        QByteArray out(qsizetype(length), '\0');
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(out.data()), &length, in, size_t(cipher.size())) > 0)
            plain = out.left(qsizetype(length));
    }
    EVP_PKEY_CTX_free(ctx);
    return QString::fromUtf8(plain);
}

QMap<QString, QString> FakeCgiSwitch::formFields(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Must come before the percent decoding: "a+b%2Bc" becomes "a b+c", whereas the other
        // order would lose the real plus sign. Base64 passwords depend on this.
        value.replace('+', ' ');
        // A name that occurs twice keeps its last value.
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

QByteArray FakeCgiSwitch::json(const Json &value)
{
    return QByteArray::fromStdString(value.dump());
}

QList<QByteArray> FakeCgiSwitch::postsTo(const QString &path) const
{
    QList<QByteArray> bodies;
    for (const Request &request : requests) {
        // The recorded path includes the query, so the caller has to give the full target, with
        // its "cmd".
        if (request.method == "POST" && request.path == path)
            bodies.append(request.body);
    }
    return bodies;
}

bool FakeCgiSwitch::sawOnWire(const QByteArray &text) const
{
    for (const Request &request : requests) {
        // Compares the bytes as they were sent; percent-encoded text is found only in its encoded
        // form.
        if (request.body.contains(text) || request.path.toUtf8().contains(text))
            return true;
    }
    return false;
}

HttpPeerReply FakeCgiSwitch::onRequest(const HttpPeerRequest &request)
{
    const Request taken{request.method, QString::fromUtf8(request.target), request.body,
                        request.header("Content-Length")};
    // Recorded before any stall, delay or override, so the list also holds requests that never get
    // an answer.
    requests.append(taken);
    if (stalled)
        return HttpPeerReply::stall();
    const QString cmd = QUrlQuery(QUrl(taken.path).query()).queryItemValue(QStringLiteral("cmd"));
    if (const int delay = postDelay_ms.value(cmd); delay > 0 && taken.method == "POST") {
        // Counts the delayed posts that wait at the same time: a second one arriving during the
        // first one's delay raises the maximum to 2.
        maxPostsInFlight = std::max(maxPostsInFlight, ++m_postsInFlight);
        return HttpPeerReply::after(delay, [this, taken] {
            --m_postsInFlight;
            // The post takes effect only after the delay, so a page read in the meantime still
            // shows the old state.
            const Reply reply = handle(taken);
            return HttpPeerReply::text(reply.status, reply.body, "text/html; charset=utf-8");
        });
    }
    const Reply reply = handle(taken);
    const HttpPeerReply answer = HttpPeerReply::text(reply.status, reply.body, "text/html; charset=utf-8");
    // A delayed page is the reverse: its content was fixed above when the request came, and only
    // the sending waits.
    if (pageDelay_ms > 0 && taken.method == "GET")
        return HttpPeerReply::after(pageDelay_ms, [answer] { return answer; });
    return answer;
}

FakeCgiSwitch::Reply FakeCgiSwitch::handle(const Request &request)
{
    // These two overrides come before the session check and so work without a login; bodyOverride
    // further down needs one.
    if (const auto it = statusOverride.constFind(request.path); it != statusOverride.constEnd())
        return {it.value(), {}};
    if (const auto it = rawOverride.constFind(request.path); it != rawOverride.constEnd())
        return {200, it.value()};
    const QUrlQuery query(QUrl(request.path).query());
    const QString cmd = query.queryItemValue(QStringLiteral("cmd"));
    const QMap<QString, QString> form = formFields(request.body);
    const QByteArray ok = json(Json::object());

    if (cmd == QLatin1String("home_logout")) {
        m_loggedIn = false;
        return {200, ok};
    }
    if (cmd == QLatin1String("home_login")) {
        if (keyOffer == KeyOffer::NoKey)
            return {200, json({{"data", Json::object()}})};
        // Besides a key and no field at all, the page can offer a modulus that is present but
        // empty.
        const QString modulus = keyOffer == KeyOffer::Key ? modulusHex() : QString();
        // Written by hand because the JSON library would not produce the extra commas, which a
        // strict parser refuses.
        if (trailingCommas)
            return {200, "{\"data\": {\"modulus\": \"" + modulus.toLatin1() + "\",},}"};
        return {200, json({{"data", {{"modulus", modulus}}}})};
    }
    if (cmd == QLatin1String("home_loginAuth")) {
        lastLoginUser = form.value(QStringLiteral("username"));
        lastLoginPassword = decryptPassword(form.value(QStringLiteral("password")));
        // A failed attempt also ends the session that was open. There is one session for the whole
        // switch, not one per client.
        m_loggedIn = false;
        for (const Account &account : accounts) {
            if (account.user == lastLoginUser && account.password == lastLoginPassword)
                m_loggedIn = true;
        }
        m_loginAt.start();
        // A wrong login is answered like a good one; the next page tells.
        return {200, ok};
    }
    // A good login counts only after sessionReady_ms: with 500, a page asked for 200 ms after the
    // login still gets "notAuth". With 0 it counts at once.
    if (!m_loggedIn || (sessionReady_ms > 0 && m_loginAt.isValid() && m_loginAt.elapsed() < sessionReady_ms))
        return {200, json({{"reason", "notAuth"}})};
    if (const auto it = bodyOverride.constFind(request.path); it != bodyOverride.constEnd())
        return {200, it.value()};

    if (request.method == "GET") {
        if (cmd == QLatin1String("panel_info")) {
            Json list = Json::array();
            for (const bool up : links)
                list.push_back({{"autoNego", true}, {"linkup", up}});
            return {200, json({{"data", {{"ports", list}}}})};
        }
        if (cmd == QLatin1String("sys_acct")) {
            Json users = Json::array();
            for (const Account &account : accounts)
                users.push_back({{"user", account.user}, {"priv", account.priv}});
            return {200, json({{"data", {{"users", users}}}})};
        }
        return page(cmd, query);
    }
    if (cmd == QLatin1String("sys_acctAdd") || cmd == QLatin1String("sys_acctEdit")) {
        const QString user = form.value(QStringLiteral("userName"));
        const Account account{user, form.value(QStringLiteral("priv")).toInt(),
                              decryptPassword(form.value(QStringLiteral("password")))};
        const auto found = std::find_if(accounts.begin(), accounts.end(), [&user](const Account &a) { return a.user == user; });
        // Adding needs an unknown name and editing a known one. Adding "admin" when it exists
        // compares true with true and gives 400; editing a missing user compares false with false
        // and gives 400 too.
        if ((found != accounts.end()) == (cmd == QLatin1String("sys_acctAdd")))
            return {400, {}};
        if (found != accounts.end())
            *found = account;
        else
            accounts.append(account);
        return {200, ok};
    }
    if (cmd == QLatin1String("sys_acctDel")) {
        const QString user = form.value(QStringLiteral("user"));
        // Deleting a name that does not exist changes nothing and is still answered with success.
        accounts.removeIf([&user](const Account &a) { return a.user == user; });
        return {200, ok};
    }
    if (cmd == QLatin1String("sys_reboot")) {
        ++reboots;
        // The restart drops the session, so the client has to log in again.
        m_loggedIn = false;
        return {200, ok};
    }
    return set(cmd, form);
}

} // namespace kelzo::test
