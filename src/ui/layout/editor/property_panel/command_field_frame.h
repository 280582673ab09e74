#pragma once

// The frame a command picker stands in: its label and an outline in the
// accent of its kind, orange for the component's own command, light blue for
// an override of a group's command; thicker while the picker has the focus.
#include <QFrame>

class QComboBox;
class QLabel;

namespace kelzo::layout {

enum class PropertyPanelCommandFieldKind { command, overrideCommand };

// "PropertyPanelCommandFieldKind.command", ".overrideCommand".
QString commandFieldKindText(PropertyPanelCommandFieldKind kind);

class CommandFieldFrame : public QFrame
{
    Q_OBJECT
public:
    CommandFieldFrame(const QString &label, PropertyPanelCommandFieldKind kind, QWidget *parent = nullptr);

    static QColor accentOf(PropertyPanelCommandFieldKind kind);

    QComboBox *picker() const { return m_picker; }
    QLabel *caption() const { return m_caption; }
    PropertyPanelCommandFieldKind kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PropertyPanelCommandFieldKind m_kind;
    QLabel *m_caption;
    QComboBox *m_picker;
};

} // namespace kelzo::layout
