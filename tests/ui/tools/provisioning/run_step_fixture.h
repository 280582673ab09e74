#pragma once

// The wizard page at its Run step over a switch, units and factory
// addresses in memory (the controller's own test fixture), on the steady
// clock: the jobs the run tests use and the widgets they look for.
#include "core/tools/provisioning/wizard_test_access.h"
#include "ui/tools/provisioning/wizard_page_fixture.h"
#include "support/test_env.h"
#include "support/ui/widget_steps.h"
#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"
#include "ui/tools/provisioning/av_wizard_elided_label.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/av_ip_link_text.h"
#include "ui/tools/provisioning/run_step.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QtTest>
#include <functional>
#include <memory>

namespace kelzo::test {

// Six ports, 3 to 6 the uplinks unless said otherwise; an encoder on port 1
// and a decoder on port 2; two addresses in each pool.
inline provisioning::ProvisionJob runStepJob(bool preview, QList<int> critical = {3, 4, 5, 6})
{
    using namespace provisioning;
    ProvisionJob job = switchIsolatedJob(QStringLiteral("71"), SwitchModel::kv735, 6, std::move(critical),
                                         QStringLiteral("10.0.0.9"));
    job.portPlan[0].role = PortPlanRole::encoder;
    job.portPlan[1].role = PortPlanRole::decoder;
    job.ipPools = IpPoolConfig::of({"10.8.0.10", "10.8.0.11", "10.8.1.10", "10.8.1.11"});
    job.macSalt = 0;
    job.dryRun = preview;
    return job;
}

// A manual cabling job that follows its port plan.
inline provisioning::ProvisionJob manualPlanJob()
{
    provisioning::ProvisionJob job = runStepJob(true);
    job.portIsolationMode = provisioning::PortIsolationMode::manualPhysical;
    job.usePortPlanTemplate = true;
    return job;
}

class RunStepFixture
{
public:
    WizardFixture &wizard() { return m_wizard; }

    provisioning::AvBulkProvisionServices services()
    {
        provisioning::AvBulkProvisionServices s = m_wizard.services();
        s.clock.reset();
        return s;
    }

    // Loaded, given the job, at the step and drawn; nullptr when it does not get there.
    // `prepare` is given the page before it moves to the step.
    std::unique_ptr<provisioning::AvBulkProvisionWizardPage>
    pageAt(QSize size, const provisioning::ProvisionJob &job, int step = 3,
           const std::function<void(provisioning::AvBulkProvisionWizardPage &)> &prepare = {})
    {
        auto page = std::make_unique<provisioning::AvBulkProvisionWizardPage>(m_wizard.context(), services(), QVariantMap());
        if (prepare)
            prepare(*page);
        page->resize(size);
        page->show();
        provisioning::AvBulkProvisionWizardPage *p = page.get();
        if (!QTest::qWaitFor([p] { return p->controller().isInitialized() && !p->isLoadingShown(); }))
            return nullptr;
        if (p->controller().resumePending())
            p->controller().confirmResume();
        provisioning::AvBulkProvisionControllerTestAccess::batchEdit(
            p->controller(), [&job](provisioning::ProvisionJob &j) { j = job; });
        p->controller().goToStep(step);
        if (!QTest::qWaitFor([p, step] { return p->shownStep() == step && p->controller().step() == step; }))
            return nullptr;
        return page;
    }

    // Ends the switch session the test opened, then the page, before the fakes go.
    void close(std::unique_ptr<provisioning::AvBulkProvisionWizardPage> &page)
    {
        if (!page)
            return;
        m_wizard.switchFake().failWith = nullptr;
        provisioning::AvBulkProvisionController &c = page->controller();
        if (c.isRunning()) {
            waitTask(c.run().abortProvisioning());
            m_wizard.saveHold().release();
            (void)QTest::qWaitFor([&c] { return !c.isRunning(); }, kPeerWait_ms);
        }
        waitTask(c.review().closeReviewPortWatch());
        page.reset();
    }

private:
    WizardFixture m_wizard;
};

inline provisioning::RunStep *runStepOf(provisioning::AvBulkProvisionWizardPage *page)
{
    return qobject_cast<provisioning::RunStep *>(page->stepWidget());
}

// The step's shown widget of that name and class, once the page has drawn it:
// a card rebuilt a moment ago is visible before its layout gives it a size,
// and a click on it then would land on whatever lies beneath.
template <typename T = QWidget>
T *shownIn(QWidget *root, const QString &name)
{
    T *found = nullptr;
    (void)QTest::qWaitFor([&] {
        found = nullptr;
        for (T *w : root->findChildren<T *>(name))
            if (w->isVisibleTo(root) && !w->size().isEmpty())
                found = w;
        return found != nullptr;
    });
    return found;
}

// The shown widget of that name now, without waiting; nullptr when none.
template <typename T = QWidget>
T *shownNow(QWidget *root, const QString &name)
{
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Clicks the button of that name once it is shown and enabled; false when it does not get there.
inline bool press(QWidget *root, const QString &name)
{
    QAbstractButton *button = nullptr;
    (void)QTest::qWaitFor([&] {
        button = shownNow<QAbstractButton>(root, name);
        return button && button->isEnabled();
    });
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// The text of the shown label of that name now (the whole text of a cut one); empty when none.
inline QString labelText(QWidget *root, const QString &name)
{
    auto *label = shownNow<QLabel>(root, name);
    if (auto *elided = qobject_cast<provisioning::AvWizardElidedLabel *>(label))
        return elided->fullText();
    return label ? label->text() : QString();
}

// A line as it reads: a label's (whole) text, an address link's address, or
// the pieces of a row of them joined in their order.
inline QString lineTextOf(const QWidget *line)
{
    if (auto *elided = qobject_cast<const provisioning::AvWizardElidedLabel *>(line))
        return elided->fullText();
    if (auto *label = qobject_cast<const QLabel *>(line))
        return label->text();
    if (auto *link = qobject_cast<const provisioning::AvIpLink *>(line))
        return link->address();
    if (auto *text = qobject_cast<const provisioning::AvIpLinkText *>(line))
        return text->text();
    QString out;
    std::function<void(const QLayout *)> walk = [&](const QLayout *layout) {
        for (int i = 0; layout && i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget())
                out += lineTextOf(item->widget());
            else
                walk(item->layout());
        }
    };
    walk(line ? line->layout() : nullptr);
    return out;
}

// The shown line of that name as it reads now; empty when none.
inline QString lineText(QWidget *root, const QString &name)
{
    const QWidget *line = shownNow(root, name);
    return line ? lineTextOf(line) : QString();
}

// The address link inside the shown line of that name now; nullptr when none.
inline provisioning::AvIpLink *linkIn(QWidget *root, const QString &name)
{
    QWidget *line = shownNow(root, name);
    return line ? line->findChild<provisioning::AvIpLink *>() : nullptr;
}

// The second line of a cockpit's entry tile.
inline QString tileSubtitle(QWidget *root, const QString &name)
{
    QWidget *tile = shownIn(root, name);
    if (!tile)
        return QString();
    auto *line = tile->findChild<provisioning::AvWizardElidedLabel *>();
    return line ? line->fullText() : QString();
}

} // namespace kelzo::test
