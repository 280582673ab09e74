#pragma once

// The mixing screen of the audio matrix: the mix-point grid in the upper two
// thirds and a row of output level strips in the lower third. A press on a
// cell mixes the input into the output or takes it out and sends the
// change at once; the output volume dialog edits an output's mix levels.
#include <QCoro/QCoroTask>
#include <QList>
#include <QScrollArea>
#include <QWidget>
#include <memory>

class QHBoxLayout;

namespace kelzo {
class ServiceProvider;
}

namespace kelzo::kv746 {

class Device;
class OutputVolumeSliderVertical;
class TableWidget;

// The grid, scrolling up and down, never sideways.
class RoutingTable : public QScrollArea
{
    Q_OBJECT
public:
    RoutingTable(std::shared_ptr<Device> device, bool outputNamesOpen, QWidget *parent = nullptr);
    TableWidget *table() const { return m_table; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    TableWidget *m_table;
};

// One strip per output that is not hidden, centred, scrolling sideways when they do not fit.
class VolumeControlRow : public QScrollArea
{
    Q_OBJECT
public:
    VolumeControlRow(std::shared_ptr<Device> device, QWidget *parent = nullptr);
    // Keeps the strips (and what their boxes hold) while the outputs shown stay the same.
    void follow();
    QList<OutputVolumeSliderVertical *> strips() const { return m_strips; }

private:
    void build();
    QList<int> shownOutputs() const;

    std::shared_ptr<Device> m_device;
    QWidget *m_row;
    QHBoxLayout *m_layout;
    QList<int> m_outputs;
    QList<OutputVolumeSliderVertical *> m_strips;
};

class RoutingPage : public QWidget
{
    Q_OBJECT
public:
    RoutingPage(ServiceProvider &services, std::shared_ptr<Device> device, QWidget *parent = nullptr);

    TableWidget *table() const;
    VolumeControlRow *strips() const { return m_strips; }
    // A press on the cell of output `output` and input `input` (both from 1)
    // that showed `wasOn`.
    QCoro::Task<> pressCell(int output, int input, bool wasOn);
    // Opens the mix levels of an output, holding the poll while it is open.
    QCoro::Task<> openOutputVolume(int output);

private:
    void redraw();

    ServiceProvider &m_services;
    std::shared_ptr<Device> m_device;
    RoutingTable *m_grid;
    VolumeControlRow *m_strips;
};

} // namespace kelzo::kv746
