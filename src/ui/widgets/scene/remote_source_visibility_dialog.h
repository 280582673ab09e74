#pragma once

// The choice of the visible sources: one check box per source, "Select all",
// "Select none", and Apply or Cancel. It keeps its own copy of the flags.
#include "ui/widgets/scene/remote_source_chip_bar.h"

#include <QDialog>

class QCheckBox;

namespace kelzo {

class RemoteSourceVisibilityDialog : public QDialog
{
    Q_OBJECT
public:
    RemoteSourceVisibilityDialog(QList<RemoteSourceVisibilityRow> rows, QWidget *parent = nullptr);

    // Row ids to visible, in row order; a later row with the same id wins.
    QHash<QString, bool> visible() const { return m_visible; }
    QList<QCheckBox *> boxes() const { return m_boxes; }

private:
    void setAll(bool visible);

    QList<RemoteSourceVisibilityRow> m_rows;
    QHash<QString, bool> m_visible;
    QList<QCheckBox *> m_boxes;
};

} // namespace kelzo
