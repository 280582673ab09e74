#pragma once

// Notes when a running task ends and with what error, so a test can tell
// which of two tasks ended first without timing either.
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <memory>

namespace kelzo::test {

struct TaskEnd {
    bool ended = false;
    QString error; // what() of the exception it ended with; empty when it ended well
};

inline QCoro::Task<> noteEnd(QCoro::Task<> task, std::shared_ptr<TaskEnd> end)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        end->error = QString::fromUtf8(e.what());
    }
    end->ended = true;
}

} // namespace kelzo::test
