// The layout page's export and import of a whole layout with the local
// images it uses, as one portable file.
#include "ui/layout/page/layout_device_page.h"
#include "ui/layout/shared/layout_page_dialogs.h"

#include "core/app/app_context.h"
#include "core/common/error_text.h"
#include "core/layout/document/layout_document.h"
#include "core/layout/portable/portable_layout.h"
#include "platform/file_replace.h"
#include "ui/base/navigator.h"
#include "ui/widgets/confirmation_dialog.h"
#include "ui/widgets/message_bars.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>

namespace kelzo::layout {

QWidget *LayoutDevicePage::openMediaLibrary()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator || m_loading || !m_document)
        return nullptr;
    return navigator->pushNamed(QStringLiteral("/MediaManagerPage"),
                                {{QStringLiteral("layout"), QVariant::fromValue(m_document->model())},
                                 {QStringLiteral("deviceId"), m_device->item.id.isSet() ? m_device->item.id.get() : 0}});
}

namespace {

QFileDialog *layoutFileDialog(QWidget *parent, const QString &name, const QString &title, bool save)
{
    auto *picker = new QFileDialog(parent, title);
    picker->setObjectName(name);
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setNameFilter(QStringLiteral("Layout files (*.json)"));
    picker->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    picker->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        picker->setDefaultSuffix(QStringLiteral("json"));
    return picker;
}

// The file the picker was closed with; empty when it was cancelled.
QCoro::Task<QString> pickFile(QFileDialog *picker)
{
    auto chosen = std::make_shared<QString>();
    QObject::connect(picker, &QDialog::accepted, picker, [chosen, picker] { *chosen = picker->selectedFiles().value(0); });
    const int result = co_await execAsync(picker);
    co_return result == QDialog::Accepted ? *chosen : QString();
}

} // namespace

QCoro::Task<> LayoutDevicePage::exportLayoutWithMedia()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document)
        co_return;
    if (!co_await confirmUnsavedOrProceed(QStringLiteral("Save or discard before exporting the layout with media."),
                                          QStringLiteral("Unsaved changes"))
        || !self || !m_document)
        co_return;
    const LayoutMediaStores stores{context().layoutImages(), context().mediaCatalog()};
    LayoutImagePackResult pack;
    try {
        pack = packLayoutWithImageAssets(stores, m_document->layout());
    } catch (const std::exception &error) {
        showNSnackbar(this, QStringLiteral("Export failed: ") + errorText(error));
        co_return;
    }
    if (pack.exceedsSoftWarn) {
        const QString text = QStringLiteral("Portable layout is about %1 MB with %2 image(s). Prefer file share over clipboard.")
                                 .arg(QString::number(double(pack.encodedBytesEstimate) / 1048576.0, 'f', 1))
                                 .arg(pack.assetCount);
        const int answer = co_await execAsync(layoutQuestionDialog(window(), QStringLiteral("largeMediaDialog"),
                                                             QStringLiteral("Large media package"), text,
                                                             QStringLiteral("Share file")));
        if (!self || answer != QDialog::Accepted)
            co_return;
    }
    QStringList notes;
    if (!pack.missingSha256.isEmpty())
        notes << QStringLiteral("%1 local image(s) missing bytes").arg(pack.missingSha256.size());
    QFileDialog *picker = layoutFileDialog(window(), QStringLiteral("exportFileDialog"),
                                           QStringLiteral("Export layout with media"), true);
    picker->selectFile(QDir::home().filePath(QStringLiteral("kv2_layout_%1_%2_portable.json")
                                                 .arg(m_document->deviceId())
                                                 .arg(QDateTime::currentMSecsSinceEpoch())));
    const QString path = co_await pickFile(picker);
    if (!self || path.isEmpty())
        co_return;
    const FileReplaceResult written = replaceFileWhole(path, QByteArray::fromStdString(pack.layout.dump(2)));
    if (!written) {
        showNSnackbar(this, QStringLiteral("Export failed: %1. The file was not saved.").arg(written.reason));
        co_return;
    }
    notes << QStringLiteral("Saved portable layout file");
    showNSnackbar(this, notes.join(QStringLiteral(" · ")));
}

QCoro::Task<> LayoutDevicePage::importLayoutWithMedia()
{
    const QPointer<LayoutDevicePage> self(this);
    if (m_loading || !m_document)
        co_return;
    if (!co_await confirmUnsavedOrProceed(QStringLiteral("Save or discard before importing a layout with media."),
                                          QStringLiteral("Unsaved changes"))
        || !self || !m_document)
        co_return;
    const int answer = co_await execAsync(layoutQuestionDialog(
        window(), QStringLiteral("importConfirmDialog"), QStringLiteral("Import layout with media?"),
        QStringLiteral("This replaces the current layout on this device. Local images in the file are added to the "
                       "Media library."),
        QStringLiteral("Import"), QStringLiteral("Cancel"), DialogTone::destructive));
    if (!self || !m_document || answer != QDialog::Accepted)
        co_return;
    const QString path = co_await pickFile(layoutFileDialog(window(), QStringLiteral("importFileDialog"),
                                                            QStringLiteral("Import layout with media"), false));
    if (!self || !m_document || path.isEmpty())
        co_return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showNSnackbar(this, QStringLiteral("Could not read layout file: ") + file.errorString());
        co_return;
    }
    // Malformed UTF-8 is replaced, not refused.
    const QString text = QString::fromUtf8(file.readAll());
    if (text.trimmed().isEmpty()) {
        showNSnackbar(this, QStringLiteral("Could not read layout file"));
        co_return;
    }
    const std::shared_ptr<LayoutDocument> document = m_document;
    const LayoutMediaStores stores{context().layoutImages(), context().mediaCatalog()};
    std::optional<PortableLayoutImport> imported;
    try {
        imported.emplace(importPortableLayoutFromJsonString(stores, text));
    } catch (const std::exception &error) {
        showNSnackbar(this, QStringLiteral("Import failed: ") + errorText(error));
        co_return;
    }
    // The live layout keeps its identity and takes the file's contents.
    document->beginSession();
    document->edit(LayoutChange::replacement(),
                   [&imported](LayoutModel &layout) { layout.replaceContentsFrom(std::move(imported->layout)); });
    const SaveOutcome outcome = co_await saveDocument(document);
    if (!self)
        co_return;
    refreshChrome();
    QStringList parts;
    if (outcome.saved)
        parts << QStringLiteral("Layout imported");
    else
        parts << QStringLiteral("Layout imported but not saved: %1. Press Save to try again")
                     .arg(outcome.failure.isEmpty() ? QStringLiteral("the layout could not be written") : outcome.failure);
    if (imported->unpack.importedCount > 0)
        parts << QStringLiteral("%1 image(s) added").arg(imported->unpack.importedCount);
    if (!imported->unpack.rejected.isEmpty())
        parts << QStringLiteral("%1 image(s) skipped").arg(imported->unpack.rejected.size());
    showNSnackbar(this, parts.join(QStringLiteral(" · ")));
}

} // namespace kelzo::layout
