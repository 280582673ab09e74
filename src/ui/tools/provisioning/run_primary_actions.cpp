#include "ui/tools/provisioning/run_primary_actions.h"

#include "core/tools/provisioning/provisioning_rules.h"
#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/run_step_controller.h"
#include "ui/tools/provisioning/run_card_parts.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/detach_shown.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelzo::provisioning {

RunPrimaryActions::RunPrimaryActions(AvBulkProvisionWizard &controller, Inputs in, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("runPrimaryActions"));
    const ProvisionJob &job = controller.job();
    const bool running = controller.isRunning();
    const bool adHoc = PortIsolation::usesAdHocManualProvisioning(job.portIsolationMode, job.usePortPlanTemplate);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (adHoc && in.bench) {
        hide();
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (adHoc) {
        column->addWidget(runLabel(QStringLiteral("Connect one device at a time, then choose its role."), TextRole::muted, this));
        const auto add = [&](DeviceRole role, const QString &word, const QString &icon, const QString &name) {
            const QString text = running ? QStringLiteral("Working…")
                                         : job.dryRun ? QStringLiteral("Add %1 (preview)").arg(word)
                                                      : QStringLiteral("Add %1").arg(word);
            QPushButton *button = runButton(text, icon, RunButtonKind::tonal, name, this);
            button->setEnabled(!running);
            const std::function<void(DeviceRole)> onAdd = in.onAdd;
            connect(button, &QPushButton::clicked, this, [onAdd, role] {
                if (onAdd)
                    onAdd(role);
            });
            row->addWidget(button, 1);
        };
        add(DeviceRole::encoder, QStringLiteral("encoder"), QStringLiteral("upload"), QStringLiteral("addEncoder"));
        add(DeviceRole::decoder, QStringLiteral("decoder"), QStringLiteral("download"), QStringLiteral("addDecoder"));
        column->addLayout(row);
        return;
    }
    const QString startText = running ? QStringLiteral("Running…")
                                      : job.dryRun ? QStringLiteral("Start preview") : QStringLiteral("Start live run");
    QPushButton *start = runButton(startText, running ? QStringLiteral("hourglass_top") : QStringLiteral("play_arrow"),
                                   RunButtonKind::filled, QStringLiteral("startRun"), this);
    start->setEnabled(!running);
    const std::function<void()> onStart = in.onStart;
    connect(start, &QPushButton::clicked, this, [onStart] {
        if (onStart)
            onStart();
    });
    row->addWidget(start, 1);
    const bool stopping = running && controller.abortRequested();
    QPushButton *stop = runButton(stopping ? QStringLiteral("Stopping…") : QStringLiteral("Stop"),
                                  stopping ? QString() : QStringLiteral("stop"), RunButtonKind::outlined,
                                  QStringLiteral("stopRun"), this);
    stop->setEnabled(running && !stopping);
    AvBulkProvisionWizard *c = &controller;
    connect(stop, &QPushButton::clicked, this,
            [this, c] { detachShown(this, c->run().abortProvisioning(), QStringLiteral("Stopping the run")); });
    if (stopping) {
        auto *spinner = new BusySpinner(this, colorScheme().onSurfaceVariant, 2);
        spinner->setObjectName(QStringLiteral("stoppingSpinner"));
        spinner->setFixedSize(16, 16);
        row->addWidget(spinner);
    }
    row->addWidget(stop);
    column->addLayout(row);
}

} // namespace kelzo::provisioning
