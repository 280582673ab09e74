/*
 * Finds the PDF engine's library in the folder of the library holding this code, opens it and
 * copies out its table of functions. pdfEngine() goes through openedLibrary, which runs loadEngine
 * once and keeps either the table or the reason it failed.
 */
#include "platform/pdf_engine.h"

#include "platform/opened_library.h"

#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <optional>

namespace kelzo {

namespace {

constexpr const char *kPdfEngineFile = "libkelzo_pdf.so";

// The engine's library is built and shipped beside this one.
QString engineFile()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&pdfEngine), &info) == 0 || !info.dli_fname)
        return QString::fromUtf8(kPdfEngineFile);
    return QFileInfo(QString::fromUtf8(info.dli_fname)).absolutePath() + u'/' + QString::fromUtf8(kPdfEngineFile);
}

std::optional<PdfEngine> loadEngine(QString &why)
{
    const QString file = engineFile();
    void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        why = QString::fromUtf8(dlerror());
        return std::nullopt;
    }
    auto entry = reinterpret_cast<PdfEngineEntry>(dlsym(handle, kPdfEngineEntry));
    const PdfEngine *engine = entry ? entry() : nullptr;
    // A missing entry symbol, a null table and an empty slot all count as a failed load, so
    // callers need not check the two pointers.
    if (!engine || !engine->canOpen || !engine->createView) {
        why = QStringLiteral("%1 lacks %2").arg(file, QString::fromUtf8(kPdfEngineEntry));
        dlclose(handle);
        return std::nullopt;
    }
    // The handle stays open, since the copied pointers lead into the library.
    return *engine;
}

} // namespace

const PdfEngine &pdfEngine()
{
    return openedLibrary<PdfEngine, &loadEngine>("The PDF engine could not be loaded: ");
}

} // namespace kelzo
