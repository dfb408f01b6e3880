// The editing sheet's clipboard: copy, cut, paste (the equation, its LaTeX
// and MathML text, plain text), replace-all, drag and drop, the LaTeX file
// and MathML jobs of the office add-in, and formula recognition of images.
// The readers and the tree work are in editing/ClipboardData; here are the
// undo steps, the clipboard, the drag and what the user is told. The
// clipboard knows nothing of the sheet: it is handed what it reads and the
// sheet operations it asks for.
#pragma once

#include "sheet/EditStep.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QDropEvent;
class QImage;
class QMimeData;
class QPoint;
class QWidget;

namespace toliva {

struct AppContext;
struct ClipboardReadContext;
struct PasteRefusal;
class EqModel;
struct EqElement;
class RecognitionService;
struct RenderContext;
class SheetBackend;
class SheetHost;
struct SheetSelection;
struct TeXReadContext;
struct TeXWriteContext;
class UnavailableRecognition;
struct WordLists;

class SheetClipboard {
public:
    // What the clipboard works with; every reference outlives it.
    struct Context {
        QWidget* owner = nullptr;     // the drag's source
        AppContext& app;              // options, language, folders, delimiters
        const RenderContext& render;  // the pictures of a copy and a drag
        SheetHost& host;              // the notes, the alignment buttons, the drag
        SheetBackend& backend;        // the wait cursor, the mouse, the add-in's wait
        SheetSelection& selection;
        // The caret of the last mouse press, forgotten by a change.
        EqElement*& pressCaret;
        // What the readers of pasted and dropped text format it with, and
        // the reader of the program's embedded equation objects.
        const WordLists& words;
        const bool& autoWords;
        const TeXReadContext& texRead;
        const TeXWriteContext& texWrite;
        const std::function<std::unique_ptr<EqModel>(const QByteArray& documentFile)>& readEmbeddedItem;
        // Whether the last recognition inserted its formula.
        bool& lastRecognitionInserted;
        // The equation shown (null: nothing is done).
        std::function<EqModel*()> equation;
        // One undo step (EditStep) around change: when change returns true
        // the step ends with the picture and the caret shown, else it ends
        // showing nothing. A change that changed nothing leaves no step.
        std::function<void(EditStep::Snapshot snapshot, unsigned options, const std::function<bool()>& change)> step;
        std::function<void(bool rebuild)> clearSelection;
        std::function<void(EqElement* anchor, EqElement* caret)> selectRange;
        std::function<void(QPoint clientPoint)> moveCaretToPoint;
        // The keys typed so far are done with: the next one starts anew.
        std::function<void()> forgetTypedKeys;
        // The library-item references of the equation replaced by the
        // stored formulas.
        std::function<void(EqModel* eq)> expandItemReferences;
    };

    explicit SheetClipboard(Context context);
    ~SheetClipboard();
    SheetClipboard(const SheetClipboard&) = delete;
    SheetClipboard& operator=(const SheetClipboard&) = delete;

    // ---- copy

    // The selection copied into the clipboard equation; false without a
    // selection or when the copy holds no line.
    bool PrepareClipboardEquation();
    EqModel* clipboardEquation() const { return m_clipboardEq.get(); }
    // The clipboard equation goes into the clipboard's data, which draws
    // its pictures from it when another program asks for them; false when
    // nothing was copied.
    bool Copy();
    void Cut();
    void CopyAsText(bool asMathML);
    // A deep copy of source (with its following siblings) into the
    // equation, linked after previous under parent.
    EqElement* CopyElementTreeIntoSheet(const EqElement* source, EqElement* previous, EqElement* parent);

    // ---- insertion and paste

    // Copies of every line of source at the caret (no undo step).
    void InsertEquationAtCaret(EqModel* source);
    // The same as one undo step that replaces the selection.
    void InsertEquation(EqModel* eq);
    // The LaTeX text read into a new equation and inserted; the reader's verdict.
    bool InsertLaTeXText(const QString& text);
    void Paste();
    void PasteText();
    // Characters typed in as elements.
    void InsertPlainText(QStringView text);
    // Every marked run replaced by the selection, by the replacement.
    void ReplaceMarked();
    void ReplaceAllMarked(EqModel* replacement);

    // ---- drag and drop

    // The selection dragged out; whether a drag ran.
    bool StartSelectionDrag();
    // A drag that started in this sheet runs (a drop then comes from here).
    void setDragFromHere(bool fromHere) { m_dragFromHere = fromHere; }
    // Dropped data at the caret: a drag from this sheet moves its selection
    // unless ctrlHeld; true when something was inserted.
    bool DropDataObject(const QMimeData& data, bool ctrlHeld);
    // The equation dropped data brings, read as a drop on the sheet reads
    // it; null (the user told why, when something was refused) for none.
    std::unique_ptr<EqModel> EquationFromDataObject(const QMimeData& data);
    // A drag over the sheet: accepted with the action a drop would take when
    // its data can go into the equation, else ignored. True when accepted.
    bool AcceptDrag(QDropEvent* event);
    // A drop: the caret goes to its point and the data is inserted there.
    void Drop(QDropEvent* event);

    // ---- the office add-in

    void ImportLaTeXFile();
    void PasteClipboardMathML();

    // ---- recognition

    // The recognition client (null: the service that says it is not
    // available yet). Not owned.
    void setRecognition(RecognitionService* recognition) { m_recognition = recognition; }
    RecognitionService& recognition();
    // Formula recognition of the clipboard's image, of a picture file, of an
    // image (under the wait cursor); the formula is inserted.
    void RecognizeClipboardImage();
    void RecognizeImageFile(const QString& path, bool isMetafile);
    void RecognizeImage(const QImage& image);

private:
    // What the readers of pasted and dropped data need.
    ClipboardReadContext readContext();
    // The equation of a drop, refusals in refused; an empty one is none.
    std::unique_ptr<EqModel> readDropped(const QMimeData& data, std::vector<PasteRefusal>& refused);
    // InsertEquationAtCaret and InsertEquation; with move the equation's
    // elements move into the sheet's (it is left empty) instead of being
    // copied. The last element inserted, null when none.
    EqElement* placeEquation(EqModel* source, bool move);
    void insertEquation(EqModel* eq, bool move);
    // Whether eq placed at the caret keeps the tree within what an
    // equation stream holds.
    bool fitsAtCaret(const EqModel& eq) const;
    // One undo step around a change that brings elements in (recording off
    // while it runs), then refresh; no step when nothing changed.
    void pastedStep(const std::function<void()>& change);
    // Whether dropped data can go into the equation.
    bool takesDrop(const QMimeData* data) const;
    // Reads the data of a drag that enters quietly and keeps what it read
    // for its drop; whether that inserts something.
    bool readEnteredDrag(const QMimeData& data);
    // An image handed to recognition and its formula inserted.
    void recognizeImage(const QImage& image);

    Context m_context;
    // The clipboard equation; the drag that started in this sheet.
    std::unique_ptr<EqModel> m_clipboardEq;
    bool m_dragFromHere = false;
    // For a drag from another program that may only move its data: whether
    // its data inserts something, read when it enters the sheet.
    bool m_enteredDragInserts = false;
    // What was read of it (the data is read once: the source is asked for it
    // over the X server), and what was left out, kept for its drop.
    std::unique_ptr<EqModel> m_enteredDrop;
    std::vector<PasteRefusal> m_enteredRefused;
    RecognitionService* m_recognition = nullptr;
    std::unique_ptr<UnavailableRecognition> m_noRecognition;
};

}  // namespace toliva
