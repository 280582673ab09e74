#pragma once

#include <QString>
#include <stdexcept>

namespace kelzo {

// Base of the program's own exceptions: one message a caller can show.
class KelzoException : public std::runtime_error
{
public:
    explicit KelzoException(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace kelzo
