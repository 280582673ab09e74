#include "ui/devices/kv638/main_page.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv638/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/kv638/audio_dec_dialog.h"
#include "ui/devices/kv638/status_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv638 {

namespace {

sxmatrix::StatusMatrixPageLook kv638Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv638MainPage"));
    look.holdAfter_ms = 0;
    look.recountRefresh = true;
    look.report = [](const Outcome &sent, const QString &) {
        return sent ? QStringLiteral("Command sent") : sent.refused ? sent.problem : QStringLiteral("Communication error");
    };
    look.saveTitle = QStringLiteral("Save Preset");
    look.loadTitle = QStringLiteral("Change Mode");
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : StatusMatrixPage(services, device, kv638Look(), parent), m_device(std::move(device))
{
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return operationTab(p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [d](QWidget *p) -> QWidget * {
             auto *tab = new StatusTab(d, d->outputCount(), 24, p);
             tab->setObjectName(QStringLiteral("kv638StatusTab"));
             return tab;
         }},
    });
}

QCoro::Task<void> MainPage::openAudioDec()
{
    QPointer<MainPage> self(this);
    co_await execAsync(new AudioDecDialog(m_device.get(), this));
    if (self)
        m_device->bumpRefresh();
}

void MainPage::tabChanging(int index)
{
    if (tabLabels().value(index) != QLatin1String("Operation"))
        m_picks->clear();
}

QWidget *MainPage::operationTab(QWidget *parent)
{
    MatrixOperationLook look;
    look.title = QStringLiteral("Outputs");
    look.inputTitle = QStringLiteral("Inputs");
    look.stackWhenTall = true;
    look.disconnect = false;
    look.presets = false;
    look.applyButton = true;
    look.keepPicksOnFailure = true;
    look.picks = m_picks;
    look.useMarkedChips();
    look.runChange = [this](QCoro::Task<Outcome> sending) { return change(std::move(sending)); };
    auto *tab = new MatrixOperationTab(m_device.get(), look, parent);
    tab->setObjectName(QStringLiteral("kv638OperationTab"));
    return tab;
}

QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    QList<MenuEntry> entries = StatusMatrixPage::menuEntries();
    entries.insert(1, {QStringLiteral("Audio DEC"), QString(), [this] { return openAudioDec(); }});
    return entries;
}

} // namespace kelzo::kv638
