#pragma once

// The preset buttons at the foot of a matrix's pages: one tap asks for a
// preset; the preset in force is marked and cannot be tapped again. The row
// follows a preset list in place, keeping its buttons.
#include "core/matrix/port_list.h"

#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace kelzo {

class PresetsRow : public QWidget
{
    Q_OBJECT
public:
    explicit PresetsRow(QWidget *parent = nullptr);

    void setPresets(const PresetList &presets);
    const PresetList &presets() const { return m_presets; }
    // In preset order.
    QList<QPushButton *> buttons() const { return m_buttons; }

Q_SIGNALS:
    // `number` from 1.
    void recallRequested(int number);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void styleButton(QPushButton *button, const MatrixPreset &preset, int width);

    PresetList m_presets;
    bool m_shown = false;
    QScrollArea *m_scroll;
    QHBoxLayout *m_row;
    QList<QPushButton *> m_buttons;
};

} // namespace kelzo
