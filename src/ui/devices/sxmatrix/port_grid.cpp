#include "ui/devices/sxmatrix/port_grid.h"

#include "core/devices/framework/device_object.h"
#include "ui/base/theme.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

namespace kelzo::sxmatrix {

QGridLayout *portGrid(QWidget *content, const QStringList &headings)
{
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    for (int c = 0; c < headings.size(); ++c) {
        auto *label = new QLabel(headings[c], content);
        label->setObjectName(QStringLiteral("sectionHeading"));
        setTextRole(label, TextRole::section);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, c);
    }
    auto *rule = new QFrame(content);
    setDivider(rule);
    grid->addWidget(rule, 1, 0, 1, int(headings.size()));
    grid->setColumnStretch(0, 1);
    return grid;
}

QLabel *portRowName(QWidget *parent)
{
    auto *name = new QLabel(parent);
    name->setWordWrap(true);
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
    return name;
}

QComboBox *portMenu(const QString &objectName, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(8);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return box;
}

QComboBox *allPortsMenu(const QString &objectName, QWidget *parent)
{
    QComboBox *box = portMenu(objectName, parent);
    box->setPlaceholderText(QStringLiteral("-"));
    box->setCurrentIndex(-1);
    return box;
}

void addOnOff(QComboBox *box)
{
    box->addItem(QStringLiteral("On"), true);
    box->addItem(QStringLiteral("Off"), false);
    box->setCurrentIndex(-1);
    box->setMinimumContentsLength(3);
    box->setMaximumWidth(120);
}

void clearChoice(QComboBox *box)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(-1);
}

QScrollArea *portGridScroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    scroll->setWidget(content);
    return scroll;
}

void redrawWith(DeviceObject *device, QWidget *owner, const std::function<void()> &show)
{
    show();
    QObject::connect(device, &DeviceObject::changed, owner, [show](DeviceChanges) { show(); });
    QObject::connect(device, &DeviceObject::refreshChanged, owner, [show](int) { show(); });
}

} // namespace kelzo::sxmatrix
