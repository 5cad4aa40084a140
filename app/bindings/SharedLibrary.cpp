/*
 * Opens a library from the given folder with dlopen at the first lookup and resolves functions
 * with dlsym. Each failure becomes an OutsideLibraryError that carries the loader's reason. The
 * handle is kept until the object is destroyed.
 */
#include "bindings/SharedLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <utility>

namespace {

// dlerror's text, without the path in front that it usually repeats.
QString LoaderError(const QString& path) {
    const char* error = dlerror();
    QString text =
        error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("unknown error");
    const QString prefix = path + QStringLiteral(": ");
    // For example, "FOLDER/libsqueeze.so: cannot open shared object file" becomes "cannot open
    // shared object file".
    if (text.startsWith(prefix)) text.remove(0, prefix.size());
    return text;
}

} // namespace

SharedLibrary::SharedLibrary(QString folder, QString fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {}

SharedLibrary::~SharedLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

// Always an absolute path: a bare file name would make dlopen search the system's folders.
QString SharedLibrary::path() const {
    return QDir(folder_).absoluteFilePath(fileName_);
}

void* SharedLibrary::resolve(const char* name) {
    const QString file = path();
    if (handle_ == nullptr) {
        // Clears any earlier error so that LoaderError reads only dlopen's.
        dlerror();
        // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails
        // here rather than at a later call. RTLD_LOCAL keeps its symbols from libraries loaded
        // later.
        handle_ = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle_ == nullptr) {
            throw OutsideLibraryError(
                QStringLiteral("Cannot load the library %1: %2").arg(file, LoaderError(file)));
        }
    }
    dlerror();
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
        throw OutsideLibraryError(QStringLiteral("The library %1 has no function %2.")
                                      .arg(file, QString::fromLatin1(name)));
    }
    return symbol;
}

QString ProgramFolder() {
    if (QCoreApplication::instance() != nullptr) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
