// The clipboard goes through one replaceable service, as messages and
// pickers do: the programs use the system clipboard, tests a recording one.
//
// The clipboard holds one set of formats (MIME types) at a time, in the order
// its owner offers them. A write replaces the whole set: setMimeData puts
// several formats there at once, the other setters one each. Reading goes
// through mimeData(), which the readers of the editor take as the data object
// they look at (the same readers look at a dropped object).
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace toliva {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;

    // Replaces the contents by every format of mime, in one write; the
    // service takes the object. A null object empties the clipboard.
    virtual void setMimeData(std::unique_ptr<QMimeData> mime) = 0;
    // What the clipboard holds now; null when it holds nothing or there is
    // no clipboard. Owned by the service and valid until the next write.
    virtual const QMimeData* mimeData() const = 0;
    virtual void clear() = 0;

    // Shortcuts over the two above. Each setter replaces the contents.
    void setText(const QString& text);
    // Text in either of its formats (HoldsText); empty without one.
    QString text() const;
    bool hasText() const;
    void setData(const QString& format, const QByteArray& data);
    QByteArray data(const QString& format) const;
    bool hasFormat(const QString& format) const;
    // The formats held, in the order the owner offers them.
    QStringList formats() const;
    void setImage(const QImage& image);
    // A picture in any image format the clipboard holds; null when none.
    QImage image() const;
    bool hasImage() const;
};

// Whether the data holds text: "text/plain", or "text/plain;charset=utf-8",
// which some programs offer alone. A list of files is no text here.
bool HoldsText(const QMimeData& mime);

// Data whose costly formats are made only when a program asks for them: a
// deferred format is offered (formats(), hasFormat()) from the start, and
// its bytes are made by its maker on the first request (data(), or a
// program reading the system clipboard, a clipboard manager at exit among
// them) and kept. A maker holds what it needs itself, never the window that
// copied: the data may be asked for after that window is gone. Deferred
// formats follow the formats set with setData, in the order they were added.
// A format whose maker gave nothing is no longer offered, and the data says
// so (formatGaveNothing), so that whoever copied can tell the user.
class DeferredMimeData : public QMimeData {
    Q_OBJECT
public:
    using Maker = std::function<QByteArray()>;
    // A maker that looks at *stop now and then and gives up (returning
    // anything) once it is set: its bytes are no longer wanted.
    using StoppableMaker = std::function<QByteArray(const std::atomic<bool>* stop)>;

    ~DeferredMimeData() override;

    // Offers format, made by make on request; empty bytes when it cannot
    // be made. A format already set or deferred is left as it is.
    void setDeferredData(const QString& format, Maker make);
    void setDeferredData(const QString& format, StoppableMaker make);
    // Starts making a deferred format now, aside, so that a program that
    // asks for it later gets it at once; a request before it is done waits
    // for it. Its maker must then share nothing with the thread that copied
    // (it holds its own data). The formats made ahead, of all data, are
    // made one at a time by one thread of work aside (platform/WorkAside.h),
    // in the order asked; the making is stopped once the data is gone (the
    // clipboard taken by another copy or program).
    void makeAhead(const QString& format);
    // Whether format is deferred and its bytes are made already (made ahead
    // counts once the thread is done).
    bool isMade(const QString& format) const;
    // Whether format is being made ahead (or waits its turn) and is not done.
    bool isMakingAhead(const QString& format) const;
    // Makes every deferred format not made yet.
    void makeAll() const;
    // Makes every deferred format not made yet, waiting for one being made
    // ahead until deadline at most: one not done by then is stopped and no
    // longer offered, and so is one not begun by then.
    void makeAll(const QDeadlineTimer& deadline) const;

    QStringList formats() const override;
    bool hasFormat(const QString& format) const override;

signals:
    // A deferred format's maker gave nothing, made ahead or on request: the
    // format is no longer offered. Emitted once per format, from the event
    // loop of the data's thread (never inside the request that asked), and
    // neither for a making stopped because its data was no longer wanted nor
    // for a format withdrawn at the end (makeAll with a deadline).
    void formatGaveNothing(const QString& format);

protected:
    QVariant retrieveData(const QString& format, QMetaType type) const override;

private:
    struct Ahead;
    struct Deferred {
        QString format;
        StoppableMaker make;  // dropped once the bytes are made or their making began ahead
        QByteArray bytes;
        bool made = false;
        bool withdrawn = false;        // no longer offered
        bool told = false;             // formatGaveNothing was sent
        std::shared_ptr<Ahead> ahead;  // while made ahead
    };
    // Takes the bytes made ahead into d (waiting for them).
    static void takeAhead(Deferred& d);
    // Marks d, made with no bytes, as withdrawn and says so once.
    void gaveNothing(Deferred& d) const;
    // A format made ahead is done: taken, and said when it gave nothing.
    void aheadDone(const QString& format);
    mutable std::vector<Deferred> m_deferred;
};

// How long one look at another program's clipboard may wait for its owner
// to tell its formats (a paste, a menu's look at what a paste would bring),
// and how long a read of its data may wait for the next of it.
constexpr int kClipboardLookMs = 3000;
// How long the end of the application waits for a format of its clipboard
// still being made ahead.
constexpr int kAheadAtEndMs = 5000;

// The system clipboard (QGuiApplication::clipboard); without a GUI
// application it holds nothing and takes nothing. Deferred formats still
// waiting when the application ends are made as it begins to end, while
// the fonts they draw with are there: the clipboard manager of the desktop
// takes every format only after that. A format still being made ahead is
// waited for kAheadAtEndMs at most, and withdrawn when not done by then. On an X server another program's
// clipboard is read only when its owner tells its formats within
// kClipboardLookMs (asked once per look); one that does not answer in time
// counts as a clipboard that holds nothing. While this program owns the
// clipboard, another program's request for a format still being made ahead
// (DeferredMimeData::makeAhead) is held until it is made and answered then,
// so that the window goes on meanwhile. Another program's data is read format by
// format as readers ask (ReadClipboardData): a read that gets nothing for
// kClipboardLookMs, the answer or the next piece of a long one, ends the
// look, which from then on gives nothing (mimeData() null) until the next
// pass of the event loop; data that keeps coming is read to its end.
class SystemClipboardService : public ClipboardService {
public:
    void setMimeData(std::unique_ptr<QMimeData> mime) override;
    const QMimeData* mimeData() const override;
    void clear() override;
};

// For tests: an in-memory clipboard that counts its writes and clears.
class MemoryClipboardService : public ClipboardService {
public:
    MemoryClipboardService();
    ~MemoryClipboardService() override;

    void setMimeData(std::unique_ptr<QMimeData> mime) override;
    const QMimeData* mimeData() const override;
    void clear() override;

    int writes = 0;
    int clears = 0;

private:
    std::unique_ptr<QMimeData> m_mime;
};

ClipboardService& clipboardService();
void setClipboardService(ClipboardService* service);

class ScopedClipboardService {
public:
    explicit ScopedClipboardService(ClipboardService* service);
    ~ScopedClipboardService();
    ScopedClipboardService(const ScopedClipboardService&) = delete;
    ScopedClipboardService& operator=(const ScopedClipboardService&) = delete;

private:
    ClipboardService* m_previous;
};

}  // namespace toliva
