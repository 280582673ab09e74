#pragma once

// The URLs that change a fabric switch: each a GET whose placeholders
// ("%(s)" for text, "%(d)" for numbers) take the parameters in order, the
// switch's address first.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::fabric {

struct CommandTemplate
{
    QString name;
    QStringList params;
    QString templateString;
};

// In table order.
const QList<CommandTemplate> &commandTemplates();
std::optional<CommandTemplate> commandTemplate(const QString &name);

// Fills the placeholders left to right with the parameters as they stand;
// parameters beyond the placeholders are ignored. Throws KelzoException when
// a placeholder finds none left.
QString formatString(const QString &templateString, const QStringList &params);

} // namespace kelzo::fabric
