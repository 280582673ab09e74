#include "ui/devices/kv638/audio_dec_dialog.h"

#include "core/devices/kv638/device.h"
#include "ui/base/theme.h"
#include "ui/widgets/detach_shown.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kelzo::kv638 {

AudioDecDialog::AudioDecDialog(Device *device, QWidget *parent) : QDialog(parent), m_device(device)
{
    setObjectName(QStringLiteral("audioDecDialog"));
    setWindowTitle(QStringLiteral("Audio DEC"));
    setMinimumWidth(320);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Audio DEC"), this);
    setTextRole(title, TextRole::section);
    layout->addWidget(title);
    m_sources = new QComboBox(this);
    m_sources->setObjectName(QStringLiteral("audioSource"));
    m_sources->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (int v = 0; v < 8; ++v)
        m_sources->addItem(QStringLiteral("DEC %1").arg(v + 1), v);
    m_sources->addItem(QStringLiteral("Mute"), 8);
    layout->addWidget(m_sources);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_sources, &QComboBox::activated, this, [this](int index) {
        if (!m_device)
            return;
        detachShown(this, m_device->setAudioSource(m_sources->itemData(index).toInt()), QStringLiteral("Audio DEC"));
    });
    connect(device, &DeviceObject::changed, this, [this](DeviceChanges) { sync(); });
    sync();
}

void AudioDecDialog::sync()
{
    if (!m_device)
        return;
    const QSignalBlocker quiet(m_sources);
    m_sources->setCurrentIndex(m_sources->findData(m_device->audioSource()));
}

} // namespace kelzo::kv638
