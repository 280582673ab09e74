#include "ui/devices/kv633/main_page.h"

#include "core/app/app_context.h"
#include "core/devices/kv633/device.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kelzo::kv633 {

namespace {

std::shared_ptr<Device> kv633DeviceFrom(AppContext &context, const DevicePageArguments &arguments)
{
    std::shared_ptr<Device> device = std::dynamic_pointer_cast<Device>(arguments.device);
    if (!device)
        device = std::make_shared<Device>(context);
    if (arguments.deviceItem)
        device->item = *arguments.deviceItem;
    return device;
}

QLabel *kv633Heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("sectionHeading"));
    return label;
}

} // namespace

MainPage::MainPage(AppContext &context, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(context, kv633DeviceFrom(context, arguments), parent)
{
}

MainPage::MainPage(AppContext &context, std::shared_ptr<Device> device, QWidget *parent)
    : MatrixDevicePage(context, device, parent), m_device(std::move(device))
{
    setObjectName(QStringLiteral("kv633MainPage"));
    m_device->init();
    scaffold()->titleLabel()->setAlignment(Qt::AlignCenter);
    startPolling(QStringLiteral("main"));
    Device *d = m_device.get();
    const AppPaths &paths = context.paths();
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return operationTab(p); }},
        {QStringLiteral("Audio"), QStringLiteral("graphic_eq"), [this](QWidget *p) { return audioTab(p); }},
        {QStringLiteral("EDID"), QStringLiteral("video_collection"), [this](QWidget *p) { return edidTab(p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"),
         [d, &paths](QWidget *p) -> QWidget * { return new MatrixStatusTab(paths, d, MatrixStatusLook{}, p); }},
    });
}

QCoro::Task<void> MainPage::change(QCoro::Task<Outcome> sending, QString what)
{
    QPointer<MainPage> self(this);
    auto hold = std::make_shared<DeviceObject::PollHold>(m_device->holdPolling());
    const Outcome sent = co_await std::move(sending);
    if (!self)
        co_return;
    QTimer::singleShot(1000, this, [hold] { hold->release(); });
    if (!sent)
        showNSnackbar(this, what + QStringLiteral(" failed: ") + sent.problem);
}

QCoro::Task<void> MainPage::storePreset(int number)
{
    QPointer<MainPage> self(this);
    const QString name = m_device->presetList().presets.value(number - 1).name;
    const Outcome sent = co_await m_device->savePreset(number);
    if (self)
        showNSnackbar(this, sent ? QStringLiteral("Preset saved: ") + name : QStringLiteral("Communication error: ") + sent.problem);
}

QCoro::Task<void> MainPage::loadPreset(int number)
{
    QPointer<MainPage> self(this);
    auto hold = std::make_shared<DeviceObject::PollHold>(m_device->holdPolling());
    const QString name = m_device->presetList().presets.value(number - 1).name;
    const Outcome sent = co_await m_device->recallPreset(number);
    if (self)
        showNSnackbar(this, sent ? QStringLiteral("Preset loaded: ") + name : QStringLiteral("Communication error: ") + sent.problem);
}

void MainPage::fillMenu(QMenu *menu)
{
    connect(menu->addAction(QStringLiteral("Product Manual")), &QAction::triggered, this, [this] { openManual(); });
    connect(menu->addAction(QStringLiteral("Preset Name Setup")), &QAction::triggered, this,
            [this] { detachShown(this, openPresetAliases(QStringLiteral("Preset Name Setup")), QStringLiteral("Preset Name Setup")); });
    QMenu *save = menu->addMenu(QStringLiteral("Save Preset"));
    QMenu *load = menu->addMenu(QStringLiteral("Load Preset"));
    for (const MatrixPreset &preset : m_device->presetList().presets) {
        const int number = preset.number;
        const QString label = QStringLiteral("%1. %2").arg(number).arg(preset.name);
        connect(save->addAction(label), &QAction::triggered, this,
                [this, number] { detachShown(this, storePreset(number), QStringLiteral("Save Preset")); });
        connect(load->addAction(label), &QAction::triggered, this,
                [this, number] { detachShown(this, loadPreset(number), QStringLiteral("Load Preset")); });
    }
}

QWidget *MainPage::operationTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(kv633Heading(QStringLiteral("Display"), page));
    auto *row = new QHBoxLayout;
    QList<QPushButton *> buttons;
    for (int o = 1; o <= kPorts; ++o) {
        auto *button = new QPushButton(QStringLiteral("Output %1").arg(o), page);
        button->setObjectName(QStringLiteral("displayOutput%1").arg(o));
        button->setCheckable(true);
        row->addWidget(button);
        buttons << button;
        connect(button, &QPushButton::clicked, this, [this, o](bool on) {
            detachShown(this, change(m_device->setDisplay(o, on), QStringLiteral("Display")), QStringLiteral("Display"));
        });
    }
    layout->addLayout(row);
    const auto show = [d = m_device.get(), buttons] {
        for (int o = 0; o < buttons.size(); ++o)
            buttons[o]->setChecked(d->switches().display[o]);
    };
    show();
    connect(m_device.get(), &DeviceObject::changed, page, [show](DeviceChanges) { show(); });
    layout->addWidget(new MatrixOperationTab(m_device.get(), MatrixOperationLook{}, page), 1);
    return page;
}

QWidget *MainPage::audioTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->addWidget(kv633Heading(QStringLiteral("Output"), page), 0, 0);
    grid->addWidget(kv633Heading(QStringLiteral("HDMI"), page), 0, 1);
    grid->addWidget(kv633Heading(QStringLiteral("De-\nEmbed"), page), 0, 2);
    QList<QLabel *> names;
    QList<QCheckBox *> hdmi;
    QList<QCheckBox *> dec;
    for (int o = 1; o <= kPorts; ++o) {
        auto *name = new QLabel(page);
        name->setWordWrap(true);
        auto *h = new QCheckBox(page);
        h->setObjectName(QStringLiteral("hdmiAudio%1").arg(o));
        auto *e = new QCheckBox(page);
        e->setObjectName(QStringLiteral("deEmbed%1").arg(o));
        grid->addWidget(name, o, 0);
        grid->addWidget(h, o, 1);
        grid->addWidget(e, o, 2);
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
    grid->setRowStretch(kPorts + 1, 1);
    grid->setColumnStretch(0, 1);
    const auto show = [d = m_device.get(), names, hdmi, dec] {
        for (int o = 0; o < kPorts; ++o) {
            names[o]->setText(d->outputPorts().value(o).name);
            hdmi[o]->setChecked(d->switches().hdmiAudio[o]);
            dec[o]->setChecked(d->switches().deEmbed[o]);
        }
    };
    show();
    connect(m_device.get(), &DeviceObject::changed, page, [show](DeviceChanges) { show(); });
    return page;
}

QWidget *MainPage::edidTab(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->addWidget(kv633Heading(QStringLiteral("Input"), page), 0, 0);
    grid->addWidget(kv633Heading(QStringLiteral("EDID"), page), 0, 1);
    QList<QLabel *> names;
    QList<QComboBox *> boxes;
    for (int k = 1; k <= kPorts; ++k) {
        auto *name = new QLabel(page);
        auto *box = new QComboBox(page);
        box->setObjectName(QStringLiteral("edidInput%1").arg(k));
        grid->addWidget(name, k, 0);
        grid->addWidget(box, k, 1);
        names << name;
        boxes << box;
        connect(box, &QComboBox::activated, this, [this, k](int slot) {
            detachShown(this, change(m_device->setInputEdid(k, slot), QStringLiteral("EDID")), QStringLiteral("EDID"));
        });
    }
    grid->setRowStretch(kPorts + 1, 1);
    grid->setColumnStretch(1, 1);
    const auto show = [d = m_device.get(), names, boxes] {
        const auto current = d->inputEdids();
        for (int k = 0; k < kPorts; ++k) {
            names[k]->setText(d->inputPorts().value(k).name);
            const QSignalBlocker blocker(boxes[k]);
            boxes[k]->clear();
            for (const EdidSlot &slot : d->edidSlots())
                boxes[k]->addItem(slot.name + QStringLiteral(" - ") + slot.info, slot.id);
            boxes[k]->setCurrentIndex(current[k]);
        }
    };
    show();
    connect(m_device.get(), &DeviceObject::changed, page, [show](DeviceChanges) { show(); });
    return page;
}

} // namespace kelzo::kv633
