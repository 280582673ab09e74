#pragma once

// The demo of a matrix of the binary status dialect: it takes any login,
// answers the status request from the record it keeps and hands each command
// body posted to its paths to the family, so the next poll reads back what
// was sent.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QStringList>

namespace kelzo::sxmatrix {

class DemoStatusMatrix : public DemoHttpDevice
{
public:
    // `paths` as DemoHttpDevice names them.
    DemoStatusMatrix(const SxDialect &dialect, SxStatusRecord status, const QStringList &paths);

    const SxStatusRecord &status() const { return m_status; }

protected:
    // One posted command body, and what the matrix answers.
    virtual HttpResponse take(const QByteArray &body) = 0;
    // The name "#name<k>" gives: the inputs' from 0, then the outputs', then
    // the presets'; false past them.
    bool takeName(int k, const QString &name, int inputs, int outputs, int presets);

    SxStatusRecord m_status;
};

} // namespace kelzo::sxmatrix
