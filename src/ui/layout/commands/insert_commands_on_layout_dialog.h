#pragma once

// "Insert commands on layout": the target page, the grid's shape, the cell
// size and spacing, the control types, the dropdown settings and the
// grouping of buttons; "Insert" puts the commands on the page as one edit of
// the open layout document.
#include "core/layout/kits/insert_commands_rules.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kelzo {
class ToggleSwitch;
}

namespace kelzo::layout {

class LayoutDocument;

struct InsertCommandsOnLayoutOutcome
{
    qsizetype insertedCount = 0;
    QString pageName;
};

class InsertCommandsOnLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    // One type per command, else a button for each.
    InsertCommandsOnLayoutDialog(QList<LayoutCommand> commands, QList<InsertCommandCellType> types,
                                 std::shared_ptr<LayoutDocument> document, QWidget *parent = nullptr);

    // The outcome after a successful insert; none after "Cancel" or a
    // dismissal. The arguments are read before the dialog opens.
    static QCoro::Task<std::optional<InsertCommandsOnLayoutOutcome>>
    ask(QWidget *context, const QList<LayoutCommand> &commands, const QList<InsertCommandCellType> &types,
        const std::shared_ptr<LayoutDocument> &document);

    const std::optional<InsertCommandsOnLayoutOutcome> &outcome() const { return m_outcome; }
    const QList<InsertCommandCellType> &perCommandTypes() const { return m_types; }
    CommandGridShape grid() const;
    // What "Insert" does: the checks, then the insert; false while a check fails.
    bool applyInsert();
    // "Edit per command…".
    QCoro::Task<> openCustomizeTypes();

private:
    QWidget *buildContent(QWidget *parent);
    QWidget *buildGridSection(QWidget *parent);
    QWidget *buildSizeSection(QWidget *parent);
    QWidget *buildTypesSection(QWidget *parent);
    QWidget *buildDropdownBlock(QWidget *parent);
    void showTypes();
    void showPreview();
    void showMessage(const QString &text);
    void showFieldErrors(const InsertFieldErrors &errors);

    QList<LayoutCommand> m_commands;
    QList<InsertCommandCellType> m_types;
    std::shared_ptr<LayoutDocument> m_document;
    QString m_pageId;
    GridAxisMode m_axisMode = GridAxisMode::fixedColumns;
    InsertIdSource m_ids;
    std::optional<InsertCommandsOnLayoutOutcome> m_outcome;

    QComboBox *m_page = nullptr;
    QButtonGroup *m_axis = nullptr;
    QLabel *m_countLabel = nullptr;
    QLineEdit *m_count = nullptr;
    QLabel *m_preview = nullptr;
    QLineEdit *m_width = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_horizontalSpacing = nullptr;
    QLineEdit *m_verticalSpacing = nullptr;
    QList<std::pair<QLineEdit *, QLabel *>> m_fieldErrors;
    QLabel *m_summary = nullptr;
    QLabel *m_typesNote = nullptr;
    QWidget *m_dropdownBlock = nullptr;
    QLineEdit *m_options = nullptr;
    QLineEdit *m_menuLabels = nullptr;
    QWidget *m_labelTemplateBlock = nullptr;
    QLineEdit *m_labelTemplate = nullptr;
    ToggleSwitch *m_startAtOne = nullptr;
    QComboBox *m_variable = nullptr;
    QLineEdit *m_initialValue = nullptr;
    QWidget *m_groupBlock = nullptr;
    ToggleSwitch *m_groupButtons = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_hideMessage = nullptr;
    QPushButton *m_insert = nullptr;
};

} // namespace kelzo::layout
