#include "ui/devices/kv634/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv634/device.h"
#include "ui/devices/kv634/status_tab.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv634 {

namespace {

sxmatrix::StatusMatrixPageLook kv634Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv634MainPage"));
    look.holdAfter_ms = 0;
    look.recountRefresh = true;
    look.report = [](const Outcome &sent, const QString &) {
        return sent ? QStringLiteral("Command sent") : QStringLiteral("Command failed: ") + sent.problem;
    };
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : MainPage(services, pageDevice<Device>(services, arguments), parent)
{
}

MainPage::MainPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent)
    : StatusMatrixPage(services, device, kv634Look(), parent), m_device(std::move(device))
{
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return operationTab(p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [d](QWidget *p) -> QWidget * {
             auto *tab = new StatusTab(d, kPorts, 30, p);
             tab->setObjectName(QStringLiteral("kv634StatusTab"));
             return tab;
         }},
    });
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
    tab->setObjectName(QStringLiteral("kv634OperationTab"));
    return tab;
}

} // namespace kelzo::kv634
