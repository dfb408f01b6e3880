/*
 * Wraps dlopen for one library at a time: open checks the path and loads it with every symbol
 * resolved at once, symbol looks exports up in the loaded handle, and close releases the handle,
 * as the destructor does.
 */
#include "platform/DynamicLibrary.h"

#include "platform/SafeFile.h"

#include <QFileInfo>

#include <dlfcn.h>

namespace toliva {

bool DynamicLibrary::open(const QString& absolutePath) {
    // Any earlier library is released first, so a failed open leaves the object closed with only
    // the new error.
    close();
    m_error.clear();
    if (absolutePath.isEmpty() || !QFileInfo(absolutePath).isAbsolute()) {
        m_error = QStringLiteral("not an absolute path: ") + absolutePath;
        return false;
    }
    if (!QFileInfo(absolutePath).isFile()) {
        m_error = QStringLiteral("no such file: ") + absolutePath;
        return false;
    }
    const QByteArray name = EncodeFileName(absolutePath);
    // Symbols stay local, so two libraries with the same export never mix;
    // the library is never unmapped (see the header).
    m_handle = dlopen(name.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!m_handle) {
        const char* why = dlerror();
        m_error = why ? QString::fromLocal8Bit(why) : QStringLiteral("cannot load ") + absolutePath;
        return false;
    }
    // The path is kept only once the load has succeeded.
    m_path = absolutePath;
    return true;
}

void* DynamicLibrary::symbol(const char* name) const {
    if (!m_handle) return nullptr;
    return dlsym(m_handle, name);
}

void DynamicLibrary::close() {
    if (m_handle) dlclose(m_handle);
    m_handle = nullptr;
    m_path.clear();
}

}  // namespace toliva
