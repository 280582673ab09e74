#pragma once

// The header bar of an editor sidebar: the title and the chevron that points
// the way the sidebar will move, on the sidebar's colour. The whole bar is
// one button; Enter and Space press it too.
#include <QAbstractButton>
#include <QColor>

namespace kelzo::layout {

class LayoutEditorSidebarHeader : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kHeight = 40;
    static constexpr int kChevronBox = 32;
    static constexpr int kChevronIcon = 20;

    LayoutEditorSidebarHeader(const QString &title, bool isLeft, const QColor &background, QWidget *parent = nullptr);

    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return m_collapsed; }
    bool isLeft() const { return m_isLeft; }
    // The Material icon name of the chevron as drawn now.
    QString chevronIconName() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont titleFont() const;

    bool m_isLeft;
    QColor m_background;
    bool m_collapsed = false;
};

} // namespace kelzo::layout
