/*
 * Wraps an object that failed to parse in a component that can be laid out, saved and loaded like
 * others. fromParseFailure lifts the id, position, size, stacking and style out of the raw object
 * where they are usable, and toJson and fromJson carry the raw object, its type and the error
 * through storage.
 */
#include "core/layout/model/placeholder_component.h"
#include "core/layout/model/layout_json.h"

#include <QDateTime>
#include <cmath>

namespace kelzo::layout {

PlaceholderComponent::PlaceholderComponent(QString id_, double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("placeholder"), std::move(id_), x_, y_, width_, height_)
{
}

PlaceholderComponent PlaceholderComponent::fromJson(const Json &object)
{
    PlaceholderComponent placeholder;
    placeholder.readCommonJson(object);
    placeholder.placeholderOriginalType = optionalText(object, "placeholderOriginalType");
    placeholder.placeholderParseError = optionalText(object, "placeholderParseError");
    placeholder.placeholderRaw = objectOrEmpty(jsonMember(object, "placeholderRaw"));
    return placeholder;
}

Json PlaceholderComponent::toJson() const
{
    Json object = commonJson();
    // An empty text is left out just like an unset one.
    if (placeholderOriginalType && !placeholderOriginalType->isEmpty())
        put(object, "placeholderOriginalType", *placeholderOriginalType);
    if (placeholderParseError && !placeholderParseError->isEmpty())
        put(object, "placeholderParseError", *placeholderParseError);
    put(object, "placeholderRaw", placeholderRaw);
    putGroupIndexValues(object);
    return object;
}

PlaceholderComponent PlaceholderComponent::fromParseFailure(const Json &raw, const std::optional<QString> &type,
                                                            const QString &error)
{
    // Takes numbers only: a width stored as the text "200" gives the fallback of 160 instead of an
    // error.
    const auto number = [&raw](const char *key, double fallback) {
        const Json &value = jsonMember(raw, key);
        return value.is_number() ? value.get<double>() : fallback;
    };
    // Any id but null is kept, as text; without one, the id is built from the current time in
    // milliseconds.
    const Json &rawId = jsonMember(raw, "id");
    PlaceholderComponent placeholder(rawId.is_null() ? QStringLiteral("ph_")
                                             + QString::number(QDateTime::currentMSecsSinceEpoch())
                                                     : valueText(rawId),
                                     number("x", 0), number("y", 0), number("width", 160), number("height", 48));
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Infinity and NaN have no
    // integer form, so they leave zIndex at its default.
    const Json &z = jsonMember(raw, "zIndex");
    if (z.is_number_integer())
        placeholder.zIndex = z.get<qint64>();
    else if (z.is_number_float() && std::isfinite(z.get<double>()))
        placeholder.zIndex = qint64(std::trunc(z.get<double>()));
    placeholder.style = _safeCastMap(jsonMember(raw, "style"));
    // The caller's type wins; the raw object is asked only when none was passed.
    if (type) {
        placeholder.placeholderOriginalType = type;
    } else if (const Json &rawType = jsonMember(raw, "type"); !rawType.is_null()) {
        placeholder.placeholderOriginalType = valueText(rawType);
    }
    placeholder.placeholderParseError = error;
    // Kept as an object in every case, the shape that fromJson also insists on.
    placeholder.placeholderRaw = raw.is_object() ? raw : Json::object();
    return placeholder;
}

const QStringList &PlaceholderComponent::ownKeys()
{
    static const QStringList keys{
        QStringLiteral("placeholderOriginalType"), QStringLiteral("placeholderParseError"),
        QStringLiteral("placeholderRaw")};
    return keys;
}

bool PlaceholderComponent::operator==(const PlaceholderComponent &) const = default;

} // namespace kelzo::layout
