#include "core/layout/exec/transports/tcp_dialog_runner.h"

#include "core/common/json_read.h"
#include "core/common/telnet_filter.h"
#include "core/layout/exec/minimum_wait_timer.h"
#include "core/layout/exec/transports/connection_pool.h"
#include "core/layout/exec/transports/tcp_payload.h"
#include "core/layout/model/layout_json.h"
#include "core/layout/model/variable_manager.h"
#include "platform/kelzo_exception.h"

#include <QDebug>
#include <cmath>

namespace kelzo::layout {

namespace {

const Json *dialogParam(const Json &params, const char *key)
{
    const auto it = params.find(key);
    return it == params.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> dialogText(const Json &params, const char *key)
{
    const Json *value = dialogParam(params, key);
    if (!value)
        return std::nullopt;
    const QString text = valueText(*value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<qint64> dialogInt(const Json &params, const char *key)
{
    const Json *value = dialogParam(params, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number())
        return json::wholeNumber(value->get<double>());
    if (value->is_string())
        return integerFromText(QString::fromStdString(value->get<std::string>()));
    return std::nullopt;
}

// On only for the truth value true.
bool dialogOn(const Json &params, const char *key)
{
    const Json *value = dialogParam(params, key);
    return value && value->is_boolean() && value->get<bool>();
}

// Must be a truth value when present.
std::optional<bool> dialogStrictBool(const Json &params, const char *key)
{
    const Json *value = dialogParam(params, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw KelzoException(QStringLiteral("TcpDialogRunner: \"%1\" must be true or false").arg(QLatin1String(key)));
    return value->get<bool>();
}

} // namespace

TcpDialogRunner::TcpDialogRunner(VariableManager *variables, QHash<QString, LayoutCommand> commands,
                                 std::optional<QString> defaultTarget, std::optional<qint64> defaultPort,
                                 TelnetConnectionManager &telnet, ConnectionManager &tcp)
    : m_variables(variables), m_commands(std::move(commands)), m_defaultTarget(std::move(defaultTarget)),
      m_defaultPort(defaultPort), m_telnet(&telnet), m_tcp(&tcp)
{
}

QCoro::Task<> TcpDialogRunner::executeStep(MacroStep step)
{
    if (!step.isTcpDialogStep())
        co_return;
    const QString type = *step.stepType;
    const Json params = step.parameters && step.parameters->is_object() ? *step.parameters : Json::object();

    const QString host = dialogText(params, "target").value_or(m_defaultTarget.value_or(QString()));
    if (host.isEmpty()) {
        qInfo().noquote() << QStringLiteral("TcpDialogRunner: no target for ") + type;
        co_return;
    }
    const int port = int(dialogInt(params, "port").value_or(m_defaultPort.value_or(23)));
    bool useTelnet = port == 23;
    if (const auto strategy = dialogText(params, "connectionStrategy")) {
        const QString lower = strategy->toLower();
        if (lower == QLatin1String("telnetoneshot") || lower == QLatin1String("telnetpersistent"))
            useTelnet = true;
        else if (lower == QLatin1String("tcponeshot") || lower == QLatin1String("tcppersistent"))
            useTelnet = false;
    }
    const QPointer<ConnectionPool> pool = useTelnet ? QPointer<ConnectionPool>(m_telnet.data())
                                                    : QPointer<ConnectionPool>(m_tcp.data());
    if (!pool)
        co_return;

    if (step.isTcpDelay()) {
        const qint64 delayMs = step.delayMs ? *step.delayMs : dialogInt(params, "delayMs").value_or(1000);
        if (delayMs > 0)
            co_await waitAtLeast(delayMs);
        co_return;
    }

    if (step.isTcpWaitFor()) {
        const auto pattern = dialogText(params, "pattern");
        if (!pattern) {
            qInfo().noquote() << QStringLiteral("TcpDialogRunner: tcpWaitFor missing pattern");
            co_return;
        }
        const int timeoutMs = int(dialogInt(params, "timeoutMs").value_or(10000));
        const bool require = dialogStrictBool(params, "require").value_or(true);
        const bool stripAnsi = dialogOn(params, "stripAnsi");
        SessionOptions session;
        if (useTelnet) {
            session.promptTimeoutMs = timeoutMs;
            session.reauthTrigger = dialogText(params, "reauthTriggerPattern");
            session.readyPattern = dialogText(params, "readyPattern");
        }
        const bool seen = co_await pool->waitForPattern(host, port, *pattern, require, stripAnsi, timeoutMs, session);
        if (!seen && require)
            qInfo().noquote() << QStringLiteral("TcpDialogRunner: pattern \"%1\" not seen on %2:%3 within %4ms")
                                     .arg(*pattern, host)
                                     .arg(port)
                                     .arg(timeoutMs);
        co_return;
    }

    if (step.isTcpSend()) {
        const std::optional<QString> commandId = step.commandId ? step.commandId : dialogText(params, "commandId");
        QByteArray bytes;
        if (commandId && m_commands.contains(*commandId)) {
            Json overrides = Json::object();
            if (dialogParam(params, "target"))
                overrides["target"] = params["target"];
            if (dialogParam(params, "port"))
                overrides["port"] = params["port"];
            const LayoutCommand command = m_commands.value(*commandId).applyOverrides(overrides);
            bytes = preparePayload(TcpTransportProfile::fromCommand(command, port), command, port);
        } else {
            const auto payload = dialogText(params, "payload");
            if (!payload) {
                qInfo().noquote() << QStringLiteral("TcpDialogRunner: tcpSend missing payload/commandId");
                co_return;
            }
            bytes = payload->toUtf8();
            if (dialogStrictBool(params, "appendCrlf").value_or(useTelnet))
                bytes = maybeAppendCrlf(bytes);
        }
        const auto trigger = dialogText(params, "reauthTriggerPattern");
        const int responseWaitMs = int(dialogInt(params, "responseWaitMs").value_or(2000));
        bool sent = false;
        if (useTelnet) {
            SessionOptions session;
            session.promptTimeoutMs = 10000;
            session.readyPattern = dialogText(params, "readyPattern");
            session.requireReady = dialogOn(params, "requireReady");
            sent = co_await m_telnet->send(host, port, bytes, trigger, responseWaitMs, session);
            if (!sent)
                qInfo().noquote() << QStringLiteral("TcpDialogRunner: telnet send failed %1:%2").arg(host).arg(port);
        } else {
            sent = co_await m_tcp->send(host, port, bytes, trigger, responseWaitMs);
            if (!sent)
                qInfo().noquote() << QStringLiteral("TcpDialogRunner: tcp send failed %1:%2").arg(host).arg(port);
        }
        if (const auto variableId = dialogText(params, "captureVariableId"))
            co_await storeCapture(pool, host, port, *variableId, dialogText(params, "capturePattern"),
                                  dialogOn(params, "stripAnsi"),
                                  dialogInt(params, "waitAfterSendMs").value_or(responseWaitMs), false);
        co_return;
    }

    // tcpCapture
    const auto variableId = dialogText(params, "captureVariableId");
    if (!variableId) {
        qInfo().noquote() << QStringLiteral("TcpDialogRunner: tcpCapture missing captureVariableId");
        co_return;
    }
    co_await storeCapture(pool, host, port, *variableId, dialogText(params, "capturePattern"), dialogOn(params, "stripAnsi"),
                          dialogInt(params, "waitMs").value_or(0), dialogOn(params, "clearBuffer"));
}

QCoro::Task<> TcpDialogRunner::storeCapture(QPointer<ConnectionPool> pool, QString host, int port, QString variableId,
                                            std::optional<QString> pattern, bool stripAnsi, qint64 waitMs,
                                            bool clearBuffer)
{
    if (waitMs > 0)
        co_await waitAtLeast(waitMs);
    if (!pool)
        co_return;
    QString text = pool->peekResponseBuffer(host, port);
    if (stripAnsi)
        text = stripAnsiEscapes(text);
    if (const auto value = applyTcpCapture(text, pattern); value && m_variables)
        m_variables->setVariableValue(variableId, Json(*value));
    if (clearBuffer)
        pool->clearResponseBuffer(host, port);
}

} // namespace kelzo::layout
