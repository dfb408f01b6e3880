// The memo editor: the title, memo text, title-tab colour and attached
// picture (with its scale and offset) of one stored formula of a list, with
// a preview drawn as the tile sheet draws the item. Previous and next step
// through the list without closing; each step stores what was edited.
//
// Controls: title edit 1392, memo edit 1394, preview 1388, labels 1391 and
// 1396, OK 1, Cancel 2, load picture 1299, remove picture 1301, colour 1305,
// offset -5 1367 and +5 1369, scale +0.1 1371 and -0.1 1374, help 1398,
// previous 1379, next 1380. Texts: "LANG_11.xml" group "gDLG_2".
#pragma once

#include "panels/MemoEditModel.h"
#include "uikit/KitDialogs.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace toliva {

class CDialogMemoEdit : public QDialog {
public:
    enum ControlId {
        kOk = 1,
        kCancel = 2,
        kLoadPicture = 1299,
        kRemovePicture = 1301,
        kColour = 1305,
        kOffsetLess = 1367,
        kOffsetMore = 1369,
        kScaleMore = 1371,
        kScaleLess = 1374,
        kPreview = 1388,
        kTitleLabel = 1391,
        kTitle = 1392,
        kMemo = 1394,
        kMemoLabel = 1396,
        kHelp = 1398,
        kPrevious = 1379,
        kNext = 1380,
    };

    CDialogMemoEdit(const LibraryContext& context, const QString& languageCode, QWidget* parent = nullptr);
    ~CDialogMemoEdit() override;

    // Where the chosen colour also goes (the program's label colour); may
    // be null.
    uint32_t* labelColour = nullptr;

    void SetList(CKwENHList* list) { m_model.SetList(list); }
    // Edits the item; see MemoEditModel::SetItem ("DFTitle" is the default).
    void SetItem(CKwENH_EEL* item, bool useDefaultTitle);
    MemoEditModel& model() { return m_model; }

    // Runs the dialog; IDOK or IDCANCEL.
    int DoModal();
    std::function<int(CDialogMemoEdit&)> runModal;

    void OnInitDialog();
    void StoreFields();
    void OnOK();
    void OnPrevious();
    void OnNext();
    void OnLoadPicture();
    void OnRemovePicture();
    void OnColour();
    void OnHelp();
    void ChangeOffset(float d, bool ctrlHeld);
    void ChangeScale(float d);

    // The preview as it stands (rendered on demand).
    const QImage& RenderPreview();
    QRect previewRect() const { return m_previewRect; }
    QPushButton* button(int id) const;
    QLineEdit* titleEdit() const { return m_title; }
    QPlainTextEdit* memoEdit() const { return m_memo; }

    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void updateStepButtons();
    void refreshControls();
    void refreshPreview();

    const LibraryContext& m_context;
    QString m_language;
    MemoEditModel m_model;
    QRect m_previewRect;
    bool m_previewReady = false;
    CachedBitmap m_preview;
    bool m_initialized = false;
    QLineEdit* m_title;
    QPlainTextEdit* m_memo;
};

}  // namespace toliva
