#pragma once

// JSON-RPC 2.0 framing of the agent endpoint: a request body to its requests,
// the acceptance test of one request, and the response objects.
#include "core/common/json.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace kelzo {

constexpr char kMcpProtocolVersion[] = "2025-06-18";

namespace jsonrpc {
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kInternalError = -32603;
} // namespace jsonrpc

struct McpPayload {
    bool batch = false;
    QList<Json> requests;
};

// Nothing when the body is blank, not JSON, or neither an object nor a
// non-empty array of objects. Never throws.
std::optional<McpPayload> parsePayload(const QByteArray &utf8Body);
// Nothing when acceptable, else the error response.
std::optional<Json> validateRequest(const Json &request);
// The result is moved into the response, not copied.
Json jsonRpcResult(const Json &id, Json result);
Json jsonRpcError(const Json &id, int code, const QString &message);

} // namespace kelzo
