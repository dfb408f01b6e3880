// The host's half of one bound extension library: the loaded library, its
// entry, the page handle and the parameter record. The rule that maps a
// book entry's library name to a file in the program folder is the data
// layer's (ExtensionFiles.h).
#pragma once

#include "extensions/api/ExtApi.h"
#include "library/data/ExtensionFiles.h"
#include "platform/DynamicLibrary.h"

#include <QString>

class QWidget;

namespace toliva {

// A copy of a text the library made that owns its characters: a text may
// point into the library's constant data, which goes when it is unloaded.
inline QString OwnedText(const QString& text) { return QString(text.constData(), text.size()); }

class ExtensionBinding {
public:
    ExtensionBinding() = default;
    ~ExtensionBinding();
    ExtensionBinding(const ExtensionBinding&) = delete;
    ExtensionBinding& operator=(const ExtensionBinding&) = delete;

    // Unbinds any library, loads the one at the absolute path, finds its
    // entry and sends EXTCMD_CREATE. Bound only when that answers
    // EXTRES_DONE; otherwise the library is freed again and false returned.
    bool Bind(const QString& absolutePath, QWidget* host);
    // EXTCMD_DESTROY when a page exists, then the library is freed.
    void Unbind();
    bool IsBound() const { return m_library.isOpen() && m_entry && m_page; }

    // Sends a command with the record as it stands; EXTRES_NONE while unbound.
    int32_t Send(int32_t command);

    HostBlock& block() { return m_block; }
    ExtHostServices& services() { return m_services; }
    const QString& path() const { return m_path; }
    QWidget* host() const { return m_host; }

private:
    DynamicLibrary m_library;
    ExtEntryFn* m_entry = nullptr;
    void* m_page = nullptr;
    QWidget* m_host = nullptr;
    HostBlock m_block;
    ExtHostServices m_services;
    QString m_path;
};

}  // namespace toliva
