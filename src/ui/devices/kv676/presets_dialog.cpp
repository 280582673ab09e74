#include "ui/devices/kv676/presets_dialog.h"

#include "core/devices/kv676/app_preset_sender.h"
#include "core/devices/kv676/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/message_bars.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <tuple>

namespace kelzo::kv676 {

PresetsDialog::PresetsDialog(Device *device, Kind kind, std::function<void(std::unique_ptr<AppPresetSender>)> loaded,
                             QWidget *parent)
    : QDialog(parent), m_device(device), m_kind(kind), m_loaded(std::move(loaded))
{
    setObjectName(QStringLiteral("presetsDialog"));
    const QString title = kind == Kind::device ? QStringLiteral("Device Presets") : QStringLiteral("App Presets");
    setWindowTitle(title);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), colorScheme().onSurface));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(back);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleLarge);
    bar->addWidget(heading, 1);
    layout->addLayout(bar);
    auto *rows = new QWidget;
    auto *grid = new QGridLayout(rows);
    grid->setColumnStretch(0, 1);
    for (int r = 0; r < kDevicePresets; ++r) {
        auto *name = new QLineEdit(nameOf(r), rows);
        name->setObjectName(QStringLiteral("presetName%1").arg(r + 1));
        name->setFrame(false);
        grid->addWidget(name, r, 0);
        m_names << name;
        connect(name, &QLineEdit::editingFinished, this, [this, r] { detachShown(this, rename(r), QStringLiteral("Renaming the preset")); });
        QList<QToolButton *> buttons;
        const std::array<std::tuple<Action, const char *, QColor>, 3> kinds{{{Action::save, "save", colorScheme().onSurface},
                                                                             {Action::clear, "delete", colorScheme().error},
                                                                             {Action::load, "arrow_forward", colorScheme().onSurface}}};
        for (const auto &[action, icon, color] : kinds) {
            auto *button = new QToolButton(rows);
            button->setObjectName(QStringLiteral("preset%1_%2").arg(QLatin1String(icon)).arg(r + 1));
            button->setIcon(materialIcon(QLatin1String(icon), color));
            button->setAutoRaise(true);
            button->setIconSize(QSize(24, 24));
            grid->addWidget(button, r, 1 + int(buttons.size()));
            buttons << button;
            connect(button, &QToolButton::clicked, this, [this, r, a = action] { detachShown(this, run(r, a), QStringLiteral("The preset")); });
        }
        m_buttons << buttons;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(rows);
    layout->addWidget(scroll, 1);
    const QWidget *host = parent ? parent->window() : nullptr;
    resize(host ? std::clamp(host->width() * 6 / 10, 420, 900) : 560, host ? std::clamp(host->height() * 7 / 10, 380, 700) : 480);
}

int PresetsDialog::presetOf(int row) const
{
    return m_kind == Kind::device ? row + 1 : row + 1 + kDevicePresets;
}

QString PresetsDialog::nameOf(int row) const
{
    if (!m_device)
        return QString();
    if (m_kind == Kind::app)
        return m_device->appPresets().value(row).name;
    const QList<PresetAliases::Alias> names = m_device->presetAliases();
    return names.value(row).alias;
}

QToolButton *PresetsDialog::button(int row, Action action) const
{
    const int column = action == Action::save ? 0 : action == Action::clear ? 1 : 2;
    return m_buttons.value(row).value(column);
}

QCoro::Task<void> PresetsDialog::rename(int row)
{
    QPointer<PresetsDialog> self(this);
    if (!m_device)
        co_return;
    const Outcome renamed = co_await m_device->renamePreset(presetOf(row), m_names[row]->text());
    if (self && !renamed)
        showNSnackbar(parentWidget(), renamed.problem);
}

QCoro::Task<void> PresetsDialog::run(int row, Action action)
{
    QPointer<PresetsDialog> self(this);
    const int p = presetOf(row);
    const QString name = nameOf(row);
    if (action != Action::load) {
        const QString question = action == Action::save
                                     ? QStringLiteral("Save current device configuration to preset %1: %2?").arg(p).arg(name)
                                     : QStringLiteral("Clear saved preset %1: %2?").arg(p).arg(name);
        const int answer = co_await execAsync(new ConfirmationDialog(
            question, this, action == Action::save ? DialogTone::plain : DialogTone::destructive));
        if (!self || answer != QDialog::Accepted)
            co_return;
    }
    co_await act(row, action);
}

QCoro::Task<void> PresetsDialog::act(int row, Action action)
{
    QPointer<PresetsDialog> self(this);
    QPointer<QWidget> page = parentWidget();
    QPointer<Device> device = m_device;
    if (!device)
        co_return;
    const int p = presetOf(row);
    const QString name = nameOf(row);
    if (m_kind == Kind::device) {
        const QString word = action == Action::load ? QStringLiteral("load") : action == Action::save ? QStringLiteral("save") : QStringLiteral("clear");
        // The matrix numbers its presets from 0.
        showNSnackbar(page, QStringLiteral("Preset %1 %2: %3").arg(p - 1).arg(word, name));
        QCoro::Task<Outcome> sending = action == Action::load   ? device->recallPreset(p)
                                       : action == Action::save ? device->savePreset(p)
                                                                : device->clearPreset(p);
        const Outcome sent = co_await std::move(sending);
        if (!device)
            co_return;
        device->announce(DeviceChange::presets);
        if (!sent && page)
            showNSnackbar(page, sent.problem);
        if (self)
            accept();
        co_return;
    }
    showNSnackbar(page, QStringLiteral("Manual preset triggered"));
    if (action == Action::load) {
        std::unique_ptr<AppPresetSender> loaded = device->loadAppPreset(p);
        if (!loaded || !self)
            co_return;
        m_loaded(std::move(loaded));
        done(kLoaded);
        co_return;
    }
    QCoro::Task<Outcome> keeping = action == Action::save ? device->saveAppPreset(p) : device->clearAppPreset(p);
    const Outcome kept = co_await std::move(keeping);
    if (!kept && page)
        showNSnackbar(page, kept.problem);
}

} // namespace kelzo::kv676
