/*
 * Declares a page whose edits sit in parallel lists: index i means the same port in _allPorts,
 * _names, _portTypes, _loadedTypes, _errors and _changes, and is what the methods take as entry.
 * Paging only moves the range from _firstItem to _lastItem over them, so edits on other pages stay
 * in place.
 */
#pragma once

// "Port Management": names and roles of every port of every switch, page by
// page. Edits stay on the page until Save sends each changed port.
#include "core/devices/kv719/device.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace kelzo {
class PageScaffold;
}

namespace kelzo::kv719 {


class PortNameChangePage : public QWidget
{
    Q_OBJECT
public:
    explicit PortNameChangePage(Device *device, QWidget *parent = nullptr);

    int entryCount() const { return int(_allPorts.size()); }
    int currentPage() const { return _currentPage; }
    int totalPages() const { return _totalPages; }
    QString pageText() const;
    // Titles of the cards shown now ("S1-P3").
    QStringList cardTitles() const;
    QLineEdit *nameField(int entry) const;
    // An entry outside the list gives an empty result here and in the two getters below.
    QString portType(int entry) const { return _portTypes.value(entry); }
    QStringList errors(int entry) const { return _errors.value(entry); }
    QStringList changes(int entry) const { return _changes.value(entry); }
    bool isLoading() const { return _isLoading; }
    QComboBox *pageSizeChoice() const { return m_pageSize; }
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QLabel *emptyText() const { return m_empty; }

    void _goToPage(int page);
    void _changeItemsPerPage(std::optional<int> value);
    void _changePortType(int entry, const QString &type);
    void _validateInputs();
    // May still be running when the page is destroyed.
    QCoro::Task<void> _saveChanges();
    void _handleRefresh();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _initializeDataAndPagination(bool resetSelection = false);
    void _updateCurrentPageItems();
    void _showPortTypeDialog(int entry);
    void _updateDevicePortsFromFullList();
    void drawCards();

    // Becomes null by itself when the device is destroyed.
    QPointer<Device> device;
    QList<SwitchPort> _allPorts;
    QStringList _names;
    QStringList _portTypes;
    // Holds alias for an entry whose name is too long.
    QList<QStringList> _errors;
    // Holds alias for a changed name and modeType for a changed role; empty when nothing differs.
    QList<QStringList> _changes;
    // Roles as loaded or last saved, the baseline for spotting a changed role.
    QStringList _loadedTypes;
    int _currentPage = 0;
    int _itemsPerPage = 10;
    int _totalPages = 1;
    // Entries on the current page, with _lastItem excluded.
    int _firstItem = 0;
    int _lastItem = 0;
    // nullopt means All; _itemsPerPage then holds the port count.
    std::optional<int> _selectedItemsPerPage = 10;
    bool _isLoading = false;

    PageScaffold *m_scaffold;
    QStackedWidget *m_stack;
    QComboBox *m_pageSize;
    QLabel *m_topPageText;
    QLabel *m_bottomPageText;
    QWidget *m_grid = nullptr;
    QWidget *m_gridHolder;
    QLabel *m_empty;
    QPushButton *m_previous;
    QPushButton *m_next;
    QToolButton *m_save;
    QList<QLineEdit *> m_fields; // by entry; null when not on the current page
};

} // namespace kelzo::kv719
