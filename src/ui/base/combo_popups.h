#pragma once

// Drop-down lists as tall as their entries, up to the screen: a combo box
// lists every entry rather than ten (unless it chose a number of its own),
// and a list that opens a little shorter
// than its entries (the toolkit measures it before the field's focused
// outline changes the list's margins, which left one entry and a half and a
// scroll arrow) grows to show them all. Installed once by the theme.
#include <QObject>

class QComboBox;
class QWidget;

namespace kelzo {

class ComboPopupFit : public QObject
{
    Q_OBJECT
public:
    // More entries than any screen shows: the screen is the limit.
    static constexpr int kVisibleEntries = 1000;

    // The fit of the application, installed on first use.
    static ComboPopupFit *install();

    // The open list of `combo` grown to show its entries, as far as the
    // screen has room; never shrunk.
    static void fit(QComboBox *combo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ComboPopupFit(QObject *parent);
};

} // namespace kelzo
