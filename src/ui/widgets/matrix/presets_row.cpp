#include "ui/widgets/matrix/presets_row.h"

#include "ui/base/theme.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/device_text.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kelzo {

PresetsRow::PresetsRow(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("presetsRow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 4, 0, 4);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    auto *strip = new QWidget(m_scroll);
    m_row = new QHBoxLayout(strip);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(6);
    m_row->addStretch();
    m_row->addStretch();
    m_scroll->setWidget(strip);
    // Room for the buttons and, when the row is wider than the page, its scroll bar.
    m_scroll->setFixedHeight(44 + m_scroll->horizontalScrollBar()->sizeHint().height());
    outer->addWidget(m_scroll);
}

void PresetsRow::setPresets(const PresetList &presets)
{
    // The buttons share the row's width while each has room for a name;
    // beyond that the row scrolls.
    const int windowWidth = window() && window() != this ? window()->width() : 800;
    const int room = isVisible() && m_scroll->viewport()->width() > 0 ? m_scroll->viewport()->width() : windowWidth;
    const int count = std::max<int>(1, int(presets.presets.size()));
    const int spacing = m_row->spacing();
    // The two stretches around the buttons take a spacing each.
    const int width = qBound(100, (room - spacing * (count + 1)) / count, 200);
    if (m_shown && presets == m_presets && (m_buttons.isEmpty() || m_buttons.first()->width() == width))
        return;
    m_shown = true;
    m_presets = presets;
    while (m_buttons.size() > presets.presets.size()) {
        QPushButton *gone = m_buttons.takeLast();
        // A button may go from inside its own click.
        gone->hide();
        gone->deleteLater();
    }
    QWidget *strip = m_scroll->widget();
    while (m_buttons.size() < presets.presets.size()) {
        auto *button = new QPushButton(strip);
        button->setObjectName(QStringLiteral("presetButton"));
        const int index = int(m_buttons.size());
        button->setProperty("index", index);
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (index < m_presets.presets.size())
                Q_EMIT recallRequested(m_presets.presets.at(index).number);
        });
        // Between the two stretches.
        m_row->insertWidget(m_row->count() - 1, button);
        m_buttons.append(button);
    }
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        styleButton(m_buttons.at(i), presets.presets.at(i), width);
}

void PresetsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_shown)
        setPresets(PresetList(m_presets));
}

void PresetsRow::styleButton(QPushButton *button, const MatrixPreset &preset, int width)
{
    const bool current = m_presets.active == preset.number;
    button->setFixedSize(width, 36);
    button->setEnabled(!current);
    setPresetButton(button, current);
    // The preset in force also carries a check, for eyes that miss colours.
    QIcon mark;
    if (current) {
        const QPixmap check = materialIconPixmap(QStringLiteral("check"), 16, colorScheme().onPrimary, devicePixelRatioF());
        mark.addPixmap(check, QIcon::Normal);
        mark.addPixmap(check, QIcon::Disabled);
    }
    button->setIcon(mark);
    button->setIconSize(QSize(16, 16));
    const int room = width - 20 - (current ? 20 : 0);
    QFont font = button->font();
    font.setBold(current);
    button->setText(buttonText(QFontMetrics(font).elidedText(preset.name, Qt::ElideRight, room)));
    button->setToolTip(plainToolTip(preset.name));
}

} // namespace kelzo
