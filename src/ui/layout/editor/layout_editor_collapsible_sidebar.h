#pragma once

// A sidebar of the layout editor laid over the canvas: open, a panel of its
// width and its parent's full height at the left or right edge, the header
// over its content; collapsed, only the header in the top corner. A press
// anywhere on the header opens or collapses it. It keeps its collapsed state
// for as long as it lives; a new sidebar starts from `initiallyCollapsed`.
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace kelzo::layout {

class LayoutEditorSidebarHeader;

class LayoutEditorCollapsibleSidebar : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString title = {};
        bool isLeft = true;
        // When open.
        double width = 200;
        QColor background = QColor(0x42, 0x42, 0x42);
        // Owned by the sidebar from now on.
        QWidget *content = nullptr;
        bool initiallyCollapsed = false;
    };

    // A child of `parent`, placed over it.
    LayoutEditorCollapsibleSidebar(Inputs inputs, QWidget *parent);

    bool isCollapsed() const { return m_collapsed; }
    bool isLeft() const { return m_inputs.isLeft; }
    void setTitle(const QString &title);
    QString title() const { return m_inputs.title; }
    LayoutEditorSidebarHeader *header() const { return m_header; }
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    // Also once when it is first shown collapsed, so that the host's insets agree.
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCollapsed(bool collapsed);
    void place();

    Inputs m_inputs;
    LayoutEditorSidebarHeader *m_header;
    QPointer<QWidget> m_content;
    bool m_collapsed;
    bool m_shown = false;
};

} // namespace kelzo::layout
