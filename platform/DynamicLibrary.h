// Loading a shared library at run time and finding an export in it.
//
// Only absolute paths are loaded: a bare name would go through the loader's
// search order and could pick up a foreign library of that name.
//
// Closing releases the handle but leaves the library mapped for the rest of
// the process: a library built on Qt hands the program texts, fonts and type
// registrations that may point into its constant data, and these must never
// dangle. Loading the same file again gives the same library, its static
// data as it was left.
#pragma once

#include <QString>

namespace toliva {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary() { close(); }
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Loads the library at an absolute path (closing any loaded one first).
    // False, with the reason in errorString(), for a relative path, a path
    // that is no regular file, or a library the loader refuses.
    bool open(const QString& absolutePath);
    // The address of an exported symbol, or null.
    void* symbol(const char* name) const;
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const QString& errorString() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    void* m_handle = nullptr;
    QString m_path;
    QString m_error;
};

}  // namespace toliva
