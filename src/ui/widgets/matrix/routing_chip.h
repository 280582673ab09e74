#pragma once

// One port of a routing matrix as a selectable chip: the port's name and, on
// an output, what feeds it. Orange marks inputs, blue outputs. The owner
// decides what a tap does and updates the chip in place (name, source,
// selection, preview) when the device changes.
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace kelzo {

// How a family's chips look.
struct RoutingChipLook
{
    enum class Style {
        // A leading mark with the port number; a white mark on a selected
        // chip; the source behind an arrow.
        marked,
        // A framed body with an icon before an output's name, the source on a
        // second line and room for a live preview (above an output, beside an
        // input). A picked chip is filled with its role colour and its
        // labels take the container colour. Inputs are 240 wide, outputs 160.
        framed,
    };
    Style style = Style::marked;
    // Marked: the widest a name may be.
    int labelWidth = 40;
    // Framed: the icon before an output's name.
    QString outputIcon = QStringLiteral("tv");
};

class RoutingChip : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { input, output };

    // `labelWidth` is the widest the name may be (marked chips); an input's name box is exactly that wide.
    RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected, int labelWidth,
                QWidget *parent = nullptr);
    RoutingChip(Kind kind, int number, const QString &name, const QString &source, bool selected,
                RoutingChipLook look, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    bool isSelected() const { return m_selected; }
    int number() const { return m_number; }
    QString name() const;
    // The second line of an output chip.
    QString source() const;
    // The framed body that holds the labels; the chip itself when marked.
    QWidget *body() const { return m_body; }

    void setName(const QString &name);
    void setSource(const QString &source);
    void setSelected(bool selected);

    // Framed only: shows `player` in the preview slot (the chip takes it),
    // or empties the slot with nullptr.
    void setPreview(QWidget *player);
    QWidget *preview() const { return m_preview; }
    bool hasPreview() const { return m_preview != nullptr; }
    // The player shown in the preview slot, if any.
    QWidget *previewPlayer() const { return m_player; }

    // What a short press does.
    void tap();

Q_SIGNALS:
    // The state the chip asks for: true when it was not selected.
    void tapped(bool selected);
    // A press held for half a second (framed chips).
    void longPressed();
    // A framed chip's release outside its body and preview.
    void tappedAround();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QColor kindColor() const;
    void styleMarkedSource();
    void buildMarked(const QString &name, const QString &source, int labelWidth);
    void buildFramed(const QString &name, const QString &source);
    void styleFramed();
    QWidget *pressArea(QWidget *parent);

    Kind m_kind;
    int m_number;
    bool m_selected;
    RoutingChipLook m_look;
    QLabel *m_name = nullptr;
    QLabel *m_source = nullptr;
    QLabel *m_icon = nullptr;
    QWidget *m_body = nullptr;
    QPointer<QWidget> m_preview;
    QPointer<QWidget> m_player;
};

} // namespace kelzo
