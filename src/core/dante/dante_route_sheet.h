#pragma once

// The exchange document for a set of routes, as JSON ("kelzo-dante-routes",
// version 1) or CSV, through the clipboard and the agent tools.
#include "core/common/json.h"
#include "core/dante/dante_models.h"
#include "core/dante/dante_route_entry.h"
#include "platform/kelzo_exception.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::dante {

// A sheet that cannot be read; the message says why.
class DanteRouteSheetFormatError : public KelzoException
{
public:
    using KelzoException::KelzoException;
};

// The two forms a sheet is exported in.
enum class DanteRouteSheetFormat { json, csv };

struct DanteRouteSheet
{
    static constexpr int kFormatVersion = 1;
    static constexpr qsizetype kMaxCharacters = 1048576;

    std::optional<QString> name;
    QList<DanteRouteEntry> routes;
    std::optional<QString> exportedAt;
    qint64 formatVersion = kFormatVersion;

    // JSON when the trimmed text begins with "{", otherwise CSV.
    static DanteRouteSheet parse(const QString &text);
    static DanteRouteSheet fromJson(const Json &object);
    // Valid routes sorted by key; confidences are not carried over.
    static DanteRouteSheet fromSubscriptions(const QMap<QString, DanteSubscription> &subscriptions,
                                             const std::optional<QString> &name = std::nullopt);

    Json toJson() const;
    QString toJsonString() const;
    QString toCsv() const;
    QString toText(DanteRouteSheetFormat format) const;
    // "JSON" or "CSV".
    static QString formatName(DanteRouteSheetFormat format);

    // The CSV parts, open for their own tests.
    static DanteRouteSheet _parseCsv(const QString &text);
    static QStringList _splitCsvLine(const QString &line);
    static QString _csv(const QString &value);
};

} // namespace kelzo::dante
