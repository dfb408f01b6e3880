// The number-base converter page: one signed 32-bit value in decimal,
// hexadecimal, octal and binary rows; typing into one rewrites the others.
// Row colours live under "Software\Toliva\Ext\BDH".
#pragma once

#include "extensions/framework/CKwUDPage.h"

namespace toliva {

class CKwUDPageBDH : public CKwUDPage {
public:
    // lanSel 0 reads the language from the registry.
    CKwUDPageBDH(QWidget* host, float scale = 0.0f, int lanSel = 0);

    void Layout() override;
    void BuildControls() override;
    void OnValueEdited(CKwMMCtrl* control, const QString& text) override;
    void BuildContextMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list) override;
    void OnMenuCommand(HostBlock* block) override;
    void GetTitle(QString& title) override { title = m_title; }
    // 400 at scale 1: the laid-out rows at the page's scale.
    int GetHeight() override;

private:
    int m_lanSel;
    QString m_title;
};

}  // namespace toliva
