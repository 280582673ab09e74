#pragma once

// The "Inputs" and "Outputs" tabs of a matrix: one row per shown port of the
// role. An input's row names the outputs it feeds and opens "Select Outputs",
// where each output is switched to or away from it; an output's row chooses
// its input from a drop-down. The header sends one input to every output;
// the presets row is at the foot. Rows stay while their port is listed and
// change only where the device changed.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kelzo {

class FlowLayout;
class PresetsRow;
class RouteAllButton;
class SelectOutputsDialog;

struct MatrixPortListLook
{
    // Empty: "Select Input" for inputs, "Select Output" for outputs.
    QString title;
    QString emptyNotice = QStringLiteral("No active ports");
    // An input's button while it feeds nothing.
    QString feedsNothing = QStringLiteral("---");
    // The choices (route to all, "Select Outputs", an output's drop-down)
    // list every port of the other side, shown or not; else the shown ones.
    bool chooseAmongAll = true;
    // A family's own view of a row's port (a stream preview under an
    // input's name, an output's switches beside its drop-down); made again
    // only when its key changes, none for an empty key.
    enum class ExtraPlace { underName, beforeChoice, afterChoice };
    std::function<QString(const MatrixPort &port)> rowExtraKey;
    std::function<QWidget *(const MatrixPort &port, QWidget *parent)> rowExtra;
    ExtraPlace extraPlace = ExtraPlace::underName;
    // A header row of bold, centred titles, one over each of the rows'
    // columns in their order, with a rule under it, in place of the title
    // and the route-to-all chooser; empty: the title and the chooser.
    QStringList columnTitles;
    // Runs a route an output's drop-down started, to its end. Empty: a
    // failure is shown on the tab.
    std::function<QCoro::Task<void>(QCoro::Task<Outcome> change)> runChange;
    bool presets = true;
    // Which ports of the tab's role get a row; empty: the shown ones.
    std::function<bool(const MatrixPort &port)> lists;
    QString outputsDialogTitle = QStringLiteral("Select Outputs");
    // Above the outputs' drop-downs, beside the title; none when empty.
    QString choiceTitle;
    // Not empty: route-to-all is a last row of this label whose drop-down
    // always shows `choiceHint`, in place of the header's chooser.
    QString routeAllRow;
    // Beside the route-to-all row's drop-down (an "All" switch of the
    // outputs' own); none when empty.
    std::function<QWidget *(QWidget *parent)> routeAllExtra;
    // What a drop-down shows while its output takes none of the inputs.
    QString choiceHint = QStringLiteral(" ");
    // Not empty: the first entry of an output's drop-down, chosen while the
    // output takes no input; choosing it takes the output off its input.
    QString noneChoice;
    // The input an output's drop-down shows is drawn in the accent colour.
    bool markShownChoice = false;
    // Thin dividers between the outputs' rows too (the inputs' rows always have them).
    bool outputDividers = false;
};

class MatrixPortListTab : public QWidget
{
    Q_OBJECT
public:
    // `role`: Input or Output.
    MatrixPortListTab(MatrixDevice *device, PortRole role, MatrixPortListLook look = {}, QWidget *parent = nullptr);

    PortRole role() const { return m_role; }
    RouteAllButton *routeAllButton() const { return m_routeAll; }
    QLabel *notice() const { return m_notice; }
    PresetsRow *presetsRow() const { return m_presets; }
    // The rows' ports, names, buttons (inputs) and drop-downs (outputs), in order.
    PortList rowPorts() const;
    QList<QLabel *> rowNames() const;
    QList<QPushButton *> rowButtons() const;
    QList<QComboBox *> rowChoices() const;
    QList<QWidget *> rowExtras() const;
    // The drop-down of the route-to-all row; nullptr without one.
    QComboBox *routeAllChoice() const { return m_routeAllChoice; }

    // Opens "Select Outputs" for an input.
    SelectOutputsDialog *openOutputsOf(const MatrixPort &input);

    // How often the rows were brought in line with a change.
    int redraws() const { return m_redraws; }

private:
    struct Row
    {
        MatrixPort port;
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QPushButton *button = nullptr;
        QComboBox *choice = nullptr;
        QWidget *extra = nullptr;
        QString extraKey;
    };
    void sync();
    Row makeRow(const MatrixPort &port);
    void updateRow(Row &row, const MatrixPort &port);
    void fillChoice(QComboBox *choice, const MatrixPort &output);
    QComboBox *makeRouteAllRow(QBoxLayout *list);

    QPointer<MatrixDevice> m_device;
    PortRole m_role;
    MatrixPortListLook m_look;
    RouteAllButton *m_routeAll;
    QLabel *m_notice;
    QWidget *m_list;
    QVBoxLayout *m_rowLayout;
    PresetsRow *m_presets = nullptr;
    QComboBox *m_routeAllChoice = nullptr;
    QList<Row> m_rows;
    int m_redraws = 0;
};

// "Select Outputs" of one input: a button per output, filled while the output
// takes the input; a press switches it to or away from the input at once.
// Enter presses "OK".
class SelectOutputsDialog : public QDialog
{
    Q_OBJECT
public:
    SelectOutputsDialog(MatrixDevice *device, const MatrixPort &input, bool allOutputs, QWidget *parent = nullptr,
                        const QString &title = QStringLiteral("Select Outputs"));
    QList<QPushButton *> outputButtons() const;
    QPushButton *okButton() const { return m_ok; }
    // Whether the button's output takes the input now.
    static bool fills(const QPushButton *button);

private:
    void sync();
    QCoro::Task<void> toggle(MatrixPort output);

    QPointer<MatrixDevice> m_device;
    MatrixPort m_input;
    bool m_all;
    FlowLayout *m_flow;
    QList<QPair<MatrixPort, QPushButton *>> m_buttons;
    QPushButton *m_ok;
};

} // namespace kelzo
