/*
 * Runs an extension page: it owns the controls and the one edit box, lays them out, renders each
 * into its picture and copies the pictures when the host paints. Commands set the origin, size and
 * position; Layout then pushes these into every control, re-renders them and asks the host to
 * repaint. A press marks the control that was hit, and the release acts on it: editable rows open
 * the edit box or a popup list, and other controls go to OnControlClick. For the context menu,
 * AppendColourMenu remembers the row under the point and RecolourFromMenu recolours it.
 */
#include "extensions/framework/CKwUDPage.h"

#include "extensions/framework/CDlgEditBox.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/PageSettings.h"
#include "platform/DialogService.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "uikit/KitDialogs.h"
#include "uikit/Utilities.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace toliva {

namespace {

float screenScaleOf(QWidget* host) {
    QScreen* screen = host ? host->screen() : nullptr;
    // Logical dots per inch over 96, so 144 dpi gives 1.5; with no host or screen the scale is 1.
    return screen ? float(screen->logicalDotsPerInch() / 96.0) : 1.0f;
}

}  // namespace

CKwUDPage::CKwUDPage(QWidget* host, float scale)
    : m_host(host), m_scale(scale > 0 ? scale : ReadPageScale(screenScaleOf(host))) {}

CKwUDPage::~CKwUDPage() {
    DeleteControls();
    // The host may already have deleted its children.
    delete m_editBox;
}

void CKwUDPage::Create() {
    // The box is a child of the host window, since the page has no widget of its own.
    m_editBox = new CDlgEditBox(this, m_host, m_scale);
    // A copy of its own: font caches keep the family name.
    const QString family = GetUIFontName();
    m_fontFamily = QString(family.constData(), family.size());
    BuildControls();
}

void CKwUDPage::DeleteControls() {
    // The box is hidden and the context row cleared before deleting, as both may refer to controls
    // about to go.
    if (m_editBox) m_editBox->HideBox();
    m_contextControl = nullptr;
    for (CKwMMCtrl* c : m_controls) delete c;
    m_controls.clear();
}

CDlgEditBox* CKwUDPage::editBox() const { return m_editBox.data(); }

QRect CKwUDPage::pageRect() const { return QRect(m_left, m_top, m_layoutWidth, m_layoutHeight); }

void CKwUDPage::Layout() {
    if (m_controls.empty()) return;
    for (CKwMMCtrl* c : m_controls) {
        // Clearing pathBuilt makes RoundedPath rebuild each outline at the new size.
        c->pathBuilt = false;
        c->originX = m_originX;
        c->originY = m_originY;
        c->pageLeft = m_left;
        c->pageTop = m_top;
        c->pageRight = m_left + m_layoutWidth;
        c->pageBottom = m_top + m_layoutHeight;
        c->Place();
    }
    RenderAll();
    InvalidateAll();
}

void CKwUDPage::RenderControl(CKwMMCtrl* c) {
    const int w = c->Width(), h = c->Height();
    if (w <= 0 || h <= 0) {
        c->cache = QImage();
        return;
    }
    // The picture is reallocated only when the size changes; otherwise it is reused and refilled
    // with the page background.
    if (c->cache.width() != w || c->cache.height() != h) c->cache = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    c->cache.fill(QColor::fromRgba(ColorrefToArgb(m_backColour)));
    QPainter g(&c->cache);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    c->Draw(g, m_fontFamily);
}

void CKwUDPage::RenderAll() {
    for (CKwMMCtrl* c : m_controls) RenderControl(c);
}

void CKwUDPage::CopyAll(QPainter& painter, const CKwMMCtrl* except) {
    for (CKwMMCtrl* c : m_controls) {
        // Only the visible part is copied; srcX and srcY pick where it starts in the picture after
        // clipping by Place.
        if (c == except || c->cache.isNull() || c->visW <= 0 || c->visH <= 0) continue;
        painter.drawImage(QPoint(c->visX, c->visY), c->cache, QRect(c->srcX, c->srcY, c->visW, c->visH));
    }
}

void CKwUDPage::InvalidateControl(const CKwMMCtrl* c) {
    if (m_host && c && c->visW > 0 && c->visH > 0) m_host->update(c->VisibleRect());
}

void CKwUDPage::InvalidateAll(const CKwMMCtrl* except) {
    for (CKwMMCtrl* c : m_controls)
        if (c != except) InvalidateControl(c);
}

int32_t CKwUDPage::PressAt(int x, int y) {
    for (CKwMMCtrl* c : m_controls) {
        // The first control whose visible rectangle holds the point takes the press, and later
        // ones are not checked.
        if (!c->VisibleRect().contains(x, y)) continue;
        c->pressed = true;
        // The list part in host coordinates: moved by the visible place less
        // the relative top-left.
        const QRect list = c->listPart.translated(c->visX - c->relLeft - c->srcX, c->visY - c->relTop - c->srcY);
        if (c->hasListPart && list.contains(x, y)) c->listPartHit = true;
        RenderControl(c);
        InvalidateControl(c);
        m_pressed = true;
        return EXTRES_HIT;
    }
    return EXTRES_DONE;
}

int32_t CKwUDPage::Release() {
    // A release with no earlier press on a control does nothing.
    if (!m_pressed) return EXTRES_DONE;
    OnClick();
    m_pressed = false;
    return EXTRES_HIT;
}

void CKwUDPage::OnClick() {
    for (CKwMMCtrl* c : m_controls) {
        if (!c->pressed) continue;
        if (c->IsEditable()) {
            if (c->listPartHit) {
                c->listPartHit = false;
                c->pressed = false;
                RenderControl(c);
                InvalidateControl(c);
                // The arrow's highlight is cleared and repainted before the popup opens.
                ShowPopupList(c);
            } else {
                // The box is shown first, and the row is then redrawn unpressed.
                ShowEditBox(c);
                c->pressed = false;
                RenderControl(c);
                InvalidateControl(c);
            }
        } else {
            c->pressed = false;
            RenderControl(c);
            InvalidateControl(c);
            OnControlClick(c);
        }
        return;  // only the first pressed control
    }
}

void CKwUDPage::BeginEditValue(CKwMMCtrl* c) {
    QLineEdit* edit = m_editBox->edit();
    edit->selectAll();
    // Inserting over a full selection replaces the text in one change; the last select-all leaves
    // the loaded text ready to be typed over.
    edit->insert(c->GetText());
    edit->selectAll();
}

void CKwUDPage::ShowEditBox(CKwMMCtrl* c) {
    if (m_editBox) m_editBox->ShowOver(c);
}

void CKwUDPage::HideEditBox() {
    if (m_editBox) m_editBox->HideBox();
}

void CKwUDPage::SetOrigin(int x, int y) {
    m_originX = x;
    m_originY = y;
}

void CKwUDPage::SetSize(int w, int h) {
    // Size and position changes hide the edit box, since its place came from the old layout.
    HideEditBox();
    // The layout size follows the size here; SetLayoutSize can change it alone later.
    m_width = m_layoutWidth = w;
    m_height = m_layoutHeight = h;
}

void CKwUDPage::SetPosition(int x, int y) {
    HideEditBox();
    m_left = x;
    m_top = y;
}

void CKwUDPage::SetLayoutSize(int w, int h) {
    m_layoutWidth = w;
    m_layoutHeight = h;
}

CKwMMCtrl* CKwUDPage::ControlAt(int x, int y) const {
    for (CKwMMCtrl* c : m_controls)
        if (c->kind == 3 && c->VisibleRect().contains(x, y)) return c;
    return nullptr;
}

int CKwUDPage::TrackPopup(const std::vector<ExtPopupEntry>& entries) {
    const QPoint at = QCursor::pos();
    ExtHostServices* services = m_block ? m_block->pServices : nullptr;
    // A popup service lent by the host takes the place of QMenu.
    if (services && services->trackPopup) return services->trackPopup(entries, at);
    QMenu menu(m_host);
    for (const ExtPopupEntry& e : entries) {
        QAction* action = menu.addAction(e.text);
        action->setData(e.id);
        // Only entries marked checked become checkable, so the others show no check mark.
        action->setCheckable(e.checked);
        action->setChecked(e.checked);
    }
    QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

bool CKwUDPage::PickColour(uint32_t& colour, int group) {
    ExtHostServices* services = m_block ? m_block->pServices : nullptr;
    DialogService* previous = &dialogService();
    const bool lend = services && services->dialogs;
    // The host's dialog service is swapped in only for the picker and put back afterwards, whether
    // or not a colour was chosen.
    if (lend) setDialogService(services->dialogs);
    const bool ok = PickColourWithCustomColours(colour, group, QString::fromLatin1(kCustomColourKey), true);
    if (lend) setDialogService(previous);
    return ok;
}

void CKwUDPage::AppendColourMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list, int lanSel) {
    m_contextControl = ControlAt(*x, *y);
    if (!m_contextControl || !list) return;
    LangTable lang(PageLanguageCode(lanSel), QStringLiteral("EXT_01.xml"));
    // A separator (id 0) and then the colour command, both deleted later by the host.
    list->push_back(new ExtMenuItem{0, {}, {}});
    list->push_back(new ExtMenuItem{EXTMENU_SET_COLOR, LoadLangString(lang, QStringLiteral("COM"), 1), {}});
}

void CKwUDPage::RecolourFromMenu(HostBlock* block, const QString& regKey) {
    if (!block || block->nCommandId != EXTMENU_SET_COLOR || !m_contextControl) return;
    const auto store = [&regKey](const QString& name, uint32_t colour) {
        RegKey key;
        if (OpenRegKey(regKey, key)) WriteRegDword(key, name, int(colour));
    };
    CKwMMCtrl* row = m_contextControl;
    uint32_t colour = row->fillColour;
    // Row 1 keeps its own colour, stored as SIColor; any other row sets the shared colour of every
    // value row past the first, stored as AppColor.
    if (row->subKind == 1) {
        if (PickColour(colour, 21)) {
            store(QStringLiteral("SIColor"), colour);
            row->fillColour = colour;
        }
    } else if (PickColour(colour, 20)) {
        store(QStringLiteral("AppColor"), colour);
        for (CKwMMCtrl* c : m_controls)
            if (c->kind == 3 && c->subKind > 1) c->fillColour = colour;
    }
    // Everything is re-rendered, since the shared colour can touch many rows.
    RenderAll();
    InvalidateAll();
}

}  // namespace toliva
