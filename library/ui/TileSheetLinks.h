// What the library's windows ask of the program around them. The tile
// sheets and the side panel never include the editing sheet or the shell:
// the shell implements these interfaces and hands them in.
//
//   LibraryEditorLink  the equation being edited (implemented by the shell)
//   TileSheetOwner     the panel that holds the sheets (implemented by CDlgMFCB)
//   TileSheetSettings  the settings a sheet reads and writes (filled by the shell)
//   TileSheetContext   all of the above, with the library's own context
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace toliva {

class ClipboardService;
class DialogService;
class EqModel;
class HotkeyTable;
class MessageSink;
struct AppContext;
struct LibraryContext;

// The editor as the library windows see it. Streams are equation archive
// streams, the form a stored formula keeps (CKwENH_EEL::stream).
class LibraryEditorLink {
public:
    virtual ~LibraryEditorLink() = default;

    // Inserts the lines of the equation at the editor's caret as one undo
    // step and gives the editor the focus. False when the stream does not
    // load (nothing changes).
    virtual bool InsertEquationAtCaret(const QByteArray& stream) = 0;
    // Replaces the editor's marked elements with the equation (one undo
    // step) and gives the editor the focus. False when nothing is marked or
    // the stream does not load.
    virtual bool ReplaceMarkedWithEquation(const QByteArray& stream) = 0;
    // Whether the editor's equation has marked elements (the context menu
    // offers replacing then).
    virtual bool HasMarkedElements() const = 0;
    // Inserts LaTeX text at the caret as one undo step; false when nothing
    // could be read from it.
    virtual bool InsertLaTeXAtCaret(const QString& tex) = 0;
    // The editor's whole equation as a stream, for filing it into a list;
    // empty when there is no editor.
    virtual QByteArray CurrentEquationStream() const = 0;
    // The LaTeX text of an equation (as a copy writes it), for what a drag
    // carries; empty when the stream does not load.
    virtual QString EquationLaTeX(const QByteArray& stream) const = 0;
    // Gives eq the editor's layout settings (fonts, sizes, spacing) before
    // it is drawn for a drag.
    virtual void ApplyEditorLayout(EqModel& eq) const = 0;
    // The editor's hotkey table (tile hot keys are marked in it); null when
    // there is no editor.
    virtual HotkeyTable* Hotkeys() = 0;
    // The application's TeX label list became labels (every tile's
    // non-empty label in list order): the prompt bar reloads its candidates.
    virtual void SetTeXLabels(const QStringList& labels) = 0;
    // The general settings dialog of the program.
    virtual void ShowAppSettingsDialog() = 0;
};

// What a tile sheet tells or asks the panel that owns it.
class TileSheetOwner {
public:
    virtual ~TileSheetOwner() = default;

    // While the book list is slid in over the sheets, presses and right
    // clicks on a sheet do nothing.
    virtual bool IsBookListShown() const = 0;
    // The book-page header's buttons: 0 the book list, 1 the previous page,
    // 2 the next page.
    virtual void SlideInBookList() = 0;
    virtual void OpenPreviousPage() = 0;
    virtual void OpenNextPage() = 0;
    // The favourites entry of the page menu.
    virtual bool IsCurrentPageFavourite() const = 0;
    // Puts the current page first in the favourites, or with removeOnly
    // takes it out.
    virtual void UpdateFavourites(bool removeOnly) = 0;
    // Rewrites every book page without equation pictures.
    virtual void CompactAllPages() = 0;
    // A colour changed that the panel draws too.
    virtual void InvalidateOwner() = 0;
    // The title path of the current page ("CTSLastBookName").
    virtual QString CurrentBookName() const = 0;
};

// The settings a tile sheet reads, and the colours it writes back (the
// shell keeps them in its settings record and saves them on exit).
struct TileSheetSettings {
    uint32_t notesBack = 0xF4FFFF;    // "CTS_BGColor0" (COLORREF)
    uint32_t pageBack = 0xFFFFFF;     // "CTS_BGColor1"
    uint32_t tileColour = 0xFFFFFF;   // "CTS_BGColor2"
    uint32_t labelColour = 0xF0E6EA;  // "CTS_LabelColor"
    int tilesAero = 2;                // "TilesAero"
    int tilesGrad = 0;                // "TilesGrad"
};

// Everything a tile sheet works with, passed in when it is made. The
// references must outlive the sheet; null pointers mean: none (no editor,
// no owner) or, for the services, the process's installed ones.
struct TileSheetContext {
    LibraryContext& library;
    AppContext& app;
    TileSheetSettings& settings;
    LibraryEditorLink* editor = nullptr;
    MessageSink* messages = nullptr;
    DialogService* dialogs = nullptr;
    ClipboardService* clipboard = nullptr;

    MessageSink& messageSink() const;
    DialogService& dialogService() const;
    ClipboardService& clipboardService() const;
};

}  // namespace toliva
