#include "ui/devices/framework/preset_aliases_dialog.h"

#include "ui/base/theme.h"
#include "ui/devices/framework/matrix_tab_support.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/device_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo {

PresetAliasesDialog::PresetAliasesDialog(MatrixDevice *device, const QString &title, QWidget *parent)
    : QDialog(parent), m_device(device), m_pollHold(device->holdPolling())
{
    setObjectName(QStringLiteral("presetAliasesDialog"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(title, this);
    setTextRole(heading, TextRole::titleLarge);
    layout->addWidget(heading);
    layout->addSpacing(10);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget(scroll);
    auto *grid = new QGridLayout(form);
    grid->setColumnStretch(1, 1);
    auto *aliases = capability<PresetAliases>(device);
    const QList<PresetAliases::Alias> list = aliases ? aliases->presetAliases() : QList<PresetAliases::Alias>();
    for (int i = 0; i < list.size(); ++i) {
        const PresetAliases::Alias &alias = list.at(i);
        auto *name = plainLabel(
            new QLabel(alias.deviceName.isEmpty() ? QString::number(alias.number) : alias.deviceName, form));
        auto *field = new QLineEdit(alias.alias, form);
        field->setObjectName(QStringLiteral("aliasField%1").arg(alias.number));
        field->setEnabled(alias.editable);
        auto *error = new QLabel(form);
        setTextRole(error, TextRole::error);
        error->hide();
        grid->addWidget(name, i * 2, 0);
        grid->addWidget(field, i * 2, 1);
        grid->addWidget(error, i * 2 + 1, 1);
        m_fields << field;
        m_errors << error;
    }
    scroll->setWidget(form);
    layout->addWidget(scroll, 1);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this,
            [this] { detachShown(this, save(), QStringLiteral("Saving the mode names")); });
    layout->addWidget(m_save, 0, Qt::AlignRight);
    // The poll goes on as soon as the dialog is closed, not once it is deleted.
    connect(this, &QDialog::finished, this, [this] { m_pollHold.release(); });
    resize(380, 360);
}

QString PresetAliasesDialog::fieldError(int index) const
{
    QLabel *error = m_errors.value(index);
    return error && !error->isHidden() ? error->text() : QString();
}

QCoro::Task<bool> PresetAliasesDialog::save()
{
    QPointer<PresetAliasesDialog> self(this);
    auto *aliases = m_device ? capability<PresetAliases>(m_device.data()) : nullptr;
    if (m_saving || !aliases)
        co_return false;
    bool valid = true;
    QStringList names;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString text = m_fields.at(i)->text().trimmed();
        m_errors.at(i)->setText(QStringLiteral("Please enter a name"));
        m_errors.at(i)->setVisible(text.isEmpty());
        valid = valid && !text.isEmpty();
        names << text;
    }
    if (!valid)
        co_return false;
    m_saving = true;
    m_save->setEnabled(false);
    const bool kept = co_await runMatrixAction(self.data(), QStringLiteral("The names were not kept"), aliases->setPresetAliases(names));
    if (!self)
        co_return kept;
    m_saving = false;
    m_save->setEnabled(true);
    if (kept)
        accept();
    co_return kept;
}

} // namespace kelzo
