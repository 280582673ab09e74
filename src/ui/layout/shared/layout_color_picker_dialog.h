#pragma once

// The dialog in which a colour of a layout is chosen, with its opacity:
// presets with a transparent choice, a preview, a saturation and brightness
// square, a hue bar, an opacity slider and a hex field, all kept in step.
// OK gives the chosen colour (a transparent one included), Cancel none.
#include "ui/layout/shared/layout_color.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace kelzo::layout {

class LayoutColorPickerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutColorPickerDialog(const QColor &activeColor, QWidget *parent = nullptr);

    QColor selectedColor() const { return m_selected; }
    double opacity() const { return m_alpha; }
    const Hsv &hsv() const { return m_hsv; }

    // For the screen's tests: the parts as the user meets them.
    QList<QAbstractButton *> presetSwatches() const { return m_swatches; }
    QWidget *svPlane() const { return m_svPlane; }
    QWidget *hueBar() const { return m_hueBar; }
    QSlider *opacitySlider() const { return m_slider; }
    QLineEdit *hexField() const { return m_hex; }
    QLabel *hintLabel() const { return m_hint; }
    QLabel *opacityLabel() const { return m_percent; }
    QWidget *preview() const { return m_preview; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The steps the controls take; each redraws what shows the selection.
    void setSelected(const QColor &color, double opacity, std::optional<Hsv> hsv = std::nullopt);
    void applyHsv(const Hsv &hsv);
    void onHuePan(QPointF position);
    void onSvPan(QPointF position);
    void applyAlpha(double opacity);

private:
    void addPresetGrid(QWidget *body, QVBoxLayout *column);
    void addFineTuneAreas(QWidget *body, QVBoxLayout *column);
    void addOpacityRow(QWidget *body, QVBoxLayout *column);
    void addHexRow(QWidget *body, QVBoxLayout *column);
    void addButtonRow(QVBoxLayout *outer);
    void onHexEdited(const QString &text);
    void refresh();

    QColor m_selected;
    Hsv m_hsv;
    double m_alpha = 1;
    QList<QAbstractButton *> m_swatches;
    QWidget *m_preview;
    QLabel *m_hint;
    QWidget *m_svPlane;
    QWidget *m_hueBar;
    QLabel *m_percent;
    QSlider *m_slider;
    QLineEdit *m_hex;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Shows the picker over the context's window; none on Cancel or dismissal.
QCoro::Task<std::optional<QColor>> showLayoutColorPicker(QWidget *context, QColor activeColor);

} // namespace kelzo::layout
