#pragma once

// The tile of one step in the macro editor: a drag handle, the kind's icon,
// the title and an optional subtitle, and "Duplicate", "Edit" and "Remove".
// A tap on the tile selects it; a press on the handle is left to the list,
// which drags the tile from there.
#include <QFrame>

class QLabel;

namespace kelzo::layout {

class MacroStepTile : public QFrame
{
    Q_OBJECT
public:
    MacroStepTile(const QString &iconName, const QString &title, const QString &subtitle, bool selected,
                  QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isSelected() const { return m_selected; }
    QWidget *handle() const { return m_handle; }

Q_SIGNALS:
    void tapped();
    void duplicateRequested();
    void editRequested();
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QLabel *m_handle;
    QLabel *m_title;
    QLabel *m_subtitle;
    bool m_selected;
    bool m_pressed = false;
};

} // namespace kelzo::layout
