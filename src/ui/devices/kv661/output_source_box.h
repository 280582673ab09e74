#pragma once

// The drop-down of one output on the Operation view: "None", then the listed
// inputs by name, and, when the output shows an input that is not listed
// (hidden, or one the matrix does not name), that input too. The output's
// input is the current entry and is drawn brighter than the others.
#include <QComboBox>
#include <QList>

namespace kelzo {
struct MatrixPort;
}

namespace kelzo::kv661 {

class OutputSourceBox : public QComboBox
{
    Q_OBJECT
public:
    // The value of "None".
    static constexpr int kNone = 65535;

    OutputSourceBox(int output, QWidget *parent = nullptr);

    int output() const { return m_output; }
    // Fills the entries from the listed inputs (numbers) and the device's ports.
    void redraw(const QList<int> &listedInputs, const QList<MatrixPort> &inputs, const MatrixPort *output);
    // The value of each entry, in order: kNone or an input number.
    QList<int> values() const;

Q_SIGNALS:
    // The user chose an entry: an input number, or kNone.
    void sourceChosen(int output, int value);

private:
    struct Entry
    {
        int value = 0;
        QString label;
        bool current = false;
        bool operator==(const Entry &) const = default;
    };
    QList<Entry> m_entries;
    int m_output;
};

} // namespace kelzo::kv661
