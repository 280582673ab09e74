#include "ui/tools/provisioning/run_card_parts.h"

#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace kelzo::provisioning {

QLabel *runLabel(const QString &text, TextRole role, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(wrap);
    label->setTextFormat(Qt::PlainText);
    setTextRole(label, role);
    return label;
}

QLabel *runChip(const QString &text, ChipTone tone, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setTextFormat(Qt::PlainText);
    setChipTone(chip, tone);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return chip;
}

QPushButton *runButton(const QString &text, const QString &icon, RunButtonKind kind, const QString &name,
                       QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    const QColor ink = kind == RunButtonKind::filled ? colorScheme().onPrimary : colorScheme().onSurface;
    if (!icon.isEmpty())
        button->setIcon(materialIcon(icon, ink, 18));
    switch (kind) {
    case RunButtonKind::filled:
        setAccent(button);
        break;
    case RunButtonKind::text:
        setButtonKind(button, ButtonKind::bare);
        break;
    case RunButtonKind::tonal:
    case RunButtonKind::outlined:
        break;
    }
    return button;
}

QString isolationWord(PortIsolationUiStatus status)
{
    switch (status) {
    case PortIsolationUiStatus::unknown:
        return QStringLiteral("Unknown");
    case PortIsolationUiStatus::isolated:
        return QStringLiteral("Isolated");
    case PortIsolationUiStatus::open:
        return QStringLiteral("Open");
    case PortIsolationUiStatus::busy:
        return QStringLiteral("Busy");
    case PortIsolationUiStatus::error:
        return QStringLiteral("Error");
    }
    return QString();
}

QString ledgerStatusWord(PortLedgerStatus status)
{
    switch (status) {
    case PortLedgerStatus::seen:
        return QStringLiteral("Seen");
    case PortLedgerStatus::skipped:
        return QStringLiteral("Skipped");
    case PortLedgerStatus::provisioned:
        return QStringLiteral("Provisioned");
    case PortLedgerStatus::verified:
        return QStringLiteral("Verified");
    case PortLedgerStatus::failed:
        return QStringLiteral("Failed");
    }
    return QString();
}

void addPortIsolationButtons(QLayout *row, AvBulkProvisionController &controller, int port, const QString &prefix,
                             QWidget *parent)
{
    AvBulkProvisionController *c = &controller;
    QPushButton *isolate =
        runButton(QStringLiteral("Isolate"), QStringLiteral("lock"), RunButtonKind::outlined, prefix + QStringLiteral("Isolate"), parent);
    isolate->setEnabled(c->canUseIsolationControls());
    QObject::connect(isolate, &QPushButton::clicked, parent, [parent, c, port] {
        c->setIsolationFocusPort(port);
        detachShown(parent, c->isolateFocusPort(), QStringLiteral("Isolating the port"));
    });
    row->addWidget(isolate);
    QPushButton *open = runButton(QStringLiteral("Open port"), QStringLiteral("lock_open"), RunButtonKind::tonal,
                                  prefix + QStringLiteral("OpenPort"), parent);
    open->setEnabled(c->canAttemptFetchPort());
    QObject::connect(open, &QPushButton::clicked, parent, [parent, c, port] {
        c->setIsolationFocusPort(port);
        detachShown(parent, c->fetchFocusPort(), QStringLiteral("Opening the port"));
    });
    row->addWidget(open);
}

void clearLayoutItems(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Redraws run after the event that asked for them, never inside a slot of these widgets.
        delete item->widget();
        if (QLayout *inner = item->layout())
            clearLayoutItems(inner);
        delete item;
    }
}

} // namespace kelzo::provisioning
