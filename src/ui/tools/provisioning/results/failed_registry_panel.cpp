#include "ui/tools/provisioning/results/failed_registry_panel.h"

#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_link.h"
#include "ui/tools/provisioning/results/registry_status_look.h"
#include "ui/tools/provisioning/results/results_tinted_card.h"
#include "ui/widgets/detach_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace kelzo::provisioning {

QString FailedRegistryPanel::shortError(const QString &error)
{
    if (error.size() <= kErrorShown)
        return error;
    return error.left(kErrorShown) + QStringLiteral("…");
}

FailedRegistryPanel::FailedRegistryPanel(CommitStepController &commit, QWidget *parent)
    : QWidget(parent), m_commit(&commit)
{
    setObjectName(QStringLiteral("failedRegistryPanel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&commit, &CommitStepController::changed, this, &FailedRegistryPanel::refresh);
    refresh();
}

void FailedRegistryPanel::refresh()
{
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (!m_commit)
        return;
    CommitStepController &c = *m_commit;
    QList<DeviceRegistryEntry> failed;
    for (const DeviceRegistryEntry &e : c.job().registry)
        if (e.status == ProvisioningStatus::failed)
            failed.append(e);
    const ColorScheme scheme = colorScheme();
    if (failed.isEmpty()) {
        auto *card = new QFrame(this);
        card->setObjectName(QStringLiteral("noFailedCard"));
        setCard(card);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 14, 16, 14);
        auto *text = new QLabel(QStringLiteral("No failed devices in this job."), card);
        text->setObjectName(QStringLiteral("noFailedText"));
        setTextRole(text, TextRole::muted);
        inner->addWidget(text);
        m_content = card;
        m_column->addWidget(card);
        return;
    }
    QColor tint = scheme.errorContainer;
    tint.setAlphaF(0.25f);
    auto *card = new ResultsTintedCard(tint, std::nullopt, this);
    card->setObjectName(QStringLiteral("failedCard"));
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 12, 16, 12);
    inner->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Failed (%1)").arg(failed.size()), card);
    title->setObjectName(QStringLiteral("failedTitle"));
    // Bold by its font: a text role's style would override the colour.
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    setTextColor(title, scheme.error);
    inner->addWidget(title);
    const bool blocked = c.isRegistryMutationBlocked();
    if (blocked) {
        auto *note = new QLabel(QStringLiteral("Retry / remove unlocks when the run is not actively writing."), card);
        note->setObjectName(QStringLiteral("blockedNote"));
        note->setWordWrap(true);
        setTextRole(note, TextRole::muted);
        inner->addWidget(note);
    }
    QPointer<CommitStepController> controller = m_commit;
    if (failed.size() >= 2) {
        auto *clear = new QPushButton(QStringLiteral("Clear all failed"), card);
        clear->setObjectName(QStringLiteral("clearAllFailed"));
        clear->setEnabled(!blocked);
        connect(clear, &QPushButton::clicked, this, [this, controller] {
            if (controller)
                detachShown(this, controller->removeAllFailedRegistryEntries(), QStringLiteral("Clearing failed devices"));
        });
        inner->addWidget(clear, 0, Qt::AlignLeft);
    }
    for (const DeviceRegistryEntry &e : std::as_const(failed)) {
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("failedRow"));
        row->setProperty("entryId", e.id);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *head = new QHBoxLayout;
        head->setSpacing(4);
        auto *role = new QLabel(RegistryStatusLook::roleWord(e.role), row);
        setTextRole(role, TextRole::strong);
        head->addWidget(role);
        if (e.assignedIp) {
            head->addWidget(new QLabel(QStringLiteral("·"), row));
            head->addWidget(new AvIpLink(*e.assignedIp, TextSizes::bodyMedium, true, 14, row));
        }
        head->addStretch(1);
        text->addLayout(head);
        if (e.lastError && !e.lastError->isEmpty()) {
            auto *error = new QLabel(shortError(*e.lastError), row);
            error->setObjectName(QStringLiteral("failedError"));
            error->setWordWrap(true);
            QFont small = error->font();
            small.setPointSize(11);
            error->setFont(small);
            setTextColor(error, scheme.error);
            text->addWidget(error);
        }
        line->addLayout(text, 1);
        const QString id = e.id;
        auto *remove = new QPushButton(QStringLiteral("Remove"), row);
        remove->setObjectName(QStringLiteral("removeFailed"));
        auto *retry = new QPushButton(QStringLiteral("Retry"), row);
        retry->setObjectName(QStringLiteral("retryFailed"));
        for (QPushButton *b : {remove, retry}) {
            setButtonKind(b, ButtonKind::compact);
            b->setEnabled(!blocked);
            line->addWidget(b, 0, Qt::AlignVCenter);
        }
        connect(remove, &QPushButton::clicked, this, [this, controller, id] {
            if (controller)
                detachShown(this, controller->removeRegistryEntry(id), QStringLiteral("Removing a failed device"));
        });
        connect(retry, &QPushButton::clicked, this, [this, controller, id] {
            if (controller)
                detachShown(this, controller->retryFailedEntry(id), QStringLiteral("Retrying a failed device"));
        });
        inner->addWidget(row);
    }
    m_content = card;
    m_column->addWidget(card);
}

} // namespace kelzo::provisioning
