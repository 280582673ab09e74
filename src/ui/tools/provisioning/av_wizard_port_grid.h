#pragma once

// The switch's ports as a grid of numbered cells, 6 to 12 columns by the
// window's width, used by the provision-ports and port-plan steps. A click,
// Space or Enter taps a cell; a right click, the menu key or a long press
// asks for its details.
#include <QAbstractButton>
#include <QList>
#include <QTimer>
#include <QWidget>

namespace kelzo::provisioning {

struct AvWizardPortCellLook {
    enum class Kind { selected, unselected, locked, encoder, decoder, skip };
    int port = 0;
    Kind kind = Kind::unselected;
    QString label;
};

class AvWizardPortCell : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kLongPress_ms = 550;

    AvWizardPortCell(const AvWizardPortCellLook &look, bool compact, QWidget *parent = nullptr);

    const AvWizardPortCellLook &look() const { return m_look; }
    void setLook(const AvWizardPortCellLook &look, bool compact);

Q_SIGNALS:
    void longPressed(int port);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AvWizardPortCellLook m_look;
    bool m_compact = false;
    bool m_longPressFired = false;
    QTimer m_hold;
};

class AvWizardPortGrid : public QWidget
{
    Q_OBJECT
public:
    explicit AvWizardPortGrid(QWidget *parent = nullptr);

    void setCells(const QList<AvWizardPortCellLook> &cells);
    int columns() const;
    AvWizardPortCell *cell(int port) const;
    QList<AvWizardPortCell *> cells() const { return m_cells; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tapped(int port);
    void longPressed(int port);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    bool compact() const;
    int gap() const { return compact() ? 4 : 6; }
    double aspect() const { return compact() ? 1.15 : 1.1; }
    void place();

    QList<AvWizardPortCell *> m_cells;
    int m_lastColumns = 0;
};

} // namespace kelzo::provisioning
