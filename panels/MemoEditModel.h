// The memo editor's work without a window: the working copy of one stored
// formula of a list, the title and memo fields, stepping to the neighbouring
// items, and the attached picture's scale and offset.
#pragma once

#include "library/data/FormulaList.h"

#include <QString>

#include <memory>

namespace toliva {

struct LibraryContext;

// The registry key and value of the last confirmed title.
inline const QString kMemoEditKey = QStringLiteral("Software\\Toliva\\Dlgs\\MemoEdit");
inline const QString kMemoDefaultTitleValue = QStringLiteral("DFTitle");

class MemoEditModel {
public:
    // The range a scale change may reach.
    static constexpr float kMinScale = 0.2f, kMaxScale = 5.0f;
    // Offsets beyond this are no offsets a user made.
    static constexpr float kMaxOffset = 100000.0f;

    explicit MemoEditModel(const LibraryContext& context) : m_context(context) {}

    void SetList(CKwENHList* list) { m_list = list; }
    CKwENHList* list() const { return m_list; }
    CKwENH_EEL* item() const { return m_item; }
    CKwENH_EEL* work() const { return m_work.get(); }

    QString title;
    QString memo;

    // Makes the working copy of the item. The title field takes the copy's
    // title; with useDefaultTitle and an empty title, defaultTitle instead.
    // An attached picture whose scale or offset is not finite or far out of
    // range gets the default (scale 1, offset 0).
    void SetItem(CKwENH_EEL* item, bool useDefaultTitle, const QString& defaultTitle);
    // Title and memo into the copy, the copy into the item; the list is
    // marked changed. False without a list, item or copy.
    bool StoreFields();
    // The title field changed: into the copy at once.
    void TitleChanged(const QString& text);

    // The step buttons: hidden with fewer than two items; enabled when the
    // item has a neighbour on that side.
    bool StepButtonsShown() const;
    bool HasPrevious() const;
    bool HasNext() const;
    // Stores, then edits the neighbouring item (no default title). False
    // when there is none.
    bool StepPrevious();
    bool StepNext();

    // The attached picture's offset grows by d (d x 0.2 with Ctrl held).
    bool ChangeOffset(float d, bool ctrlHeld);
    // The attached picture's base scale grows by d, only when the result
    // lies in kMinScale .. kMaxScale.
    bool ChangeScale(float d);
    bool LoadPicture(const QString& path);
    void RemovePicture();
    void SetColour(uint32_t colour);

private:
    int indexOfItem() const;
    bool step(int delta);

    const LibraryContext& m_context;
    CKwENHList* m_list = nullptr;
    CKwENH_EEL* m_item = nullptr;
    std::unique_ptr<CKwENH_EEL> m_work;
};

}  // namespace toliva
