#pragma once

// The latest still picture of one picture address, as the image cache holds it.
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kelzo::streams {

struct StillPicture {
    // The encoded picture; empty when none is held.
    QByteArray bytes;
    // When the last answer (picture or failure) came; invalid before any.
    QDateTime answeredAt;
    // Why the last fetch gave no picture; empty after a picture and before any answer.
    QString failure;

    bool holdsPicture() const { return !bytes.isEmpty(); }
};

} // namespace kelzo::streams
