#pragma once

// The base of every layout component kind: identity, place on the page canvas,
// stacking order and the open style map, with the readers and writers that
// several kinds share for colours, font sizes, typography and lists.
#include "core/common/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelzo::layout {

class UIComponent
{
public:
    virtual ~UIComponent() = default;

    QString id;
    QString type;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    qint64 zIndex = 0;
    std::optional<Json> style;

    virtual Json toJson() const = 0;

protected:
    explicit UIComponent(QString kind) : type(std::move(kind)) {}
    UIComponent(const UIComponent &) = default;
    UIComponent &operator=(const UIComponent &) = default;

    // Reads "id", "x", "y", "width", "height", "zIndex" and "style"; "type"
    // belongs to the factory.
    void readCommonJson(const Json &object);
    // The eight common keys every kind's object begins with.
    Json commonJson() const;
};

std::optional<Json> _safeCastMap(const Json &value);
std::optional<double> _fontSizeFromJson(const Json &value);
std::optional<QColor> _colorFromJson(const Json &value);
QStringList _parseStringList(const Json &value);
QList<std::optional<QString>> _parseNullableStringList(const Json &value);
QList<std::optional<qint64>> _parseNullableArgbList(const Json &value);
void _alignTripleLists(const QStringList &labels, QStringList &values, QList<std::optional<QString>> &extras);
void _putTypographyJson(Json &object, bool bold, std::optional<double> fontSize, bool italic, bool underline,
                        bool labelOutline = false, std::optional<QColor> labelOutlineColor = std::nullopt,
                        std::optional<QColor> textColor = std::nullopt);

// The colour as the unsigned 32-bit ARGB integer layouts store.
inline quint32 argbOf(const QColor &color) { return quint32(color.rgba()); }

} // namespace kelzo::layout
