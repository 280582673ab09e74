/*
 * Carries a refusal as a 501 reply with the reason in a header, written by demoRefusal() and read
 * back by the two refusalOf() forms, from a reply or from the error that wraps it.
 */
#include "core/devices/framework/demo_refusal.h"

#include "core/devices/framework/demo_endpoint.h"

namespace kelzo {

namespace {

constexpr char kRefusalHeader[] = "Refusal";

} // namespace

HttpResponse demoRefusal(const QString &why)
{
    HttpResponse response = DemoEndpoint::reply(501, why.toUtf8(), "text/plain; charset=utf-8");
    response.reasonPhrase = QByteArrayLiteral("Not Implemented");
    response.headers.append({QByteArray(kRefusalHeader), why.toUtf8()});
    return response;
}

std::optional<QString> refusalOf(const HttpResponse &response)
{
    if (response.statusCode != 501)
        return std::nullopt;
    const std::optional<QByteArray> why = response.header(kRefusalHeader);
    // A 501 without a reason, or with an empty one, does not count as a refusal.
    if (!why || why->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*why);
}

std::optional<QString> refusalOf(const std::exception &error)
{
    const auto *http = dynamic_cast<const HttpError *>(&error);
    // Errors of other types, and HTTP errors that carry no response, have no reason to read.
    if (!http || !http->response())
        return std::nullopt;
    return refusalOf(*http->response());
}

} // namespace kelzo
