// GIF pictures through giflib, for the editor's picture export and the
// capture program's save.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace toliva {

// A GIF picture of the image (its alpha ignored). A picture of at most 256
// colours keeps them exactly; with more, giflib's quantiser reduces them to
// a palette, and the picture's most frequent colour (its background) keeps
// an exact entry of its own. False with the reason when the image is empty
// or larger than a GIF can hold.
bool EncodeGif(const QImage& image, QByteArray* bytes, QString* problem = nullptr);

}  // namespace toliva
