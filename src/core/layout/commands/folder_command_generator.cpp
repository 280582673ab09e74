#include "core/layout/commands/folder_command_generator.h"

#include <algorithm>

namespace kelzo::layout {

QString generatorTemplateKindLabel(GeneratorTemplateKind kind)
{
    switch (kind) {
    case GeneratorTemplateKind::blankHttp:
        return QStringLiteral("Blank HTTP GET (http://device/)");
    case GeneratorTemplateKind::existing:
        return QStringLiteral("Copy fields from existing custom command");
    case GeneratorTemplateKind::blankTcp:
        break;
    }
    return QStringLiteral("Blank TCP / Telnet-style (empty payload)");
}

QList<LayoutCommand> folderCustomFirst(const LayoutCommandLibrary &layout, const QString &folderId)
{
    QList<LayoutCommand> inFolder;
    QList<LayoutCommand> others;
    for (const LayoutCommand &command : layout.commands) {
        if (command.type != CommandType::custom)
            continue;
        if (command.folderId && *command.folderId == folderId)
            inFolder << command;
        else
            others << command;
    }
    const auto byName = [](const LayoutCommand &a, const LayoutCommand &b) { return a.name.toLower() < b.name.toLower(); };
    std::stable_sort(inFolder.begin(), inFolder.end(), byName);
    std::stable_sort(others.begin(), others.end(), byName);
    return inFolder + others;
}

LayoutCommand resolveGeneratorTemplate(GeneratorTemplateKind kind, const std::optional<LayoutCommand> &source,
                                       const QString &deviceAddress)
{
    if (kind == GeneratorTemplateKind::existing && source)
        return *source;
    const QString address = deviceAddress.trimmed();
    CustomCommandOptions options;
    options.payloadString = QString();
    if (kind == GeneratorTemplateKind::blankHttp) {
        options.httpMethod = HttpMethod::get;
        const QString host = address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
        return LayoutCommand::custom(QStringLiteral("_template"), QStringLiteral("_"), Protocol::http, QString(),
                                     PayloadFormat::string, QStringLiteral("http://") + host + QLatin1Char('/'),
                                     std::nullopt, options);
    }
    return LayoutCommand::custom(QStringLiteral("_template"), QStringLiteral("_"), Protocol::tcp, QString(),
                                 PayloadFormat::string,
                                 address.isEmpty() ? std::nullopt : std::optional<QString>(address),
                                 std::nullopt, options);
}

QString generatedCommandName(const QString &pattern, qsizetype index, const ParsedTargetRow &row)
{
    QString name = pattern;
    name.replace(QStringLiteral("{{index}}"), QString::number(index + 1));
    name.replace(QStringLiteral("{{ip}}"), row.host);
    name.replace(QStringLiteral("{{name}}"), row.label.value_or(QString()));
    name.replace(QStringLiteral("{{port}}"), row.port ? QString::number(*row.port) : QString());
    name = name.trimmed();
    if (!name.isEmpty())
        return name;
    return row.label && !row.label->isEmpty() ? *row.label : row.host;
}

QList<LayoutCommand> generateFolderCommands(const LayoutCommand &templateCommand, const QList<ParsedTargetRow> &rows,
                                            const QString &pattern, const QString &folderId, qint64 baseId)
{
    const QString namePattern = pattern.trimmed().isEmpty() ? QStringLiteral("{{ip}}") : pattern;
    QList<LayoutCommand> commands;
    commands.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ParsedTargetRow &row = rows.at(i);
        LayoutCommand command = templateCommand;
        command.id = QString::number(baseId + i);
        command.name = generatedCommandName(namePattern, i, row);
        command.type = CommandType::custom;
        command.target = row.host;
        command.port = row.port ? row.port : templateCommand.port;
        command.folderId = folderId;
        commands << command;
    }
    return commands;
}

} // namespace kelzo::layout
