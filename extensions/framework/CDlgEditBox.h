// The page's one edit box: a line edit on the host window that the page moves
// over the value being edited. Enter and Escape leave it open.
#pragma once

#include <QWidget>

class QLineEdit;

namespace toliva {

class CKwMMCtrl;
class CKwUDPage;

class CDlgEditBox : public QWidget {
    Q_OBJECT
public:
    CDlgEditBox(CKwUDPage* page, QWidget* host, float scale);

    // Loads the control's text into the box, moves the box onto the
    // control's value box and shows it with the focus.
    void ShowOver(CKwMMCtrl* control);
    void HideBox();
    QLineEdit* edit() const { return m_edit; }
    CKwMMCtrl* editing() const { return m_editing; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void onTextChanged(const QString& text);

    CKwUDPage* m_page;
    CKwMMCtrl* m_lastSeen = nullptr;
    CKwMMCtrl* m_editing = nullptr;
    QLineEdit* m_edit;
};

}  // namespace toliva
