// The unit converter page: one group of units at a time, its base unit and
// four chosen units; a value typed into any row converts into all others.
// Choices and row colours live under "Software\Toliva\Ext\MUC".
#pragma once

#include "extensions/framework/CKwUDPage.h"
#include "extensions/framework/UnitTable.h"

namespace toliva {

class CKwUDPageUC : public CKwUDPage {
public:
    // folder: where "ExtDat/" and "Pics/UC/" lie (the host program's
    // folder); lanSel 0 reads the language from the registry.
    CKwUDPageUC(QWidget* host, float scale = 0.0f, const QString& folder = QString(), int lanSel = 0);
    ~CKwUDPageUC() override;

    void Layout() override;
    void BuildControls() override;
    void ShowPopupList(CKwMMCtrl* control) override;
    void OnValueEdited(CKwMMCtrl* control, const QString& text) override;
    void OnControlClick(CKwMMCtrl* control) override;
    void BuildContextMenu(int32_t* x, int32_t* y, std::vector<ExtMenuItem*>* list) override;
    void OnMenuCommand(HostBlock* block) override;
    void GetTitle(QString& title) override { title = m_table.title; }
    // 520 at scale 1: the laid-out rows at the page's scale.
    int GetHeight() override;

    void SelectGroup(int index);
    int currentGroupIndex() const { return m_groupIndex; }
    const UnitGroup* currentGroup() const { return m_group; }
    const UnitTable& table() const { return m_table; }
    int chosenUnit(int row) const { return m_chosen[row]; }

private:
    void LoadChoices();
    void SaveChoices();
    void BindRow(CKwMMCtrl* row, Unit* unit);
    void RefreshRows();

    QString m_folder;
    int m_lanSel;
    int m_groupIndex = 0;
    int m_chosen[4] = {1, 2, 3, 4};
    UnitTable m_table;
    UnitGroup* m_group = nullptr;
};

}  // namespace toliva
