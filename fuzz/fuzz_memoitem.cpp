// Bytes as a book page file whose items are opened in the memo editor: each
// item's working copy must carry a finite scale within the editor's range
// and a finite offset, whatever the file held, and so must the item once
// stored; stepping through the list visits every item.
#include "panels/MemoEditModel.h"

#include "library/data/LibraryContext.h"

#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace toliva;

namespace {

bool sane(const CKwENH_EEL& item) {
    const float s = item.attached.baseScale;
    return std::isfinite(s) && s >= MemoEditModel::kMinScale && s <= MemoEditModel::kMaxScale &&
           std::isfinite(item.attachedOffset) && std::fabs(item.attachedOffset) <= MemoEditModel::kMaxOffset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::useScratchHomeAndSilence();
    static QTemporaryDir folder;
    static SilentMessageSink sink;
    LibraryContext context;
    context.programFolder = context.userFolder = context.tempFolder = folder.path() + u'/';
    context.messages = &sink;

    const QString path = folder.filePath(QStringLiteral("page.abk"));
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CKwENHList list(kBookPageList);
    if (!list.Load(context, path) || list.count() == 0) return 0;

    MemoEditModel model(context);
    model.SetList(&list);
    model.SetItem(list.item(0), true, QStringLiteral("default"));
    int visited = 1;
    do {
        if (!model.work() || !sane(*model.work())) __builtin_trap();
        model.ChangeScale(0.1f);
        model.ChangeOffset(-5, true);
        if (!sane(*model.work())) __builtin_trap();
        if (!model.StoreFields() || !sane(*model.item())) __builtin_trap();
    } while (model.StepNext() && ++visited);
    if (visited != list.count()) __builtin_trap();
    return 0;
}
