#pragma once

// The "Inputs" and "Outputs" tabs of the KV-719 device page: one row per
// shown port. An input row names the outputs that show it and opens "Select
// Outputs" to connect them one by one; an output row chooses its input. The
// header of each sends one input to every output. Both follow the device in
// place: a change touches the rows it concerns and keeps the others.
#include "core/common/json.h"
#include "core/matrix/port_list.h"
#include "ui/devices/kv719/device_view.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kelzo::kv719 {

class InputsPage : public DeviceView
{
    Q_OBJECT
public:
    InputsPage(Device *device, StreamCache *cache, QWidget *parent = nullptr);
    QToolButton *routeAllButton() const { return m_routeAll; }
    // The row buttons naming each shown input's outputs, in list order.
    QList<QPushButton *> rowButtons() const;
    QList<QWidget *> rowPreviews() const;
    bool showsPresets() const;
    QCoro::Task<void> chipOnSelected(Json record, QString kind);
    // Brings the rows in line with the device; nothing when nothing changed.
    void sync();

protected:
    void build(QWidget *content) override;

private:
    struct Row
    {
        MatrixPort port;
        QString address;
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QPushButton *button = nullptr;
        QWidget *preview = nullptr;
    };
    Row makeRow(const MatrixPort &port, const QString &address);

    StreamCache *m_cache;
    QPointer<QToolButton> m_routeAll;
    QPointer<QWidget> m_list;
    QPointer<QVBoxLayout> m_rowLayout;
    QPointer<QVBoxLayout> m_column;
    QPointer<QWidget> m_presets;
    QList<Row> m_rows;
    QStringList m_menuDrawnFrom;
};

// "Select Outputs" of one input: a button per shown output, filled while the
// output shows the input; each press sends at once.
class SelectOutputsDialog : public QDialog
{
    Q_OBJECT
public:
    SelectOutputsDialog(Device *device, const Json &input, QWidget *parent = nullptr);
    QList<QPushButton *> outputButtons() const;

private:
    class Buttons;
    Buttons *m_buttons;
};

class OutputsPage : public DeviceView
{
    Q_OBJECT
public:
    explicit OutputsPage(Device *device, QWidget *parent = nullptr);
    QToolButton *routeAllButton() const { return m_routeAll; }
    QList<QComboBox *> rowChoices() const;
    bool showsPresets() const;
    // Brings the rows in line with the device; nothing when nothing changed.
    void sync();

protected:
    void build(QWidget *content) override;

private:
    struct Row
    {
        MatrixPort port;
        QWidget *widget = nullptr;
        QLabel *name = nullptr;
        QComboBox *choice = nullptr;
    };
    Row makeRow(const MatrixPort &port);
    void fillChoice(QComboBox *choice, const MatrixPort &output) const;

    QPointer<QToolButton> m_routeAll;
    QPointer<QWidget> m_list;
    QPointer<QVBoxLayout> m_rowLayout;
    QPointer<QVBoxLayout> m_column;
    QPointer<QWidget> m_presets;
    QList<Row> m_rows;
    QStringList m_menuDrawnFrom;
    // The inputs the choices offer, as `choicesOf` gives them.
    QStringList m_choices;
};

} // namespace kelzo::kv719
