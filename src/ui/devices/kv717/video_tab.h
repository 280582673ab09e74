#pragma once

// The Video tab of a KV-717: the mirror mode and the edge adjustment on the
// left, the rotation of each output and of all of them on the right.
#include "ui/devices/kv717/splicer_change.h"

#include <QList>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kelzo::kv717 {

class Device;

class VideoTab : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHold_ms = 1000;
    static constexpr int kRotateHold_ms = 3000;

    VideoTab(Device *device, SplicerChange change, QWidget *parent = nullptr);

    QList<QRadioButton *> mirrorOptions() const { return m_mirror; }
    int selectedMirror() const { return m_selectedMirror; }
    QLineEdit *edgeField(QChar axis) const { return axis == QLatin1Char('x') ? m_horizontal : m_vertical; }
    QList<QPushButton *> rotateButtons() const { return m_rotate; }
    QComboBox *rotateAllBox() const { return m_rotateAll; }

private:
    void show();
    void submitEdge(QChar axis, QLineEdit *field);

    Device *m_device;
    SplicerChange m_change;
    // The mode picked last; what the splicer reports moves it only when the tab is opened again.
    int m_selectedMirror = 0;
    QList<QRadioButton *> m_mirror;
    QButtonGroup *m_mirrorGroup;
    QLineEdit *m_horizontal;
    QLineEdit *m_vertical;
    QList<QPushButton *> m_rotate;
    QComboBox *m_rotateAll;
};

} // namespace kelzo::kv717
