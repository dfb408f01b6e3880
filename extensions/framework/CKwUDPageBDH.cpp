/*
 * Builds the number-base page: four value rows whose labels come from the language file and whose
 * colours come from the page's registry key. Layout stacks the rows at the page's scale. An edit
 * in one row is parsed in that row's base and written back into every row. The context menu and
 * its command go through the colour menu the base page shares with the other pages.
 */
#include "extensions/framework/CKwUDPageBDH.h"

#include "extensions/framework/BaseConvert.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/PageSettings.h"
#include "platform/LangTable.h"
#include "platform/RegKey.h"

namespace toliva {

namespace {

const QString kKey = QStringLiteral("Software\\Toliva\\Ext\\BDH");

// The stored colour, or def when the key does not open.
uint32_t readColour(const QString& name, uint32_t def) {
    RegKey key;
    int v = int(def);
    if (OpenRegKey(kKey, key)) ReadRegDword(key, name, v, int(def));
    return uint32_t(v);
}

}  // namespace

CKwUDPageBDH::CKwUDPageBDH(QWidget* host, float scale, int lanSel)
    : CKwUDPage(host, scale), m_lanSel(lanSel > 0 ? lanSel : ReadPageLanguage()) {
    LangTable lang(PageLanguageCode(m_lanSel), QStringLiteral("EXT_01.xml"));
    m_title = LoadLangString(lang, QStringLiteral("BDH"), 1);
}

void CKwUDPageBDH::BuildControls() {
    DeleteControls();
    LangTable lang(PageLanguageCode(m_lanSel), QStringLiteral("EXT_01.xml"));
    const uint32_t app = readColour(QStringLiteral("AppColor"), 0xFFD08E);
    const uint32_t si = readColour(QStringLiteral("SIColor"), 0xB4C8FF);
    // Indexed by subKind - 1, so row k gets kSecond[k - 1] as its second line and language entry k
    // + 1 as its label.
    static const char* const kSecond[] = {"dec", "hex", "oct", "bin"};
    for (int k = 1; k <= 4; ++k) {
        auto* row = new CKwMMCtrl_LabelEdit;
        row->kind = 3;
        row->subKind = k;
        row->tag = 1;
        row->valueType = 0;
        row->fontSize = 14 * m_scale;
        row->drawScale = m_scale;
        row->stringValue = QStringLiteral("0");
        row->label = LoadLangString(lang, QStringLiteral("BDH"), k + 1);
        row->secondLine = QString::fromLatin1(kSecond[k - 1]);
        row->fillColour = k == 1 ? si : app;
        AddControl(row);
    }
}

void CKwUDPageBDH::Layout() {
    if (m_controls.size() < 2) return;
    const float s = m_scale;
    for (size_t k = 0; k < m_controls.size(); ++k) {
        CKwMMCtrl* c = m_controls[k];
        // Each row is 90 * s high with 5 units between rows: at scale 1 the tops are 0, 95, 190
        // and 285.
        const float top = float(k) * (90 * s + 5);
        c->relLeft = 0;
        c->relTop = int(top);
        c->relRight = m_width;
        c->relBottom = int(top + 90 * s);
    }
    CKwUDPage::Layout();
}

void CKwUDPageBDH::OnValueEdited(CKwMMCtrl* control, const QString& text) {
    if (!control) return;
    const int32_t value = ParseRowText(text, control->subKind);
    for (CKwMMCtrl* c : m_controls) {
        // Every row, the edited one too, is rewritten from the one parsed value, and earlier
        // invalid marks are cleared.
        c->stringValue = FormatInBase(value, BaseOfRow(c->subKind));
        c->textColour = 0;
    }
    // The other rows show what the text gives; the edited row says that the
    // text is no number of its base or lies beyond what it holds.
    if (!IsRowTextValid(text, control->subKind)) control->textColour = kInvalidValueColour;
    RenderAll();
    InvalidateAll(control);
}

int CKwUDPageBDH::GetHeight() {
    // The rows as laid out at the page's scale and a margin below them.
    const float s = m_scale;
    // At scale 1: 3 * 95 + 90 = 375, plus 25 gives 400.
    return int(3 * (90 * s + 5) + 90 * s) + int(25 * s);
}

void CKwUDPageBDH::BuildContextMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list) {
    AppendColourMenu(x, y, list, m_lanSel);
}

void CKwUDPageBDH::OnMenuCommand(HostBlock* block) { RecolourFromMenu(block, kKey); }

}  // namespace toliva
