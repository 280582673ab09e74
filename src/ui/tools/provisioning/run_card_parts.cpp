#include "ui/tools/provisioning/run_card_parts.h"

#include "core/tools/provisioning/wizard/av_bulk_provision_wizard.h"
#include "core/tools/provisioning/wizard/isolation_step_controller.h"
#include "core/tools/provisioning/wizard/review_step_controller.h"

#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QBoxLayout>
#include <QEvent>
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

namespace {

// Keeps a filled button filled only while it can be pressed: the accent
// colour alone would draw a disabled button as an enabled one.
class FilledWhileEnabled : public QObject
{
public:
    FilledWhileEnabled(QPushButton *button, QString icon) : QObject(button), m_button(button), m_icon(std::move(icon))
    {
        button->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_button && event->type() == QEvent::EnabledChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const bool enabled = m_button->isEnabled();
        if (m_button->property("accent").toBool() != enabled)
            setAccent(m_button, enabled);
        if (m_icon.isEmpty())
            return;
        QColor ink = enabled ? colorScheme().onPrimary : colorScheme().onSurface;
        if (!enabled)
            ink.setAlphaF(0.38);
        m_button->setIcon(materialIcon(m_icon, ink, 18));
    }

    QPushButton *m_button;
    QString m_icon;
};

} // namespace

void fillWhileEnabled(QPushButton *button, const QString &icon)
{
    new FilledWhileEnabled(button, icon);
}

QPushButton *runButton(const QString &text, const QString &icon, RunButtonKind kind, const QString &name,
                       QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    if (kind != RunButtonKind::filled && !icon.isEmpty())
        button->setIcon(materialIcon(icon, colorScheme().onSurface, 18));
    switch (kind) {
    case RunButtonKind::filled:
        fillWhileEnabled(button, icon);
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

void addPortIsolationButtons(QLayout *row, AvBulkProvisionWizard &controller, int port, const QString &prefix,
                             QWidget *parent)
{
    AvBulkProvisionWizard *c = &controller;
    QPushButton *isolate =
        runButton(QStringLiteral("Isolate"), QStringLiteral("lock"), RunButtonKind::outlined, prefix + QStringLiteral("Isolate"), parent);
    isolate->setEnabled(c->isolation().canUseIsolationControls());
    QObject::connect(isolate, &QPushButton::clicked, parent, [parent, c, port] {
        c->isolation().setIsolationFocusPort(port);
        detachShown(parent, c->isolation().isolateFocusPort(), QStringLiteral("Isolating the port"));
    });
    row->addWidget(isolate);
    QPushButton *open = runButton(QStringLiteral("Open port"), QStringLiteral("lock_open"), RunButtonKind::tonal,
                                  prefix + QStringLiteral("OpenPort"), parent);
    open->setEnabled(c->review().canAttemptFetchPort());
    QObject::connect(open, &QPushButton::clicked, parent, [parent, c, port] {
        c->isolation().setIsolationFocusPort(port);
        detachShown(parent, c->isolation().fetchFocusPort(), QStringLiteral("Opening the port"));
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
