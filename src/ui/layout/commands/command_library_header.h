#pragma once

// The bar above the commands tab's list: the title, the tab's buttons
// (wrapping onto a second line when narrow), the View menu, the selection
// row in selection mode, and the name filter.
#include "ui/layout/commands/command_list_model.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace kelzo::layout {

class CommandLibraryHeader : public QWidget
{
    Q_OBJECT
public:
    explicit CommandLibraryHeader(QWidget *parent = nullptr);

    // Shows the model's selection mode, its selection and what is enabled;
    // "Insert on layout…" needs a page to insert on.
    void showState(const CommandListModel &model, bool layoutHasPages = false);
    QLineEdit *filterField() const { return m_filter; }
    QPushButton *viewButton() const { return m_view; }
    // The View menu for the list layout in effect; the caller owns it.
    static QMenu *buildListAndUiMenu(QWidget *parent, CommandListViewMode mode);

Q_SIGNALS:
    void selectionModeToggled();
    void filterChanged(const QString &text);
    // A value of the View menu ("view_full", "folders_expand", ...).
    void listAndUiMenuSelected(const QString &value);
    void selectAllFiltered();
    void clearSelection();
    void newCommandClicked();
    void newFolderClicked();
    void insertOnLayoutClicked();
    void moveSelectedClicked();
    void deleteSelectedClicked();

private:
    void openViewMenu();

    QPushButton *m_select;
    QPushButton *m_view;
    QPushButton *m_insert;
    QPushButton *m_newFolder;
    QPushButton *m_newCommand;
    QWidget *m_selectionRow;
    QPushButton *m_selectAll;
    QPushButton *m_clear;
    QPushButton *m_moveSelected;
    QPushButton *m_deleteSelected;
    QLabel *m_selectedCount;
    QLineEdit *m_filter;
    CommandListViewMode m_mode = CommandListViewMode::compact;
};

} // namespace kelzo::layout
