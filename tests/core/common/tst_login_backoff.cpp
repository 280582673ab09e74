/*
 * Drives LoginBackoff through sequential, parallel and abandoned attempts, mostly against a clock
 * the test moves by hand. Each attempt gets a check that raises m_checks before it answers, so a
 * test can tell a refusal by the check from one that never reached it. The injected clock reads
 * m_now, and init() puts both members back before each test function. Checks answer either after a
 * short timer or at once, which takes attempts through both the suspending and the unsuspended
 * path.
 */
#include "core/common/login_backoff.h"
#include "support/wait_task.h"

#include <QCoro/QCoroTimer>
#include <QtTest>

using namespace kelzo;
using namespace std::chrono_literals;

namespace {

QCoro::Task<bool> answerLater(bool answer, int *checks)
{
    // Counted ahead of the suspension: a check counts as soon as it starts, even if its attempt is
    // still waiting for the answer.
    ++*checks;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(5ms);
    co_await timer;
    co_return answer;
}

// A check whose answer is there at once: the attempt goes on without
// returning to the event loop.
QCoro::Task<bool> answerAtOnce(bool answer, int *checks)
{
    ++*checks;
    co_return answer;
}

} // namespace

class TestLoginBackoff : public QObject
{
    Q_OBJECT
    std::chrono::milliseconds m_now{0};
    int m_checks = 0;

    // Runs one attempt to its end before returning, so the local check outlives the coroutine that
    // calls it. If the backoff holds the attempt back, the answer given here is never asked for.
    LoginBackoff::Outcome tryWith(LoginBackoff &backoff, bool answer)
    {
        std::function<QCoro::Task<bool>()> check = [this, answer] { return answerLater(answer, &m_checks); };
        return kelzo::test::waitTask(backoff.attempt(check)).outcome;
    }

private Q_SLOTS:
    void init()
    {
        m_now = 0ms;
        m_checks = 0;
    }

    void waitsDoubleUpToTheLongest()
    {
        LoginBackoff backoff;
        backoff.setClock([this] { return m_now; });
        for (int i = 0; i < LoginBackoff::kFreeFailures - 1; ++i) {
            QCOMPARE(tryWith(backoff, false), LoginBackoff::Outcome::refused);
            QCOMPARE(backoff.waitLeft(), 0ms);
        }
        // The next failure is number kFreeFailures in a row, the first to start a wait. With a
        // first wait of w the rounds expect w, 2w, 4w and so on, cut off at kLongestWait.
        std::chrono::milliseconds expected = LoginBackoff::kFirstWait;
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(tryWith(backoff, false), LoginBackoff::Outcome::refused);
            QCOMPARE(backoff.waitLeft(), expected);
            const int checked = m_checks;
            // The answer would be right this time, yet the running wait must win over it.
            QCOMPARE(tryWith(backoff, true), LoginBackoff::Outcome::tooManyAttempts);
            QCOMPARE(m_checks, checked);  // refused without being checked
            // Moves the clock by exactly the wait, so the next round also proves that an attempt
            // is let through at the very moment the wait ends.
            m_now += expected;
            expected = std::min(2 * expected, LoginBackoff::kLongestWait);
        }
        QCOMPARE(expected, LoginBackoff::kLongestWait);
        QCOMPARE(tryWith(backoff, true), LoginBackoff::Outcome::accepted);
        QCOMPARE(backoff.failuresInARow(), 0);
        // A success has cleared the count, so this failure is the first of a new row and starts no
        // wait.
        QCOMPARE(tryWith(backoff, false), LoginBackoff::Outcome::refused);
        QCOMPARE(backoff.waitLeft(), 0ms);
    }

    // Guesses sent all at once are checked one after another, so the ones
    // after the fifth failure are held back like sequential ones.
    void parallelGuessesAreCountedInTurn()
    {
        LoginBackoff backoff;
        backoff.setClock([this] { return m_now; });
        std::function<QCoro::Task<bool>()> check = [this] { return answerLater(false, &m_checks); };
        std::vector<QCoro::Task<LoginBackoff::Verdict>> attempts;
        // The clock stands still here, so the wait started by failure number kFreeFailures cannot
        // run out: the three attempts beyond it are all held.
        for (int i = 0; i < LoginBackoff::kFreeFailures + 3; ++i)
            attempts.push_back(backoff.attempt(check));
        int held = 0;
        for (auto &attempt : attempts)
            held += kelzo::test::waitTask(std::move(attempt)).outcome == LoginBackoff::Outcome::tooManyAttempts ? 1 : 0;
        QCOMPARE(m_checks, LoginBackoff::kFreeFailures);
        QCOMPARE(held, 3);
    }

    // Attempts waiting behind a slow check, whose own checks answer at once:
    // each one is woken for its turn once and ends once, however quickly the
    // turns follow each other.
    void waitersBehindAQuickCheckEachEndOnce()
    {
        LoginBackoff backoff;
        backoff.setClock([this] { return m_now; });
        std::function<QCoro::Task<bool>()> slow = [this] { return answerLater(true, &m_checks); };
        std::function<QCoro::Task<bool>()> quick = [this] { return answerAtOnce(true, &m_checks); };
        std::vector<QCoro::Task<LoginBackoff::Verdict>> attempts;
        attempts.push_back(backoff.attempt(slow));
        // These six queue up while the slow check's timer runs. With the slow one that makes 7: an
        // extra check would push m_checks above it, a lost turn would leave accepted below it.
        for (int i = 0; i < 6; ++i)
            attempts.push_back(backoff.attempt(quick));
        int accepted = 0;
        for (auto &attempt : attempts)
            accepted += kelzo::test::waitTask(std::move(attempt)).outcome == LoginBackoff::Outcome::accepted ? 1 : 0;
        QCOMPARE(accepted, 7);
        QCOMPARE(m_checks, 7);
    }

    // Attempts still waiting when their backoff goes are refused, not lost.
    void waitersOfAGoneBackoffAreRefused()
    {
        auto backoff = std::make_unique<LoginBackoff>();
        std::function<QCoro::Task<bool>()> slow = [this] { return answerLater(true, &m_checks); };
        QCoro::Task<LoginBackoff::Verdict> checking = backoff->attempt(slow);
        QCoro::Task<LoginBackoff::Verdict> waiting = backoff->attempt(slow);
        // Both attempts are suspended here, one inside its check and one waiting for its turn. The
        // first still ends with its check's answer, so attempt() must cope with its object being
        // gone when the check returns. The second never runs its check, hence the count of 1.
        backoff.reset();
        QCOMPARE(kelzo::test::waitTask(std::move(waiting)).outcome, LoginBackoff::Outcome::refused);
        QCOMPARE(kelzo::test::waitTask(std::move(checking)).outcome, LoginBackoff::Outcome::accepted);
        QCOMPARE(m_checks, 1);
    }

    // Seconds are rounded up: 1 ms gives 1 s and 2001 ms gives 3 s. Rounding down would tell the
    // user to come back while the wait still runs.
    void waitText_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("part of a second") << 1 << "Too many attempts; try again in 1 s.";
        QTest::newRow("rounded up") << 2001 << "Too many attempts; try again in 3 s.";
    }
    void waitText()
    {
        QFETCH(int, ms);
        QFETCH(QString, text);
        QCOMPARE(LoginBackoff::tooManyAttemptsText(std::chrono::milliseconds(ms)), text);
    }
};

QTEST_GUILESS_MAIN(TestLoginBackoff)
#include "tst_login_backoff.moc"
