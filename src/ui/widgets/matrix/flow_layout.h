#pragma once

// Lays its items out left to right, wrapping into further rows; rows can be
// centred, and an item given Qt::AlignVCenter sits in the middle of its row.
#include <QLayout>
#include <QList>

namespace kelzo {

class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr) : QLayout(parent) {}
    ~FlowLayout() override;

    void setSpacings(int horizontal, int vertical);
    void setCentredRows(bool centred);

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_horizontal = 8;
    int m_vertical = 8;
    bool m_centred = false;
};

} // namespace kelzo
