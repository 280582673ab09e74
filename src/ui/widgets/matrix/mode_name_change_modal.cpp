/*
 * Edits the preset names of one device and passes them to the device and to its stored record.
 * Each text change runs checkAll(), and save() runs it once more before going on. save() and
 * reset() are coroutines that share m_busy, so a second press does nothing while one of them
 * waits. When either completes, it copies the map into m_result and accepts the dialog; a save on
 * a demo device ends with reject() and leaves m_result empty.
 */
#include "ui/widgets/matrix/mode_name_change_modal.h"

#include "core/devices/framework/page_lifecycle.h"
#include "core/common/value_helpers.h"
#include "core/matrix/name_rules.h"
#include "core/matrix/preset_command.h"
#include "ui/app/theme.h"
#include "ui/widgets/matrix/editor_support.h"
#include "ui/widgets/message_bars.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

ModeNameChangeModal::ModeNameChangeModal(DeviceData &store, DeviceObjectPtr device, QWidget *parent)
    : QDialog(parent), m_store(store), m_device(std::move(device)), m_count(m_device->presetCount())
{
    setObjectName(QStringLiteral("modeNameChangeModal"));
    setModal(true);
    QWidget *host = parent ? parent->window() : this;
    const int width = host->width() * 40 / 100 > 400 ? 400 : host->width();
    auto *layout = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The height is 40 percent of the host window but at least 160: a host 600 high gives 240,
    // while one 300 high gives 120, which is raised to 160.
    scroll->setFixedSize(std::max(width, 240), std::max(host->height() * 40 / 100, 160));
    auto *form = new QWidget;
    auto *rows = new QVBoxLayout(form);
    const QString errorStyle = QStringLiteral("color: %1; font-size: 12px;").arg(colorScheme().error.name());
    for (int i = 0; i < m_count; ++i) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Preset %1").arg(i + 1), form));
        auto *field = new QLineEdit(presetName(m_device->modes, i), form);
        field->setObjectName(QStringLiteral("presetField%1").arg(i + 1));
        field->setFrame(false);
        row->addWidget(field, 1);
        rows->addLayout(row);
        auto *message = new QLabel(form);
        message->setObjectName(QStringLiteral("presetMessage%1").arg(i + 1));
        message->setStyleSheet(errorStyle);
        message->hide();
        rows->addWidget(message);
        // Both lists grow together, so index i stands for preset i + 1 in each. The signal is
        // connected only after that, because checkAll() reads m_messages with an index taken from
        // m_fields.
        m_fields.append(field);
        m_messages.append(message);
        connect(field, &QLineEdit::textChanged, this, [this] { checkAll(); });
    }
    rows->addStretch(1);
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);

    addResetSaveRow(this, layout, [this] { reset(); }, [this] { save(); });
}

bool ModeNameChangeModal::checkAll()
{
    // The loop does not stop at the first error, so each message is refreshed and one that no
    // longer applies is hidden again.
    bool valid = true;
    for (int i = 0; i < m_fields.size(); ++i) {
        const std::optional<QString> error = presetNameError(m_fields[i]->text(), i + 1, m_device->modes);
        m_messages[i]->setText(error.value_or(QString()));
        m_messages[i]->setVisible(error.has_value());
        valid = valid && !error;
    }
    return valid;
}

QCoro::Task<> ModeNameChangeModal::save()
{
    if (m_busy || !checkAll())
        co_return;
    for (int i = 0; i < m_fields.size(); ++i)
        m_device->modes[std::to_string(i + 1)]["name"] = m_fields[i]->text();
    if (m_device->item.isDemo()) {
        editorLog(QStringLiteral("demo preset name change"));
        showNSnackbar(messageHost(this), QStringLiteral("Save: Demo mode is read only"));
        reject();
        co_return;
    }
    m_busy = true;
    // The dialog may be destroyed while the coroutine waits, so its members are touched after
    // co_await only if this pointer is still set.
    QPointer<ModeNameChangeModal> self(this);
    DeviceObjectPtr device = m_device;
    editorLog(QStringLiteral("saving preset info as jsonified map"));
    // The record takes the encoded names before storeRecord() is called, so that what is stored
    // includes them.
    device->item.modenamelist = jsonEncode(device->modes);
    sendPresetNames(*device, this);
    const bool stored = co_await storeRecord(m_store, device);
    if (!self)
        co_return;
    m_busy = false;
    const QString tag = device->item.tag.get();
    showRSnackbar(stored ? QStringLiteral("Preset names saved for ") + tag
                         : QStringLiteral("Preset names not stored for ") + tag);
    m_result = device->modes;
    accept();
}

// Asks first and holds m_busy during the question, so Save cannot start behind it. A demo device
// gets the new map in memory only, and nothing is sent or stored.
QCoro::Task<> ModeNameChangeModal::reset()
{
    if (m_busy)
        co_return;
    m_busy = true;
    QPointer<ModeNameChangeModal> self(this);
    DeviceObjectPtr device = m_device;
    // The count is copied into the coroutine like the device handle, so neither is read through
    // the dialog after the wait.
    const int count = m_count;
    const bool confirmed = co_await confirmReset(this, QStringLiteral("Continue to reset names"));
    if (!self)
        co_return;
    m_busy = false;
    if (!confirmed)
        co_return;
    // The whole map is replaced, not just the names in it, and this comes before
    // sendPresetNames(), which is given only the device and so has to find the new names there.
    device->modes = loadPresets(QString(), count);
    device->item.modenamelist = QString();
    bool stored = true;
    if (!device->item.isDemo()) {
        sendPresetNames(*device, this);
        m_busy = true;
        stored = co_await storeRecord(m_store, device);
        if (!self)
            co_return;
        m_busy = false;
    }
    const QString tag = device->item.tag.get();
    showRSnackbar(stored ? QStringLiteral("Preset names reset for ") + tag
                         : QStringLiteral("Preset names not stored for ") + tag);
    m_result = device->modes;
    accept();
}

} // namespace kelzo
