#include "ui/tools/provisioning/results/commit_step.h"

#include "core/common/error_text.h"
#include "core/tools/provisioning/wizard/commit_step_controller.h"
#include "ui/base/theme.h"
#include "ui/tools/provisioning/results/av_ip_web_link.h"
#include "ui/tools/provisioning/results/device_list_tag_dialog.h"
#include "ui/tools/provisioning/results/registry_counts.h"
#include "ui/tools/provisioning/results/results_palette.h"
#include "ui/tools/provisioning/results/results_tinted_card.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <utility>

namespace kelzo::provisioning {

namespace {

constexpr int kSeconds = AvIpWebLink::kWizardMessageSeconds;

// An outlined card headed by an icon and a title; the rest goes into `column`.
QFrame *headedCard(const QString &name, const QString &icon, const QString &text, QWidget *parent, QVBoxLayout *&column)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    setOutlined(card);
    column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto *row = new QHBoxLayout;
    auto *glyph = new QLabel(card);
    glyph->setPixmap(materialIconPixmap(icon, 20, colorScheme().primary, card->devicePixelRatioF()));
    row->addWidget(glyph);
    auto *title = new QLabel(text, card);
    setTextRole(title, TextRole::strong);
    row->addWidget(title, 1);
    column->addLayout(row);
    return card;
}

// The message bar on the error colour.
void showErrorBar(QWidget *context, const QString &text)
{
    showNSnackbar(context, text, kSeconds);
    if (QWidget *bar = pageMessageBar(context)) {
        bar->setProperty("tone", QStringLiteral("error"));
        bar->style()->unpolish(bar);
        bar->style()->polish(bar);
    }
}

} // namespace

CommitStep::CommitStep(CommitStepController &commit, QWidget *parent)
    : QWidget(parent), m_commit(commit)
{
    setObjectName(QStringLiteral("commitStep"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    m_complete = new ResultsTintedCard(ResultsPalette::goodCard(), std::nullopt, this);
    m_complete->setObjectName(QStringLiteral("jobCompleteCard"));
    auto *done = new QVBoxLayout(m_complete);
    done->setContentsMargins(20, 20, 20, 20);
    done->setSpacing(8);
    auto *celebration = new QLabel(m_complete);
    celebration->setPixmap(materialIconPixmap(QStringLiteral("celebration"), 48, ResultsPalette::verified(), devicePixelRatioF()));
    done->addWidget(celebration, 0, Qt::AlignHCenter);
    auto *doneTitle = new QLabel(QStringLiteral("Job complete"), m_complete);
    // Bold by its font: a text role's style would override the colour.
    QFont bold = doneTitle->font();
    bold.setBold(true);
    doneTitle->setFont(bold);
    setTextColor(doneTitle, ResultsPalette::goodInk());
    done->addWidget(doneTitle, 0, Qt::AlignHCenter);
    m_completeText = new QLabel(m_complete);
    m_completeText->setObjectName(QStringLiteral("jobCompleteText"));
    m_completeText->setAlignment(Qt::AlignCenter);
    m_completeText->setWordWrap(true);
    setTextColor(m_completeText, ResultsPalette::goodInk());
    done->addWidget(m_completeText);
    column->addWidget(m_complete);

    QVBoxLayout *save = nullptr;
    m_saveCard = headedCard(QStringLiteral("saveCard"), QStringLiteral("save"), QStringLiteral("Save switch configuration"), this, save);
    auto *until = new QLabel(QStringLiteral("Until you save, a switch reboot restores the previous config."), m_saveCard);
    until->setWordWrap(true);
    setTextRole(until, TextRole::muted);
    save->addWidget(until);
    m_stats = new QVBoxLayout;
    m_stats->setSpacing(4);
    const auto statRow = [this](const QString &label, QLabel *&value) {
        auto *row = new QWidget(m_saveCard);
        row->setObjectName(QStringLiteral("statRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *name = new QLabel(label, row);
        name->setObjectName(QStringLiteral("statLabel"));
        setTextRole(name, TextRole::strong);
        line->addWidget(name);
        line->addStretch(1);
        value = new QLabel(row);
        value->setObjectName(QStringLiteral("statValue"));
        line->addWidget(value);
        m_stats->addWidget(row);
        return row;
    };
    statRow(QStringLiteral("Provisioned"), m_provisioned);
    statRow(QStringLiteral("Verified"), m_verified);
    m_failedRow = statRow(QStringLiteral("Failed"), m_failed);
    statRow(QStringLiteral("Mode"), m_mode);
    save->addLayout(m_stats);
    column->addWidget(m_saveCard);

    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveToBootButton"));
    m_save->setAutoDefault(false);
    fillWhileEnabled(m_save, QStringLiteral("save"));
    connect(m_save, &QPushButton::clicked, this, [this] { detachShown(this, saveToBoot(), QStringLiteral("Saving to boot")); });
    column->addWidget(m_save);
    m_defer = new QPushButton(QStringLiteral("Defer save (I will save manually)"), this);
    m_defer->setObjectName(QStringLiteral("deferSaveButton"));
    m_defer->setAutoDefault(false);
    connect(m_defer, &QPushButton::clicked, this, [this] { detachShown(this, deferSave(), QStringLiteral("Deferring the save")); });
    column->addWidget(m_defer);

    QVBoxLayout *exporting = nullptr;
    m_exportCard = headedCard(QStringLiteral("exportCard"), QStringLiteral("playlist_add"), QStringLiteral("Add to device list"),
                              this, exporting);
    m_exportText = new QLabel(m_exportCard);
    m_exportText->setObjectName(QStringLiteral("exportText"));
    m_exportText->setWordWrap(true);
    setTextRole(m_exportText, TextRole::muted);
    exporting->addWidget(m_exportText);
    m_export = new QPushButton(materialIcon(QStringLiteral("home"), colorScheme().onSurface, 18),
                               QStringLiteral("Add to device list"), m_exportCard);
    m_export->setObjectName(QStringLiteral("addToDeviceListButton"));
    m_export->setAutoDefault(false);
    connect(m_export, &QPushButton::clicked, this,
            [this] { detachShown(this, addToDeviceList(), QStringLiteral("Adding to the device list")); });
    exporting->addWidget(m_export, 0, Qt::AlignLeft);
    column->addSpacing(8);
    column->addWidget(m_exportCard);

    m_hint = new QLabel(QStringLiteral("Click any device in the pipeline above for full registry details."), this);
    m_hint->setObjectName(QStringLiteral("commitHint"));
    m_hint->setWordWrap(true);
    setTextRole(m_hint, TextRole::muted);
    column->addWidget(m_hint);
    column->addStretch(1);
    refresh();
}

void CommitStep::setStat(QLabel *value, QWidget *row, int count, bool shown)
{
    value->setText(QString::number(count));
    row->setVisible(shown);
}

void CommitStep::refresh()
{
    const ProvisionJob &job = m_commit.job();
    const bool saved = job.savedToBoot;
    const bool preview = job.dryRun;
    const RegistryCounts counts = RegistryCounts::of(job.registry);
    m_complete->setVisible(saved);
    m_completeText->setText(preview ? QStringLiteral("Preview finished. No switch changes were saved.")
                                    : QStringLiteral("Switch configuration saved to boot."));
    m_saveCard->setVisible(!saved);
    m_save->setVisible(!saved);
    m_defer->setVisible(!saved);
    setStat(m_provisioned, m_provisioned->parentWidget(), counts.provisioned, true);
    setStat(m_verified, m_verified->parentWidget(), counts.verified, true);
    setStat(m_failed, m_failedRow, counts.failed, counts.failed >= 1);
    m_mode->setText(preview ? QStringLiteral("Preview (simulated save)") : QStringLiteral("Live"));
    m_save->setText(preview ? QStringLiteral("Complete preview job") : QStringLiteral("Save to boot"));
    const bool canSave = job.verificationPassed && !saved && !m_busy;
    m_save->setEnabled(canSave);
    m_defer->setEnabled(canSave);
    const bool switchMode = job.portIsolationMode == PortIsolationMode::switchAutomated;
    m_exportCard->setVisible(switchMode && m_commit.canExportToDeviceList());
    m_exportText->setText(m_commit.exportsIp681MatrixToDeviceList() ? QStringLiteral("Adds an IP681 matrix from this job.")
                                                                        : QStringLiteral("Adds a switch entry from the port plan."));
    m_export->setEnabled(job.verificationPassed && !m_busy);
    m_hint->setVisible(!job.registry.isEmpty() && !saved);
}

QList<std::pair<QString, QString>> CommitStep::statRows() const
{
    QList<std::pair<QString, QString>> out;
    for (int i = 0; i < m_stats->count(); ++i) {
        QWidget *row = m_stats->itemAt(i)->widget();
        if (!row || row->isHidden())
            continue;
        out.append({row->findChild<QLabel *>(QStringLiteral("statLabel"))->text(),
                    row->findChild<QLabel *>(QStringLiteral("statValue"))->text()});
    }
    return out;
}

QCoro::Task<void> CommitStep::saveToBoot()
{
    QPointer<CommitStep> self(this);
    const bool preview = m_commit.job().dryRun;
    auto *dialog = new ConfirmationDialog(preview ? QStringLiteral("Mark preview job complete? (No switch save in preview mode)")
                                                  : QStringLiteral("Save switch configuration to boot? This persists port and "
                                                                   "VLAN changes."),
                                          window());
    const int answer = co_await execAsync(dialog);
    if (answer != QDialog::Accepted || !self || !self->isVisible())
        co_return;
    m_busy = true;
    refresh();
    bool saved = false;
    std::optional<QString> failure;
    try {
        saved = co_await m_commit.saveToBoot(false);
    } catch (const std::exception &e) {
        failure = errorText(e);
    }
    if (!self)
        co_return;
    m_busy = false;
    refresh();
    if (!isVisible())
        co_return;
    if (saved) {
        showNSnackbar(this, preview ? QStringLiteral("Preview job marked complete") : QStringLiteral("Saved to boot"), kSeconds);
        co_return;
    }
    const QString reason =
        failure.value_or(m_commit.saveToBootMessage().value_or(QStringLiteral("Save to boot was refused")));
    showErrorBar(this, QStringLiteral("Switch configuration not saved: ") + reason);
}

QCoro::Task<void> CommitStep::deferSave()
{
    QPointer<CommitStep> self(this);
    co_await m_commit.saveToBoot(true);
    if (self && self->isVisible())
        showNSnackbar(self, QStringLiteral("Noted — save deferred"), kSeconds);
}

QCoro::Task<void> CommitStep::addToDeviceList()
{
    QPointer<CommitStep> self(this);
    auto *dialog = new DeviceListTagDialog(m_commit.suggestedDeviceListTag(), window());
    QPointer<DeviceListTagDialog> asked(dialog);
    // Read before execAsync deletes the dialog.
    auto tag = std::make_shared<QString>();
    connect(dialog, &QDialog::accepted, this, [asked, tag] {
        if (asked)
            *tag = asked->tag();
    });
    const int answer = co_await execAsync(dialog);
    if (answer != QDialog::Accepted || !self || !self->isVisible())
        co_return;
    m_busy = true;
    refresh();
    const ProvisionDeviceListImportResult result = co_await m_commit.addToDeviceList(*tag);
    if (!self)
        co_return;
    m_busy = false;
    refresh();
    if (!isVisible())
        co_return;
    if (result.failed > 0 || result.imported == 0) {
        showErrorBar(this, result.messages.join(QLatin1Char('\n')));
        co_return;
    }
    showNSnackbar(this, QStringLiteral("Added ") + result.addedTags.join(QStringLiteral(", ")) + QStringLiteral(" to the device list."),
                  kSeconds);
}

} // namespace kelzo::provisioning
