#include "ui/tools/provisioning/bench/bench_troubleshooting_card.h"

#include "core/tools/provisioning/bench/bench_error_classifier.h"
#include "core/tools/provisioning/bench/bench_recovery_guide.h"
#include "ui/tools/provisioning/bench/bench_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelzo::provisioning {

BenchTroubleshootingCard::BenchTroubleshootingCard(const ProvisionJob &job, const std::optional<QString> &errorText,
                                                   QWidget *parent)
    : AvWizardExpandableSection(QStringLiteral("Troubleshooting"), BenchErrorClassifier::headlineForError(errorText),
                                parent)
{
    // The class follows from the text alone; the job decides only whether the run step shows the card.
    Q_UNUSED(job)
    setObjectName(QStringLiteral("benchTroubleshootingCard"));
    m_bullets = BenchRecoveryGuide::bulletsFor(BenchErrorClassifier::classify(errorText));
    for (const QString &bullet : std::as_const(m_bullets))
        bodyLayout()->addWidget(BenchText::line(QStringLiteral("• ") + bullet, TextRole::body, body(),
                                                QStringLiteral("troubleshootingBullet")));
    setExpanded(true);
}

} // namespace kelzo::provisioning
