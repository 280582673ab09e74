/*
 * Builds a grid with one row per output and a last row for all of them, and keeps it in step with
 * the device. User choices go out through page->change(), while changes of the device come back
 * through show(). The handlers listen to activated and clicked, which Qt emits for user actions
 * and not for values set by code, so show() sends nothing back to the device.
 */
#include "ui/devices/kv676/audio_tab.h"

#include "core/devices/kv676/device.h"
#include "ui/devices/kv676/main_page.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/toggle_switch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <tuple>

namespace kelzo::kv676 {

namespace {

// Both arrays share one order, which is also that of the grid columns from 2 on and of each row in
// m_switches. ARC has to stay last, because models without it just stop after two entries.
constexpr std::array<AudioSwitch, 3> kAudioSwitches{AudioSwitch::hdmi, AudioSwitch::dec, AudioSwitch::arc};
const std::array<QString, 3> kAudioNames{QStringLiteral("Hdmi"), QStringLiteral("Dec"), QStringLiteral("Arc")};

} // namespace

AudioTab::AudioTab(Device *device, MainPage *page, QWidget *parent) : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("audioTab"));
    const bool arc = device->model().arc;
    const int switches = arc ? 3 : 2;
    auto *content = new QWidget;
    QStringList headings{QStringLiteral("Output"), QStringLiteral("Dec Source"), QStringLiteral("HDMI"), QStringLiteral("Dec")};
    if (arc)
        headings << QStringLiteral("ARC");
    QGridLayout *grid = sxmatrix::portGrid(content, headings);
    grid->setColumnStretch(1, 1);
    // o counts outputs from 1, as the device calls do, while the lists filled here count from 0:
    // output 1 is at index 0 and the "All" row at index kPorts. The extra pass at kPorts + 1 makes
    // that last row.
    for (int o = 1; o <= kPorts + 1; ++o) {
        const bool all = o > kPorts;
        const int port = all ? kAllPorts : o;
        QLabel *name = sxmatrix::portRowName(content);
        name->setAlignment(Qt::AlignCenter);
        grid->addWidget(name, o + 1, 0);
        m_names << name;
        const QString suffix = all ? QStringLiteral("All") : QString::number(o);
        QComboBox *source = all ? sxmatrix::allPortsMenu(QStringLiteral("audioSource") + suffix, content)
                                : sxmatrix::portMenu(QStringLiteral("audioSource") + suffix, content);
        source->setPlaceholderText(QStringLiteral("-"));
        grid->addWidget(source, o + 1, 1);
        m_sources << source;
        connect(source, &QComboBox::activated, this, [page, device, source, port, all](int index) {
            // The value is read before the choice is cleared, since clearing changes the box. In
            // the "All" row the menu acts as a command and returns to its placeholder; in an
            // output's row the choice stays visible.
            const int value = source->itemData(index).toInt();
            if (all)
                sxmatrix::clearChoice(source);
            detachShown(page, page->change(device->setAudioSource(port, value)), QStringLiteral("Audio source"));
        });
        QList<ToggleSwitch *> row;
        for (int k = 0; k < switches; ++k) {
            const AudioSwitch which = kAudioSwitches[size_t(k)];
            if (all) {
                QComboBox *onOff = sxmatrix::allPortsMenu(QStringLiteral("audioAll") + kAudioNames[size_t(k)], content);
                sxmatrix::addOnOff(onOff);
                grid->addWidget(onOff, o + 1, 2 + k);
                connect(onOff, &QComboBox::activated, this, [page, device, onOff, which](int index) {
                    const bool on = onOff->itemData(index).toBool();
                    sxmatrix::clearChoice(onOff);
                    detachShown(page, page->change(device->setAudioSwitch(which, kAllPorts, on)), QStringLiteral("Audio"));
                });
                // The "All" row has menus instead of toggles, so m_switches ends up with exactly
                // kPorts rows and show() must not index it for "All".
                continue;
            }
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QStringLiteral("audio%1%2").arg(kAudioNames[size_t(k)]).arg(o));
            grid->addWidget(toggle, o + 1, 2 + k, Qt::AlignCenter);
            row << toggle;
            connect(toggle, &QCheckBox::clicked, this, [page, device, which, o](bool on) {
                detachShown(page, page->change(device->setAudioSwitch(which, o, on)), QStringLiteral("Audio"));
            });
        }
        if (!all)
            m_switches << row;
    }
    // The "All" row is at grid row kPorts + 2; the empty row after it takes the spare height and
    // keeps the others together at the top.
    grid->setRowStretch(kPorts + 3, 1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sxmatrix::portGridScroll(content, this));
    sxmatrix::followChanges(device, this, [this] { show(); });
}

QString AudioTab::sourceLabel(int source) const
{
    // Tested first, because this value follows the real inputs and has no port to name. Without
    // ARC the labels are numbered from the zero-based source, so source 0 reads "HDMI1".
    if (source == kAutoSource)
        return QStringLiteral("Auto");
    if (m_device->model().arc)
        return m_device->inputPorts().value(source).name;
    return QStringLiteral("HDMI") + QString::number(source + 1);
}

void AudioTab::show()
{
    for (int o = 0; o <= kPorts; ++o) {
        const bool all = o == kPorts;
        m_names[o]->setText(all ? QStringLiteral("All") : m_device->outputPorts().value(o).name);
        QComboBox *box = m_sources[o];
        const QSignalBlocker quiet(box);
        // The first run adds the items; later runs just rewrite their texts, which leaves the list
        // and the current choice in place. Item v carries the value v, so the source the device
        // reports also serves as the index below.
        for (int v = 0; v <= kAutoSource; ++v) {
            if (v < box->count())
                box->setItemText(v, sourceLabel(v));
            else
                box->addItem(sourceLabel(v), v);
        }
        // Index -1 selects nothing, so the "All" box shows its "-" placeholder.
        box->setCurrentIndex(all ? -1 : m_device->audioSource(o + 1));
        if (all)
            continue;
        for (int k = 0; k < m_switches[o].size(); ++k) {
            // Keeps setChecked() from emitting signals while the device's value is copied in.
            const QSignalBlocker quietSwitch(m_switches[o][k]);
            m_switches[o][k]->setChecked(m_device->audioOn(kAudioSwitches[size_t(k)], o + 1));
        }
    }
}

} // namespace kelzo::kv676
