#include "ui/remotes/hub/hub_add_existing_dialog.h"

#include "core/remotes/hub/remote_hub_store.h"
#include "ui/base/theme.h"
#include "ui/remotes/hub/hub_dialog_column.h"
#include "ui/remotes/hub/hub_member_rail.h"
#include "ui/widgets/standard_dialog_buttons.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace kelzo::hub {

HubAddExistingDialog::HubAddExistingDialog(QList<DeviceItem> candidates, QWidget *parent)
    : QDialog(parent), m_candidates(std::move(candidates))
{
    QVBoxLayout *column =
        hubDialogColumn(this, QStringLiteral("hubAddExistingDialog"), QStringLiteral("Add existing remotes"));

    auto *actions = new QHBoxLayout;
    m_selectAll = new QPushButton(QStringLiteral("Select all"), this);
    m_selectAll->setObjectName(QStringLiteral("hubClaimSelectAll"));
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("hubClaimClear"));
    for (QPushButton *button : {m_selectAll, m_clear}) {
        button->setAutoDefault(false);
        setButtonKind(button, ButtonKind::compact);
        actions->addWidget(button);
    }
    actions->addStretch(1);
    column->addLayout(actions);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("hubClaimList"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(m_scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(6);
    for (const DeviceItem &candidate : std::as_const(m_candidates)) {
        const qint64 id = candidate.id.get();
        auto *row = new QWidget(list);
        auto *lines = new QVBoxLayout(row);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto *tick = new QCheckBox(HubMemberRow::labelOf(candidate), row);
        tick->setObjectName(QStringLiteral("hubClaim_%1").arg(id));
        const QString ip = candidate.ipaddr.isSet() ? candidate.ipaddr.get() : QString();
        auto *second = new QLabel(RemoteHubStore::brandLabel(candidate) + QStringLiteral(" · ") + ip, row);
        setTextRole(second, TextRole::secondary);
        // Under the tick's text, not under its box.
        second->setContentsMargins(tick->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 8, 0, 0, 0);
        lines->addWidget(tick);
        lines->addWidget(second);
        rows->addWidget(row);
        m_ticks.insert(id, tick);
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) { setPicked(id, on); });
    }
    rows->addStretch(1);
    m_scroll->setWidget(list);
    column->addWidget(m_scroll, 1);

    const DialogButtons buttons = addDialogButtons(this, column, QStringLiteral("Add (0)"));
    m_add = buttons.accept;
    m_add->setObjectName(QStringLiteral("hubClaimAdd"));
    setAccent(m_add);
    connect(m_add, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_selectAll, &QPushButton::clicked, this, [this] {
        for (const DeviceItem &candidate : std::as_const(m_candidates))
            setPicked(candidate.id.get(), true);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_picked.clear();
        refresh();
    });
    setMinimumWidth(420);
    refresh();
}

void HubAddExistingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list takes at most half the window's height.
    const QWidget *host = parentWidget() ? parentWidget()->window() : nullptr;
    const int limit = host ? host->height() / 2 : 400;
    const int wanted = m_scroll->widget()->sizeHint().height() + 2 * m_scroll->frameWidth();
    m_scroll->setFixedHeight(qMin(wanted, limit));
}

void HubAddExistingDialog::setPicked(qint64 id, bool picked)
{
    if (picked && !m_picked.contains(id))
        m_picked << id;
    else if (!picked)
        m_picked.removeAll(id);
    refresh();
}

void HubAddExistingDialog::refresh()
{
    for (auto it = m_ticks.cbegin(); it != m_ticks.cend(); ++it) {
        const QSignalBlocker quiet(it.value());
        it.value()->setChecked(m_picked.contains(it.key()));
    }
    m_add->setText(QStringLiteral("Add (%1)").arg(m_picked.size()));
    m_add->setEnabled(!m_picked.isEmpty());
}

} // namespace kelzo::hub
