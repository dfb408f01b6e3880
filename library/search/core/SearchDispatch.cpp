/*
 * Forwards each call from the page's script straight to the SearchSession. The session is held
 * through a QPointer, so calls after it is destroyed do nothing.
 */
#include "library/search/core/SearchDispatch.h"

#include "library/search/core/SearchSession.h"

namespace toliva {

SearchDispatch::SearchDispatch(SearchSession* session, QObject* parent) : QObject(parent), m_session(session) {}

void SearchDispatch::TolivaEXTCMD(int code) {
    if (m_session) m_session->Command(code);
}

void SearchDispatch::TolivaEXTCMDFormVal(int scope) {
    if (m_session) m_session->SetScope(scope);
}

void SearchDispatch::TolivaEXTCMDFormString(const QString& text) {
    if (m_session) m_session->SetStateText(text);
}

void SearchDispatch::TolivaEXTCMDOpenLink(int index) {
    if (m_session) m_session->OpenLink(index);
}

}  // namespace toliva
