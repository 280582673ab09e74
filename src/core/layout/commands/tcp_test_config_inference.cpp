#include "core/layout/commands/tcp_test_config_inference.h"

#include <QRegularExpression>
#include <QStringList>

namespace kelzo::layout {

namespace {

constexpr int kMaxPromptLength = 40;

bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

std::optional<QString> inferReauthTriggerFromReceived(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *trigger : {"username:", "user name:", "password:", "login:", "notauth"})
        if (lower.contains(QLatin1String(trigger)))
            return QString::fromLatin1(trigger);
    return std::nullopt;
}

TcpTestSessionSnapshot inferSnapshotFromTestSession(const LayoutCommand &command,
                                                    const TcpTestSessionSnapshot &snapshot,
                                                    const QString &receivedText)
{
    TcpTestSessionSnapshot result = snapshot;
    if (!receivedText.trimmed().isEmpty() && blank(snapshot.telnetReadyPattern)) {
        if (const std::optional<QString> trigger = inferReauthTriggerFromReceived(receivedText)) {
            result.preset = snapshot.preset.value_or(TcpPreset::telnetCli);
            result.connectionStrategy =
                snapshot.connectionStrategy ? snapshot.connectionStrategy
                                            : command.connectionStrategy.value_or(ConnectionStrategy::telnetPersistent);
            result.telnetReadyPattern = trigger;
            result.reauthTriggerPattern = snapshot.reauthTriggerPattern ? snapshot.reauthTriggerPattern : trigger;
        }
    }
    if (!result.preset)
        result.preset = inferTcpPreset(command, command.port);
    return result;
}

std::optional<QString> inferPromptFromSelection(const QString &selection)
{
    const QString trimmed = selection.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    static const QRegularExpression promptRun(QStringLiteral("([\\w#>$:]+)\\s*$"));
    const QStringList lines = trimmed.split(QLatin1Char('\n'));
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (line.isEmpty())
            continue;
        const QRegularExpressionMatch match = promptRun.match(line);
        if (match.hasMatch()) {
            const QString run = match.captured(1);
            if (!run.isEmpty() && run.size() <= kMaxPromptLength)
                return run;
        }
        if (line.size() <= kMaxPromptLength)
            return line;
    }
    if (trimmed.size() > kMaxPromptLength)
        return trimmed.right(kMaxPromptLength).trimmed();
    return trimmed;
}

std::optional<QString> suggestLoginPreludeCommandId(const QList<LayoutCommand> &commands,
                                                    const std::optional<QString> &skipId)
{
    for (const LayoutCommand &command : commands) {
        if (command.protocol != Protocol::tcp || (skipId && command.id == *skipId))
            continue;
        const QString name = command.name.toLower();
        for (const char *word : {"login", "auth", "credential"})
            if (name.contains(QLatin1String(word)))
                return command.id;
    }
    return std::nullopt;
}

LoginPreludeOutcome applyLoginPrelude(CommandForm &form, const QList<LayoutCommand> &commands,
                                      const std::optional<QString> &editedId)
{
    const std::optional<QString> id = suggestLoginPreludeCommandId(commands, editedId);
    if (!id)
        return LoginPreludeOutcome::noneFound;
    form.reauthCommandId = id;
    if (form.reauthTrigger.trimmed().isEmpty())
        form.reauthTrigger = QStringLiteral("Username:");
    return LoginPreludeOutcome::applied;
}

} // namespace kelzo::layout
