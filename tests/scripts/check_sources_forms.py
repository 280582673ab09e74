#!/usr/bin/env python3
"""The coroutine forms scripts/check_sources.py finds, each a row of a table:
the source, and the lines the check names in it."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_sources  # noqa: E402

# A capturing coroutine lambda called where it is made: its closure is a
# temporary, gone at the end of the statement, and the coroutine reads what
# it captured through it after its first suspension.
CALLED_AT_ONCE = [
    ("by reference", """
void f() {
    auto waiting = [&]() -> QCoro::Task<> {
        co_await client.query();
    }();
}""", [3]),
    ("by value", """
void f() {
    auto task = [=]() -> QCoro::Task<> { co_await client.query(); }();
}""", [3]),
    ("this, co_return only", """
QCoro::Task<int> A::f() {
    return [this]() -> QCoro::Task<int> { co_return m_count; }();
}""", [3]),
    ("init capture and arguments", """
void f() {
    detach([c = &client](int n) mutable -> QCoro::Task<> {
        co_await c->send(n);
    }(3));
}""", [3]),
    ("inside a lambda called at once that is no coroutine", """
void f() {
    [&] {
        keep([&, n]() -> QCoro::Task<> { co_await wait(n); }());
    }();
}""", [4]),
    ("two on one line's neighbours", """
void f() {
    auto a = [&]() -> QCoro::Task<> { co_await x(); }(); auto b = [&x]() -> QCoro::Task<> {
        co_yield x;
    }();
}""", [3, 3]),
    # What needs no closure after the call, or keeps it.
    ("no capture, what it needs passed in", """
void f() {
    auto task = [](Client &c, QString &error) -> QCoro::Task<> {
        co_await c.query();
    }(client, error);
}""", []),
    ("named, then called", """
void f() {
    auto body = [&]() -> QCoro::Task<> { co_await client.query(); };
    auto task = body();
}""", []),
    ("no coroutine", """
void f() {
    const int n = [&] { return a + b; }();
}""", []),
    ("the coroutine is the named lambda inside", """
void f() {
    [&] {
        auto inner = [&]() -> QCoro::Task<> { co_await x(); };
        keep(inner);
    }();
}""", []),
    ("handed over whole", """
void f() {
    connect(a, &A::changed, this, [this]() -> QCoro::Task<> { co_await refresh(); });
}""", []),
    ("subscripts and attributes", """
[[nodiscard]] QCoro::Task<> f() {
    co_await tasks[index];
    handlers[key](co_await next());
}""", []),
    ("in a comment or a string", """
QCoro::Task<> f() {
    // auto t = [&]() -> QCoro::Task<> { co_await x(); }();
    log("[&]() -> QCoro::Task<> { co_await x(); }()");
    co_return;
}""", []),
]

# A co_await of an expression that holds a capturing lambda.
AWAITED_LAMBDAS = [
    ("handed to the awaited call", "QCoro::Task<> f() {\n    co_await run([&] { go(); });\n}", [2]),
    ("called in the await", "QCoro::Task<> f() {\n    co_await [self]() -> QCoro::Task<> { co_return; }();\n}", [2]),
    ("no capture", "QCoro::Task<> f() {\n    co_await run([] { go(); });\n}", []),
    ("a subscript", "QCoro::Task<> f() {\n    co_await tasks[i];\n}", []),
    ("named first", "QCoro::Task<> f() {\n    auto go = [&] { x(); };\n    co_await run(go);\n}", []),
]

# A coroutine that awaits in a condition and declares no variable.
AWAITED_CONDITIONS = [
    ("if", "QCoro::Task<> f() {\n    if (co_await ready())\n        go();\n}", [1]),
    ("while, in a lambda", "void f() {\n    auto g = [&]() -> QCoro::Task<> {\n        while (!co_await ready()) {}\n    };\n}", [2]),
    ("awaited into a variable", "QCoro::Task<> f() {\n    const bool ok = co_await ready();\n    if (ok)\n        go();\n}", []),
    ("a variable elsewhere", "QCoro::Task<> f() {\n    int n = 0;\n    if (co_await ready())\n        ++n;\n}", []),
    ("a condition's variable", "QCoro::Task<> f() {\n    if (auto r = co_await ready(); r)\n        go();\n}", []),
]


class CheckSourcesForms(unittest.TestCase):
    def table(self, rows, check):
        for name, source, lines in rows:
            with self.subTest(name):
                self.assertEqual([line for line, _ in check(source)], lines)

    def test_coroutine_lambdas_called_at_once(self):
        self.table(CALLED_AT_ONCE, check_sources.coroutine_lambdas_called_at_once)

    def test_captures_named(self):
        found = check_sources.coroutine_lambdas_called_at_once(CALLED_AT_ONCE[3][1])
        self.assertEqual([captures for _, captures in found], ["c = &client"])

    def test_co_await_lambdas(self):
        self.table(AWAITED_LAMBDAS, check_sources.co_await_lambdas)

    def test_co_await_conditions(self):
        self.table(AWAITED_CONDITIONS, check_sources.coroutines_miscompiled)


if __name__ == "__main__":
    unittest.main()
