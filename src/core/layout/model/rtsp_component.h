#pragma once

// A live preview of a network stream; which stream it shows follows the
// value of its bound variable, and a tap on it can start tap actions.
#include "core/layout/model/image_component.h"
#include "core/layout/model/layout_action_item.h"

namespace kelzo::layout {

// Variable value -> stream URL, in the stored order.
using StreamUrlMap = QList<QPair<QString, QString>>;

class RTSPComponent : public UIComponent
{
public:
    explicit RTSPComponent(QString id = {}, StreamUrlMap streamUrlByValue = {}, double x = 0, double y = 0,
                           double width = 0, double height = 0);

    StreamUrlMap streamUrlByValue;
    std::optional<QString> variableId;
    QList<LayoutActionItem> tapActions;
    QString tapTrigger = QStringLiteral("fullArea");
    QString mpvOptions;
    ImageFit fit = ImageFit::cover;
    bool lockAspectRatio = false;
    std::optional<double> aspectRatio;
    bool locked = false;
    std::optional<double> sourceWidth;
    std::optional<double> sourceHeight;

    static RTSPComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const RTSPComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }

    struct Changes
    {
        std::optional<double> x{}, y{}, width{}, height{};
        std::optional<qint64> zIndex{};
        std::optional<std::optional<Json>> style{};
        std::optional<StreamUrlMap> streamUrlByValue{};
        std::optional<QString> variableId{};
        bool setVariableId = false; // with it, variableId (none included) replaces the binding
        std::optional<QList<LayoutActionItem>> tapActions{};
        std::optional<QString> tapTrigger{}, mpvOptions{};
        std::optional<ImageFit> fit{};
        std::optional<bool> lockAspectRatio{};
        std::optional<double> aspectRatio{};
        bool clearAspectRatio = false;
        std::optional<bool> locked{};
        std::optional<double> sourceWidth{}, sourceHeight{};
    };
    RTSPComponent copyWithLayout(const Changes &changes) const;
    RTSPComponent copyWithLayout() const;
};

} // namespace kelzo::layout
