#pragma once

#include "core/common/json.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kelzo {

class HttpService;

// Builds the named HTTP commands of a device family's versioned command set
// (templates with {{name}} placeholders and parameter descriptions) and sends
// them through the HTTP client it is given. Failures raise KelzoException.
class CommandHandler
{
public:
    static constexpr const char *kVersion = "1.0.0";

    CommandHandler(HttpService &http, Json commandSet) : m_http(http), m_commandSet(std::move(commandSet)) {}

    // Builds the command with the highest supported version and sends it;
    // yields "HTTP response: " and the reply's text, or the simulated line
    // for the demo address.
    QCoro::Task<QString> executeCommand(QString commandKey, Json parameters) const;

    QString buildCommand(const QString &commandKey, const Json &parameters, const QString &version) const;

    // The caller's parameters with defaults filled in; raises for a missing
    // required parameter and for a "rangeInt" value out of its bounds.
    Json validateParams(const QString &commandKey, const Json &parameters) const;

    static QString highestVersion();
    // Fills the template in one pass; every value is percent-encoded, so a
    // value can neither add a parameter nor a placeholder of its own.
    static QString buildCommandV1_0_0(const Json &transportCommands, const QString &transport,
                                      const QString &commandKey, const Json &parameters);
    static QCoro::Task<QString> sendCommand(HttpService &http, QString command, Json parameters);

private:
    HttpService &m_http;
    Json m_commandSet;
};

} // namespace kelzo
