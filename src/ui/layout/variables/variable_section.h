#pragma once

// One collapsible section of the Variables tab (a page, a button group or
// the ungrouped variables): a header with the title, the count line and, for
// a section with variables, the bulk menu; the body below shows while it is
// open. It keeps nothing of the layout: it tells what was asked.
#include <QFrame>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kelzo::layout {

class VariableSection : public QFrame
{
    Q_OBJECT
public:
    VariableSection(const QString &title, int variableCount, bool open, QWidget *parent = nullptr);

    QWidget *header() const { return m_header; }
    QVBoxLayout *body() const { return m_bodyColumn; }
    QWidget *bodyWidget() const { return m_body; }
    QToolButton *menuButton() const { return m_menu; }
    bool isOpen() const { return m_open; }
    // The tab decides for page sections; a group section opens itself.
    void setOpen(bool open);
    // A button in the header before the menu ("Add variable").
    void addHeaderButton(QToolButton *button);

Q_SIGNALS:
    void toggleRequested(bool open);
    // "bulk_delete" or "bulk_clear".
    void bulkChosen(const QString &value);

private:
    QWidget *m_header;
    QLabel *m_arrow;
    QToolButton *m_menu = nullptr;
    QWidget *m_body;
    QVBoxLayout *m_bodyColumn;
    bool m_open;
};

} // namespace kelzo::layout
