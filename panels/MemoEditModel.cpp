/*
 * Keeps a working copy of one list item, so that edits stay apart from the stored item until
 * StoreFields copies them back. SetItem builds the copy and fills the public title and memo
 * fields. The change methods edit only the copy and flag it for redraw. Stepping first stores the
 * current item, then calls SetItem on a neighbour found by searching the list for the item's
 * pointer.
 */
#include "panels/MemoEditModel.h"

#include "library/data/LibraryContext.h"

#include <cmath>

namespace toliva {

// The old copy goes first, so a null item leaves no copy, and every later call that needs one does
// nothing.
void MemoEditModel::SetItem(CKwENH_EEL* item, bool useDefaultTitle, const QString& defaultTitle) {
    m_work.reset();
    m_item = item;
    if (!item) return;
    m_work = std::make_unique<CKwENH_EEL>(item->colour);
    m_work->CopyFrom(*item, true);
    m_work->redraw = true;
    // A copy without picture bytes gets one rendered with this model's context.
    if (!m_work->picture.hasBytes()) m_work->RenderPicture(m_context);
    // A list file from elsewhere may carry numbers no editing here makes.
    const float scale = m_work->attached.baseScale;
    // For example, a scale of 7 or NaN becomes 1, and an offset of 2e6 becomes 0.
    if (!std::isfinite(scale) || scale < kMinScale || scale > kMaxScale) m_work->attached.baseScale = 1.0f;
    const float offset = m_work->attachedOffset;
    if (!std::isfinite(offset) || std::fabs(offset) > kMaxOffset) m_work->attachedOffset = 0.0f;
    title = m_work->title;
    if (useDefaultTitle && title.isEmpty()) title = defaultTitle;
    memo = m_work->memo;
}

bool MemoEditModel::StoreFields() {
    if (!m_list || !m_item || !m_work) return false;
    m_work->title = title;
    m_work->memo = memo;
    m_item->CopyFrom(*m_work, true);
    m_item->redraw = true;
    m_list->changed = true;
    return true;
}

void MemoEditModel::TitleChanged(const QString& text) {
    title = text;
    if (!m_work) return;
    m_work->title = text;
    m_work->redraw = true;
}

int MemoEditModel::indexOfItem() const {
    if (!m_list || !m_item) return -1;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->items[size_t(i)].get() == m_item) return i;
    return -1;
}

bool MemoEditModel::StepButtonsShown() const { return m_list && m_list->count() > 1; }

bool MemoEditModel::HasPrevious() const { return indexOfItem() > 0; }

bool MemoEditModel::HasNext() const {
    const int i = indexOfItem();
    return i >= 0 && i + 1 < m_list->count();
}

bool MemoEditModel::step(int delta) {
    const int i = indexOfItem();
    if (i < 0 || !m_list->item(i + delta)) return false;
    // Storing first keeps the edits of the item being left; the neighbour then opens without a
    // default title.
    StoreFields();
    SetItem(m_list->item(i + delta), false, QString());
    return true;
}

bool MemoEditModel::StepPrevious() { return step(-1); }
bool MemoEditModel::StepNext() { return step(1); }

bool MemoEditModel::ChangeOffset(float d, bool ctrlHeld) {
    if (!m_work) return false;
    // With Ctrl held, a step of 5 moves the offset by 1.
    m_work->attachedOffset += ctrlHeld ? d * 0.2f : d;
    m_work->redraw = true;
    return true;
}

bool MemoEditModel::ChangeScale(float d) {
    if (!m_work) return false;
    // A step from 5.0 to 5.2 is refused, and the scale stays 5.
    const float next = m_work->attached.baseScale + d;
    // A little slack for the steps' rounding (4.8 + 0.2 is 5).
    if (!(next >= kMinScale - 1e-4f && next <= kMaxScale + 1e-4f)) return false;
    m_work->attached.baseScale = next;
    m_work->redraw = true;
    return true;
}

bool MemoEditModel::LoadPicture(const QString& path) {
    if (!m_work || !m_work->attached.LoadEmfFile(path)) return false;
    m_work->attached.UpdateExtent();
    // A newly loaded picture starts with no offset.
    m_work->attachedOffset = 0;
    m_work->redraw = true;
    return true;
}

void MemoEditModel::RemovePicture() {
    if (!m_work) return;
    // Only the picture bytes go; the copy's scale and offset stay.
    m_work->attached.bytes.clear();
    m_work->redraw = true;
}

void MemoEditModel::SetColour(uint32_t colour) {
    if (!m_work) return;
    m_work->colour = colour;
    m_work->redraw = true;
}

}  // namespace toliva
