#pragma once

// What the shared matrix tabs have in common: how a port is labelled, how an
// action's outcome reaches the user, the presets row at their foot, the
// route-to-all chooser and the rows that follow a port list in place.
#include "core/devices/framework/matrix_capabilities.h"
#include "core/devices/framework/matrix_device.h"
#include "core/matrix/port_list.h"

#include <QBoxLayout>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QComboBox;
class QLabel;

namespace kelzo {

class PresetsRow;

// A port's name, or "P" and its number from 1 when it has none.
QString portLabel(const MatrixPort &port);

// The ports of `list` the tab offers as choices: all of them, or the shown ones.
PortList choicesOf(const PortList &list, bool all);

// Awaits an action the user asked for; when it fails (or throws) the page of
// `context` says why, with `what` in front. True when it succeeded.
QCoro::Task<bool> runMatrixAction(QPointer<QWidget> context, QString what, QCoro::Task<Outcome> action);
// Shows a failed outcome on the page of `context`; nothing for a success.
void reportOutcome(QWidget *context, const QString &what, const Outcome &outcome);

// The presets (modes) of the device as a row of buttons on the container
// colour; a tap recalls one. It follows the device's preset list and hides
// while the device lists none.
PresetsRow *makeMatrixPresetsRow(MatrixDevice *device, QWidget *parent);

// Draws the entry a drop-down shows in the accent colour, the others plain.
void markShownChoice(QComboBox *choice);

// A title in the tabs' header style.
QLabel *matrixTabTitle(const QString &text, QWidget *parent);

// "No active ports": shown while no port of the list has its link up (not
// while the device has not said yet).
QLabel *noActivePortsNotice(const QString &text, QWidget *parent);
bool noActivePorts(const PortList &ports);

// The header's chooser that sends one input to every output.
class RouteAllButton : public QToolButton
{
    Q_OBJECT
public:
    explicit RouteAllButton(QWidget *parent = nullptr);
    // Rebuilds the menu only when the inputs offered changed.
    void setInputs(const PortList &inputs);
    PortList inputs() const { return m_inputs; }

Q_SIGNALS:
    void chosen(const kelzo::MatrixPort &input);

private:
    PortList m_inputs;
};

// Rows keyed by their port, brought in line with a list in place: rows of
// ports still listed are updated, new ports get a row, gone ones lose theirs
// and the layout follows the list's order.
template <typename Row, typename Make, typename Update>
void syncPortRows(QList<Row> &rows, const PortList &ports, QBoxLayout *layout, Make make, Update update)
{
    QList<Row> next;
    next.reserve(ports.size());
    bool reordered = ports.size() != rows.size();
    for (const MatrixPort &port : ports) {
        qsizetype found = -1;
        for (qsizetype j = 0; j < rows.size(); ++j) {
            if (rows.at(j).port.samePort(port)) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            next.append(make(port));
            reordered = true;
            continue;
        }
        Row kept = rows.takeAt(found);
        reordered = reordered || found != 0;
        update(kept, port);
        kept.port = port;
        next.append(kept);
    }
    for (const Row &gone : std::as_const(rows)) {
        // A row may go from inside its own click.
        gone.widget->hide();
        gone.widget->deleteLater();
    }
    rows = next;
    if (!reordered)
        return;
    for (const Row &row : std::as_const(rows))
        layout->removeWidget(row.widget);
    for (const Row &row : std::as_const(rows))
        layout->addWidget(row.widget);
}

} // namespace kelzo
