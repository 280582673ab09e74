/*
 * Builds the settings page of the splicer as two framed panels of labelled choice boxes, one box
 * per output for the format and one per listed input for the EDID. A choice goes out through the
 * change function given to the constructor, which holds the poll and runs the device action. What
 * the boxes show comes back the other way: the device's changed signal triggers a redraw from its
 * splicer state. The box lists keep creation order, and the redraw relies on that to match a box
 * to its output or input.
 */
#include "ui/devices/kv717/settings_tab.h"

#include "core/devices/kv717/device.h"
#include "ui/devices/kv717/choice_box.h"
#include "ui/devices/kv717/splicer_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace kelzo::kv717 {

SettingsTab::SettingsTab(Device *device, SplicerChange change, QWidget *parent)
    : QWidget(parent), m_device(device), m_change(std::move(change))
{
    setObjectName(QStringLiteral("kv717SettingsTab"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    auto *format = new SplicerPanel(QStringLiteral("Format"), this, Qt::AlignCenter);
    auto *columns = new QHBoxLayout;
    // Rounds up, so an odd count puts the extra output on the left: 9 outputs would give 5 left
    // and 4 right.
    const int leftCount = (kOutputs + 1) / 2;
    QGridLayout *grid = nullptr;
    for (int o = 1; o <= kOutputs; ++o) {
        // The first output of either column starts a new grid, and the outputs after it go on
        // filling that grid.
        if (o == 1 || o == leftCount + 1) {
            grid = new QGridLayout;
            grid->setColumnMinimumWidth(0, 72);
            grid->setColumnStretch(1, 1);
            grid->setAlignment(Qt::AlignTop);
            columns->addLayout(grid, 1);
        }
        auto *label = new QLabel(QStringLiteral("Out %1").arg(o), format);
        label->setAlignment(Qt::AlignCenter);
        auto *box = new ChoiceBox(QStringLiteral("format%1").arg(o), Device::outputFormats(), format);
        box->setAccessibleName(QStringLiteral("Format of output %1").arg(o));
        label->setBuddy(box);
        // Rows restart at 0 in the right column: with leftCount 5, output 5 gets row 4 and output
        // 6 gets row 0.
        const int row = o <= leftCount ? o - 1 : o - leftCount - 1;
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        m_formats << box;
        // activated fires for a user's choice and not when code sets the box, so a redraw does not
        // send the value back to the splicer.
        connect(box, &QComboBox::activated, this, [this, o, box](int index) {
            const int code = box->itemData(index).toInt();
            // The action captures the device pointer rather than the tab, so running it does not
            // depend on the tab.
            Device *d = m_device;
            m_change(kHold_ms, [d, o, code] { return d->setOutputFormat(o, code); }, QStringLiteral("Format"));
        });
    }
    format->content()->addLayout(columns);
    format->content()->addStretch(1);

    auto *edid = new SplicerPanel(QStringLiteral("EDID"), this, Qt::AlignCenter);
    auto *edidGrid = new QGridLayout;
    for (int i = 0; i < Device::edidInputs().size(); ++i) {
        const int input = Device::edidInputs()[i];
        // Inputs count from 1 and the type names from 0, so input 3 takes the name at index 2.
        auto *label = new QLabel(Device::inputTypes().value(input - 1), edid);
        label->setAlignment(Qt::AlignCenter);
        auto *box = new ChoiceBox(QStringLiteral("edid%1").arg(input), Device::edidOptions(), edid);
        box->setAccessibleName(QStringLiteral("EDID of %1").arg(label->text()));
        label->setBuddy(box);
        edidGrid->addWidget(label, i, 0);
        edidGrid->addWidget(box, i, 1);
        m_edids << box;
        connect(box, &QComboBox::activated, this, [this, input, box](int index) {
            const int code = box->itemData(index).toInt();
            Device *d = m_device;
            m_change(kHold_ms, [d, input, code] { return d->setEdid(input, code); }, QStringLiteral("EDID"));
        });
    }
    edidGrid->setColumnStretch(0, 1);
    edidGrid->setColumnStretch(1, 1);
    edid->content()->addLayout(edidGrid);
    edid->content()->addStretch(1);
    layout->addWidget(format, 1);
    layout->addWidget(edid, 1);

    connect(m_device, &DeviceObject::changed, this, [this](DeviceChanges) { show(); });
    show();
}

// Within this class the name hides QWidget::show(); it fills the boxes and does not change the
// visibility of the tab.
void SettingsTab::show()
{
    const SplicerState &s = m_device->splicer();
    for (int o = 1; o <= m_formats.size(); ++o)
        m_formats[o - 1]->showValue(s.format(o));
    // The state is asked by input number, not by box index, so the order of edidInputs() must stay
    // the same as when the boxes were built.
    for (int i = 0; i < m_edids.size(); ++i)
        m_edids[i]->showValue(s.edid(Device::edidInputs()[i]));
}

} // namespace kelzo::kv717
