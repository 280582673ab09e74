#pragma once

// One port of a routing matrix as a selectable chip: a leading mark with the
// port number, the port's name and, on an output, what feeds it. Orange marks
// inputs, blue outputs; a white leading mark marks a selected chip.
#include <QWidget>

class QLabel;

namespace kelzo {

class RoutingChip : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { Input, Output };

    // `labelWidth` is the widest the name may be; an input's name box is exactly that wide.
    RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected, int labelWidth,
                QWidget *parent = nullptr);

    bool isSelected() const { return m_selected; }
    int number() const { return m_number; }
    QString name() const;
    // The second line of an output chip.
    QString source() const;

Q_SIGNALS:
    // The state the chip asks for: true when it was not selected.
    void tapped(bool selected);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor kindColor() const;

    Kind m_kind;
    int m_number;
    bool m_selected;
    QLabel *m_name = nullptr;
    QLabel *m_source = nullptr;
};

} // namespace kelzo
