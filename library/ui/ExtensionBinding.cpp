#include "library/ui/ExtensionBinding.h"

namespace toliva {

ExtensionBinding::~ExtensionBinding() { Unbind(); }

bool ExtensionBinding::Bind(const QString& absolutePath, QWidget* host) {
    Unbind();
    if (!host || !m_library.open(absolutePath)) return false;
    m_entry = reinterpret_cast<ExtEntryFn*>(m_library.symbol(kExtEntryName));
    if (!m_entry) {
        Unbind();
        return false;
    }
    m_host = host;
    m_path = absolutePath;
    m_block.pServices = &m_services;
    int32_t command = EXTCMD_CREATE;
    const int32_t result = m_entry(&m_page, &m_block, host, &command);
    if (result != EXTRES_DONE || !m_page) {
        // A page the library made anyway is destroyed before it goes.
        Unbind();
        return false;
    }
    return true;
}

void ExtensionBinding::Unbind() {
    if (m_library.isOpen()) {
        if (m_entry && m_page && m_host) {
            int32_t command = EXTCMD_DESTROY;
            m_entry(&m_page, &m_block, m_host, &command);
        }
        // A text the library assigned may point into the library's own
        // constant data: drop it before the library goes.
        m_block.strTitle = QString();
        m_library.close();
    }
    m_entry = nullptr;
    m_page = nullptr;
    m_host = nullptr;
    m_path.clear();
    m_block.strTitle = QString();
    m_block.pMenuList = nullptr;
    m_block.pDC = nullptr;
}

int32_t ExtensionBinding::Send(int32_t command) {
    if (!IsBound()) return EXTRES_NONE;
    return m_entry(&m_page, &m_block, m_host, &command);
}

}  // namespace toliva
