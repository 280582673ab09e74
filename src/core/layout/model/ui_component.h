#pragma once

// The base of every layout component kind: identity, place on the page canvas,
// stacking order and the open style map, with the readers and writers that
// several kinds share for colours, font sizes, typography and lists.
#include "core/common/json.h"
#include "core/layout/model/layout_origin.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <typeinfo>

namespace kelzo::layout {

// Index values of a group member by index name: integers, reals cut toward
// zero; other entries are left out. None for a value that is no object.
using GroupIndexValues = QList<QPair<QString, qint64>>;
std::optional<GroupIndexValues> groupIndexValuesFromJson(const Json &value);
Json groupIndexValuesJson(const std::optional<GroupIndexValues> &values);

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
    // The values a button group member was given for its place in the group,
    // whatever its kind; none and empty differ and both survive a write and
    // a read.
    std::optional<GroupIndexValues> groupIndexValues;
    JsonOrigin origin;

    virtual Json toJson() const = 0;
    // A copy of the same kind, and whether another component is one of the
    // same kind holding the same values: what a write compares to tell an
    // unchanged component. A kind without them is written anew each time.
    virtual std::shared_ptr<UIComponent> copy() const { return nullptr; }
    virtual bool sameAs(const UIComponent &) const { return false; }
    // The values every kind holds; each kind's own operator== compares it
    // with the rest.
    bool operator==(const UIComponent &) const;

    // The keys every kind's object may hold: identity, place and style, and
    // the bindings that a tap, a group and custom values read.
    static const QStringList &commonKeys();

protected:
    explicit UIComponent(QString kind) : type(std::move(kind)) {}
    UIComponent(QString kind, QString id_, double x_, double y_, double width_, double height_)
        : id(std::move(id_)), type(std::move(kind)), x(x_), y(y_), width(width_), height(height_) {}
    UIComponent(const UIComponent &) = default;
    UIComponent &operator=(const UIComponent &) = default;

    // A kind's copy() and sameAs(), from its copy constructor and its operator==.
    template <typename Kind>
    static std::shared_ptr<UIComponent> copyOfKind(const Kind &self)
    {
        return std::make_shared<Kind>(self);
    }
    template <typename Kind>
    static bool sameKind(const Kind &self, const UIComponent &other)
    {
        return typeid(other) == typeid(Kind) && self == static_cast<const Kind &>(other);
    }

    // Reads "id", "x", "y", "width", "height", "zIndex", "style" and
    // "groupIndexValues"; "type" belongs to the factory.
    void readCommonJson(const Json &object);
    // The eight common keys every kind's object begins with.
    Json commonJson() const;
    // "groupIndexValues" when the component has them, last: the kinds that
    // keep no place of their own for them in their objects.
    void putGroupIndexValues(Json &object) const;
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
inline Json colorJson(const std::optional<QColor> &color) { return color ? Json(argbOf(*color)) : Json(); }

// The label typography of the kinds with a text label; each kind reads and
// writes the keys it has.
struct LabelTypography
{
    std::optional<QColor> textColor;
    std::optional<double> fontSize;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool labelOutline = false;
    std::optional<QColor> labelOutlineColor;

    enum class Keys { all, withoutTextColor, fontAndStyle };
    bool operator==(const LabelTypography &) const = default;
    void readTypography(const Json &object, Keys keys = Keys::all);
    void putTypography(Json &object, Keys keys = Keys::all) const;
};


using ComponentPtr = std::shared_ptr<UIComponent>;

} // namespace kelzo::layout
