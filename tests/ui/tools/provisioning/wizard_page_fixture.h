#pragma once

// The wizard page over one test instance: the real job registry and
// settings store, a switch and a subnet sweep in memory, the steady clock; helpers that open
// the page at a window size and wait until it has loaded.
#include "core/app/app_context.h"
#include "core/common/signal_latch.h"
#include "core/data/device_data.h"
#include "core/tools/provisioning/job_registry.h"
#include "core/tools/provisioning/wizard_test_access.h"
#include "support/sandbox.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "support/wait_task.h"
#include "ui/app/main_window.h"
#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QtTest>
#include <memory>

namespace kelzo::test {

// A load that waits until the test opens the gate.
inline QCoro::Task<std::optional<provisioning::ProvisionJob>> gatedLoad(std::shared_ptr<SignalLatch> gate,
                                                                        provisioning::JobRegistry *registry)
{
    if (!gate->isReleased())
        co_await qCoro(gate.get(), &SignalLatch::released);
    std::optional<provisioning::ProvisionJob> job = co_await registry->loadJob();
    co_return job;
}

class WizardPageFixture
{
public:
    WizardPageFixture() : m_registry(m_sandbox.context().settings(), m_sandbox.secrets())
    {
        waitTask(m_sandbox.context().devices().initDatabase());
    }

    AppContext &context() { return m_sandbox.context(); }
    provisioning::JobRegistry &registry() { return m_registry; }

    provisioning::AvBulkProvisionServices services()
    {
        provisioning::AvBulkProvisionServices s;
        s.jobs = provisioning::AvBulkProvisionJobStore::over(m_registry);
        s.settings = &context().settings();
        s.switchApis = m_switch.factory();
        s.makePoolSweep = MemoryPoolSweep::factory(m_poolSweeps);
        return s;
    }

    std::unique_ptr<provisioning::AvBulkProvisionWizardPage> page(QSize size, provisioning::AvBulkProvisionServices s,
                                                                  const QVariantMap &arguments = {})
    {
        auto page = std::make_unique<provisioning::AvBulkProvisionWizardPage>(context(), std::move(s), arguments);
        page->resize(size);
        page->show();
        return page;
    }
    std::unique_ptr<provisioning::AvBulkProvisionWizardPage> page(QSize size, const QVariantMap &arguments = {})
    {
        return page(size, services(), arguments);
    }

    // Replaces the job as a loaded one would.
    static void setJob(provisioning::AvBulkProvisionController &c, const provisioning::ProvisionJob &job)
    {
        provisioning::AvBulkProvisionControllerTestAccess::batchEdit(c, [&job](provisioning::ProvisionJob &j) { j = job; });
    }

    // Loaded, given the job and moved to the step, drawn; nullptr when it does not get there.
    std::unique_ptr<provisioning::AvBulkProvisionWizardPage> pageAt(QSize size, const provisioning::ProvisionJob &job,
                                                                    int step);

private:
    Sandbox m_sandbox;
    provisioning::JobRegistry m_registry;
    RecordingSwitch m_switch;
    std::shared_ptr<MemoryPoolSweep::Bench> m_poolSweeps = std::make_shared<MemoryPoolSweep::Bench>();
};

// The two window sizes every screen of the wizard is drawn at.
inline void addWindowRows()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("800x600") << QSize(800, 600);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

// Loaded, and drawn once since.
inline bool wizardReady(provisioning::AvBulkProvisionWizardPage *page)
{
    return QTest::qWaitFor([page] { return page->controller().isInitialized() && !page->isLoadingShown(); });
}

// The page has drawn what the controller says now.
inline bool wizardShows(provisioning::AvBulkProvisionWizardPage *page, int step)
{
    return QTest::qWaitFor([page, step] { return page->shownStep() == step && page->controller().step() == step; });
}

// The application's window at 800 x 600, shown.
inline std::unique_ptr<MainWindow> mainWindow(AppContext &context)
{
    auto window = std::make_unique<MainWindow>(context);
    window->resize(800, 600);
    window->show();
    return window;
}

// The wizard page once it is the top route; nullptr when it does not come.
inline provisioning::AvBulkProvisionWizardPage *wizardOn(Navigator *navigator)
{
    provisioning::AvBulkProvisionWizardPage *page = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (page = topPage<provisioning::AvBulkProvisionWizardPage>(navigator)) != nullptr; });
    return page;
}

// Opens the wizard's route in the window and waits until it has loaded.
inline provisioning::AvBulkProvisionWizardPage *openWizard(MainWindow &window)
{
    window.navigator()->pushNamed(QStringLiteral("/tools/av-bulk-provision"));
    provisioning::AvBulkProvisionWizardPage *page = wizardOn(window.navigator());
    return page && wizardReady(page) ? page : nullptr;
}

inline std::unique_ptr<provisioning::AvBulkProvisionWizardPage>
WizardPageFixture::pageAt(QSize size, const provisioning::ProvisionJob &job, int step)
{
    auto opened = page(size);
    if (!wizardReady(opened.get()))
        return nullptr;
    setJob(opened->controller(), job);
    opened->controller().goToStep(step);
    if (!wizardShows(opened.get(), step))
        return nullptr;
    return opened;
}

} // namespace kelzo::test
