// The wizard page's moves: opening and the resume question, Continue, Back,
// step taps, the results confirmation, a new job and the guarded exit.
#include "ui/tools/provisioning/av_bulk_provision_wizard_page.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/setup_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/job_setup_step.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/question_frame.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

namespace {

const QString kBlocked = QStringLiteral("Stop auto bench, provisioning, or scan first.");

// Keeps a dialog open until one of its buttons answers it.
class AnswerOnly : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return true;
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return false;
    }
};

// Stops the work the page guards, unless the page has gone meanwhile.
QCoro::Task<void> abortWhileShown(QPointer<AvBulkProvisionWizardPage> page)
{
    if (!page)
        co_return;
    const std::function<QCoro::Task<void>()> abort = page->runActions().abortProvisioningAndWait;
    if (abort)
        co_await abort();
}

QDialog *question(QWidget *context, const QString &name, const QString &title, const QString &text,
                  const QString &accept, const QString &reject, DialogTone tone = DialogTone::plain)
{
    const QuestionFrame frame = questionFrame(context, name, title, text);
    const DialogButtons buttons = addDialogButtons(frame.dialog, frame.column, accept, reject, tone);
    QObject::connect(buttons.accept, &QPushButton::clicked, frame.dialog, &QDialog::accept);
    return frame.dialog;
}

} // namespace

QCoro::Task<void> AvBulkProvisionWizardPage::start(QVariantMap arguments)
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    co_await m_controller->initialize();
    if (!self)
        co_return;
    bool resumed = false;
    if (m_controller->resumePending()) {
        const bool answer = co_await askResume();
        if (!self)
            co_return;
        resumed = answer;
    }
    if (resumed)
        co_return;
    const QVariant value = arguments.value(QStringLiteral("switchIp"));
    if (value.typeId() != QMetaType::QString)
        co_return;
    const QString ip = value.toString().trimmed();
    if (!ip.isEmpty())
        m_controller->setup().setSwitchIp(ip);
}

QCoro::Task<bool> AvBulkProvisionWizardPage::askResume()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    const ProvisionJob &job = m_controller->job();
    const QString stepTitle = AvBulkProvisionWizard::stepTitle(AvBulkProvisionWizard::suggestedStepForJob(job));
    const QString text = AvBulkProvisionWizard::resumeSummary(job) + QStringLiteral("\nContinue at \u201c") +
                         stepTitle + QStringLiteral("\u201d, or start fresh.");
    const QuestionFrame frame = questionFrame(this, QStringLiteral("resumeDialog"), QStringLiteral("Resume saved job?"), text);
    auto *icon = new QLabel(frame.dialog);
    icon->setPixmap(materialIconPixmap(QStringLiteral("history"), 28, colorScheme().primary, devicePixelRatioF()));
    frame.column->insertWidget(0, icon);
    const DialogButtons buttons =
        addDialogButtons(frame.dialog, frame.column, QStringLiteral("Resume"), QStringLiteral("Start new job"));
    buttons.accept->setObjectName(QStringLiteral("resumeButton"));
    buttons.reject->setObjectName(QStringLiteral("startNewButton"));
    QDialog *dialog = frame.dialog;
    connect(buttons.accept, &QPushButton::clicked, dialog, &QDialog::accept);
    connect(buttons.reject, &QPushButton::clicked, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    dialog->installEventFilter(new AnswerOnly(dialog));
    const int answer = co_await execAsync(dialog);
    if (!self)
        co_return false;
    if (answer == QDialog::Accepted) {
        m_controller->confirmResume();
        co_return true;
    }
    co_await m_controller->declineResumeAndStartNew();
    co_return false;
}

QCoro::Task<bool> AvBulkProvisionWizardPage::resultsConfirmed(int target)
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    const bool needed = m_run.shouldConfirmProvisionResults && m_run.shouldConfirmProvisionResults() &&
                        m_controller->step() == 4 && target > 4;
    if (!needed)
        co_return true;
    const int answer = co_await askResultsLookRight();
    if (!self || answer != QDialog::Accepted)
        co_return false;
    if (m_run.acknowledgeProvisionResults)
        co_await m_run.acknowledgeProvisionResults();
    co_return bool(self);
}

QCoro::Task<void> AvBulkProvisionWizardPage::continueFromStep()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    AvBulkProvisionWizard &c = *m_controller;
    if (!c.isInitialized() || c.resumePending())
        co_return;
    const int step = c.step();
    if (c.job().dryRun && step == 3 && m_run.preparePreviewAdvanceTowardVerify) {
        co_await m_run.preparePreviewAdvanceTowardVerify();
        if (!self)
            co_return;
    }
    if (c.blocksWizardExit()) {
        showNSnackbar(this, kBlocked);
        co_return;
    }
    if (!c.validateStep(step)) {
        // A missing switch model or address is marked at its field too, which takes the focus.
        if (auto *setup = qobject_cast<JobSetupStep *>(stepWidget()); setup && step == 0)
            setup->markMissingField(c.validationHint(step));
        showNSnackbar(this, c.validationHint(step));
        co_return;
    }
    if (AvBulkProvisionWizard::isWizardLastStep(c.job(), step))
        co_return;
    const int target = AvBulkProvisionWizard::nextWizardStep(c.job(), step);
    const bool confirmed = co_await resultsConfirmed(target);
    if (!self || !confirmed)
        co_return;
    co_await moveFrom(step, target);
}

QCoro::Task<void> AvBulkProvisionWizardPage::back()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    if (m_controller->step() == 0)
        co_return;
    if (m_controller->blocksWizardExit()) {
        const std::function<QCoro::Task<void>()> abort = [self] { return abortWhileShown(self); };
        const QString message = QStringLiteral("Provisioning, bench automation, or subnet sweep is active. Go back anyway?");
        const bool stopped = co_await showConfirmationModal(this, message, abort);
        if (!self || !stopped)
            co_return;
    }
    if (!self)
        co_return;
    const int step = m_controller->step();
    co_await moveFrom(step, AvBulkProvisionWizard::previousWizardStep(m_controller->job(), step));
}

QCoro::Task<void> AvBulkProvisionWizardPage::tapStep(int position)
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    const int step = m_shownStep;
    const int target = AvBulkProvisionWizard::rawStepAtDisplayIndex(m_controller->job(), position);
    if (m_controller->job().dryRun && step == 3 && target > 3 && m_run.preparePreviewAdvanceTowardVerify) {
        co_await m_run.preparePreviewAdvanceTowardVerify();
        if (!self)
            co_return;
    }
    if (m_controller->blocksWizardExit())
        co_return;
    const bool confirmed = co_await resultsConfirmed(target);
    if (!self || !confirmed)
        co_return;
    co_await moveFrom(step, target);
}

QCoro::Task<void> AvBulkProvisionWizardPage::moveFrom(int step, int target)
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    if (step == 3 && target != 3) {
        co_await m_controller->prepareLeaveRunStep();
        if (!self)
            co_return;
    }
    m_controller->goToStep(target);
}

QCoro::Task<int> AvBulkProvisionWizardPage::askResultsLookRight()
{
    const bool manual = m_controller->job().portIsolationMode == PortIsolationMode::manualPhysical;
    const QString summary = m_run.provisionResultsSummary ? m_run.provisionResultsSummary() : QString();
    QDialog *dialog = question(this, QStringLiteral("resultsDialog"), QStringLiteral("Looks right?"), summary,
                               manual ? QStringLiteral("Finish") : QStringLiteral("Continue"), QStringLiteral("Back"));
    return execAsync(dialog);
}

QCoro::Task<void> AvBulkProvisionWizardPage::confirmResults()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    if (!m_controller->validateStep(4)) {
        showNSnackbar(this, QStringLiteral("Finish verification first."));
        co_return;
    }
    const int answer = co_await askResultsLookRight();
    if (!self || answer != QDialog::Accepted)
        co_return;
    if (m_run.finishVerifiedJobWithoutCommit) {
        co_await m_run.finishVerifiedJobWithoutCommit();
        if (!self)
            co_return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
    showGreenSnackbar(QStringLiteral("Job complete\nVerification confirmed."));
}

QCoro::Task<void> AvBulkProvisionWizardPage::startNewJobAsked()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    if (m_controller->blocksWizardExit())
        co_return;
    QDialog *dialog = question(this, QStringLiteral("startNewJobDialog"), QStringLiteral("Start new job?"),
                               QStringLiteral("Clear the current port plan, provisioned devices, and saved job state. This "
                                              "does not change your home device list or switch hardware until you run a "
                                              "live job."),
                               QStringLiteral("Start new job"), QStringLiteral("Cancel"), DialogTone::destructive);
    const int answer = co_await execAsync(dialog);
    if (!self || answer != QDialog::Accepted)
        co_return;
    co_await m_controller->startNewJob();
    if (!self)
        co_return;
    showNSnackbar(this, QStringLiteral("New job started"));
}

QCoro::Task<void> AvBulkProvisionWizardPage::leaveGuarded()
{
    QPointer<AvBulkProvisionWizardPage> self(this);
    if (m_asking)
        co_return;
    m_asking = true;
    const std::function<QCoro::Task<void>()> abort = [self] { return abortWhileShown(self); };
    const QString message =
        QStringLiteral("Provisioning, bench automation, or subnet sweep is active. Stop and leave the wizard?");
    const bool stopped = co_await showConfirmationModal(this, message, abort);
    if (!self)
        co_return;
    m_asking = false;
    if (!stopped)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

} // namespace kelzo::provisioning
