#pragma once

// One application instance for a test: a fresh temporary root for its folders
// and stores, the shipped data folder, and the context that owns them.
#include "core/app/app_context.h"
#include "test_env.h"

#include <memory>

namespace kelzo::test {

class Sandbox
{
public:
    Sandbox() : m_root(std::make_unique<TestRoot>()), m_context(options(m_root->path())) {}
    // An instance over a root the test already made.
    explicit Sandbox(const QString &root) : m_context(options(root)) {}

    AppContext &context() { return m_context; }
    QString path() const { return m_context.options().root; }

private:
    static AppContextOptions options(const QString &root)
    {
        return AppContextOptions{root, TestRoot::sourceDir() + QStringLiteral("/data")};
    }

    std::unique_ptr<TestRoot> m_root;
    AppContext m_context;
};

} // namespace kelzo::test
