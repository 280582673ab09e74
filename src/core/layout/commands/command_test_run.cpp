#include "core/layout/commands/command_test_run.h"

#include "core/layout/commands/command_form_rules.h"
#include "core/layout/commands/tcp_profile_form.h"
#include "core/layout/exec/transports/tcp_transport_profile.h"

namespace kelzo::layout {

namespace {

constexpr int kPreviewLength = 200;

bool advancedHttpWithText(const CommandForm &form)
{
    return form.protocol == Protocol::http && form.useAdvancedHttp && !form.httpAdvanced.trimmed().isEmpty();
}

} // namespace

std::optional<QString> testCommandProblem(const CommandForm &form)
{
    const bool wol = showsWolFields(form);
    const bool payloadOptional = advancedHttpWithText(form) || (form.protocol == Protocol::http && !form.useAdvancedHttp)
                                 || showsRemoteFields(form) || wol;
    const bool httpWithoutTarget =
        form.protocol == Protocol::http && form.target.trimmed().isEmpty() && !advancedHttpWithText(form);
    const std::optional<QString> wolProblem = wol ? wolConfigurationError(form) : std::nullopt;
    const bool nothing = (form.payload.trimmed().isEmpty() && !payloadOptional) || wolProblem || httpWithoutTarget;
    if (!nothing)
        return std::nullopt;
    if (wolProblem)
        return wolProblem;
    if (form.protocol == Protocol::http && form.target.trimmed().isEmpty())
        return QStringLiteral("Please enter a target URL or use advanced HTTP request");
    return QStringLiteral("Please enter a payload to test");
}

std::optional<LayoutCommand> buildTestCommandFromForm(const CommandForm &form)
{
    if (testCommandProblem(form))
        return std::nullopt;
    // The same command the form saves, apart from its id and name.
    LayoutCommand command = commandFromForm(form, QStringLiteral("test"));
    command.name = QStringLiteral("Test Command");
    return command;
}

QString resolveTestTarget(const LayoutCommand &command, const QString &deviceIp)
{
    if (command.target && !command.target->isEmpty())
        return *command.target;
    if (!deviceIp.isEmpty())
        return deviceIp;
    return QStringLiteral("127.0.0.1");
}

QString payloadPreview(const QString &text)
{
    return text.size() > kPreviewLength ? text.left(kPreviewLength) + QStringLiteral("...") : text;
}

QStringList testDescriptionLines(const LayoutCommand &command, const QString &target)
{
    QStringList lines;
    lines << QStringLiteral("Protocol: ") + protocolName(command.protocol).toUpper();
    const qint64 shownPort = command.port.value_or(command.protocol == Protocol::tcp   ? 23
                                                   : command.protocol == Protocol::wol ? 9
                                                                                       : 80);
    if (command.protocol == Protocol::wol) {
        const QString directed = command.target ? command.target->trimmed() : QString();
        lines << QStringLiteral("MAC: ") + command.wolMac().value_or(QStringLiteral("(missing)"))
              << QStringLiteral("Target IP: ") + (directed.isEmpty() ? QStringLiteral("(broadcast only)") : directed)
              << QStringLiteral("Bind: ") + command.wolBindAddress().value_or(QStringLiteral("(any IPv4)"))
              << QStringLiteral("Subnet prefix: /") + QString::number(command.wolSubnetPrefix().value_or(24))
              << QStringLiteral("Port: ") + QString::number(shownPort) + QStringLiteral(" (+7)");
        return lines;
    }
    lines << QStringLiteral("Target: ") + target << QStringLiteral("Port: ") + QString::number(shownPort);
    if (command.protocol == Protocol::tcp)
        lines << QStringLiteral("Transport: ") + summaryChipText(TcpTransportProfile::fromCommand(command, std::nullopt));
    else if (command.protocol == Protocol::http || command.protocol == Protocol::udp)
        lines << QStringLiteral("Strategy: ") + connectionStrategyName(effectiveStrategyOf(command, std::nullopt));
    const QString payload = command.payloadString.value_or(command.payload);
    lines << QStringLiteral("Payload: ") + QString::number(payload.size()) + QStringLiteral(" chars")
          << QStringLiteral("Payload preview: ") + payloadPreview(payload);
    return lines;
}

QStringList testReauthLines(const LayoutCommand &command)
{
    QStringList lines;
    if (command.reauthTriggerPattern)
        lines << QStringLiteral("Reauth trigger pattern: ") + *command.reauthTriggerPattern;
    if (command.reauthCommandId)
        lines << QStringLiteral("Reauth command ID: ") + *command.reauthCommandId;
    return lines;
}

TestEndpoint testConnectionEndpoint(const CommandForm &form, const QString &deviceIp)
{
    TestEndpoint endpoint;
    const QString target = form.target.trimmed();
    endpoint.host = !target.isEmpty() ? target : !deviceIp.isNull() ? deviceIp : QStringLiteral("127.0.0.1");
    endpoint.port = formPort(form.port, form.protocol).value_or(23);
    return endpoint;
}

LayoutCommand buildAdhocCommand(const CommandForm &form, const QString &line, const TestEndpoint &endpoint)
{
    const LayoutCommand draft = buildDraftTcpCommand(form, PayloadFormat::string, Protocol::tcp, line);
    CommandChanges changes;
    changes.id = QStringLiteral("adhoc");
    changes.name = QStringLiteral("Ad-hoc");
    changes.target = endpoint.host;
    changes.port = endpoint.port;
    changes.followRedirects = form.followRedirects;
    changes.maxRedirects = decimalInteger(form.maxRedirects).value_or(5);
    changes.responseType = form.responseType;
    return draft.copyWith(changes);
}

} // namespace kelzo::layout
