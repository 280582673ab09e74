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

// The request of a named command for a client that holds the switch's
// address itself: the path and query after "http://%(s)", each parameter
// percent-encoded so that a name stays one parameter. Throws KelzoException
// for an unknown command or too few parameters.
QString commandPath(const QString &name, const QStringList &params);

} // namespace kelzo::fabric
