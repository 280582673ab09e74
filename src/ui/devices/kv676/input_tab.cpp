/*
 * Builds a grid with a video switch and an EDID menu per input, plus a last row that addresses all
 * inputs. Clicks and choices are sent through page->change(), and show() copies the device's state
 * back whenever followChanges() calls it. The EDID menus work as commands: a choice is sent and
 * cleared at once, and the EDID in use appears as the placeholder.
 */
#include "ui/devices/kv676/input_tab.h"

#include "core/devices/kv676/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kv676/main_page.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv676 {

QString edidChoiceLabel(int slot, const QString &name)
{
    // Slots 0 to 3 are the defaults, 4 to 7 the user slots, and from 8 on the outputs, each kind
    // numbered from 1: slot 5 gives "User 2" and slot 8 "Output 1".
    const QString kind = slot < 4 ? QStringLiteral("Default") : slot < 8 ? QStringLiteral("User") : QStringLiteral("Output");
    const int number = slot < 4 ? slot + 1 : slot < 8 ? slot - 3 : slot - 7;
    // The name is inserted last, so a "%1" inside it is not taken for a place to fill.
    return QStringLiteral("%1 %2:\n%3").arg(kind).arg(number).arg(name);
}

InputTab::InputTab(Device *device, MainPage *page, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("inputTab"));
    auto *content = new QWidget;
    QGridLayout *grid = sxmatrix::portGrid(content, {QStringLiteral("Input"), QStringLiteral("Video"), QStringLiteral("Copy EDID")});
    grid->setColumnStretch(2, 3);
    for (int i = 1; i <= kPorts + 1; ++i) {
        const bool all = i > kPorts;
        // The device calls take inputs from 1, or kAllPorts for the last row, while the lists of
        // widgets count from 0.
        const int port = all ? kAllPorts : i;
        QLabel *name = sxmatrix::portRowName(content);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(name, i + 1, 0);
        m_names << name;
        // The last row has no single state to show, so it offers an on/off menu that clears
        // itself. It adds nothing to m_videos, which therefore holds kPorts toggles.
        if (all) {
            QComboBox *onOff = sxmatrix::allPortsMenu(QStringLiteral("inputAllVideo"), content);
            onOff->setPlaceholderText(QString());
            sxmatrix::addOnOff(onOff);
            grid->addWidget(onOff, i + 1, 1);
            connect(onOff, &QComboBox::activated, this, [page, device, onOff](int index) {
                const bool on = onOff->itemData(index).toBool();
                sxmatrix::clearChoice(onOff);
                detachShown(page, page->change(device->setInputOn(kAllPorts, on)), QStringLiteral("Input"));
            });
        } else {
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QStringLiteral("inputVideo%1").arg(i));
            toggle->setToolTip(QStringLiteral("Video of input %1").arg(i));
            grid->addWidget(toggle, i + 1, 1, Qt::AlignCenter);
            m_videos << toggle;
            connect(toggle, &QCheckBox::clicked, this, [page, device, i](bool on) {
                detachShown(page, page->change(device->setInputOn(i, on)), QStringLiteral("Input"));
            });
        }
        QComboBox *edid = sxmatrix::portMenu(all ? QStringLiteral("inputAllEdid") : QStringLiteral("inputEdid%1").arg(i), content);
        edid->setMinimumContentsLength(14);
        grid->addWidget(edid, i + 1, 2);
        m_edids << edid;
        connect(edid, &QComboBox::activated, this, [page, device, edid, port](int index) {
            // The slot has to be read before the choice is cleared. It comes from the item's data,
            // which show() sets to the slot number.
            const int slot = edid->itemData(index).toInt();
            sxmatrix::clearChoice(edid);
            detachShown(page, page->change(device->setInputEdid(port, slot), MainPage::Report::sent), QStringLiteral("Copy EDID"));
        });
    }
    grid->setRowStretch(kPorts + 3, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sxmatrix::portGridScroll(content, this));
    sxmatrix::followChanges(device, this, [this] { show(); });
}

void InputTab::show()
{
    // Indexed directly below, so it must hold at least kEdidSlots names.
    const QStringList edids = m_device->edidNames();
    for (int i = 0; i <= kPorts; ++i) {
        const bool all = i == kPorts;
        m_names[i]->setText(all ? QStringLiteral("All") : m_device->inputPorts().value(i).name);
        QComboBox *box = m_edids[i];
        const QSignalBlocker quiet(box);
        // The list is rebuilt only when its length or a label differs, so an unrelated change of
        // the device does not empty a menu the user has open. On the first run the count differs
        // and the comparison is skipped.
        bool same = box->count() == kEdidSlots;
        for (int k = 0; same && k < kEdidSlots; ++k)
            same = box->itemText(k) == edidChoiceLabel(k, edids[k]);
        if (!same) {
            box->clear();
            for (int k = 0; k < kEdidSlots; ++k)
                box->addItem(edidChoiceLabel(k, edids[k]), k);
        }
        box->setPlaceholderText(all ? QStringLiteral("-") : m_device->currentEdid(i + 1));
        // Filling an empty box can make its first item current, so this follows the refill; the
        // placeholder shows only while nothing is selected.
        box->setCurrentIndex(-1);
        if (all)
            continue;
        // Reached for real inputs only; the "All" row has no entry in m_videos and left the loop
        // pass above.
        const QSignalBlocker quietSwitch(m_videos[i]);
        m_videos[i]->setChecked(m_device->inputOn(i + 1));
    }
}

} // namespace kelzo::kv676
