#pragma once

// The Status tab of a matrix that reports what each output shows: one row per
// output with its number and name, an arrow, and the input it shows with that
// input's number and name, or "No Data" when the matrix did not say.
#include "core/devices/framework/matrix_device.h"

#include <QWidget>

class QLabel;

namespace kelzo {

class RoutedStatusTab : public QWidget
{
    Q_OBJECT
public:
    RoutedStatusTab(MatrixDevice *device, int ports, int arrowSize, QWidget *parent = nullptr);

    // What row `output` (from 1) shows on its right: the input's name, or "No Data".
    QString sourceText(int output) const;

protected:
    // Names are cut to the width their labels get.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QLabel *outputBadge;
        QLabel *outputName;
        QLabel *inputBadge;
        QLabel *inputName;
    };
    void sync();

    MatrixDevice *m_device;
    QList<Row> m_rows;
};

} // namespace kelzo
