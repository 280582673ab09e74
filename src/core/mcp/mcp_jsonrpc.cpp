/*
 * Turns a request body into JSON-RPC messages and builds the envelopes of the answers.
 * parsePayload() checks only the outer shape, and validateRequest() then judges the id and method
 * of one message.
 */
#include "core/mcp/mcp_jsonrpc.h"

namespace kelzo {

std::optional<McpPayload> parsePayload(const QByteArray &utf8Body)
{
    QByteArray body = utf8Body.trimmed();
    if (body.startsWith("\xEF\xBB\xBF"))
        body = body.mid(3).trimmed();
    if (body.isEmpty())
        return std::nullopt;
    // The last argument turns exceptions off, so bad syntax comes back as a discarded value.
    Json value = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    if (value.is_object()) {
        // Appended, not listed in braces: a braced list would copy the request.
        McpPayload single;
        single.requests.append(std::move(value));
        return single;
    }
    if (!value.is_array() || value.empty())
        return std::nullopt;
    McpPayload payload{true, {}};
    // One element that is not an object refuses the whole batch, so [{}, 1] yields nothing.
    for (Json &element : value) {
        if (!element.is_object())
            return std::nullopt;
        payload.requests.append(std::move(element));
    }
    return payload;
}

std::optional<Json> validateRequest(const Json &request)
{
    const auto id = request.find("id");
    // A null id is treated like a missing one and is not an error in itself.
    const bool hasId = id != request.end() && !id->is_null();
    if (hasId && !id->is_string() && !id->is_number())
        return jsonRpcError(*id, jsonrpc::kInvalidRequest, QStringLiteral("Invalid Request: id must be a string or number"));
    const auto method = request.find("method");
    if (method != request.end() && method->is_string() && !method->get_ref<const std::string &>().empty())
        return std::nullopt;
    return jsonRpcError(hasId ? *id : Json(), jsonrpc::kInvalidRequest,
                        QStringLiteral("Invalid Request: method must be a non-empty string"));
}

Json jsonRpcResult(const Json &id, Json result)
{
    // Filled member by member so that a large result is moved in; a braced list would copy it.
    Json response = Json::object();
    response["jsonrpc"] = "2.0";
    response["id"] = id;
    response["result"] = std::move(result);
    return response;
}

Json jsonRpcError(const Json &id, int code, const QString &message)
{
    return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", Json{{"code", code}, {"message", message}}}};
}

} // namespace kelzo
