#include "ui/devices/kv627/devices_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/user_lock.h"
#include "ui/base/theme.h"
#include "ui/devices/kv627/add_units_dialog.h"
#include "ui/devices/kv627/unit_card.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv627 {

namespace {

// Room under the last card, so the picked-receivers button never hides it.
constexpr int kRoomUnderList = 70;

QFrame *rule(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    setDivider(line);
    return line;
}

void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace

DevicesPage::DevicesPage(ServiceProvider &services, Device *device, QWidget *parent)
    : QWidget(parent), m_services(services), m_device(device)
{
    setObjectName(QStringLiteral("kv627DevicesPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto *header = new QHBoxLayout;
    for (const QString &text : {QStringLiteral("Receivers"), QStringLiteral("Transmitters")}) {
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        setTextRole(label, TextRole::strong);
        header->addWidget(label, 1);
    }
    layout->addLayout(header);
    layout->addWidget(rule(Qt::Horizontal, this));

    auto *halves = new QHBoxLayout;
    auto makeHalf = [&](const QString &name) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(name);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *content = new QWidget(scroll);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(4, 4, 4, 4);
        column->setSpacing(6);
        scroll->setWidget(content);
        setTransparent(scroll);
        halves->addWidget(scroll, 1);
        return column;
    };
    m_rxColumn = makeHalf(QStringLiteral("receiverList"));
    halves->addWidget(rule(Qt::Vertical, this));
    m_txColumn = makeHalf(QStringLiteral("transmitterList"));
    layout->addLayout(halves, 1);

    m_selection = new QPushButton(this);
    m_selection->setObjectName(QStringLiteral("selectionCount"));
    m_selection->setToolTip(QStringLiteral("Clear the selection"));
    setAccent(m_selection);
    connect(m_selection, &QPushButton::clicked, this, [this] {
        if (!m_device)
            return;
        m_device->selectedReceivers.clear();
        m_device->announce(DeviceChange::selection);
    });
    layout->addWidget(m_selection, 0, Qt::AlignRight);

    connect(device, &DeviceObject::changed, this, [this] { rebuild(); });
    rebuild();
}

void DevicesPage::rebuild()
{
    if (!m_device)
        return;
    fillHalf(m_rxColumn, QStringLiteral("rx"));
    fillHalf(m_txColumn, QStringLiteral("tx"));
    const qsizetype picked = m_device->selectedReceivers.size();
    m_selection->setText(picked == 1 ? QStringLiteral("1 receiver selected.")
                                     : QString::number(picked) + QStringLiteral(" receivers selected."));
    m_selection->setMinimumWidth(m_selection->fontMetrics().horizontalAdvance(m_selection->text()) + 40);
    m_selection->setVisible(picked > 0);
}

void DevicesPage::fillHalf(QVBoxLayout *half, const QString &type)
{
    clearColumn(half);
    QWidget *content = half->parentWidget();
    const bool rx = type == QLatin1String("rx");
    const bool mayAdd = checkUserLock(m_services, m_device->item, QStringLiteral("portAdd"));
    const QList<Unit> list = m_device->units(type);
    const bool empty = list.isEmpty();
    auto openAdd = [this, type, rx](bool clearsPick) {
        if (!m_device)
            return;
        if (clearsPick) {
            m_device->selectedReceivers.clear();
            rebuild();
        }
        detachShown(this, openAddUnitsDialog(this, m_device, type), QStringLiteral("adding units"));
        Q_UNUSED(rx);
    };
    if (empty) {
        if (mayAdd) {
            auto *big = new QPushButton(materialIcon(rx ? QStringLiteral("tv") : QStringLiteral("input")),
                                        rx ? QStringLiteral("Add receivers") : QStringLiteral("Add transmitters"), content);
            big->setObjectName(QStringLiteral("add_") + type);
            setButtonKind(big, ButtonKind::prominent);
            big->setMinimumHeight(64);
            // The big transmitter button keeps a pick made before.
            connect(big, &QPushButton::clicked, this, [openAdd, rx] { openAdd(rx); });
            half->addWidget(big);
            big->show();
        }
        half->addStretch();
        return;
    }
    if (mayAdd) {
        auto *small = new QPushButton(materialIcon(rx ? QStringLiteral("tv") : QStringLiteral("input")), QStringLiteral("+"), content);
        small->setObjectName(QStringLiteral("add_") + type);
        small->setToolTip(rx ? QStringLiteral("Add receivers") : QStringLiteral("Add transmitters"));
        setButtonKind(small, ButtonKind::compact);
        connect(small, &QPushButton::clicked, this, [openAdd] { openAdd(true); });
        half->addWidget(small, 0, Qt::AlignHCenter);
        small->show();
    }
    int position = 0;
    for (const Unit &unit : list) {
        // A child added to a shown parent would appear only on a later turn of the loop.
        auto *card = new TxRxListViewCard(m_services, m_device, unit, position++, content);
        half->addWidget(card);
        card->show();
    }
    half->addSpacing(kRoomUnderList);
    half->addStretch();
}

QList<TxRxListViewCard *> DevicesPage::cards(const QString &type) const
{
    QList<TxRxListViewCard *> found;
    QVBoxLayout *column = type == QLatin1String("tx") ? m_txColumn : m_rxColumn;
    for (int i = 0; i < column->count(); ++i)
        if (auto *card = qobject_cast<TxRxListViewCard *>(column->itemAt(i)->widget()))
            found << card;
    return found;
}

QPushButton *DevicesPage::addButton(const QString &type) const
{
    QVBoxLayout *column = type == QLatin1String("tx") ? m_txColumn : m_rxColumn;
    for (int i = 0; i < column->count(); ++i)
        if (auto *button = qobject_cast<QPushButton *>(column->itemAt(i)->widget()))
            return button;
    return nullptr;
}

} // namespace kelzo::kv627
