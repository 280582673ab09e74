#include "ui/tools/provisioning/job_summary_card.h"

#include "core/tools/provisioning/av_endpoint_web_urls.h"
#include "core/tools/provisioning/provision_job.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_web_link.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/matrix/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

QLabel *pill(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    setChipTone(label, ChipTone::neutral);
    setTextColor(label, color);
    return label;
}

QLabel *chip(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    setChipTone(label, ChipTone::primary);
    return label;
}

} // namespace

JobSummaryCard::JobSummaryCard(const ProvisionJob &job, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("jobSummaryCard"));
    setCard(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 14, 12);
    auto *head = new QHBoxLayout;
    auto *glyph = new QLabel(this);
    glyph->setPixmap(materialIconPixmap(QStringLiteral("summarize"), 20, colorScheme().primary, devicePixelRatioF()));
    head->addWidget(glyph);
    auto *title = new QLabel(QStringLiteral("Job summary"), this);
    setTextRole(title, TextRole::strong);
    head->addWidget(title, 1);
    if (!job.fastMode)
        head->addWidget(pill(QStringLiteral("Strict"), QColor(0xFFFFC107u), QStringLiteral("strictBadge"), this));
    head->addWidget(job.dryRun ? pill(QStringLiteral("Preview mode"), QColor(0xFF64B5F6u), QStringLiteral("previewBadge"), this)
                               : pill(QStringLiteral("Live run"), QColor(0xFFFF9800u), QStringLiteral("liveBadge"), this));
    column->addLayout(head);

    auto *chips = new QWidget(this);
    auto *flow = new FlowLayout(chips);
    flow->setContentsMargins(0, 4, 0, 0);
    flow->setSpacings(6, 6);
    if (job.switchModel)
        flow->addWidget(chip(job.switchLabel(), QStringLiteral("switchChip"), chips));
    flow->addWidget(chip(job.endpointFamilyLabel(), QStringLiteral("familyChip"), chips));
    const QString ip = job.switchIp;
    if (!ip.isEmpty()) {
        if (AvEndpointWebUrls::isLaunchable(ip)) {
            auto *button = new QPushButton(materialIcon(QStringLiteral("open_in_new"), colorScheme().primary, 16), ip, chips);
            button->setObjectName(QStringLiteral("ipChip"));
            setButtonKind(button, ButtonKind::compact);
            connect(button, &QPushButton::clicked, this, [button, ip] { AvIpWebLink::open(button, ip); });
            flow->addWidget(button);
        } else {
            flow->addWidget(chip(ip, QStringLiteral("ipChip"), chips));
        }
    }
    column->addWidget(chips);
}

} // namespace kelzo::provisioning
