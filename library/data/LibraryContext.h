// What the formula libraries read beyond their files: the folders, the
// settings that shape lists and pictures, the drawing context for pictures
// and where messages go. The program fills one from its settings and passes
// it to every list, tree and packet operation; tests build their own.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace toliva {

class MessageSink;
struct RenderContext;

struct LibraryContext {
    // The program's folder and the per-user folder, each with a trailing
    // '/'. Data names keep their backslashes ("KwBooks\BP\B0025.abk") until
    // a file is opened (LibraryFilePath).
    QString programFolder;
    QString userFolder;
    // A folder for scratch files, with a trailing '/'.
    QString tempFolder;

    // Whether list files carry the equation pictures' bytes; the program
    // turns it off for the rest of the run when it compacts the books.
    bool keepEquationPictures = true;
    // The most items a notes list keeps on disk ("clip_frames", 2 to 100).
    int clipFrames = 24;
    // COLORREF colours: a new item's title tab ("CTS_LabelColor"), a new
    // list ("CTS_BGColor1"), a new tile in an empty tile list ("CTS_BGColor2").
    uint32_t labelColour = 0xF0E6EA;
    uint32_t listColour = 0xFFFFFF;
    uint32_t tileColour = 0xFFFFFF;
    // The interface scale and font (titles of items).
    float uiScale = 1.0f;
    QString uiFontName = QStringLiteral("Segoe UI");
    // The language code of the texts looked up ("en", "cn").
    QString language = QStringLiteral("en");

    // Draws equations into pictures; null: no picture is rendered.
    const RenderContext* render = nullptr;
    // Where "failed to open file : ..." and the like go; null: nowhere.
    MessageSink* messages = nullptr;
    // A random number for picking a new tile's colour; null: a generator
    // seeded from the clock.
    std::function<uint32_t()> random;
};

// The file a data name stands for: a name that begins with "userbooks" (in
// any letter case) in the per-user folder, any other in the program folder,
// with its backslashes turned into the system's separators (the user side's
// folder is spelt "UserBooks" whatever the name's letter case). An empty name
// gives an empty path.
QString LibraryFilePath(const LibraryContext& context, const QString& dataName);

// Shows text through the context's message sink, when it has one.
void ShowLibraryMessage(const LibraryContext& context, const QString& text);

}  // namespace toliva
