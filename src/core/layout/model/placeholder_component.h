#pragma once

// What stands in a page for a component object that could not be read: the
// object as it was found and the error, kept through any number of saves and
// loads until the user replaces it.
#include "core/layout/model/ui_component.h"

namespace kelzo::layout {

class PlaceholderComponent : public UIComponent
{
public:
    explicit PlaceholderComponent(QString id = {}, double x = 0, double y = 0, double width = 0, double height = 0);

    std::optional<QString> placeholderOriginalType;
    std::optional<QString> placeholderParseError;
    Json placeholderRaw = Json::object();

    static PlaceholderComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const PlaceholderComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
    // Never fails; the raw object is copied whole.
    static PlaceholderComponent fromParseFailure(const Json &raw, const std::optional<QString> &type,
                                                 const QString &error);
};

} // namespace kelzo::layout
