#pragma once

// Reads the audio matrix's status stream: one mix row per output
// (<HMmx no="10o"> ... </HMmx>, In elements carrying the mix levels) and one
// volume element per channel (<HLevCtrl no="C">V</HLevCtrl>). The reader
// counts rows and volumes as lines arrive, so the read can end as soon as
// the reply is complete; the parser then writes the routing, mix levels and
// volumes into the port map.
#include "core/common/json.h"

#include <QString>
#include <QStringList>

namespace kelzo::kv746 {

// The sizes of the model the reply is read for.
struct MatrixSize
{
    int inputs = 16;
    int outputs = 16;
    int volumes() const { return inputs + outputs; }
};

// Counts the rows and volume lines of a reply as its lines arrive.
class StatusCounter
{
public:
    explicit StatusCounter(MatrixSize size) : m_size(size) {}
    void count(const QString &line);
    bool complete() const { return m_rows >= m_size.outputs && m_volumes >= m_size.volumes(); }
    int rows() const { return m_rows; }
    int volumes() const { return m_volumes; }

private:
    MatrixSize m_size;
    int m_rows = 0;
    int m_volumes = 0;
};

// Splits received text into lines at "\n", "\r\n" and "\r".
QStringList statusLines(const QString &text);

// Applies the reply's lines to `ports` (its "inputs" and "outputs" maps):
// each output's "in" and "routingVol" from its row, each channel's volume
// into "vol", and a default entry for every port still missing. Names, "show"
// and "out" stay. Channels 96 and 196 are ignored; malformed elements and
// ports beyond the model are logged and skipped. Throws, changing nothing,
// when a row or volume key is not a number.
void applyStatus(const QStringList &lines, Json &ports, MatrixSize size);

// The default entries the parser creates.
Json defaultInputEntry(int number, MatrixSize size);
Json defaultOutputEntry(int number, MatrixSize size);

} // namespace kelzo::kv746
