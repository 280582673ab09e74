#include "ui/devices/kv638/main_page.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv638/device.h"
#include "core/services/service_provider.h"
#include "ui/devices/kv638/audio_dec_dialog.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QPointer>

namespace kelzo::kv638 {

namespace {

sxmatrix::StatusMatrixPageLook kv638Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::routedFromOperation(QStringLiteral("kv638MainPage"));
    look.report = [](const Outcome &sent, const QString &) {
        return sent ? QStringLiteral("Command sent") : sent.refused ? sent.problem : QStringLiteral("Communication error");
    };
    look.saveTitle = QStringLiteral("Save Preset");
    look.loadTitle = QStringLiteral("Change Mode");
    return look;
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv638Look(), parent)
{
    setTabs({
        {QStringLiteral("Operation"), QStringLiteral("video_settings"), [this](QWidget *p) { return chipRoutingTab(QStringLiteral("kv638OperationTab"), p); }},
        {QStringLiteral("Status"), QStringLiteral("notes"), [this](QWidget *p) { return routedStatusTab(QStringLiteral("kv638StatusTab"), 24, p); }},
    });
}

QCoro::Task<void> MainPage::openAudioDec()
{
    co_await execAsync(new AudioDecDialog(m_device.get(), this));
}


QList<DevicePage::MenuEntry> MainPage::menuEntries()
{
    QList<MenuEntry> entries = StatusMatrixPage::menuEntries();
    entries.insert(1, {QStringLiteral("Audio DEC"), QString(), [this] { return openAudioDec(); }});
    return entries;
}

} // namespace kelzo::kv638
