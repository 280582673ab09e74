/*
 * Holds the parts of reading and writing that component kinds share: the common fields, the value
 * parsers and the label typography. A kind's fromJson calls readCommonJson, and its toJson builds
 * on the object from commonJson. The parsers differ on bad input: an unreadable single colour or
 * font size throws LayoutFormatError, whereas a list or style of the wrong type quietly becomes
 * empty or none.
 */
#include "core/layout/model/ui_component.h"
#include "core/layout/model/layout_errors.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

void UIComponent::readCommonJson(const Json &object)
{
    id = requireText(object, "id");
    x = requireNumber(object, "x");
    y = requireNumber(object, "y");
    width = requireNumber(object, "width");
    height = requireNumber(object, "height");
    zIndex = optionalInt(object, "zIndex").value_or(0);
    // A style that is no object is dropped without an error, and commonJson then writes null for
    // it.
    style = _safeCastMap(jsonMember(object, "style"));
    groupIndexValues = groupIndexValuesFromJson(jsonMember(object, "groupIndexValues"));
}

void UIComponent::putGroupIndexValues(Json &object) const
{
    // An empty list is still written; only none leaves the key out.
    if (groupIndexValues)
        put(object, "groupIndexValues", groupIndexValuesJson(groupIndexValues));
}

bool UIComponent::operator==(const UIComponent &) const = default;

Json UIComponent::commonJson() const
{
    Json object = Json::object();
    // Room for the kind's own keys too: a layout writes thousands of these.
    object.get_ref<Json::object_t &>().reserve(32);
    put(object, "id", id);
    put(object, "type", type);
    put(object, "x", x);
    put(object, "y", y);
    put(object, "width", width);
    put(object, "height", height);
    put(object, "zIndex", zIndex);
    put(object, "style", style ? *style : Json());
    return object;
}

std::optional<Json> _safeCastMap(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<double> _fontSizeFromJson(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    // Numbers stored as text are accepted with spaces around them: " 14.5 " gives 14.5, while an
    // empty text or "big" throws.
    const QString text = valueText(value);
    bool ok = false;
    const double size = text.trimmed().toDouble(&ok);
    if (!ok)
        throw LayoutFormatError(QStringLiteral("Invalid font size: ") + text);
    return size;
}

std::optional<QColor> _colorFromJson(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    quint32 argb = 0;
    // Signed and unsigned integers both end as their low 32 bits: -16777216 and 4278190080 are the
    // same opaque black, 0xFF000000.
    if (value.is_number_integer()) {
        argb = value.is_number_unsigned() ? quint32(value.get<quint64>()) : quint32(value.get<qint64>());
    } else {
        const QString text = valueText(value);
        bool ok = false;
        qint64 parsed = 0;
        // "0xFF00FF00" is read here as hexadecimal. A bare "0x" goes to the decimal branch
        // instead, fails there and throws.
        if (text.startsWith(QLatin1String("0x")) && text.size() > 2) {
            // In base 16 toULongLong would itself accept a sign or a second 0x, so the characters
            // after the prefix are checked first.
            const QStringView digits = QStringView(text).mid(2);
            ok = std::all_of(digits.begin(), digits.end(), [](QChar c) { return isxdigit(c.unicode()) && c.unicode() < 128; });
            if (ok)
                parsed = qint64(digits.toULongLong(&ok, 16));
        } else {
            parsed = text.toLongLong(&ok, 10);
        }
        if (!ok)
            throw LayoutFormatError(QStringLiteral("Invalid colour: ") + text);
        argb = quint32(quint64(parsed));
    }
    return QColor::fromRgba(argb);
}

QStringList _parseStringList(const Json &value)
{
    QStringList list;
    if (!value.is_array())
        return list;
    // A null entry becomes an empty text instead of being skipped, so the entries after it keep
    // their index.
    for (const Json &entry : value)
        list.append(entry.is_null() ? QString() : valueText(entry));
    return list;
}

QList<std::optional<QString>> _parseNullableStringList(const Json &value)
{
    QList<std::optional<QString>> list;
    if (!value.is_array())
        return list;
    // None and an empty text stay apart here, unlike in _parseStringList.
    for (const Json &entry : value) {
        if (entry.is_null())
            list.append(std::nullopt);
        else
            list.append(valueText(entry));
    }
    return list;
}

QList<std::optional<qint64>> _parseNullableArgbList(const Json &value)
{
    QList<std::optional<qint64>> list;
    if (!value.is_array())
        return list;
    for (const Json &entry : value) {
        if (entry.is_null()) {
            list.append(std::nullopt);
        } else if (entry.is_number_integer()) {
            list.append(entry.get<qint64>());
        } else {
            // Text is taken as decimal only, and a failure gives none instead of the exception
            // _colorFromJson throws: "4278190080" is kept, "0xFF000000" becomes none.
            bool ok = false;
            const qint64 parsed = valueText(entry).toLongLong(&ok, 10);
            list.append(ok ? std::optional<qint64>(parsed) : std::nullopt);
        }
    }
    return list;
}

// Makes values and extras exactly as long as labels, which stay unchanged. With three labels, the
// single value "on" grows to "on", "1", "2", five values are cut to three, and missing extras
// become none. After each loop the list is at least long enough, so the resize can only cut.
void _alignTripleLists(const QStringList &labels, QStringList &values, QList<std::optional<QString>> &extras)
{
    while (values.size() < labels.size())
        values.append(QString::number(values.size()));
    values.resize(labels.size());
    while (extras.size() < labels.size())
        extras.append(std::nullopt);
    extras.resize(labels.size());
}

// Writes a key only when it is set. readTypography turns a missing key back into false or none, so
// leaving it out loses nothing.
void _putTypographyJson(Json &object, bool bold, std::optional<double> fontSize, bool italic, bool underline,
                        bool labelOutline, std::optional<QColor> labelOutlineColor, std::optional<QColor> textColor)
{
    if (fontSize)
        put(object, "fontSize", *fontSize);
    if (bold)
        put(object, "bold", true);
    if (italic)
        put(object, "italic", true);
    if (underline)
        put(object, "underline", true);
    if (labelOutline)
        put(object, "labelOutline", true);
    if (labelOutlineColor)
        put(object, "labelOutlineColor", argbOf(*labelOutlineColor));
    if (textColor)
        put(object, "textColor", argbOf(*textColor));
}

} // namespace kelzo::layout

namespace kelzo::layout {

void LabelTypography::readTypography(const Json &object, Keys keys)
{
    fontSize = _fontSizeFromJson(jsonMember(object, "fontSize"));
    bold = optionalBool(object, "bold").value_or(false);
    italic = optionalBool(object, "italic").value_or(false);
    underline = optionalBool(object, "underline").value_or(false);
    // Fields outside the chosen keys are left as they were, not reset.
    if (keys == Keys::fontAndStyle)
        return;
    labelOutline = optionalBool(object, "labelOutline").value_or(false);
    labelOutlineColor = _colorFromJson(jsonMember(object, "labelOutlineColor"));
    if (keys == Keys::all)
        textColor = _colorFromJson(jsonMember(object, "textColor"));
}

void LabelTypography::putTypography(Json &object, Keys keys) const
{
    // The arguments left out in the shorter calls default to false or none, which write no key.
    // There is no default case, so a new enumerator writes nothing until it is handled here.
    switch (keys) {
    case Keys::all:
        _putTypographyJson(object, bold, fontSize, italic, underline, labelOutline, labelOutlineColor, textColor);
        break;
    case Keys::withoutTextColor:
        _putTypographyJson(object, bold, fontSize, italic, underline, labelOutline, labelOutlineColor);
        break;
    case Keys::fontAndStyle:
        _putTypographyJson(object, bold, fontSize, italic, underline);
        break;
    }
}

const QStringList &UIComponent::commonKeys()
{
    // This is wider than what readCommonJson reads: variableId and customValueMappings, for
    // example, are read by the kinds that have them.
    static const QStringList keys{
        QStringLiteral("id"),         QStringLiteral("type"),      QStringLiteral("x"),
        QStringLiteral("y"),          QStringLiteral("width"),     QStringLiteral("height"),
        QStringLiteral("zIndex"),     QStringLiteral("style"),     QStringLiteral("commandId"),
        QStringLiteral("macroId"),    QStringLiteral("variableId"), QStringLiteral("groupIndexValues"),
        QStringLiteral("customValueMappings"), QStringLiteral("overrideCommandId")};
    return keys;
}

} // namespace kelzo::layout
