#pragma once

// The value objects that the agent server and every tool domain share: tools,
// their results and errors, resources and prompts, each with its JSON form.
#include "core/common/json.h"
#include "core/common/signal_latch.h"
#include "platform/kelzo_exception.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace kelzo {

// Only text parts exist.
struct McpContentPart {
    QString text;
    Json toJson() const;
};

struct McpToolResult {
    QList<McpContentPart> content;
    bool isError = false;
    std::optional<Json> structuredContent;
    // The bytes toJson() dumps to, when the tool wrote them itself away from
    // the event loop; whoever changes the result afterwards drops them.
    std::optional<QByteArray> encoded;
    // What a tool leaves to run once the device lock it was called under is
    // released (encoding a snapshot it took): its result replaces this one.
    std::function<QCoro::Task<McpToolResult>()> finish;

    static McpToolResult text(const QString &text, bool isError = false);
    // The one text part is the JSON text of the value; throws when the value
    // cannot be written as JSON (invalid UTF-8 in a text).
    static McpToolResult json(Json value, bool isError = false);
    // json(value), held only as the bytes its toJson() dumps to: the value is
    // written once, for a hot tool whose result nobody looks into.
    static McpToolResult jsonEncoded(const Json &value);
    // A result held only as those bytes: toJson() reads them back.
    static McpToolResult fromEncoding(QByteArray encoded);
    bool onlyEncoded() const { return encoded && content.isEmpty() && !structuredContent; }
    // Content, error flag and structured content read back from the bytes
    // when only they are held, for a caller that looks into the result.
    void materialize();
    Json toJson() const &;
    // The same, moving the structured content out.
    Json toJson() &&;
};

// What a tool hears of the call it runs for, beside its arguments.
struct McpCall {
    // Released once the call's client has gone or has ended its side of the
    // connection (it closed it, it may still read the answer, or the endpoint
    // stopped): a long tool gives up at its next cancel point, keeping what it
    // already stored, and says so in its answer. Null for a call no client
    // can leave.
    std::shared_ptr<const SignalLatch> clientGone;
    // Released once the connection itself is lost (a reset, a failed write,
    // a close before the request was whole, the endpoint stopped): nobody
    // reads the answer, nothing more starts for the call, and it lets go of
    // the device locks it holds. Released after clientGone, never without it.
    std::shared_ptr<const SignalLatch> connectionLost;
    bool abandoned() const { return clientGone && clientGone->isReleased(); }
    bool lost() const { return connectionLost && connectionLost->isReleased(); }
};

// A tool's handler: called with the arguments, and with the call for a tool
// that has cancel points; a handler of the arguments alone is taken as well.
class McpToolHandler
{
public:
    using Function = std::function<QCoro::Task<McpToolResult>(Json arguments, McpCall call)>;

    McpToolHandler() = default;
    template <typename F>
        requires(!std::same_as<F, McpToolHandler> && std::invocable<F &, Json, McpCall>)
    McpToolHandler(F handler) : m_function(std::move(handler))
    {
    }
    template <typename F>
        requires(!std::same_as<F, McpToolHandler> && !std::invocable<F &, Json, McpCall> && std::invocable<F &, Json>)
    McpToolHandler(F handler)
        : m_function([handler = std::move(handler)](Json arguments, McpCall) mutable { return handler(std::move(arguments)); })
    {
    }

    explicit operator bool() const { return bool(m_function); }
    QCoro::Task<McpToolResult> operator()(Json arguments, McpCall call = {}) const
    {
        return m_function(std::move(arguments), std::move(call));
    }

private:
    Function m_function;
};

struct McpTool {
    QString name;
    QString description;
    Json inputSchema = Json::object();
    McpToolHandler handler;
    bool readOnlyHint = false;
    bool destructiveHint = false;
    QString domain;
    std::optional<QString> title;
    std::optional<QString> searchBlurb;
    bool experimental = false;
    QStringList tags;
    // Asked, before the handler runs, about an argument whose JSON type is
    // not the one its schema gives (mcp_tool_arguments.h): true when the tool
    // reads that value all the same (its text form, say); it may throw the
    // tool's own refusal. Unset or false: the call is refused naming the
    // argument.
    std::function<bool(const QString &argument, const Json &value)> takesOtherType;

    QString effectiveTitle() const;
    // At most 120 UTF-16 units.
    QString effectiveSearchBlurb() const;
    QStringList effectiveSearchTags() const;
    Json annotations() const;
    Json toJson() const;
};

// What a tool raises for a failure the agent should see: it becomes an error
// result, never a JSON-RPC error.
class McpToolException : public KelzoException
{
public:
    explicit McpToolException(const QString &error, std::optional<QString> code = std::nullopt,
                              Json details = Json::object())
        : KelzoException(error), m_code(std::move(code)), m_details(std::move(details))
    {
    }
    const QString &error() const { return message(); }
    const std::optional<QString> &code() const { return m_code; }
    const Json &details() const { return m_details; }
    QString toString() const { return QStringLiteral("McpToolException: ") + message(); }
    McpToolResult toToolResult() const;

private:
    std::optional<QString> m_code;
    Json m_details;
};

// What an operation of the application context raises.
class McpAppContextException : public KelzoException
{
public:
    McpAppContextException(const QString &code, const QString &error) : KelzoException(error), m_code(code) {}
    const QString &code() const { return m_code; }
    const QString &error() const { return message(); }
    // {"code", "error"} as an error result.
    McpToolResult toToolResult() const;

private:
    QString m_code;
};

struct McpResource {
    QString uri;
    QString name;
    std::optional<QString> description;
    QString mimeType = QStringLiteral("application/json");
    std::function<QCoro::Task<QString>()> reader;
    Json toJson() const;
};

struct McpPrompt {
    QString name;
    QString description;
    Json arguments = Json::array();  // [{"name", "description", "required"}]
    std::function<Json(const Json &arguments)> handler;
    Json toListJson() const;
    Json toGetJson(const Json &arguments) const;
};

} // namespace kelzo
