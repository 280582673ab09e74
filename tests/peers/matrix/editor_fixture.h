#pragma once

// What the tests of the matrix editors share: a device store in a temporary
// folder, a page to open the dialogs over, the message the page shows, and
// the answer to a confirmation.
#include "core/app/app_context.h"
#include "core/data/device_data.h"
#include "support/wait_task.h"
#include "support/memory_secret_store.h"
#include "support/sandbox.h"
#include "ui/widgets/message_bars.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace kelzo::test::matrix {

class EditorFixture
{
public:
    EditorFixture(int width = 800, int height = 600)
    {
        m_sandbox = std::make_unique<Sandbox>();
        kelzo::test::waitTask(devices().initDatabase());
        page = std::make_unique<QWidget>();
        page->resize(width, height);
        page->show();
    }
    ~EditorFixture()
    {
        page.reset();
        m_sandbox.reset();
    }

    // The text of the page's message bar; empty when none shows.
    QString message() const
    {
        QWidget *bar = pageMessageBar(page.get());
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("messageText")) : nullptr;
        return label ? label->text() : QString();
    }

    // The stored record of `id` as the device store reads it back.
    DeviceItem stored(qint64 id)
    {
        kelzo::test::waitTask(devices().getAllDevice());
        for (const DeviceItem &item : std::as_const(devices().allDevices))
            if (item.id.get() == id)
                return item;
        return DeviceItem();
    }

    AppContext &context() { return m_sandbox->context(); }
    DeviceData &devices() { return context().devices(); }

    std::unique_ptr<QWidget> page;

private:
    std::unique_ptr<Sandbox> m_sandbox;
};

// Waits for the confirmation dialog and answers it. False when none opened.
inline bool answerConfirmation(bool proceed)
{
    QWidget *dialog = nullptr;
    const bool shown = QTest::qWaitFor([&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("confirmationDialog") && w->isVisible())
                dialog = w;
        return dialog != nullptr;
    });
    if (!shown)
        return false;
    const QString name = proceed ? QStringLiteral("continueButton") : QStringLiteral("cancelButton");
    dialog->findChild<QPushButton *>(name)->click();
    return true;
}

} // namespace kelzo::test::matrix
