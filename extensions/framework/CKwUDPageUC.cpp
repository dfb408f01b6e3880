/*
 * Runs the unit converter page over a unit table loaded from the program folder. The controls sit
 * in a fixed order: a group selector, previous and next buttons, then the base row and four chosen
 * rows. Layout, SelectGroup and RefreshRows find the controls by that position. Each row's data
 * points at a unit inside the current group, so an edit converts the whole group through
 * ConvertUnits and the values are then copied back. The current group and each group's choices go
 * to the registry when the group changes and when the page is destroyed.
 */
#include "extensions/framework/CKwUDPageUC.h"

#include "extensions/framework/CDlgEditBox.h"
#include "extensions/framework/CKwMMCtrl.h"
#include "extensions/framework/PageSettings.h"
#include "platform/LangTable.h"
#include "platform/RegKey.h"

#include <algorithm>

namespace toliva {

namespace {

const QString kKey = QStringLiteral("Software\\Toliva\\Ext\\MUC");
constexpr uint32_t kDefaultAppColour = 0xFFD08E;
constexpr uint32_t kDefaultSIColour = 0xB4C8FF;

uint32_t readColour(const QString& name, uint32_t def) {
    RegKey key;
    int v = int(def);
    if (OpenRegKey(kKey, key)) ReadRegDword(key, name, v, int(def));
    return uint32_t(v);
}

// The key of one group's choices: the page key with \G and the index appended, so index 2 ends in
// \G2.
QString groupKey(int index) { return kKey + QStringLiteral("\\G%1").arg(index); }

}  // namespace

CKwUDPageUC::CKwUDPageUC(QWidget* host, float scale, const QString& folder, int lanSel)
    : CKwUDPage(host, scale),
      m_folder(folder.isEmpty() ? HostProgramFolder() : folder),
      m_lanSel(lanSel > 0 ? lanSel : ReadPageLanguage()) {
    LoadUnitTable(m_folder, m_lanSel, m_table);
    m_groupIndex = 0;
}

CKwUDPageUC::~CKwUDPageUC() {
    SaveChoices();
    // The rows point into the table: drop them first.
    DeleteControls();
}

void CKwUDPageUC::BuildControls() {
    DeleteControls();
    const float s = m_scale;
    // The order of AddControl fixes the indices: 0 is the selector, 1 and 2 are previous and next,
    // and 3 to 7 are the rows.
    auto* selector = new CKwMMCtrl_ListButton;
    selector->kind = 1;
    selector->subKind = 1;
    selector->fillColour = 0x969696;
    selector->picture1 = m_folder + QStringLiteral("Pics/UC/PopList.bmp");
    AddControl(selector);
    for (int i = 1; i <= 2; ++i) {
        auto* button = new CKwMMCtrl_BitmapButton;
        button->kind = 2;
        button->subKind = i;
        button->picture1 =
            m_folder + (i == 1 ? QStringLiteral("Pics/UC/PrevPage.bmp") : QStringLiteral("Pics/UC/NextPage.bmp"));
        button->fillColour = 0xFFFFFF;
        button->cornerStyle = 3;
        button->cornerRadius = 14 * s;
        AddControl(button);
    }
    const uint32_t app = readColour(QStringLiteral("AppColor"), kDefaultAppColour);
    const uint32_t si = readColour(QStringLiteral("SIColor"), kDefaultSIColour);
    for (int k = 1; k <= 5; ++k) {
        auto* row = new CKwMMCtrl_LabelEdit;
        row->kind = 3;
        row->subKind = k;
        row->valueType = 3;
        row->fillColour = k == 1 ? si : app;
        // Row 1 is the base unit and has no list part; rows 2 to 5 can pick their unit from a
        // popup.
        row->hasListPart = k > 1;
        AddControl(row);
    }
    for (CKwMMCtrl* c : m_controls) {
        c->tag = 1;
        c->fontSize = 14 * s;
        c->drawScale = s;
    }
    int stored = 0;
    {
        RegKey key;
        if (OpenRegKey(kKey, key)) ReadRegDword(key, QStringLiteral("CurrentGroupI"), stored, 0);
    }
    // SelectGroup clamps the stored index to the table; on the first build m_group is still null,
    // so its SaveChoices writes nothing.
    SelectGroup(stored);
}

void CKwUDPageUC::Layout() {
    if (m_controls.size() < 3) return;
    const float s = m_scale;
    const int W = m_width;
    auto set = [](CKwMMCtrl* c, int l, int t, int r, int b) {
        c->relLeft = l;
        c->relTop = t;
        c->relRight = r;
        c->relBottom = b;
    };
    set(m_controls[0], 1, 0, int(W - 72 * s), int(30 * s));
    set(m_controls[1], int(W - 64 * s), 0, int(W - 34 * s), int(30 * s));
    set(m_controls[2], int(W - 30 * s), 0, W, int(30 * s));
    for (size_t k = 0; k + 3 < m_controls.size() && k < 5; ++k) {
        const float top = 38 * s + float(k) * (90 * s + 5);
        set(m_controls[k + 3], 0, int(top), W, int(top + 90 * s));
    }
    CKwUDPage::Layout();
}

int CKwUDPageUC::GetHeight() {
    // The rows as laid out at the page's scale and a margin below them.
    const float s = m_scale;
    // At scale 1: 38 + 4 * 95 + 90 = 508, plus 12 gives 520.
    return int(38 * s + 4 * (90 * s + 5) + 90 * s) + int(12 * s);
}

void CKwUDPageUC::LoadChoices() {
    if (!m_group) return;
    RegKey key;
    const bool open = OpenRegKey(groupKey(m_groupIndex), key);
    const int last = int(m_group->units.size()) - 1;
    for (int i = 0; i < 4; ++i) {
        int v = i + 1;
        if (open) ReadRegDword(key, QStringLiteral("I%1").arg(i), v, i + 1);
        // Stored or default choices 1..4 are clamped to [1, last]. With three units they become 1,
        // 2, 2, 2; with one unit every choice is 0, the base; with none they are -1, which
        // SelectGroup leaves unbound.
        v = std::max(v, 1);
        m_chosen[i] = std::min(v, last);
    }
}

void CKwUDPageUC::SaveChoices() {
    if (!m_group) return;
    {
        RegKey key;
        if (OpenRegKey(kKey, key)) WriteRegDword(key, QStringLiteral("CurrentGroupI"), m_groupIndex);
    }
    RegKey key;
    if (!OpenRegKey(groupKey(m_groupIndex), key)) return;
    for (int i = 0; i < 4; ++i) WriteRegDword(key, QStringLiteral("I%1").arg(i), m_chosen[i]);
}

void CKwUDPageUC::BindRow(CKwMMCtrl* row, Unit* unit) {
    // data points into m_group->units, which OnValueEdited and RefreshRows rely on; a null unit
    // clears the row.
    row->data = unit;
    row->label = unit ? unit->name : QString();
    row->secondLine = unit ? unit->symbol : QString();
    row->doubleValue = unit ? unit->value : 0.0;
    row->textColour = 0;
}

void CKwUDPageUC::SelectGroup(int n) {
    HideEditBox();
    SaveChoices();
    if (m_table.groups.empty()) return;
    // Out-of-range indices are clamped, e.g. 12 with 10 groups selects group 9.
    n = std::clamp(n, 0, int(m_table.groups.size()) - 1);
    m_groupIndex = n;
    m_group = &m_table.groups[size_t(n)];
    LoadChoices();
    // Rows are bound only once all eight controls exist; the group is rendered here, but the host
    // is not asked to repaint.
    if (m_controls.size() >= 8) {
        m_controls[0]->label = m_group->name;
        // A group without units leaves the rows unbound.
        const bool any = !m_group->units.empty();
        BindRow(m_controls[3], any ? &m_group->units[0] : nullptr);
        for (int i = 0; i < 4; ++i) {
            const int index = m_chosen[i];
            Unit* unit =
                any && index >= 0 && index < int(m_group->units.size()) ? &m_group->units[size_t(index)] : nullptr;
            BindRow(m_controls[size_t(4 + i)], unit);
        }
    }
    RenderAll();
}

void CKwUDPageUC::RefreshRows() {
    for (size_t i = 3; i < m_controls.size(); ++i) {
        CKwMMCtrl* row = m_controls[i];
        if (row->data) row->doubleValue = static_cast<Unit*>(row->data)->value;
        row->textColour = 0;
    }
}

void CKwUDPageUC::OnValueEdited(CKwMMCtrl* control, const QString& text) {
    bool valid = false;
    // Invalid text still converts: strtod's value is used, e.g. 12 from "12abc", or 0 when no
    // number starts the text.
    const double x = ParseTypedNumber(text, &valid);
    if (m_group && control && control->data) {
        const Unit* unit = static_cast<Unit*>(control->data);
        // The unit's index is its distance from the start of the group's units, since data points
        // into that vector.
        const int index = int(unit - m_group->units.data());
        ConvertUnits(*m_group, index, x);
        RefreshRows();
        // The other rows show what the text gives; the edited row says that
        // the text is no number (or none a double holds).
        if (!valid) control->textColour = kInvalidValueColour;
    }
    RenderAll();
    InvalidateAll(control);
}

void CKwUDPageUC::OnControlClick(CKwMMCtrl* control) {
    const int groups = int(m_table.groups.size());
    if (control->kind == 2) {
        int n = m_groupIndex + (control->subKind == 1 ? -1 : 1);
        // Previous and next wrap: previous from group 0 goes to the last group, and next from the
        // last group goes to group 0.
        if (n < 0) n = groups - 1;
        if (n >= groups) n = 0;
        SelectGroup(n);
    } else if (control->kind == 1) {
        std::vector<ExtPopupEntry> entries;
        // Popup ids are the group index + 1, so 0 can mean nothing chosen; the current group is
        // marked.
        for (int i = 0; i < groups; ++i) entries.push_back({i + 1, m_table.groups[size_t(i)].name, i == m_groupIndex});
        const int id = groups ? TrackPopup(entries) : 0;
        if (id >= 1 && id <= groups) {
            SelectGroup(id - 1);
        } else {
            RenderAll();
        }
    }
    InvalidateAll();
}

void CKwUDPageUC::ShowPopupList(CKwMMCtrl* row) {
    if (!m_group || m_group->units.size() < 2 || row->subKind < 2 || row->subKind > 5) return;
    std::vector<ExtPopupEntry> entries;
    const Unit* current = static_cast<Unit*>(row->data);
    // The base unit (index 0) is not offered; each id is the unit's index, and the row's current
    // unit is marked.
    for (size_t i = 1; i < m_group->units.size(); ++i) {
        const Unit& u = m_group->units[i];
        entries.push_back({int(i), u.name + QLatin1Char('\t') + u.symbol, &u == current});
    }
    const int id = TrackPopup(entries);
    if (id < 1 || id >= int(m_group->units.size())) return;
    // Rows 2..5 store their choice in m_chosen[0..3], which SaveChoices later writes under the
    // group's key.
    m_chosen[row->subKind - 2] = id;
    BindRow(row, &m_group->units[size_t(id)]);
    row->fontSize = 13 * m_scale;
    HideEditBox();
    RenderAll();
    InvalidateAll();
}

void CKwUDPageUC::BuildContextMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list) {
    AppendColourMenu(x, y, list, m_lanSel);
}

void CKwUDPageUC::OnMenuCommand(HostBlock* block) { RecolourFromMenu(block, kKey); }

}  // namespace toliva
