#include "core/layout/macros/macro_library_rules.h"

#include "core/layout/model/layout_ids.h"
#include "core/layout/model/layout_model.h"

namespace kelzo::layout {

QString macroSearchQuery(const QString &text)
{
    return text.trimmed().toLower();
}

bool macroMatchesQuery(const LayoutMacro &macro, const QString &query)
{
    if (query.isEmpty())
        return true;
    return macro.name.toLower().contains(query) || macro.id.toLower().contains(query)
        || QString::number(macro.steps.size()).contains(query);
}

QList<LayoutMacro> filterMacros(const QList<LayoutMacro> &macros, const QString &query)
{
    if (query.isEmpty())
        return macros;
    QList<LayoutMacro> passed;
    for (const LayoutMacro &macro : macros)
        if (macroMatchesQuery(macro, query))
            passed << macro;
    return passed;
}

QString macroSummaryLine(const LayoutMacro &macro)
{
    const qsizetype count = macro.steps.size();
    QString line = QString::number(count) + QStringLiteral(" step") + (count == 1 ? QString() : QStringLiteral("s"))
        + QStringLiteral(" · ") + (macro.trigger == MacroTrigger::timer ? QStringLiteral("timer") : QStringLiteral("manual"));
    if (macro.trigger == MacroTrigger::timer && macro.intervalSeconds)
        line += QStringLiteral(" (") + QString::number(*macro.intervalSeconds) + QStringLiteral("s)");
    return line;
}

std::optional<QString> syncMacroId(const LayoutModel &layout)
{
    if (!layout.metadata || !layout.metadata->is_object())
        return std::nullopt;
    const auto found = layout.metadata->find(kSyncMacroIdKey);
    if (found == layout.metadata->end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

LayoutMacro duplicateOfMacro(const LayoutMacro &macro, LayoutIds &ids)
{
    Json object = macro.toJson();
    object["id"] = generateId(ids).toStdString();
    object["name"] = (QStringLiteral("Copy of ") + macro.name).toStdString();
    return LayoutMacro::fromJson(object);
}

} // namespace kelzo::layout
