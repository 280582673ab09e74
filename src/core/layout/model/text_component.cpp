/*
 * Converts a text label between its layout JSON object and a typed component. fromJson fills the
 * base fields through readCommonJson and then the label's own; toJson starts from commonJson and
 * appends the same keys. A new key therefore has to go into fromJson and toJson alike, and into
 * ownKeys unless commonKeys has it. Id, position, size and text are required, while the other
 * fields fall back to a default or to none.
 */
#include "core/layout/model/text_component.h"
#include "core/layout/model/layout_json.h"

namespace kelzo::layout {

namespace {

// Integers only; a text colour is a type error for this kind.
std::optional<QColor> strictColor(const Json &object, const char *key)
{
    const auto argb = optionalInt(object, key);
    if (!argb)
        return std::nullopt;
    // The low 32 bits are taken as ARGB with alpha kept, so 4278190080 (0xFF000000) is opaque
    // black.
    return QColor::fromRgba(quint32(*argb));
}

} // namespace

TextComponent::TextComponent(QString id_, QString text_, double x_, double y_, double width_, double height_)
    : UIComponent(QStringLiteral("text"), std::move(id_), x_, y_, width_, height_), text(std::move(text_))
{
}

TextComponent TextComponent::fromJson(const Json &object)
{
    TextComponent label;
    label.readCommonJson(object);
    label.text = requireText(object, "text");
    label.variableId = optionalText(object, "variableId");
    label.fontSize = optionalReal(object, "fontSize");
    label.color = strictColor(object, "color");
    label.alignment = optionalText(object, "alignment").value_or(QStringLiteral("left"));
    label.borderColor = strictColor(object, "borderColor");
    label.backgroundColor = strictColor(object, "backgroundColor");
    label.bold = optionalBool(object, "bold").value_or(false);
    label.italic = optionalBool(object, "italic").value_or(false);
    label.underline = optionalBool(object, "underline").value_or(false);
    label.strikethrough = optionalBool(object, "strikethrough").value_or(false);
    // Only a literal true locks the label; 1 or "true" gives false without an error.
    label.locked = jsonMember(object, "locked") == Json(true);
    return label;
}

Json TextComponent::toJson() const
{
    Json object = commonJson();
    put(object, "text", text);
    put(object, "variableId", nullable(variableId));
    put(object, "fontSize", nullable(fontSize));
    put(object, "color", colorJson(color));
    put(object, "alignment", alignment);
    put(object, "borderColor", colorJson(borderColor));
    put(object, "backgroundColor", colorJson(backgroundColor));
    put(object, "bold", bold);
    put(object, "italic", italic);
    put(object, "underline", underline);
    put(object, "strikethrough", strikethrough);
    if (locked)
        put(object, "locked", true);
    putGroupIndexValues(object);
    return object;
}

TextComponent TextComponent::copyWithLayout(bool locked_) const
{
    TextComponent copy = *this;
    copy.locked = locked_;
    return copy;
}

const QStringList &TextComponent::ownKeys()
{
    // variableId is read as well, but it is left out here because commonKeys lists it.
    static const QStringList keys{
        QStringLiteral("text"), QStringLiteral("fontSize"), QStringLiteral("color"), QStringLiteral("alignment"),
        QStringLiteral("borderColor"), QStringLiteral("backgroundColor"), QStringLiteral("bold"),
        QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("strikethrough")};
    return keys;
}

// sameAs relies on this through sameKind; being defaulted, it takes in the base and any field
// added later.
bool TextComponent::operator==(const TextComponent &) const = default;

} // namespace kelzo::layout
