#pragma once

// What the tests of the wizard's result screens share: a URL opener that
// records (and may refuse) what it is asked to open, a page inside a
// navigator over the test instance so the links find it, and the wizard page
// over the in-memory switch and units with a run guard and the device list.
#include "core/tools/provisioning/provision_job_device_list_exporter.h"
#include "core/tools/provisioning/provisioning_run_guard.h"
#include "platform/platform_services.h"
#include "platform/services.h"
#include "support/recording_url_opener.h"
#include "ui/base/navigator.h"
#include "ui/tools/provisioning/results/manual_provisioning_guide_card.h"
#include "ui/tools/provisioning/wizard_page_fixture.h"
#include "ui/widgets/message_bars.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kelzo::test {

// One page in a navigator's stack, shown at a size, with a column to put widgets in.
class NavigatorHost
{
public:
    NavigatorHost(AppContext &context, QSize size) : m_navigator(context, &m_stack)
    {
        m_page = new QWidget;
        m_page->setObjectName(QStringLiteral("resultsTestPage"));
        m_column = new QVBoxLayout(m_page);
        m_stack.addWidget(m_page);
        m_stack.resize(size);
        m_stack.show();
    }
    QWidget *page() const { return m_page; }
    QStackedWidget &window() { return m_stack; }
    template <typename W>
    W *add(W *widget)
    {
        // The layout shows it on the next turn, unless it hid itself.
        m_column->addWidget(widget);
        return widget;
    }
    void finish() { m_column->addStretch(1); }

private:
    QStackedWidget m_stack;
    Navigator m_navigator;
    QWidget *m_page = nullptr;
    QVBoxLayout *m_column = nullptr;
};

// The page's message bar text, empty while none shows.
inline QString messageBarText(QWidget *context)
{
    QWidget *bar = pageMessageBar(context);
    if (!bar)
        return QString();
    auto *text = bar->findChild<QLabel *>(QStringLiteral("messageText"));
    return text ? text->text() : QString();
}

// The wizard page's services over the fixture's switch, the units of `units`
// and the instance's device list.
inline provisioning::AvBulkProvisionServices resultServices(WizardPageFixture &f, RecordingEndpoints &units,
                                                            provisioning::ProvisioningRunGuard &guard)
{
    provisioning::AvBulkProvisionServices s = f.services();
    s.orchestrator.endpoints = units.factory();
    s.orchestrator.settleDelay = std::chrono::milliseconds(0);
    s.orchestrator.guard = &guard;
    s.orchestrator.addressProbe = [](QString ip) { return FactoryBench::nothingAnswers(std::move(ip)); };
    AppContext *context = &f.context();
    s.importToDeviceList = [context](provisioning::ProvisionJob job, QString tag) {
        return provisioning::ProvisionJobDeviceListExporter::importToDeviceList(*context, std::move(job), std::move(tag));
    };
    return s;
}

// A manual job of the line without a port-plan template.
inline provisioning::ProvisionJob guideJob(provisioning::EndpointProductLine line, bool planTemplate = false)
{
    provisioning::ProvisionJob job(QStringLiteral("71"), std::nullopt, line);
    job.portIsolationMode = provisioning::PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = planTemplate;
    return job;
}

// The cabling guide before a run of such a job.
inline provisioning::ManualProvisioningGuideCard::Inputs guideBeforeRun(provisioning::EndpointProductLine line)
{
    provisioning::ManualProvisioningGuideCard::Inputs in;
    in.job = guideJob(line);
    in.variant = provisioning::ManualGuideVariant::beforeRun;
    return in;
}

} // namespace kelzo::test
