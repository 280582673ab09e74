#include "ui/devices/kv634/main_page.h"

#include "core/services/service_provider.h"
#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv634/device.h"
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
    auto look = sxmatrix::StatusMatrixPageLook::routedFromOperation(QStringLiteral("kv634MainPage"));
    look.report = [](const Outcome &sent, const QString &) {
        return sent ? QStringLiteral("Command sent") : QStringLiteral("Command failed: ") + sent.problem;
    };
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv634Look(), parent)
{
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return chipRoutingTab(QStringLiteral("kv634OperationTab"), p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [this](QWidget *p) { return routedStatusTab(QStringLiteral("kv634StatusTab"), 30, p); }},
    });
}


} // namespace kelzo::kv634
