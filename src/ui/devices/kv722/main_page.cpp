/*
 * Builds the three tabs of the KV-722 page. The constructor hands setTabs() one builder per tab.
 * Routing passes preset recalls and layouts to the device, while IO Settings and Audio are each a
 * pair of SettingsList widgets that differ in their specs. A change made in such a list comes back
 * as a task through the runner from kv722Run() and so reaches the page's change(). The builders
 * share the one Device that the page holds.
 */
#include "ui/devices/kv722/main_page.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/devices/kv722/device.h"
#include "ui/devices/kv722/settings_list.h"
#include "ui/devices/kinds/status_matrix/aspect_box.h"
#include "ui/devices/kinds/status_matrix/presets_area.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"
#include "ui/widgets/page_scaffold.h"

#include <QLabel>
#include <QScrollArea>

namespace kelzo::kv722 {

namespace {

sxmatrix::StatusMatrixPageLook kv722Look()
{
    auto look = sxmatrix::StatusMatrixPageLook::named(QStringLiteral("kv722MainPage"));
    // The poll goes on as soon as a change is answered.
    look.holdAfter_ms = 0;
    look.presetNamesTitle = QStringLiteral("App Presets");
    return look;
}

// Each value travels with its label and does not depend on the row, so a list may skip numbers: in
// the DEC list "Auto HDMI" is the fifth row but carries 8.
QList<QPair<QString, int>> kv722Entries(std::initializer_list<std::pair<const char *, int>> entries)
{
    QList<QPair<QString, int>> list;
    for (const auto &[label, value] : entries)
        list.append({QString::fromLatin1(label), value});
    return list;
}

// Gives 52 rows: 0 to 50 carry their own number, and "Auto" carries 51, the next value after the
// range.
QList<QPair<QString, int>> delayEntries()
{
    QList<QPair<QString, int>> list;
    for (int v = 0; v <= 50; ++v)
        list.append({QString::number(v), v});
    list.append({QStringLiteral("Auto"), 51});
    return list;
}

// setWidget() makes the scroll area the owner of content, so callers need not delete it or give it
// a parent.
QWidget *kv722Scroll(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

// Each setting goes out through the page's change routine.
SettingsList::Run kv722Run(MainPage *page)
{
    // The task is moved into change(), so each call uses up the one it was given. The page is held
    // as a plain pointer: the runner must not be called after the page is gone.
    return [page](QCoro::Task<Outcome> sending, QString what) {
        detachShown(page, page->change(std::move(sending), what), what);
    };
}

QWidget *kv722RoutingTab(Device *d, QWidget *parent)
{
    sxmatrix::PresetsAreaModel model;
    model.recallUser = [d](int index) { return d->recallUserPreset(index); };
    // The layout number alone decides what is applied; the optional second argument is ignored.
    model.applyLayout = [d](int number, std::optional<int>) { return d->applyLayout(number); };
    return sxmatrix::routingWithPresets(d, std::move(model), QStringLiteral("All Outputs"), parent);
}

QWidget *kv722IoSettingsTab(MainPage *page, QWidget *parent)
{
    const SettingsList::Run run = kv722Run(page);
    // The spec is filled by position: headers, object stem, inputs flag, switch kind, choice kind,
    // entries, hint. Reordering the struct's fields means changing each of these initializers too.
    SettingsListSpec inputs{{QStringLiteral("Input"), QStringLiteral("Video"), QStringLiteral("Audio Delay")},
                            QStringLiteral("inputVideo"), true, AvSwitch::inputVideo, AvChoice::audioDelay, delayEntries(), QString()};
    SettingsListSpec outputs{{QStringLiteral("Output"), QStringLiteral("Video"), QStringLiteral("Format")},
                             QStringLiteral("outputVideo"), false, AvSwitch::outputVideo, AvChoice::format,
                             kv722Entries({{"4K60", 0}, {"4K30", 1}, {"1080p60", 2}, {"720p60", 3}}), QString()};
    auto *box = new sxmatrix::AspectBox(new SettingsList(page->device(), inputs, run), new SettingsList(page->device(), outputs, run));
    box->setObjectName(QStringLiteral("ioSettingsTab"));
    return kv722Scroll(box, parent);
}

QWidget *kv722AudioTab(MainPage *page, QWidget *parent)
{
    const SettingsList::Run run = kv722Run(page);
    SettingsListSpec hdmi{{QStringLiteral("Output"), QStringLiteral("HDMI"), QStringLiteral("HDMI Src")},
                          QStringLiteral("hdmiAudio"),
                          false,
                          AvSwitch::hdmiAudio,
                          AvChoice::hdmiSource,
                          kv722Entries({{"HDMI1", 0}, {"HDMI2", 1}, {"HDMI3", 2}, {"HDMI4", 3}, {"ENC1", 4}, {"ENC2", 5},
                                        {"ENC3", 6}, {"ENC4", 7}, {"Auto HDMI", 8}, {"Auto ENC", 9}}),
                          QStringLiteral("-")};
    // There are no ENC rows here, so a device value of 4 to 7, or 9, matches no entry and the
    // drop-down shows the "-" hint.
    SettingsListSpec dec{{QStringLiteral("Output"), QStringLiteral("DEC"), QStringLiteral("DEC Src")},
                         QStringLiteral("decAudio"),
                         false,
                         AvSwitch::decAudio,
                         AvChoice::decSource,
                         kv722Entries({{"HDMI1", 0}, {"HDMI2", 1}, {"HDMI3", 2}, {"HDMI4", 3}, {"Auto HDMI", 8}}),
                         QStringLiteral("-")};
    auto *box = new sxmatrix::AspectBox(new SettingsList(page->device(), hdmi, run), new SettingsList(page->device(), dec, run));
    box->setObjectName(QStringLiteral("audioTab"));
    return kv722Scroll(box, parent);
}

} // namespace

MainPage::MainPage(ServiceProvider &services, const DevicePageArguments &arguments, QWidget *parent)
    : StatusMatrixPageOf(services, arguments, kv722Look(), parent)
{
    Device *d = m_device.get();
    setTabs({
        {QStringLiteral("Routing"), QStringLiteral("route"), [d](QWidget *p) { return kv722RoutingTab(d, p); }},
        {QStringLiteral("IO Settings"), QStringLiteral("video_settings"), [this](QWidget *p) { return kv722IoSettingsTab(this, p); }},
        {QStringLiteral("Audio"), QStringLiteral("audiotrack"), [this](QWidget *p) { return kv722AudioTab(this, p); }},
    });
}

} // namespace kelzo::kv722
