#pragma once

// One port of a switch-based matrix as a fixed-width chip: its name and, for
// an output, what feeds it. A tap is handed to the owner, which decides.
#include <QColor>
#include <QIcon>
#include <QVariant>
#include <QWidget>
#include <functional>

class QLabel;

namespace kelzo {

class SwitchChip : public QWidget
{
    Q_OBJECT
public:
    // (selected as passed in, port index, kind, device)
    using Callback = std::function<void(bool, int, const QString &, const QVariant &)>;

    SwitchChip(int portIndex, const QString &iconName, const QColor &color, const QString &label,
               const QString &connections, bool selected, Callback callback, const QString &kind,
               const QVariant &device = {}, QWidget *parent = nullptr);

    // The owner redraws the chip with its new selection and connections.
    void setSelected(bool selected);
    void setConnections(const QString &connections);

    QString labelText() const;
    QString connectionsText() const;
    bool shownSelected() const;
    QColor selectedColor() const { return m_selectedColor; }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refresh();

    int m_portIndex;
    QString m_iconName;
    QColor m_color;
    QString m_label;
    QString m_connections;
    bool m_selected;
    bool m_initialSelected;
    QColor m_selectedColor;
    Callback m_callback;
    QString m_kind;
    QVariant m_device;
    QLabel *m_icon = nullptr;
    QLabel *m_name;
    QLabel *m_feeds = nullptr;
};

} // namespace kelzo
