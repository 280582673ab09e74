#pragma once

// Splits an MJPEG-over-HTTP body (multipart/x-mixed-replace) into its JPEG
// pictures. Parts are found by their boundary and Content-Length when given;
// a part larger than the cap is an error rather than unbounded buffering.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kelzo::streams {

class MjpegStreamParser
{
public:
    static constexpr qsizetype kMaxPartBytes = 8 * 1024 * 1024;

    // The boundary from the response's Content-Type, when it names one.
    void setContentType(const QByteArray &contentType);
    // Appends received bytes; returns the complete pictures found.
    QList<QByteArray> feed(const QByteArray &bytes);
    // Set once the stream can no longer be read; feed then returns nothing.
    QString error() const { return m_error; }

private:
    bool learnBoundary();
    QByteArray m_buffer;
    QByteArray m_boundary;
    QString m_error;
};

} // namespace kelzo::streams
