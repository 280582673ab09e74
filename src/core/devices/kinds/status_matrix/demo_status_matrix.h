#pragma once

// The demo of a matrix of the binary status dialect: it takes any login,
// answers the status request from the record it keeps and hands each command
// body posted to its paths to the family, so the next poll reads back what
// was sent.
#include "core/devices/framework/demo_http_device.h"
#include "core/devices/kinds/status_matrix/status_dialect.h"

#include <QStringList>
#include <optional>

namespace kelzo::sxmatrix {

class DemoStatusMatrix : public DemoHttpDevice
{
public:
    // `paths` as DemoHttpDevice names them.
    DemoStatusMatrix(const SxDialect &dialect, SxStatusRecord status, const QStringList &paths);

    const SxStatusRecord &status() const { return m_status; }

protected:
    // One command line of a posted body, from its "#" and trimmed; false
    // when it is none the matrix knows, and the body is refused.
    virtual bool apply(const QString &line) = 0;
    // What the matrix answers a body holding `line` instead of taking it;
    // nothing where it takes the line.
    virtual std::optional<HttpResponse> refusal(const QString &line) const;
    // The name "#name<k>" gives: the inputs' from 0, then the outputs', then
    // the presets'; false past them.
    bool takeName(int k, const QString &name, int inputs, int outputs, int presets);

    SxStatusRecord m_status;

private:
    HttpResponse take(const QByteArray &body);
};

} // namespace kelzo::sxmatrix
