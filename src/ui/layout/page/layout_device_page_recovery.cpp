// The layout recovery of the layout device page: the count of what is broken
// in the layout, the banner and the question that offer the checklist, and
// the checklist itself, whose repairs come back as one edit.
#include "ui/layout/page/layout_device_page.h"

#include "core/app/app_context.h"
#include "core/data/app_data.h"
#include "core/layout/analysis/layout_integrity_analyzer.h"
#include "ui/layout/page/layout_operation_page.h"
#include "ui/layout/recovery/layout_recovery_wizard.h"
#include "ui/layout/shared/layout_page_dialogs.h"
#include "ui/widgets/confirmation_dialog.h"

#include <QDialog>
#include <QTimer>

namespace kelzo::layout {

qsizetype LayoutDevicePage::recoveryIssueCount() const
{
    if (m_loading || !m_document)
        return 0;
    const LayoutReadReport &report = m_document->readReport();
    const LayoutIssues loadIssues = report.hadStoredLayout ? report.issues : LayoutIssues();
    return mergeLoadAndIntegrityIssues(loadIssues, m_document->layout(), *m_device).size();
}

QCoro::Task<> LayoutDevicePage::offerRecoveryOnLoad()
{
    const QPointer<LayoutDevicePage> self(this);
    const qsizetype count = recoveryIssueCount();
    if (count == 0 || !available(QStringLiteral("layoutRecovery")))
        co_return;
    const int answer = co_await execAsync(layoutQuestionDialog(
        window(), QStringLiteral("layoutIssuesDialog"), QStringLiteral("Layout issues detected"),
        QStringLiteral("This layout has %1 issue(s) (broken references or recovered JSON). Open the recovery checklist?")
            .arg(count),
        QStringLiteral("Open recovery"), QStringLiteral("Not now")));
    if (!self || answer != QDialog::Accepted)
        co_return;
    co_await openLayoutRecovery();
}

void LayoutDevicePage::refreshBanner()
{
    if (m_loading || !m_document) {
        m_banner->hide();
        return;
    }
    const qsizetype count = recoveryIssueCount();
    m_bannerText->setText(QStringLiteral("Layout has %1 issue(s). Open recovery to fix or scrap broken parts.").arg(count));
    m_banner->setVisible(count > 0 && !m_bannerDismissed && available(QStringLiteral("layoutRecovery")));
}

QCoro::Task<> LayoutDevicePage::refreshBannerFlag()
{
    const QPointer<LayoutDevicePage> self(this);
    const bool dismissed =
        co_await context().settings().getBool(AppDataKeys::kv2LayoutHelperBannerDismissedKey(recordId(m_device->item)));
    if (!self)
        co_return;
    m_bannerDismissed = dismissed;
    refreshBanner();
}

QCoro::Task<> LayoutDevicePage::dismissBanner(bool dismissed)
{
    const QPointer<LayoutDevicePage> self(this);
    co_await context().settings().setBool(AppDataKeys::kv2LayoutHelperBannerDismissedKey(recordId(m_device->item)),
                                          dismissed);
    if (!self)
        co_return;
    m_bannerDismissed = dismissed;
    refreshBanner();
}

QCoro::Task<> LayoutDevicePage::openLayoutRecovery()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document || !available(QStringLiteral("layoutRecovery")))
        co_return;
    m_document->beginSession();
    const std::shared_ptr<LayoutDocument> document = m_document;
    const LayoutReadReport &report = document->readReport();
    // The page repairs a copy; what it leaves is taken over once, as one edit
    // the session's discard takes back.
    const std::shared_ptr<LayoutModel> draft = document->draft();
    LayoutRecoveryInputs inputs;
    inputs.layout = draft;
    inputs.device = m_device;
    inputs.loadIssues = report.hadStoredLayout ? report.issues : LayoutIssues();
    inputs.storedRawJson = report.storedJsonText;
    inputs.strictLoadError = report.strictErrorText;
    inputs.lenientLoadUsed = report.usedLenientReader || report.storedJsonInvalid;
    const std::optional<LayoutRecoveryFocusTarget> target = co_await showLayoutRecoveryWizard(this, std::move(inputs));
    if (!self || document != m_document)
        co_return;
    if (document->differsFrom(*draft)) {
        // Repairs of a layout no reader accepted are the user's choice to write over it.
        if (document->isUnreadable())
            document->replaceUnreadable();
        document->commitDraft(std::move(*draft));
    }
    if (target && target->pageId)
        goToOperationPage(*target->pageId);
    // After the page change above has shown the target's page.
    if (target && !target->componentId.isEmpty())
        QTimer::singleShot(0, this, [this, id = target->componentId] {
            if (LayoutOperationPage *view = pageView())
                view->focusComponentForRecovery(id);
        });
    refreshChrome();
}

} // namespace kelzo::layout
