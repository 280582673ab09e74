#pragma once

// The sheet in which a variable is picked: it rises from the bottom of the
// window over a dimmed window, 72 % of its height, and offers the variables of
// a scope (all, this page, this group) that match a search. Escape, its close
// button and a click outside close it without a choice. It deletes itself
// once closed.
#include "core/layout/editor/variable_picker_scope.h"

#include <QPointer>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelzo::layout {

class VariablePickerSheet : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        VariableList variables;
        QList<VariableType> allowedTypes;
        std::optional<QString> pageId;
        std::optional<ButtonGroup> group;
        std::optional<QString> selectedVariableId;
        bool allowNone = true;
        bool showType = false;
        VariablePickerScope scope = VariablePickerScope::all;
    };

    // Over the window of `context`, shown at once with the focus in the search.
    VariablePickerSheet(Params params, QWidget *context);

    VariablePickerScope scope() const { return m_params.scope; }
    QFrame *panel() const { return m_panel; }
    QLineEdit *search() const { return m_search; }
    // The ids of the rows listed now, "" for the "None" row.
    QStringList rowIds() const;
    void close();

Q_SIGNALS:
    void scopeChanged(kelzo::layout::VariablePickerScope scope);
    void selected(const std::optional<QString> &variableId);

protected:
    // Escape is the sheet's own, before the window takes it for Back.
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab stays inside the sheet while it is open.
    bool focusNextPrevChild(bool next) override;

private:
    void fitToWindow();
    void setScope(VariablePickerScope scope);
    void refill();
    void choose(const std::optional<QString> &id);

    Params m_params;
    QWidget *m_window;
    QFrame *m_panel;
    QList<QPushButton *> m_chips;
    QLabel *m_fallbackNote;
    QLineEdit *m_search;
    QWidget *m_rows;
    QVBoxLayout *m_rowsColumn;
    QStringList m_rowIds;
    // Where the focus was when the sheet opened; it goes back there.
    QPointer<QWidget> m_returnFocus;
    bool m_closed = false;
};

} // namespace kelzo::layout
