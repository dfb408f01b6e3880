// Copy, cut, paste, drag and drop, replace-all, the LaTeX file and MathML
// jobs of the office add-in, and recognition of images.
#include "sheet/SheetClipboard.h"

#include "editing/ClipboardData.h"
#include "editing/ClipboardFormats.h"
#include "editing/CommandWork.h"
#include "editing/PictureExport.h"
#include "editing/Recognition.h"
#include "editing/Selection.h"
#include "editing/WordLists.h"
#include "model/layout/RenderContext.h"
#include "model/tree/EqElement.h"
#include "model/tree/EqModel.h"
#include "model/tree/EqStream.h"
#include "platform/AppContext.h"
#include "platform/ClipboardService.h"
#include "platform/LangTable.h"
#include "platform/MessageSink.h"
#include "platform/RegKey.h"
#include "platform/SafeFile.h"
#include "platform/Utilities.h"
#include "platform/emf/EmfImages.h"
#include "platform/emf/EmfInfo.h"
#include "platform/emf/EmfPlayer.h"
#include "platform/gdiplus/Bitmap.h"
#include "sheet/SheetBackend.h"
#include "sheet/SheetHost.h"
#include "tex/LaTeX.h"
#include "tex/MathML.h"
#include "tex/TeXContext.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace toliva {

namespace {

// The LaTeX the office add-in hands over (job 11), in the per-user folder.
const QString kOfficeLaTeXFile = QStringLiteral("TLObj.tex");
// The image recognition reads, in the temporary folder.
const QString kRecognitionImage = QStringLiteral("src0.png");
// The message of a LaTeX file that opened but could not be read
// ("LANG_03.xml", group "gMSG_2").
constexpr int kMsgCannotLoadLaTeX = 5;
// A selection too deep to be copied (same group).
constexpr int kMsgCannotCopyTooDeep = 7;
// A copy for which no picture could be made (same group).
constexpr int kMsgCopiedWithoutPicture = 8;

QString fileErrorText(const QString& path) { return QStringLiteral("failed to open file : ") + path; }

// What a paste or a drop could not bring in ("LANG_03.xml", group "gMSG_4"):
// the heading when nothing came in, then each refusal with the reader's
// lines. A drop has texts of its own, which name what was dropped.
enum class RefusalSource { Clipboard, Drop };

QString refusalText(const QString& languageCode, const std::vector<PasteRefusal>& refused, bool nothingInserted,
                    RefusalSource source) {
    LangTable table(languageCode, QStringLiteral("LANG_03.xml"));
    const bool drop = source == RefusalSource::Drop;
    const auto text = [&](int pasteItem, const char* pasteFallback, int dropItem, const char* dropFallback) {
        QString t = LoadLangString(table, QStringLiteral("gMSG_4"), drop ? dropItem : pasteItem);
        return t.isEmpty() ? QString::fromUtf8(drop ? dropFallback : pasteFallback) : t;
    };
    QStringList lines;
    if (nothingInserted) lines << text(1, "Nothing was pasted.", 11, "Nothing was inserted from what was dropped.");
    for (const PasteRefusal& r : refused) {
        switch (r.problem) {
        case PasteProblem::EquationDamaged:
            lines << text(2, "The equation on the clipboard is damaged and could not be read.", 12,
                          "The dropped equation is damaged and could not be read.");
            break;
        case PasteProblem::TooLarge:
            lines << text(3, "The data on the clipboard is larger than 64 MB and was not read.", 13,
                          "The dropped data is larger than 64 MB and was not read.");
            break;
        case PasteProblem::MathMLNotRead:
            lines << text(4, "The MathML on the clipboard could not be read:", 14,
                          "The dropped MathML could not be read:");
            break;
        case PasteProblem::MathMLPartly:
            lines << text(10, "Part of the MathML on the clipboard was not pasted:", 15,
                          "Part of the dropped MathML was not inserted:");
            break;
        case PasteProblem::LaTeXNotRead:
            lines << text(5, "The text on the clipboard could not be read as LaTeX:", 16,
                          "The dropped text could not be read as LaTeX:");
            break;
        case PasteProblem::LaTeXPartly:
            lines << text(6, "Part of the text on the clipboard was not pasted:", 17,
                          "Part of the dropped text was not inserted:");
            break;
        case PasteProblem::TextTooLong:
            lines << text(
                7, "The text on the clipboard is longer than 1048576 characters; it is not read as LaTeX or MathML.",
                18, "The dropped text is longer than 1048576 characters; it is not read as LaTeX or MathML.");
            break;
        case PasteProblem::NothingUsable:
            lines << text(8, "The clipboard holds nothing that can be pasted as an equation.", 19,
                          "What was dropped holds nothing that can be inserted as an equation.");
            break;
        case PasteProblem::PictureNotRead:
            lines << text(
                9, "The picture on the clipboard could not be read: it is damaged, or larger than a picture may be.",
                20, "The dropped picture could not be read: it is damaged, or larger than a picture may be.");
            break;
        case PasteProblem::TextBlank:
            lines << text(23, "The text on the clipboard is empty or holds only blanks.", 24,
                          "The dropped text is empty or holds only blanks.");
            break;
        case PasteProblem::TooDeep:
            lines << text(21,
                          "The equation on the clipboard would be nested more than 512 levels deep here, "
                          "more than an equation can hold.",
                          22,
                          "The dropped equation would be nested more than 512 levels deep here, "
                          "more than an equation can hold.");
            break;
        }
        for (const QString& detail : r.details) lines << QStringLiteral("  ") + detail;
    }
    return lines.join(QLatin1Char('\n'));
}

// Only what was read in part: the rest of it went in.
void keepPartialRefusals(std::vector<PasteRefusal>& refused) {
    std::erase_if(refused, [](const PasteRefusal& r) {
        return r.problem != PasteProblem::LaTeXPartly && r.problem != PasteProblem::MathMLPartly;
    });
}

QString cannotLoadLaTeXText(const QString& languageCode) {
    LangTable table(languageCode, QStringLiteral("LANG_03.xml"));
    QString text = LoadLangString(table, QStringLiteral("gMSG_2"), kMsgCannotLoadLaTeX);
    if (text.isEmpty()) text = QStringLiteral("Unable to load LaTeX code.");
    return text;
}

// An enhanced metafile drawn at its own size onto opaque white; null when
// the file does not read or is no usable metafile.
QImage metafileImage(const QString& path) {
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) return {};
    const std::optional<emf::EmfHeader> header = emf::readEmfHeader(bytes);
    if (!header) return {};
    const QRectF rect = header->pictureRect();
    const double width = std::ceil(rect.width());
    const double height = std::ceil(rect.height());
    if (!(width >= 1 && height >= 1) || width * height > double(emf::kMaxDibPixels)) return {};
    QImage image(int(width), int(height), QImage::Format_ARGB32);
    if (image.isNull()) return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    emf::EmfPlayer::play(bytes, &painter, QRectF(0, 0, width, height));
    return image;
}

}  // namespace

SheetClipboard::SheetClipboard(Context context) : m_context(std::move(context)) {}

SheetClipboard::~SheetClipboard() = default;

ClipboardReadContext SheetClipboard::readContext() {
    EqModel* eq = m_context.equation();
    ClipboardReadContext context;
    context.style = eq ? &eq->settings : nullptr;
    context.tex = m_context.texRead;
    context.autoFormat.options = m_context.app.options;
    context.autoFormat.words = &m_context.words;
    context.autoFormat.autoWords = m_context.autoWords;
    context.autoFormat.texWrite = &m_context.texWrite;
    context.readEmbeddedItem = m_context.readEmbeddedItem;
    context.languageCode = m_context.app.languageCode();
    return context;
}

// ---- copy

bool SheetClipboard::PrepareClipboardEquation() {
    EqModel* eq = m_context.equation();
    if (!eq || !m_context.selection.exists()) return false;
    // A fresh equation each time: it takes the sheet's style with its fonts.
    m_clipboardEq = std::make_unique<EqModel>(eq->settings);
    CopySelectionToEquation(m_context.selection, m_clipboardEq.get(), eq->settings);
    return !m_clipboardEq->lines.empty();
}

bool SheetClipboard::Copy() {
    if (!PrepareClipboardEquation()) return false;
    // The native format and the pictures in one write: the metafile, and
    // for the programs that read none PNG and SVG, drawn from the copied
    // equation, which the data keeps, when a program asks for them.
    std::unique_ptr<DeferredMimeData> data = EquationMimeData(m_clipboardEq.get(), QByteArray());
    if (!data) {
        // Only a selection nested deeper than a stream holds cannot be
        // written; the clipboard keeps what it held.
        LangTable table(m_context.app.languageCode(), QStringLiteral("LANG_03.xml"));
        QString text = LoadLangString(table, QStringLiteral("gMSG_2"), kMsgCannotCopyTooDeep);
        if (text.isEmpty())
            text = QStringLiteral("The selection is nested more than 512 levels deep and cannot be copied.");
        showMessage(text, MB_OK | MB_ICONWARNING);
        return false;
    }
    const std::shared_ptr<EqModel> copied(std::move(m_clipboardEq));
    AddEquationPictures(data.get(), m_context.render, copied, ReadExportResolution());
    // The picture is drawn after the copy has returned, made smaller as far
    // as it must be; only when none could be made at all is the user told,
    // once for this copy, whenever that turns out.
    QObject::connect(data.get(), &DeferredMimeData::formatGaveNothing, data.get(),
                     [languageCode = m_context.app.languageCode()](const QString& format) {
                         if (format != kPngFormat) return;
                         LangTable table(languageCode, QStringLiteral("LANG_03.xml"));
                         QString text = LoadLangString(table, QStringLiteral("gMSG_2"), kMsgCopiedWithoutPicture);
                         if (text.isEmpty())
                             text = QStringLiteral(
                                 "The equation was copied without a picture: no picture of it "
                                 "could be made at any size.");
                         notifyMessage(text, MB_OK | MB_ICONWARNING);
                     });
    clipboardService().setMimeData(std::move(data));
    // The clipboard first, then the notes, which only keep the equation
    // now and draw its picture after the copy has returned.
    m_context.host.AddEquationToNotes(*copied);
    return true;
}

void SheetClipboard::Cut() {
    EqModel* eq = m_context.equation();
    SheetSelection& sel = m_context.selection;
    if (!eq || !sel.exists()) return;
    // What could not be copied stays where it is.
    if (!Copy()) return;
    m_context.step(EditStep::LineWhen(SelectionScope(eq, sel) == 2), EditStep::None, [&] {
        DeleteSelection(eq, sel);
        m_context.pressCaret = nullptr;
        return true;
    });
}

void SheetClipboard::CopyAsText(bool asMathML) {
    EqModel* eq = m_context.equation();
    if (!eq || !m_context.selection.exists()) return;
    EqModel copy(eq->settings);
    CopySelectionToEquation(m_context.selection, &copy, eq->settings);
    if (asMathML) {
        SetClipboardText(EquationToMathML(copy, m_context.texWrite));
        return;
    }
    const AppContext& app = m_context.app;
    SetClipboardText(
        ClipboardLaTeXText(copy, m_context.texWrite, app.texDelimCode, app.option(OptKeepDelimiterLineFeeds)));
}

EqElement* SheetClipboard::CopyElementTreeIntoSheet(const EqElement* source, EqElement* previous, EqElement* parent) {
    EqModel* eq = m_context.equation();
    return eq ? CopyChainAfter(source, previous, parent, eq) : nullptr;
}

// ---- insertion of an equation

bool SheetClipboard::fitsAtCaret(const EqModel& eq) const {
    EqModel* sheetEq = m_context.equation();
    return ChainNestingDepth(sheetEq ? GetEquationCaret(sheetEq) : nullptr) + EquationNestingDepth(eq) <=
           kMaxStreamDepth;
}

void SheetClipboard::InsertEquationAtCaret(EqModel* source) { placeEquation(source, false); }

EqElement* SheetClipboard::placeEquation(EqModel* source, bool move) {
    EqModel* eq = m_context.equation();
    if (!eq || !source) return nullptr;
    EqElement* last = move ? MoveEquationLines(eq, *source) : InsertEquationLines(eq, *source);
    if (!last) return nullptr;
    m_context.selection.rebuildHitBoxes = true;
    m_context.forgetTypedKeys();
    m_context.host.UpdateAlignButtons();
    return last;
}

// One undo step around a change that brings elements in: the snapshot, the
// change with recording off, then the hit boxes, the picture and the caret
// brought up to date; a change that changed nothing leaves no step.
void SheetClipboard::pastedStep(const std::function<void()>& change) {
    m_context.step(EditStep::Snapshot::Whole, EditStep::Quiet, [&] {
        change();
        m_context.selection.rebuildHitBoxes = true;
        m_context.pressCaret = nullptr;
        return true;
    });
}

void SheetClipboard::InsertEquation(EqModel* eq) { insertEquation(eq, false); }

void SheetClipboard::insertEquation(EqModel* eq, bool move) {
    EqModel* sheetEq = m_context.equation();
    if (!sheetEq || !eq || IsEquationEmpty(eq)) return;
    pastedStep([&] {
        // A paste replaces the selection.
        if (m_context.selection.exists()) DeleteSelection(sheetEq, m_context.selection);
        placeEquation(eq, move);
    });
}

bool SheetClipboard::InsertLaTeXText(const QString& text) {
    EqModel* eq = m_context.equation();
    if (!eq) return false;
    EqModel read(eq->settings);
    const bool ok = ReadLaTeXDocument(text, &read, m_context.texRead);
    if (ok) insertEquation(&read, true);
    return ok;
}

// ---- paste

void SheetClipboard::Paste() {
    if (!m_context.equation()) return;
    ClipboardService& clipboard = clipboardService();
    const int kind = ClipboardContentKind(clipboard);
    if (kind == 0) return;
    // Only a picture: its formula is recognised.
    if (kind == 6) {
        RecognizeClipboardImage();
        return;
    }
    const QMimeData* data = clipboard.mimeData();
    if (!data) return;
    // A user who pressed Ctrl+V and sees nothing is told why.
    std::vector<PasteRefusal> refused;
    ClipboardReadContext context = readContext();
    context.refused = &refused;
    std::unique_ptr<EqModel> eq = EquationFromClipboardData(*data, context);
    // An owner that stopped sending ends the paste as a clipboard that
    // holds nothing: no message.
    if (!clipboard.mimeData()) return;
    if (!eq) {
        if (refused.empty()) refused.push_back({PasteProblem::NothingUsable, {}});
        showMessage(refusalText(m_context.app.languageCode(), refused, true, RefusalSource::Clipboard),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    if (!fitsAtCaret(*eq)) {
        showMessage(
            refusalText(m_context.app.languageCode(), {{PasteProblem::TooDeep, {}}}, true, RefusalSource::Clipboard),
            MB_OK | MB_ICONWARNING);
        return;
    }
    // What was read is only there to be inserted: its elements move in.
    insertEquation(eq.get(), true);
    // Pasted in part: what was left out is named, without taking the keys.
    keepPartialRefusals(refused);
    if (!refused.empty())
        notifyMessage(refusalText(m_context.app.languageCode(), refused, false, RefusalSource::Clipboard),
                      MB_OK | MB_ICONWARNING);
}

void SheetClipboard::PasteText() {
    EqModel* eq = m_context.equation();
    if (!eq) return;
    const QString text = clipboardService().text();
    if (text.isEmpty()) return;
    // Longer than a paste takes: said, and nothing goes in (as a paste of
    // the text as an equation).
    if (text.size() > kMaxPlainTextPaste) {
        showMessage(refusalText(m_context.app.languageCode(), {{PasteProblem::TextTooLong, {}}}, true,
                                RefusalSource::Clipboard),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    SheetSelection& sel = m_context.selection;
    pastedStep([&] {
        if (sel.exists()) DeleteSelection(eq, sel);
        if (!GetEquationCaret(eq)) SetEquationCaret(eq, nullptr);
        PastePlainText(eq, sel, text);
    });
}

void SheetClipboard::InsertPlainText(QStringView text) {
    EqModel* eq = m_context.equation();
    if (!eq) return;
    toliva::InsertPlainText(eq, m_context.selection, text);
    m_context.selection.rebuildHitBoxes = true;
}

// ---- replace-all

void SheetClipboard::ReplaceMarked() {
    // The selection is what replaces the marks: without one, every marked
    // run would simply be deleted.
    EqModel* eq = m_context.equation();
    if (!eq || !m_context.selection.exists()) return;
    EqModel replacement(eq->settings);
    CopySelectionToEquation(m_context.selection, &replacement, eq->settings);
    ClearEquationMarks(&replacement, false);
    ReplaceAllMarked(&replacement);
}

void SheetClipboard::ReplaceAllMarked(EqModel* replacement) {
    EqModel* eq = m_context.equation();
    if (!eq || !replacement) return;
    m_context.clearSelection(false);
    SheetSelection& sel = m_context.selection;
    pastedStep([&] { ReplaceMarkedRuns(eq, sel, sel.foundPatternLength, *replacement); });
}

// ---- drag and drop

bool SheetClipboard::StartSelectionDrag() {
    if (!PrepareClipboardEquation()) return false;
    const QByteArray picture = RecordEquationMetafile(m_context.render, m_clipboardEq.get());
    std::unique_ptr<QMimeData> data = EquationMimeData(m_clipboardEq.get(), picture);
    if (!data) return false;
    // The drag takes the mouse from here on; it owns its data and goes
    // (deleteLater) when it ends.
    m_context.backend.releaseMouse();
    auto* drag = new QDrag(m_context.owner);
    drag->setMimeData(data.release());
    m_context.host.SetDragging(true);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    m_context.host.SetDragging(false);
    return true;
}

std::unique_ptr<EqModel> SheetClipboard::readDropped(const QMimeData& data, std::vector<PasteRefusal>& refused) {
    ClipboardReadContext context = readContext();
    context.refused = &refused;
    std::unique_ptr<EqModel> dropped = toliva::EquationFromDataObject(data, context);
    if (dropped && !IsEquationEmpty(dropped.get())) return dropped;
    // A drop that brings nothing in says why, without taking the keys from
    // the program the drag came from; nothing but blanks, or an empty
    // block, has nothing to say.
    if (!refused.empty())
        notifyMessage(refusalText(m_context.app.languageCode(), refused, true, RefusalSource::Drop),
                      MB_OK | MB_ICONWARNING);
    return nullptr;
}

std::unique_ptr<EqModel> SheetClipboard::EquationFromDataObject(const QMimeData& data) {
    std::vector<PasteRefusal> refused;
    return readDropped(data, refused);
}

bool SheetClipboard::DropDataObject(const QMimeData& data, bool ctrlHeld) {
    EqModel* eq = m_context.equation();
    if (!eq) return false;
    SheetSelection& sel = m_context.selection;
    const bool fromHere = m_dragFromHere;
    const bool move = fromHere && !ctrlHeld;
    // Dropped onto itself: nothing.
    if (move && !MayDropSelectionAtCaret(eq, sel)) return false;
    std::vector<PasteRefusal> refused;
    std::unique_ptr<EqModel> dropped;
    if (m_enteredDrop) {
        // Read when the drag entered.
        dropped = std::move(m_enteredDrop);
        refused = std::move(m_enteredRefused);
        m_enteredRefused.clear();
    } else {
        dropped = readDropped(data, refused);
    }
    if (!dropped) return false;
    const QString languageCode = m_context.app.languageCode();
    if (!fitsAtCaret(*dropped)) {
        notifyMessage(refusalText(languageCode, {{PasteProblem::TooDeep, {}}}, true, RefusalSource::Drop),
                      MB_OK | MB_ICONWARNING);
        return false;
    }

    bool inserted = false;
    m_context.step(EditStep::Snapshot::Whole, EditStep::Quiet, [&] {
        EqElement* before = GetEquationCaret(eq);
        if (!before) {
            SetEquationCaret(eq, nullptr);
            before = GetEquationCaret(eq);
        }
        EqElement* after = placeEquation(dropped.get(), true);
        if (!after) return false;
        // The dragged selection goes; the inserted elements stay where they are.
        if (move) DeleteSelection(eq, sel);
        sel.rebuildHitBoxes = true;
        if (fromHere) m_context.selectRange(before, after);
        SetEquationCaret(eq, after);
        m_context.pressCaret = nullptr;
        inserted = true;
        return true;
    });
    if (!inserted) return false;
    keepPartialRefusals(refused);
    if (!refused.empty())
        notifyMessage(refusalText(languageCode, refused, false, RefusalSource::Drop), MB_OK | MB_ICONWARNING);
    return true;
}

namespace {

// Within the sheet a drag moves unless Ctrl is held; from outside it copies.
// A source that offers only the other action gets that one.
Qt::DropAction dropActionOf(bool fromHere, Qt::KeyboardModifiers modifiers, Qt::DropActions possible) {
    const Qt::DropAction wanted = fromHere && !(modifiers & Qt::ControlModifier) ? Qt::MoveAction : Qt::CopyAction;
    if (possible & wanted) return wanted;
    if (possible & Qt::CopyAction) return Qt::CopyAction;
    return (possible & Qt::MoveAction) ? Qt::MoveAction : Qt::IgnoreAction;
}

// A drop that brought nothing in: the source is told that nothing was done
// with its data, so that a source that offered to move it keeps it.
void refuseDrop(QDropEvent* event) {
    event->setDropAction(Qt::IgnoreAction);
    event->ignore();
}

}  // namespace

bool SheetClipboard::takesDrop(const QMimeData* data) const {
    return m_context.equation() && data && IsDroppableData(*data);
}

bool SheetClipboard::readEnteredDrag(const QMimeData& data) {
    m_enteredRefused.clear();
    ClipboardReadContext context = readContext();
    context.refused = &m_enteredRefused;
    m_enteredDrop = toliva::EquationFromDataObject(data, context);
    if (m_enteredDrop && IsEquationEmpty(m_enteredDrop.get())) m_enteredDrop.reset();
    return m_enteredDrop != nullptr;
}

bool SheetClipboard::AcceptDrag(QDropEvent* event) {
    if (event->type() == QEvent::DragEnter) {
        m_enteredDrop.reset();
        m_enteredRefused.clear();
    }
    const Qt::DropAction action = dropActionOf(m_dragFromHere, event->modifiers(), event->possibleActions());
    if (action == Qt::IgnoreAction || !takesDrop(event->mimeData())) {
        event->ignore();
        return false;
    }
    // A source that is told while the drag moves that its data will be
    // moved takes that as the outcome: data that would insert nothing is
    // refused before the drop, or the source would drop it as moved. (A
    // source told a copy keeps its data, and hears why at the drop.)
    if (action == Qt::MoveAction && !m_dragFromHere) {
        if (event->type() == QEvent::DragEnter) m_enteredDragInserts = readEnteredDrag(*event->mimeData());
        if (!m_enteredDragInserts) {
            event->setDropAction(Qt::IgnoreAction);
            event->ignore();
            return false;
        }
    }
    event->setDropAction(action);
    event->accept();
    return true;
}

void SheetClipboard::Drop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!takesDrop(data)) {
        refuseDrop(event);
        return;
    }
    m_context.moveCaretToPoint(event->position().toPoint());
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const Qt::DropAction action = dropActionOf(m_dragFromHere, event->modifiers(), event->possibleActions());
    if (action == Qt::IgnoreAction || !DropDataObject(*data, ctrl)) {
        refuseDrop(event);
        return;
    }
    event->setDropAction(action);
    event->accept();
}

// ---- the office add-in

void SheetClipboard::ImportLaTeXFile() {
    EqModel* eq = m_context.equation();
    if (!eq) return;
    AppContext& app = m_context.app;
    const QString path = app.userFolder + kOfficeLaTeXFile;
    {
        const int fd = app.userFolder.isEmpty() ? -1 : OpenFileForReading(path, nullptr);
        if (fd < 0) {
            showMessage(fileErrorText(path), MB_OK | MB_ICONWARNING);
            return;
        }
        ::close(fd);
    }
    QByteArray bytes;
    if (!ReadFileCapped(path, kMaxInputFileBytes, &bytes, nullptr)) {
        showMessage(cannotLoadLaTeXText(app.languageCode()), MB_OK | MB_ICONWARNING);
        return;
    }
    // The file's text (code page 936). Its line feeds stay: joined without
    // them, a comment ("%") would swallow every line after it and a command
    // would run into the next line's letters.
    const QString text = DecodeTextFile(bytes);
    if (text.trimmed().isEmpty()) return;

    m_context.step(EditStep::Snapshot::Whole, EditStep::Quiet, [&] {
        // What the sheet held stays when nothing converts.
        m_context.clearSelection(false);
        const LaTeXReadResult read = ReadLaTeXInto(text, eq, m_context.texRead);
        if (read.ok) {
            m_context.selection.forgetElements();
            m_context.pressCaret = nullptr;
            RegKey key;
            int options = int(AppContext::kDefaultOptions);
            if (OpenRegKey(kAppSettingsKey, key))
                ReadRegDword(key, QStringLiteral("dw1"), options, int(AppContext::kDefaultOptions));
            app.options = uint32_t(options);
            if (app.option(OptDocFontSizeAfterImport)) ApplyDocEnvSize(eq, QString());
            m_context.expandItemReferences(eq);
            InvalidateAllLineCaches(eq);
            eq->needsLayout = 1;
        }
        return true;
    });
}

void SheetClipboard::PasteClipboardMathML() {
    if (!m_context.equation()) return;
    const QMimeData* data = clipboardService().mimeData();
    if (!data) return;
    std::unique_ptr<EqModel> eq = EquationFromMathMLData(*data, readContext());
    if (!eq) return;
    // The add-in's own clipboard work settles first.
    m_context.backend.sleep(100);
    insertEquation(eq.get(), true);
}

// ---- recognition

RecognitionService& SheetClipboard::recognition() {
    if (m_recognition) return *m_recognition;
    if (!m_noRecognition) m_noRecognition = std::make_unique<UnavailableRecognition>();
    m_noRecognition->languageCode = m_context.app.languageCode();
    return *m_noRecognition;
}

void SheetClipboard::recognizeImage(const QImage& image) {
    const AppContext& app = m_context.app;
    const QString folder = app.tempFolder.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : app.tempFolder;
    const QString path = folder + kRecognitionImage;
    // Larger than any picture is drawn or converted: said, not tried.
    QSize size;
    QString reason;
    if (!gp::PicturePixelSize(image.width(), image.height(), &size, &reason)) {
        showMessage(refusalText(app.languageCode(), {{PasteProblem::PictureNotRead, {reason}}}, true,
                                RefusalSource::Clipboard),
                    MB_OK | MB_ICONWARNING);
        return;
    }
    RecognitionService& client = recognition();
    if (!client.SaveRecognitionImage(image, path)) return;
    const QString latex = client.RecognizeFormula(path);
    if (latex.isEmpty()) return;
    m_context.lastRecognitionInserted = InsertLaTeXText(latex);
    SetClipboardText(latex);
}

void SheetClipboard::RecognizeImage(const QImage& image) {
    m_context.backend.setCursor(Qt::WaitCursor);
    recognizeImage(image);
    m_context.backend.setCursor(Qt::ArrowCursor);
}

void SheetClipboard::RecognizeClipboardImage() {
    ClipboardService& clipboard = clipboardService();
    if (!clipboard.hasImage()) return;
    SheetBackend& backend = m_context.backend;
    backend.setCursor(Qt::WaitCursor);
    const QImage image = clipboard.image();
    if (!image.isNull()) recognizeImage(image);
    backend.setCursor(Qt::ArrowCursor);
    // Nothing said when the owner stopped sending the picture.
    if (image.isNull() && clipboard.mimeData())
        showMessage(refusalText(m_context.app.languageCode(), {{PasteProblem::PictureNotRead, {}}}, true,
                                RefusalSource::Clipboard),
                    MB_OK | MB_ICONWARNING);
}

void SheetClipboard::RecognizeImageFile(const QString& path, bool isMetafile) {
    SheetBackend& backend = m_context.backend;
    backend.setCursor(Qt::WaitCursor);
    // Read through the one reader that refuses a pipe or a device: a dropped
    // FIFO named like a picture must not hold the program.
    QString reason;
    QByteArray bytes;
    QImage image;
    if (isMetafile) image = metafileImage(path);
    else if (ReadFileCapped(path, kMaxInputFileBytes, &bytes, &reason)) image.loadFromData(bytes);
    if (image.isNull()) {
        backend.setCursor(Qt::ArrowCursor);
        QString text = fileErrorText(path);
        if (!reason.isEmpty()) text += QLatin1Char('\n') + reason;
        showMessage(text, MB_OK | MB_ICONWARNING);
        return;
    }
    recognizeImage(image);
    backend.setCursor(Qt::ArrowCursor);
}

}  // namespace toliva
