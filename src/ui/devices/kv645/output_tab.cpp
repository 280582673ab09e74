/*
 * Builds a grid with a row per routed output and five switches in each, and keeps it in step with
 * the device. A click travels from the switch through the matching device setter into runChange;
 * the state comes back through the device's changed signal, which runs sync(). The column order is
 * shared by the titles, the click handler and sync(), so the three have to change together. The
 * device is held through a QPointer, so clicks and refreshes do nothing once it is gone.
 */
#include "ui/devices/kv645/output_tab.h"

#include "core/devices/kv645/device.h"
#include "ui/base/theme.h"
#include "ui/devices/kinds/status_matrix/port_grid.h"
#include "ui/widgets/detach_shown.h"
#include "ui/widgets/toggle_switch.h"
#include "ui/widgets/device_text.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kelzo::kv645 {

namespace {

struct Column {
    const char *title;
    const char *name;
};
// The position in this list is the column index c that the click handler compares and the index
// into the array sync() fills. The name with the output number makes the object name, as in
// videoHdbt3 for the third row.
constexpr std::array<Column, 5> kColumns{{{"Video HDMI", "videoHdmi"},
                                          {"Video HDBT", "videoHdbt"},
                                          {"Audio DEC", "audioDec"},
                                          {"Audio HDMI", "audioHdmi"},
                                          {"Audio HDBT", "audioHdbt"}}};

QLabel *kv645Title(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    setTextRole(label, TextRole::strong);
    return label;
}

} // namespace

OutputTab::OutputTab(Device *device, std::function<QCoro::Task<void>(QCoro::Task<Outcome>)> runChange, QWidget *parent)
    : QWidget(parent), m_device(device)
{
    setObjectName(QStringLiteral("kv645OutputTab"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTransparent(scroll);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 12, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->addWidget(kv645Title(QStringLiteral("Output"), content), 0, 0);
    for (int c = 0; c < int(kColumns.size()); ++c) {
        grid->addWidget(kv645Title(QLatin1String(kColumns[c].title), content), 0, c + 1);
        grid->setColumnStretch(c + 1, 1);
    }
    grid->setColumnStretch(0, 2);
    grid->addWidget(sxmatrix::sectionRule(content), 1, 0, 1, 6);
    for (int i = 0; i < kRoutedOutputs; ++i) {
        // Row 0 holds the titles and row 1 the rule below them, so outputs fall on the even rows
        // 2, 4, 6 and 8, with a rule on the odd row after each but the last.
        const int line = 2 * (i + 1);
        auto *name = plainLabel(new QLabel(content));
        name->setAlignment(Qt::AlignCenter);
        name->setWordWrap(true);
        setTextRole(name, TextRole::titleMedium);
        // Room for two wrapped lines and 4 pixels; a longer name cannot push the rows apart.
        name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 4);
        grid->addWidget(name, line, 0);
        m_names << name;
        std::array<ToggleSwitch *, 5> row{};
        for (int c = 0; c < int(kColumns.size()); ++c) {
            auto *toggle = new ToggleSwitch(QString(), content);
            toggle->setObjectName(QLatin1String(kColumns[c].name) + QString::number(i + 1));
            grid->addWidget(toggle, line, c + 1, Qt::AlignCenter);
            row[c] = toggle;
            // HDMI output n, its HDBT twin n+4.
            const int hdmi = i + 1;
            const int hdbt = i + 1 + kRoutedOutputs;
            // clicked is not emitted by setChecked(), so sync() sends nothing back. The setters
            // count from 1: the Video HDBT switch of row i = 1 calls setVideo(6, on), as its twin
            // is 2 + 4.
            connect(toggle, &QCheckBox::clicked, this, [this, runChange, c, hdmi, hdbt](bool on) {
                if (!m_device)
                    return;
                QCoro::Task<Outcome> sending = c == 0   ? m_device->setVideo(hdmi, on)
                                               : c == 1 ? m_device->setVideo(hdbt, on)
                                               : c == 2 ? m_device->setDeEmbed(hdmi, on)
                                               : c == 3 ? m_device->setHdmiAudio(hdmi, on)
                                                        : m_device->setHdmiAudio(hdbt, on);
                detachShown(this, runChange(std::move(sending)), QLatin1String(kColumns[c].title));
            });
        }
        m_switches << row;
        if (i + 1 < kRoutedOutputs)
            grid->addWidget(sxmatrix::sectionRule(content), line + 1, 0, 1, 6);
    }
    grid->setRowStretch(2 * kRoutedOutputs + 1, 1);
    scroll->setWidget(content);
    connect(device, &DeviceObject::changed, this, [this](DeviceChanges) { sync(); });
    sync();
}

void OutputTab::sync()
{
    if (!m_device)
        return;
    const Switches &s = m_device->switches();
    for (int i = 0; i < kRoutedOutputs; ++i) {
        const QString name = m_device->outputPorts().value(i).name;
        if (m_names[i]->text() != name) {
            m_names[i]->setText(name);
            m_names[i]->setToolTip(plainToolTip(name));
        }
        // These arrays count from 0, unlike the setters: row i = 1 reads video[1] for HDMI and
        // video[5] for HDBT.
        const std::array<bool, 5> on{s.video[i], s.video[i + kRoutedOutputs], s.deEmbed[i], s.hdmiAudio[i],
                                     s.hdmiAudio[i + kRoutedOutputs]};
        for (int c = 0; c < 5; ++c) {
            const QSignalBlocker quiet(m_switches[i][c]);
            m_switches[i][c]->setChecked(on[c]);
        }
    }
}

} // namespace kelzo::kv645
