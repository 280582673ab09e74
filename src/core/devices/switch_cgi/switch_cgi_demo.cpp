#include "core/devices/switch_cgi/switch_cgi_demo.h"

#include "core/common/value_helpers.h"

#include <QRegularExpression>
#include <QUrl>

namespace kelzo {

namespace {

// A public key only: the demo reads no password, so nothing holds its private half.
constexpr char kDemoModulus[] =
    "E830D5C8F5E37931527599C12933C564CAA0DDB850FCD7DB7BF84C871AE5807E2A1C420FB51A792ADDD5E0251F0B7084"
    "AE2C59BD505213AA62F6DDF3FE4E85D615509F0120C27D6BB924530969BB7B4D9629905BAAE8CF092AFF2270259FE40A"
    "9188D6DF9EA57EF11053DE8A48E806253BF8419C8D7D7044C484CB163070D19AF91B9F3C3B67C39A650B5D4AE759F55C"
    "AFED8E6E1E65DAB8CF97757AEC1C53BC6762E5B7E26930E5DAC1E78B366DD62B972E963A05D065B39F4CC2148C56B9FC"
    "4A1745822B935FF26D54A0D8533BA699B1BB810009DF8CA2FD71B761A09F7D196E50F620BE5EE27EF408179F95AD05F2"
    "B335EFCDC33162AD4886D907FE502FCB";

HttpResponse json(int status, QByteArray body)
{
    return DemoEndpoint::reply(status, std::move(body));
}

} // namespace

SwitchCgiDemo::SwitchCgiDemo(SwitchCgiSession::Paths paths) : m_paths(std::move(paths)) {}

QMap<QString, QString> SwitchCgiDemo::formFields(const QByteArray &wire)
{
    QByteArray body = wire.trimmed();
    if (body.startsWith('{')) {
        try {
            const Json wrapped = jsonDecode(QString::fromUtf8(body));
            if (wrapped.is_object() && wrapped.size() == 1)
                body = QByteArray::fromStdString(wrapped.begin().key());
        } catch (const std::exception &) {
            return {};
        }
    }
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray name = equals < 0 ? pair : pair.left(equals);
        if (name.isEmpty() || name == "_ds" || name == "_de")
            continue;
        fields.insert(QUrl::fromPercentEncoding(name),
                      equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

QString SwitchCgiDemo::pagePath(const QString &path)
{
    static const QRegularExpression dummy(QStringLiteral("&dummy=[^&]*"));
    return QString(path).remove(dummy);
}

HttpResponse SwitchCgiDemo::status(int status)
{
    return json(status, status == 200 ? QByteArrayLiteral("{\"status\":\"ok\"}") : QByteArrayLiteral("{\"status\":\"error\"}"));
}

HttpResponse SwitchCgiDemo::answer(const Request &request)
{
    const QString &host = request.host;
    const QString path = pagePath(request.path);
    m_lastHost = host;
    if (path == m_paths.logout) {
        m_loggedIn.remove(host);
        return status(200);
    }
    if (path == m_paths.loginPage)
        return json(200, QByteArrayLiteral("{\"data\":{\"modulus\":\"") + QByteArray(kDemoModulus)
                             + QByteArrayLiteral("\"}}"));
    if (path == m_paths.loginAuth) {
        if (formFields(request.body).value(QStringLiteral("username")).isEmpty())
            m_loggedIn.remove(host);
        else
            m_loggedIn.insert(host);
        return status(200);
    }
    if (!m_loggedIn.contains(host))
        return json(200, QByteArrayLiteral("{\"status\":\"error\",\"reason\":\"notAuth\"}"));
    if (request.method == "POST")
        return take(host, path, formFields(request.body));
    if (const std::optional<QByteArray> text = page(host, path))
        return json(200, *text);
    return status(404);
}

} // namespace kelzo
