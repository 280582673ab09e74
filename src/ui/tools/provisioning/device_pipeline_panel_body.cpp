#include "ui/tools/provisioning/device_pipeline_panel_body.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/device_journey_tile.h"
#include "ui/tools/provisioning/device_pipeline_summary.h"
#include "ui/tools/provisioning/pipeline_stage_rail.h"
#include "ui/tools/provisioning/run_card_parts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace kelzo::provisioning {

DevicePipelinePanelBody::DevicePipelinePanelBody(AvBulkProvisionWizard &controller, bool compact, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_compact(compact)
{
    setObjectName(QStringLiteral("devicePipelinePanelBody"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(compact ? 4 : 6);
    refresh();
}

bool DevicePipelinePanelBody::isActiveTile(const AvBulkProvisionWizard &controller, const DeviceJourneyView &journey,
                                           bool sequenceNumbering)
{
    if (sequenceNumbering)
        return journey.stage == DeviceJourneyStage::provisioning;
    return controller.run().activePort() == journey.port && controller.isRunning();
}

QString DevicePipelinePanelBody::emptyHint(const AvBulkProvisionWizard &controller, bool sequenceNumbering)
{
    if (controller.step() < 2)
        return QString();
    if (!sequenceNumbering)
        return QStringLiteral("Assign encoder or decoder ports to track them here.");
    return controller.job().registry.isEmpty() ? QStringLiteral("Provisioned units will show here as they land.")
                                               : QStringLiteral("Open for unit status.");
}

void DevicePipelinePanelBody::refresh()
{
    clearLayoutItems(m_column);
    const bool sequence = DevicePipelineSummary::usesSequenceNumbering(m_controller);
    const QList<DeviceJourneyView> journeys = m_controller.deviceJourneys();
    if (journeys.isEmpty()) {
        const QString hint = emptyHint(m_controller, sequence);
        if (!hint.isEmpty()) {
            QLabel *line = runLabel(hint, TextRole::muted, this);
            line->setObjectName(QStringLiteral("emptyPipelineHint"));
            m_column->addWidget(line);
        }
        return;
    }
    m_column->addWidget(new PipelineStageRail(m_controller.journeyStageCounts(), m_compact, this));
    const ProvisionJob &job = m_controller.job();
    QPointer<DevicePipelinePanelBody> self(this);
    for (const DeviceJourneyView &j : journeys) {
        DeviceJourneyTile::Inputs in;
        in.journey = j;
        in.networkLine = j.networkSubtitle(job);
        in.active = isActiveTile(m_controller, j, sequence);
        in.compact = m_compact;
        in.sequenceNumbering = sequence;
        const int port = j.port;
        in.onTap = [self, port] {
            if (self)
                self->openLatestEntry(port);
        };
        m_column->addWidget(new DeviceJourneyTile(std::move(in), this));
    }
    m_column->addSpacing(8);
}

void DevicePipelinePanelBody::openLatestEntry(int port)
{
    if (!m_opener)
        return;
    const QList<DeviceRegistryEntry> &registry = m_controller.job().registry;
    for (auto it = registry.crbegin(); it != registry.crend(); ++it)
        if (it->port == port) {
            m_opener(*it, DevicePipelineSummary::usesSequenceNumbering(m_controller));
            return;
        }
}

QList<DeviceJourneyTile *> DevicePipelinePanelBody::tiles() const
{
    return findChildren<DeviceJourneyTile *>(Qt::FindDirectChildrenOnly);
}

DeviceJourneyTile *DevicePipelinePanelBody::tileFor(int port) const
{
    for (DeviceJourneyTile *tile : tiles())
        if (tile->journey().port == port)
            return tile;
    return nullptr;
}

} // namespace kelzo::provisioning
