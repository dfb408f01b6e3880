// The editing sheet's picture export: the equation to a picture file through
// the save dialog, to a bitmap file, and the picture copy to the clipboard.
// The export knows nothing of the sheet: it is handed the few things it reads
// and the sheet operations it asks for.
#pragma once

#include <QString>

#include <functional>
#include <utility>

class QWidget;

namespace toliva {

struct AppContext;
class EqModel;
struct RenderContext;
class SheetBackend;

class SheetPictureExport {
public:
    // What the export works with; every reference outlives it.
    struct Context {
        QWidget* owner = nullptr;     // the save dialog's parent
        AppContext& app;              // options, language, capture format
        const RenderContext& render;  // the sheet's symbols and measurer
        SheetBackend& backend;        // the wait cursor
        // The equation shown (null: nothing is exported), and the sheet's
        // picture drawn again after an export.
        std::function<EqModel*()> equation;
        std::function<void()> refresh;
    };

    explicit SheetPictureExport(Context context) : m_context(std::move(context)) {}

    // The save dialog, the type offered first being the last one chosen;
    // the chosen file written as a metafile or a bitmap.
    void ExportDialog();
    // The bitmap at the stored resolution; a picture too large for it and a
    // file that cannot be saved are reported.
    void ExportBitmapFile(const QString& path);
    // The picture on the clipboard, as a bitmap or a metafile (with PNG and
    // SVG beside it) as the capture format says.
    void CopyPicture();

private:
    Context m_context;
};

}  // namespace toliva
