#pragma once

// A control that sets a number by dragging along a track: its range and step,
// how track positions become values, what it writes and sends, and its look.
#include "core/layout/model/ui_component.h"

namespace kelzo::layout {

enum class SliderValueMode { linear, discrete, curved };
enum class SliderCurveType { logarithmic, squareRoot };

QString sliderValueModeName(SliderValueMode value);
QString sliderCurveTypeName(SliderCurveType value);
SliderValueMode parseSliderValueMode(const Json &value);
SliderCurveType parseSliderCurveType(const Json &value);
// 100..5000 ms.
qint64 clampSliderLiveCommandDebounceMs(qint64 ms);

class SliderComponent : public UIComponent
{
public:
    explicit SliderComponent(QString id = {}, double x = 0, double y = 0, double width = 0, double height = 0);

    double min = 0;
    double max = 100;
    double step = 1;
    std::optional<QString> label;
    std::optional<QString> variableId;
    std::optional<QString> commandId;
    std::optional<QString> macroId;
    Json customValueMappings = Json::object();
    bool showValue = true;
    bool commandOnDragEnd = true;
    // As stored; always used through the clamp.
    qint64 liveCommandDebounceMs = 500;
    bool vertical = false;
    SliderValueMode valueMode = SliderValueMode::linear;
    QStringList levels;
    SliderCurveType curveType = SliderCurveType::logarithmic;
    std::optional<QString> valueSuffix;
    std::optional<qint64> valueDecimals;
    std::optional<QColor> backgroundColor;
    std::optional<QColor> activeTrackColor;
    std::optional<QColor> inactiveTrackColor;
    std::optional<QColor> thumbColor;
    std::optional<QColor> labelColor;
    std::optional<QColor> valueColor;
    double borderRadius = 4;

    qint64 liveCommandDebounce() const { return clampSliderLiveCommandDebounceMs(liveCommandDebounceMs); }

    static SliderComponent fromJson(const Json &object);
    // The keys of its own that the kind reads, beside every kind's common ones.
    static const QStringList &ownKeys();
    Json toJson() const override;
    bool operator==(const SliderComponent &) const;
    std::shared_ptr<UIComponent> copy() const override { return copyOfKind(*this); }
    bool sameAs(const UIComponent &other) const override { return sameKind(*this, other); }
    SliderComponent copyWithLayout(std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt,
                                   std::optional<double> width = std::nullopt,
                                   std::optional<double> height = std::nullopt,
                                   std::optional<qint64> zIndex = std::nullopt) const;
};

} // namespace kelzo::layout
