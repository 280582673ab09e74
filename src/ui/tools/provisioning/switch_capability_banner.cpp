/*
 * Rates how well a switch model and an endpoint line suit bulk provisioning, and shows the verdict
 * as a tinted frame with an icon and one wrapped sentence. styleFor weighs both the switch and the
 * line's encoder, while textFor goes by the switch model alone, so tint and wording are decided
 * separately. The constructor settles the style first, then builds its child widgets from it once.
 */
#include "ui/tools/provisioning/switch_capability_banner.h"

#include "core/tools/provisioning/api_capabilities.h"
#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kelzo::provisioning {

// The checks run from worst to mildest and the first hit wins, so a switch problem hides an
// encoder one. A switch that lacks just one of the two operations gets past the first check.
BannerStyle SwitchCapabilityBanner::styleFor(SwitchModel model, EndpointProductLine line)
{
    const auto missing = [model](const char *op) {
        return SwitchApiCapabilities::readiness(model, QString::fromLatin1(op)) == ApiReadiness::missing;
    };
    if (missing("setPortVlan") && missing("disablePorts"))
        return BannerStyle::error;
    const EndpointModel encoder = EndpointProductLineExt::modelFor(line, DeviceRole::encoder);
    if (EndpointApiCapabilities::readiness(encoder, QStringLiteral("detect")) == ApiReadiness::missing)
        return BannerStyle::warning;
    return BannerStyle::info;
}

QString SwitchCapabilityBanner::textFor(SwitchModel model)
{
    // With no default label the compiler can warn when a model is added to the enum but not here.
    // The kv735 pair breaks out to the general text below.
    switch (model) {
    case SwitchModel::kv612:
    case SwitchModel::kv613:
        return QStringLiteral("HDMI matrix model — not for L2 bulk provisioning.");
    case SwitchModel::kv652:
    case SwitchModel::kv653:
        return QStringLiteral("VLAN routing and save available.");
    case SwitchModel::kv735:
    case SwitchModel::kv736:
        break;
    }
    return QStringLiteral("VLAN and save available. Use switch port control when supported, or manual cabling.");
}

SwitchCapabilityBanner::SwitchCapabilityBanner(SwitchModel model, EndpointProductLine line, QWidget *parent)
    : QFrame(parent), m_style(styleFor(model, line))
{
    setObjectName(QStringLiteral("capabilityBanner"));
    const ColorScheme c = colorScheme();
    QColor tone = c.onSurface;
    QString icon = QStringLiteral("info");
    switch (m_style) {
    case BannerStyle::error:
        setProblemBanner(this);
        tone = c.error;
        icon = QStringLiteral("warning");
        break;
    case BannerStyle::warning:
        setCard(this);
        tone = QColor(0xFFFFB74Du);
        icon = QStringLiteral("warning");
        break;
    case BannerStyle::info:
        setCard(this);
        break;
    }
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto *glyph = new QLabel(this);
    glyph->setPixmap(materialIconPixmap(icon, 20, tone, devicePixelRatioF()));
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto *text = new QLabel(textFor(model), this);
    text->setObjectName(QStringLiteral("bannerText"));
    text->setWordWrap(true);
    setTextRole(text, TextRole::body);
    setTextColor(text, tone);
    row->addWidget(text, 1);
}

} // namespace kelzo::provisioning
