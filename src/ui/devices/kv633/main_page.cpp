#include "ui/devices/kv633/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv633/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/device_text.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv633 {

namespace {

constexpr int kv633RowsWidth = 960;

sxmatrix::StatusMatrixPageLook kv633Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv633MainPage"));
    look.loadTitle = QStringLiteral("Load Preset");
    look.picksTab = QStringLiteral("Operation");
    return look;
}

void kv633ShowDisplay(QPushButton *button, bool on)
{
    button->setChecked(on);
    setChosen(button, on);
    button->setIcon(materialIcon(on ? QStringLiteral("link") : QStringLiteral("link_off"),
                                 on ? colorScheme().onPrimary : colorScheme().error));
    button->setToolTip(on ? QStringLiteral("The display is on; press to turn it off")
                          : QStringLiteral("The display is off; press to turn it on"));
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv633Look(), parent)
{
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return operationTab(p); }},
        {QStringLiteral("Audio"), QStringLiteral("graphic_eq"), [this](QWidget *p) { return audioTab(p); }},
        {QStringLiteral("EDID"), QStringLiteral("video_collection"), [this](QWidget *p) { return edidTab(p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [this](QWidget *p) { return routedStatusTab(QStringLiteral("kv633StatusTab"), 24, p); }},
    });
}

QWidget *MainPage::operationTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(sxmatrix::sectionHeading(QStringLiteral("Display"), page));
    auto *row = new QHBoxLayout;
    QList<QPushButton *> buttons;
    for (int o = 1; o <= kPorts; ++o) {
        auto *button = new QPushButton(QStringLiteral("Output %1").arg(o), page);
        button->setObjectName(QStringLiteral("displayOutput%1").arg(o));
        button->setCheckable(true);
        button->setMinimumHeight(44);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMaximumWidth(kv633RowsWidth / kPorts);
        row->addWidget(button);
        buttons << button;
        connect(button, &QPushButton::clicked, this, [this, o] {
            const bool on = !m_device->switches().display[o - 1];
            detachShown(this, change(m_device->setDisplay(o, on), QStringLiteral("Display")), QStringLiteral("Display"));
        });
    }
    row->addStretch(1);
    layout->addLayout(row);
    const auto show = [d = m_device.get(), buttons] {
        for (int o = 0; o < buttons.size(); ++o)
            kv633ShowDisplay(buttons[o], d->switches().display[o]);
    };
    sxmatrix::followChanges(m_device.get(), page, show);
    layout->addWidget(new MatrixOperationTab(m_device.get(), applyRoutingLook(QStringLiteral("Route")), page), 1);
    return page;
}

QWidget *MainPage::audioTab(QWidget *parent)
{
    auto *content = new QWidget;
    QGridLayout *grid = sxmatrix::headedRows(
        content, {{QStringLiteral("Output")}, {QStringLiteral("HDMI"), 1, true}, {QStringLiteral("De-\nEmbed"), 1, true}});
    QList<QLabel *> names;
    QList<ToggleSwitch *> hdmi;
    QList<ToggleSwitch *> dec;
    for (int o = 1; o <= kPorts; ++o) {
        const int line = 2 * o;
        QLabel *name = sxmatrix::portRowName(content);
        auto *h = new ToggleSwitch(QString(), content);
        h->setObjectName(QStringLiteral("hdmiAudio%1").arg(o));
        h->setToolTip(QStringLiteral("HDMI audio of output %1").arg(o));
        auto *e = new ToggleSwitch(QString(), content);
        e->setObjectName(QStringLiteral("deEmbed%1").arg(o));
        e->setToolTip(QStringLiteral("De-embedded audio of output %1").arg(o));
        grid->addWidget(name, line, 0);
        grid->addWidget(h, line, 1, Qt::AlignCenter);
        grid->addWidget(e, line, 2, Qt::AlignCenter);
        if (o < kPorts)
            grid->addWidget(sxmatrix::sectionRule(content), line + 1, 0, 1, 3);
        names << name;
        hdmi << h;
        dec << e;
        connect(h, &QCheckBox::clicked, this, [this, o](bool on) {
            detachShown(this, change(m_device->setHdmiAudio(o, on), QStringLiteral("HDMI audio")), QStringLiteral("HDMI audio"));
        });
        connect(e, &QCheckBox::clicked, this, [this, o](bool on) {
            detachShown(this, change(m_device->setDeEmbed(o, on), QStringLiteral("De-Embed")), QStringLiteral("De-Embed"));
        });
    }
    grid->setRowStretch(2 * kPorts + 1, 1);
    grid->setColumnStretch(0, 1);
    const auto show = [d = m_device.get(), names, hdmi, dec] {
        for (int o = 0; o < kPorts; ++o) {
            const QString name = d->outputPorts().value(o).name;
            names[o]->setText(name);
            names[o]->setToolTip(plainToolTip(name));
            const QSignalBlocker quietHdmi(hdmi[o]);
            const QSignalBlocker quietDec(dec[o]);
            hdmi[o]->setChecked(d->switches().hdmiAudio[o]);
            dec[o]->setChecked(d->switches().deEmbed[o]);
        }
    };
    sxmatrix::followChanges(m_device.get(), content, show);
    return sxmatrix::centredRowsScroll(content, kv633RowsWidth, parent);
}

QWidget *MainPage::edidTab(QWidget *parent)
{
    auto *content = new QWidget;
    QGridLayout *grid = sxmatrix::headedRows(content, {{QStringLiteral("Input")}, {QStringLiteral("EDID")}});
    QList<QLabel *> names;
    QList<QComboBox *> boxes;
    for (int k = 1; k <= kPorts; ++k) {
        const int line = 2 * k;
        auto *name = plainLabel(new QLabel(content));
        name->setWordWrap(true);
        auto *box = new QComboBox(content);
        box->setObjectName(QStringLiteral("edidInput%1").arg(k));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(24);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        grid->addWidget(name, line, 0);
        grid->addWidget(box, line, 1);
        if (k < kPorts)
            grid->addWidget(sxmatrix::sectionRule(content), line + 1, 0, 1, 2);
        names << name;
        boxes << box;
        connect(box, &QComboBox::activated, this, [this, k](int slot) {
            detachShown(this, change(m_device->setInputEdid(k, slot), QStringLiteral("EDID")), QStringLiteral("EDID"));
        });
    }
    grid->setRowStretch(2 * kPorts + 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);
    const auto show = [d = m_device.get(), names, boxes] {
        const auto current = d->inputEdids();
        for (int k = 0; k < kPorts; ++k) {
            names[k]->setText(d->inputPorts().value(k).name);
            const QSignalBlocker blocker(boxes[k]);
            // Rebuilt only when the device renamed a slot, so an open list stays open across polls.
            QStringList texts;
            for (const EdidSlot &slot : d->edidSlots())
                texts << slot.name + QStringLiteral(" - ") + slot.info;
            bool same = boxes[k]->count() == texts.size();
            for (int i = 0; same && i < texts.size(); ++i)
                same = boxes[k]->itemText(i) == texts[i];
            if (!same) {
                boxes[k]->clear();
                for (int i = 0; i < texts.size(); ++i)
                    boxes[k]->addItem(texts[i], d->edidSlots()[i].id);
            }
            // An EDID the slots do not hold shows as the first slot, as the matrix falls back to it.
            boxes[k]->setCurrentIndex(std::max(current[k], 0));
        }
    };
    sxmatrix::followChanges(m_device.get(), content, show);
    return sxmatrix::centredRowsScroll(content, kv633RowsWidth, parent);
}

} // namespace kelzo::kv633
