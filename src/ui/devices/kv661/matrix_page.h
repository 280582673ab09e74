#pragma once

// The Matrix view of the KV-661 family: the routing as a crosspoint grid,
// outputs down and ten inputs across per page, with a pager. Pressing an
// unlit crosspoint routes its input to its output; pressing a lit one takes
// the output off its input, so the grid and the matrix agree.
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolButton;

namespace kelzo::kv661 {

class CrosspointGrid;
class Device;

class MatrixPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxInputsPerPage = 10;

    explicit MatrixPage(Device *device, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    int totalPages() const;
    QString pagerText() const;
    CrosspointGrid *grid() const { return m_grid; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    void previousPage();
    void nextPage();
    // Presses the crosspoint of an output and an input (port numbers), as a click does.
    void press(int output, int input, bool lit);
    // Takes the names and routes the device shows now.
    void redraw();

private:
    QList<int> paginatedInputs() const;

    QPointer<Device> m_device;
    QList<int> m_outputs;
    QList<int> m_inputs;
    int m_currentPage = 0;
    CrosspointGrid *m_grid;
    QToolButton *m_back;
    QToolButton *m_forward;
    QLabel *m_pager;
};

} // namespace kelzo::kv661
