#pragma once

// The output dialog of an AV-over-IP controller: its title, the output's
// controls on one side (left on a landscape window, above otherwise) and
// "Input Selection", a grid of input cards, on the other. Three columns of
// cards from a window 800 wide, two below. Choosing a card may end it;
// "Close" always does. Tab goes through the controls, the cards, then "Close".
#include "ui/devices/kinds/avip_controller/input_card.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QScrollArea;

namespace kelzo::avip {

class TxUnitSelectionDialog : public QDialog
{
    Q_OBJECT
public:
    TxUnitSelectionDialog(OutputDialogModel &model, QWidget *parent);

    // Takes the model's title and cards again (the card count stays).
    void reload();
    const QList<InputCard *> &cards() const { return m_cards; }
    QWidget *controls() const { return m_controls; }
    QPushButton *closeButton() const { return m_close; }
    int columns() const { return columnsFor(m_screenWidth); }
    static int columnsFor(int screenWidth) { return screenWidth >= 800 ? 3 : 2; }

    static constexpr int kSpacing = 10;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void choose(int index);
    void placeCards();
    QList<QWidget *> tabStops() const;

    OutputDialogModel &m_model;
    int m_screenWidth;
    QLabel *m_title;
    QWidget *m_controls;
    QScrollArea *m_scroll;
    QWidget *m_canvas;
    QList<InputCard *> m_cards;
    QPushButton *m_close;
};

} // namespace kelzo::avip
