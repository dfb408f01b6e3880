#include "extensions/framework/CDlgEditBox.h"

#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/CKwUDPage.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace toliva {

CDlgEditBox::CDlgEditBox(CKwUDPage* page, QWidget* host, float scale) : QWidget(host), m_page(page) {
    setObjectName(QStringLiteral("CDlgEditBox"));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("1252"));
    m_edit->setFrame(false);
    QFont font(QString::fromLatin1("Consolas"));  // font caches keep the name
    font.setStyleHint(QFont::Monospace);
    // A cell 24 pixels high at scale 1: an em of about 20 pixels.
    font.setPixelSize(std::max(1, int(20 * scale)));
    font.setWeight(QFont::Normal);
    m_edit->setFont(font);
    connect(m_edit, &QLineEdit::textChanged, this, &CDlgEditBox::onTextChanged);
    hide();
}

void CDlgEditBox::ShowOver(CKwMMCtrl* control) {
    m_editing = control;
    m_page->BeginEditValue(control);
    // Loading the box is not an edit, whether or not the text changed.
    m_lastSeen = control;
    const QRect box = control->valueBox;
    setGeometry(box);
    m_edit->setGeometry(0, 0, box.width(), box.height());
    show();
    raise();
    m_edit->setFocus();
}

void CDlgEditBox::HideBox() { hide(); }

void CDlgEditBox::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape do not close the box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CDlgEditBox::onTextChanged(const QString& text) {
    // The change made by loading the box for another control is not an edit.
    if (m_editing && m_editing == m_lastSeen) {
        m_page->OnValueEdited(m_editing, text);
    } else {
        m_lastSeen = m_editing;
    }
}

}  // namespace toliva
