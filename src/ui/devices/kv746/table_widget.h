#pragma once

// The mix-point grid of the audio matrix: one column per shown input, one
// row per shown output. A cell is blue while the input is mixed into the
// output and grey otherwise; with the matrix details on it shows the mix
// level. The input names head the columns, turned upright on a window that
// is not wider than tall. An output's name opens its mix levels when the
// user lock allows it.
#include <QList>
#include <QWidget>
#include <memory>

class QAbstractButton;

namespace kelzo::kv746 {

class Device;

class TableWidget : public QWidget
{
    Q_OBJECT
public:
    // The names' column is never narrower than this.
    static constexpr int kMinNameWidth = 100;
    static constexpr int kRowHeight = 36;

    // `outputNamesOpen` says whether an output's name opens its mix levels.
    TableWidget(std::shared_ptr<Device> device, bool outputNamesOpen, QWidget *parent = nullptr);

    // Reads the ports again and redraws.
    void rebuild();
    // Port numbers (from 1) of the columns and rows, in order.
    const QList<int> &columns() const { return m_columns; }
    const QList<int> &rows() const { return m_rows; }
    // Where the cell of output row `output` and input column `input` is drawn; empty when not shown.
    QRect cellRect(int output, int input) const;
    bool isOn(int output, int input) const;
    // The text the cell shows.
    QString cellText(int output, int input) const;
    bool headersTurned() const { return m_turned; }
    int headerHeight() const;
    QAbstractButton *outputNameButton(int output) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A cell was pressed; `wasOn` is the state it showed.
    void cellPressed(int output, int input, bool wasOn);
    void outputNameClicked(int output);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void measureNames();
    void placeNames();
    int columnWidth() const;
    QString inputName(int input) const;
    QString outputName(int output) const;

    std::shared_ptr<Device> m_device;
    bool m_namesOpen;
    bool m_turned = false;
    QList<int> m_columns;
    QList<int> m_rows;
    QList<QWidget *> m_names;
    int m_nameWidth = kMinNameWidth;
    // Room a name's button takes beside its text.
    static constexpr int kNamePadding = 28;
};

} // namespace kelzo::kv746
