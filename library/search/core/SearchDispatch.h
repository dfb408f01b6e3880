// The object the search page's script calls: four methods, each handed to
// the search session. The web channel publishes it to the page as
// "external"; calls arrive on the window's thread, in any order, at any
// time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace toliva {

class SearchSession;

class SearchDispatch : public QObject {
    Q_OBJECT
public:
    explicit SearchDispatch(SearchSession* session, QObject* parent = nullptr);

public slots:
    // 1 search, 2 encyclopedia, 3 web search; others nothing.
    void TolivaEXTCMD(int code);
    // The scope, kept to 0 .. 4.
    void TolivaEXTCMDFormVal(int scope);
    // The page's state text, written into the next page.
    void TolivaEXTCMDFormString(const QString& text);
    // Opens result number index in the side panel.
    void TolivaEXTCMDOpenLink(int index);

private:
    QPointer<SearchSession> m_session;
};

}  // namespace toliva
