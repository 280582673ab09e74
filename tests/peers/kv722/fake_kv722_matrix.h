#pragma once

// A KV-722 on loopback: the binary status dialect's fake with the unit's
// command lines applied to its groups and names, so the next status shows them.
#include "peers/sxmatrix/fake_sx_matrix.h"

namespace kelzo::test {

class FakeKv722Matrix : public FakeSxMatrix
{
public:
    explicit FakeKv722Matrix(QObject *parent = nullptr);

    // The lines of the commands posted to `path`, in order.
    QStringList linesTo(const QString &path) const;

private:
    void applyKv722(const QString &line);
};

} // namespace kelzo::test
