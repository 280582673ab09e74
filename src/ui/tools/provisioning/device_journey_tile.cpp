#include "ui/tools/provisioning/device_journey_tile.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/provisioning_stage_theme.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/widgets/material_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

constexpr int kDotSize = 7;
constexpr int kActiveDotSize = 10;
constexpr int kDotGap = 4;
constexpr int kTrackStages = 5;
constexpr int kNetworkPixels = TextSizes::labelSmall;

struct Emphasis {
    QColor background;
    QColor border;
    qreal borderWidth = 1;
};

Emphasis emphasisFor(const DeviceJourneyView &j, bool active, const ColorScheme &theme)
{
    const QColor stage = ProvisioningStageTheme::color(j.stage, theme);
    Emphasis e;
    const bool strong = j.stage == DeviceJourneyStage::verified || j.stage == DeviceJourneyStage::saved ||
                        j.stage == DeviceJourneyStage::failed;
    e.borderWidth = strong ? 1.5 : 1;
    if (active) {
        e.background = ProvisioningStageTheme::faded(theme.primaryContainer, 0.5);
        e.border = theme.primary;
    } else if (j.stage == DeviceJourneyStage::failed) {
        e.background = ProvisioningStageTheme::faded(theme.errorContainer, 0.45);
        e.border = theme.error;
    } else if (j.stage == DeviceJourneyStage::verified || j.stage == DeviceJourneyStage::saved) {
        e.background = ProvisioningStageTheme::faded(stage, 0.12);
        e.border = stage;
    } else if (j.stage == DeviceJourneyStage::provisioned) {
        e.background = ProvisioningStageTheme::faded(stage, 0.08);
        e.border = ProvisioningStageTheme::faded(stage, 0.55);
    } else {
        e.background = ProvisioningStageTheme::faded(theme.surfaceContainer.lighter(160), 0.4);
        e.border = ProvisioningStageTheme::faded(stage, 0.4);
    }
    return e;
}

} // namespace

QColor DeviceJourneyTile::roleColor(DeviceRole role)
{
    return role == DeviceRole::encoder ? QColor(0x21, 0x96, 0xF3) : QColor(0x00, 0x96, 0x88);
}

QColor DeviceJourneyTile::roleInk(DeviceRole role)
{
    // The 700 shades, readable on the light fill.
    return role == DeviceRole::encoder ? QColor(0x19, 0x76, 0xD2) : QColor(0x00, 0x79, 0x6B);
}

DeviceJourneyTile::DeviceJourneyTile(Inputs in, QWidget *parent) : QWidget(parent), m_in(std::move(in))
{
    setObjectName(QStringLiteral("journeyTile%1").arg(m_in.journey.port));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (m_in.onTap)
        setCursor(Qt::PointingHandCursor);
    const int pad = m_in.compact ? 6 : 10;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(pad + badgeSize() + pad, pad, pad + trackWidth() + pad, pad);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = runTitle();
    texts->addWidget(m_title);
    m_network = runNetworkLine();
    texts->addWidget(m_network);
    if (m_in.journey.lastError) {
        auto *error = new AvWizardElidedLabel(*m_in.journey.lastError, this);
        error->setObjectName(QStringLiteral("journeyError"));
        setTextRole(error, TextRole::error);
        m_error = error;
        texts->addWidget(m_error);
    }
    row->addLayout(texts, 1);
}

QLabel *DeviceJourneyTile::runTitle()
{
    auto *title = new QLabel(m_in.journey.roleTitle(m_in.sequenceNumbering), this);
    title->setObjectName(QStringLiteral("journeyTitle"));
    setTextRole(title, TextRole::strong);
    return title;
}

QWidget *DeviceJourneyTile::runNetworkLine()
{
    QFont mono = monospaceFont();
    mono.setPixelSize(kNetworkPixels);
    const DeviceJourneyView &j = m_in.journey;
    const QString address = j.assignedIp ? *j.assignedIp : j.plannedIp.value_or(QString());
    const QString &subtitle = m_in.networkLine;
    if (!AvEndpointWebUrls::isLaunchable(address) || !subtitle.startsWith(address)) {
        auto *text = new AvIpLinkText(subtitle, TextRole::secondary, this, mono);
        text->setObjectName(QStringLiteral("journeyNetwork"));
        return text;
    }
    auto *line = new QWidget(this);
    line->setObjectName(QStringLiteral("journeyNetwork"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new AvIpLink(address, kNetworkPixels, true, kNetworkPixels, line), 0, Qt::AlignVCenter);
    if (subtitle.size() > address.size()) {
        // The MAC or VLAN gives way first when the tile is narrow.
        auto *rest = new AvWizardElidedLabel(subtitle.mid(address.size()), line);
        rest->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        rest->setFont(mono);
        setTextRole(rest, TextRole::secondary);
        row->addWidget(rest, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return line;
}

int DeviceJourneyTile::trackWidth() const
{
    if (m_in.journey.stage == DeviceJourneyStage::failed)
        return 18;
    return kTrackStages * kActiveDotSize + (kTrackStages - 1) * kDotGap;
}

void DeviceJourneyTile::paintEvent(QPaintEvent *)
{
    const ColorScheme theme = colorScheme();
    const DeviceJourneyView &j = m_in.journey;
    const Emphasis e = emphasisFor(j, m_in.active, theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_in.compact ? 6 : 8;
    const QRectF box = QRectF(rect()).adjusted(e.borderWidth / 2, e.borderWidth / 2, -e.borderWidth / 2, -e.borderWidth / 2);
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, e.background);
    p.setPen(QPen(e.border, e.borderWidth));
    p.drawPath(path);

    // The badge.
    const int pad = m_in.compact ? 6 : 10;
    const QRectF badge(pad, (height() - badgeSize()) / 2.0, badgeSize(), badgeSize());
    p.setPen(Qt::NoPen);
    p.setBrush(ProvisioningStageTheme::faded(roleColor(j.role), 0.15));
    p.drawRoundedRect(badge, 6, 6);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(m_in.compact ? 11 : 12);
    p.setFont(bold);
    p.setPen(roleInk(j.role));
    const QString number = m_in.sequenceNumbering ? QStringLiteral("#%1").arg(j.port) : QString::number(j.port);
    p.drawText(badge, Qt::AlignCenter, number);

    // The stage dots, or the failure mark.
    const qreal right = width() - pad;
    if (j.stage == DeviceJourneyStage::failed) {
        const QPixmap mark = materialIconPixmap(QStringLiteral("error"), 18, theme.error, devicePixelRatioF());
        p.drawPixmap(QPointF(right - 18, (height() - 18) / 2.0), mark);
        return;
    }
    qreal x = right - trackWidth();
    for (int i = 0; i < kTrackStages; ++i) {
        const auto stage = DeviceJourneyStage(i);
        const bool reached = i <= int(j.stage);
        const bool current = i == int(j.stage) && m_in.active;
        const qreal size = current ? kActiveDotSize : kDotSize;
        const QColor color = reached ? ProvisioningStageTheme::color(stage, theme)
                                     : ProvisioningStageTheme::faded(theme.outline, 0.5);
        p.setBrush(color);
        p.drawEllipse(QRectF(x + (kActiveDotSize - size) / 2, (height() - size) / 2.0, size, size));
        x += kActiveDotSize + kDotGap;
    }
}

void DeviceJourneyTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_in.onTap)
        m_in.onTap();
}

} // namespace kelzo::provisioning
