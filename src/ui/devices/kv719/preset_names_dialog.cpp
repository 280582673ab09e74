/*
 * Builds a form with one name field per preset and writes the edited names back. The constructor
 * fills the fields from the device's settings; save() checks them, copies the names into several
 * places in the device's JSON, stores the record, then sends the names to the switches and closes
 * the dialog. save() is a coroutine, so dialog and device are held through guarded pointers and
 * tested again before they are used after a wait.
 */
#include "ui/devices/kv719/preset_names_dialog.h"

#include "core/common/value_helpers.h"
#include "core/data/device_data.h"
#include "core/devices/kv719/device.h"
#include "core/devices/kv719/json_access.h"
#include "core/devices/kv719/switch_cgi.h"
#include "ui/app/theme.h"
#include "ui/devices/kv719/port_actions.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/message_bars.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelzo::kv719 {

namespace {

// An entry that is not text becomes an empty string instead of being skipped, so list position p
// still belongs to preset p + 1.
QStringList modeNames(const Device &device)
{
    QStringList names;
    for (const Json &name : arrayAt(device.settings, {"options", "modeNames"}))
        names << (name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
    return names;
}

} // namespace

ModeNameSetupAlertDialog::ModeNameSetupAlertDialog(Device *device, QWidget *parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("presetNamesDialog"));
    setWindowTitle(QStringLiteral("Edit Preset Names"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Edit Preset Names"), this);
    setTextRole(title, TextRole::titleLarge);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget(scroll);
    auto *grid = new QGridLayout(form);
    const QStringList names = modeNames(*device);
    const Json presets = arrayAt(device->settings, {"1", key(kVlanPath), "data", "presets"});
    const bool user = memberText(at(device->settings, {"options"}), "privilege") == QLatin1String("user");
    // The last record gets no field: nine records give p = 0 to 7, so fields numbered 1 to 8.
    // Writing the test as p + 1 also keeps an empty list from entering the loop.
    for (int p = 0; p + 1 < int(presets.size()); ++p) {
        auto *number = new QLabel(QString::number(p + 1), form);
        auto *field = new QLineEdit(names.value(p), form);
        // With the privilege "user" the first preset can be read but not edited.
        field->setEnabled(!(p == 0 && user));
        auto *error = new QLabel(form);
        setTextRole(error, TextRole::error);
        error->hide();
        // Each preset takes two grid rows, the field above its error text: preset 3 (p = 2) uses
        // rows 4 and 5.
        grid->addWidget(number, p * 2, 0);
        grid->addWidget(field, p * 2, 1);
        grid->addWidget(error, p * 2 + 1, 1);
        m_fields << field;
        m_errors << error;
    }
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QPushButton::clicked, this, [this] { detachShown(this, save(), QStringLiteral("Saving the mode names")); });
    layout->addWidget(m_save, 0, Qt::AlignRight);
    resize(360, 480);
}

QString ModeNameSetupAlertDialog::fieldError(int index) const
{
    // isHidden() reports the explicit hide, so the answer is right even while the dialog itself is
    // not on screen.
    QLabel *error = m_errors.value(index);
    return error && !error->isHidden() ? error->text() : QString();
}

QCoro::Task<bool> ModeNameSetupAlertDialog::save()
{
    QPointer<ModeNameSetupAlertDialog> self(this);
    if (m_saving || !m_device)
        co_return false;
    bool valid = true;
    for (int p = 0; p < m_fields.size(); ++p) {
        const bool empty = m_fields.at(p)->text().isEmpty();
        m_errors.at(p)->setText(QStringLiteral("Please enter a name"));
        m_errors.at(p)->setVisible(empty);
        valid = valid && !empty;
    }
    if (!valid)
        co_return false;
    m_saving = true;
    m_save->setEnabled(false);
    QPointer<Device> device = m_device;
    Json &settings = device->settings;
    Json &names = settings["options"]["modeNames"];
    if (!names.is_array())
        names = Json::array();
    for (int p = 0; p < m_fields.size(); ++p) {
        // A short list grows first: with two stored names and p = 2, one blank is added and then
        // overwritten.
        while (int(names.size()) <= p)
            names.push_back("");
        names[p] = m_fields.at(p)->text().toStdString();
    }
    Json &presets = settings["1"][key(kVlanPath)]["data"]["presets"];
    for (int p = 0; p + 1 < int(names.size()); ++p) {
        if (presets.is_array()) {
            for (Json &record : presets) {
                // Records are matched by their "val", which counts from 1, not by their position
                // in the list.
                if (memberInt(record, "val") == p + 1) {
                    record["name"] = names[p];
                    break;
                }
            }
        }
        device->modes[key(p + 1)]["name"] = names[p];
    }
    for (int n = 1; n <= int(device->modes.size()); ++n) {
        Json &reply = settings["1"][key(presetPath(n))];
        if (reply.is_object() && reply.contains("data") && reply["data"].is_object())
            reply["data"]["presets"] = presets;
    }
    // Serialised after the edits above, so the stored record carries the new names.
    device->item.savemodelist = jsonEncode(settings);
    device->item.portnamelist = jsonEncode(device->ports);
    if (!device->isDemo() && device->item.id.isSet() && device->store)
        co_await device->store->updateDevice(device->item.id.get(), device->item);
    if (device) {
        device->updateLists();
        device->bumpRefresh();
    }
    if (self && device) {
        // An empty result list shows no message at all; one false among the results is enough for
        // the failure message.
        const QList<bool> results = co_await device->remoteSetPresetNames(device->modes);
        if (results.contains(false))
            showRSnackbar(QStringLiteral("Failed to update preset names on the switch"));
        else if (!results.isEmpty())
            showGreenSnackbar(QStringLiteral("Preset names updated"));
    }
    if (self) {
        m_saving = false;
        accept();
    }
    co_return true;
}

} // namespace kelzo::kv719
