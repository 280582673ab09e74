#pragma once

// One section of the commands tab's list: a folder, "Invalid folder
// reference" or "Uncategorized". Its header (selection box in selection mode,
// icon, title, count, the folder's actions) opens and closes it; its body
// holds the rows the tab puts there.
#include <QFrame>
#include <QToolButton>

class QCheckBox;
class QVBoxLayout;

namespace kelzo::layout {

class CommandSection : public QFrame
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString objectName;
        QString icon;
        QColor iconColor;
        QString title;
        bool boldTitle = false;
        QString countText;
        // Accessible name of the section's selection box; none outside selection mode.
        QString selectLabel;
        Qt::CheckState selectState = Qt::Unchecked;
        bool folderActions = false;
        bool open = false;
    };

    CommandSection(const Inputs &inputs, QWidget *parent = nullptr);

    // Where the tab adds the section's rows (built only while open).
    QVBoxLayout *body() const { return m_body; }
    bool isOpen() const { return m_open; }
    QCheckBox *selectBox() const { return m_select; }
    QWidget *header() const { return m_header; }

Q_SIGNALS:
    void openChanged(bool open);
    // The selection box was clicked; the tab decides its new state.
    void selectClicked();
    // The folder's actions menu opens at its button.
    void folderActionsRequested(QToolButton *anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_header = nullptr;
    QVBoxLayout *m_body = nullptr;
    QCheckBox *m_select = nullptr;
    bool m_open = false;
};

} // namespace kelzo::layout
