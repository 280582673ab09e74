#pragma once

// Turns a list of target hosts into one custom command per host for a
// folder, all made from one template: a blank TCP or HTTP command, or a copy
// of one of the layout's custom commands. It does not change the layout.
#include "core/layout/commands/folder_command_generator.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QWidget;

namespace kelzo::layout {

struct GenerateFolderCommandsOutcome
{
    // In target-line order.
    QList<LayoutCommand> commands;
};

class GenerateFolderCommandsDialog : public QDialog
{
    Q_OBJECT
public:
    GenerateFolderCommandsDialog(QWidget *parent, QString deviceAddress, CommandFolder folder,
                                 const LayoutCommandLibrary &layout);

    // Opens it over the context's window; the outcome after "Generate", none
    // after "Cancel" or a dismissal. The arguments are read before the dialog
    // opens (taken by reference: GCC 12 destroys a temporary passed by value
    // to an awaited call twice).
    static QCoro::Task<std::optional<GenerateFolderCommandsOutcome>>
    ask(QWidget *context, const QString &deviceAddress, const CommandFolder &folder, const LayoutCommandLibrary &layout);

    const std::optional<GenerateFolderCommandsOutcome> &outcome() const { return m_outcome; }

private:
    void chooseKind(GeneratorTemplateKind kind);
    void showSourceChoice();
    void generate();

    QString m_deviceAddress;
    CommandFolder m_folder;
    QList<LayoutCommand> m_sources;
    std::optional<LayoutCommand> m_source;
    GeneratorTemplateKind m_kind = GeneratorTemplateKind::blankTcp;
    std::optional<GenerateFolderCommandsOutcome> m_outcome;

    QComboBox *m_kindChoice;
    QWidget *m_sourceField;
    QComboBox *m_sourceChoice;
    QLabel *m_noSource;
    QLineEdit *m_namePattern;
    QPlainTextEdit *m_targets;
    QLabel *m_message;
    QTimer *m_hideMessage;
    QPushButton *m_generate;
};

} // namespace kelzo::layout
