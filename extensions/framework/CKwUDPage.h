// The windowless page of an extension library: a list of drawn controls,
// each rendered into its own picture, copied into the host's painter on
// paint, and one edit box moved over the value being edited.
#pragma once

#include "extensions/api/ExtApi.h"

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QWidget;

namespace toliva {

class CDlgEditBox;
class CKwMMCtrl;

class CKwUDPage {
public:
    // scale: the page's scale (PageScaleFromStep); 0 reads it from the
    // registry and the host window's screen.
    CKwUDPage(QWidget* host, float scale = 0.0f);
    virtual ~CKwUDPage();
    CKwUDPage(const CKwUDPage&) = delete;
    CKwUDPage& operator=(const CKwUDPage&) = delete;

    // What EXTCMD_CREATE does after construction: the edit box, the font
    // family, then the controls.
    void Create();

    virtual void Layout();
    virtual void BuildControls() {}
    virtual void OnClick();
    virtual void ShowPopupList(CKwMMCtrl* control) {}
    virtual void BeginEditValue(CKwMMCtrl* control);
    virtual void OnValueEdited(CKwMMCtrl* control, const QString& text) {}
    virtual void OnControlClick(CKwMMCtrl* control) {}
    virtual void BuildContextMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list) {}
    virtual void OnMenuCommand(HostBlock* block) {}
    virtual void GetTitle(QString& title) { title = QStringLiteral("Untitled"); }
    virtual int GetHeight() { return 100; }

    // Renders every control into its picture (EXTCMD_REDRAW).
    void RenderAll();
    void RenderControl(CKwMMCtrl* control);
    // Copies every control's picture (but `except`) into the painter.
    void CopyAll(QPainter& painter, const CKwMMCtrl* except = nullptr);
    // Asks the host window to repaint the controls' places (all but `except`).
    void InvalidateAll(const CKwMMCtrl* except = nullptr);
    void InvalidateControl(const CKwMMCtrl* control);
    // EXTCMD_BUTTON_DOWN: EXTRES_HIT on a hit, else EXTRES_DONE.
    int32_t PressAt(int x, int y);
    // EXTCMD_BUTTON_UP.
    int32_t Release();

    void SetOrigin(int x, int y);
    void SetSize(int w, int h);
    void SetPosition(int x, int y);
    void SetLayoutSize(int w, int h);
    void HideEditBox();
    void ShowEditBox(CKwMMCtrl* control);

    // Shows a popup list at the cursor through the host's services; the
    // chosen id, or 0.
    int TrackPopup(const std::vector<ExtPopupEntry>& entries);
    // The colour dialog with the custom colours of `group`; true on OK.
    bool PickColour(uint32_t& colour, int group);
    // The pages' context menu: a separator and "set colour" for the value row
    // under the point (nothing elsewhere).
    void AppendColourMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list, int lanSel);
    // Its command: the unit row (sub-kind 1) takes a colour of its own
    // ("SIColor"), any other row recolours every value row ("AppColor");
    // the colour is stored under regKey.
    void RecolourFromMenu(HostBlock* block, const QString& regKey);

    QWidget* host() const { return m_host; }
    CDlgEditBox* editBox() const;
    const std::vector<CKwMMCtrl*>& controls() const { return m_controls; }
    float scale() const { return m_scale; }
    const QString& fontFamily() const { return m_fontFamily; }
    QRect pageRect() const;

    HostBlock* m_block = nullptr;  // the block of the last command but create
    uint32_t m_backColour = 0xFFFFFF;
    CKwMMCtrl* m_contextControl = nullptr;
    int32_t m_originX = 0, m_originY = 0;
    int32_t m_left = 0, m_top = 0;
    int32_t m_width = 10, m_height = 10;
    int32_t m_layoutWidth = 10, m_layoutHeight = 10;
    bool m_pressed = false;

protected:
    void DeleteControls();
    void AddControl(CKwMMCtrl* control) { m_controls.push_back(control); }
    CKwMMCtrl* ControlAt(int x, int y) const;  // a value row (kind 3) at a host point

    QWidget* m_host;
    float m_scale;
    QPointer<CDlgEditBox> m_editBox;  // a child of the host window
    std::vector<CKwMMCtrl*> m_controls;
    QString m_fontFamily;
};

}  // namespace toliva
