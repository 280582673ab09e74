#include "ui/devices/kv627/discovered_units_sheet.h"

#include "ui/base/theme.h"
#include "ui/widgets/device_text.h"
#include "ui/widgets/material_icon.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv627 {

DiscoveredUnitsSheet::DiscoveredUnitsSheet(Device *device, QWidget *parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("discoveredUnitsSheet"));
    setWindowTitle(QStringLiteral("Discovered units"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("Units found on the network"), this);
    setTextRole(heading, TextRole::titleMedium);
    top->addWidget(heading, 1);
    m_addAll = new QPushButton(QStringLiteral("Add All"), this);
    m_addAll->setObjectName(QStringLiteral("addAll"));
    setAccent(m_addAll);
    connect(m_addAll, &QPushButton::clicked, this, &DiscoveredUnitsSheet::addAll);
    top->addWidget(m_addAll);
    layout->addLayout(top);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *grid = new QGridLayout(content);
    grid->setSpacing(8);
    const int columns = 3;
    int index = 0;
    for (const Unit &unit : device->discovered()) {
        auto *chip = new QFrame(content);
        setOutlined(chip);
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 4, 4, 4);
        auto *icon = new QLabel(chip);
        const bool tx = unit.type == QLatin1String("tx");
        icon->setPixmap(materialIconPixmap(tx ? QStringLiteral("input") : QStringLiteral("tv"), 20, Qt::white, devicePixelRatioF()));
        row->addWidget(icon);
        auto *texts = plainLabel(new QLabel(unit.name + QLatin1Char('\n') + unit.ip, chip));
        row->addWidget(texts, 1);
        auto *add = new QPushButton(materialIcon(QStringLiteral("add")), QString(), chip);
        add->setObjectName(QStringLiteral("addUnit"));
        add->setToolTip(plainToolTip(QStringLiteral("Add ") + unit.name));
        setButtonKind(add, ButtonKind::bare);
        // The refresh goes on while the sheet is open and may drop or reorder
        // entries, so a button stands for its unit, not for a place in the list.
        connect(add, &QPushButton::clicked, this, [this, unit] { addOne(unit); });
        row->addWidget(add);
        m_chips << add;
        grid->addWidget(chip, index / columns, index % columns);
        ++index;
    }
    grid->setRowStretch(grid->rowCount(), 1);
    scroll->setWidget(content);
    setTransparent(scroll);
    layout->addWidget(scroll, 1);
    resize(640, 320);
}

void DiscoveredUnitsSheet::addOne(const Unit &unit)
{
    if (!m_device)
        return;
    // Discovery lists a unit once by its name and address; one that a merge
    // took into a list meanwhile is already there.
    const QList<Unit> now = m_device->discovered();
    for (qsizetype i = 0; i < now.size(); ++i) {
        if (now.at(i).name == unit.name && now.at(i).ip == unit.ip) {
            m_device->adoptDiscovered(int(i));
            break;
        }
    }
    accept();
}

void DiscoveredUnitsSheet::addAll()
{
    if (!m_device)
        return;
    m_device->adoptAllDiscovered();
    accept();
}

} // namespace kelzo::kv627
