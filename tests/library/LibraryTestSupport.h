// The fixture the formula-library tests share: fresh program, user and
// temporary folders, a message sink that records what is shown, a drawing
// context for pictures and a LibraryContext over all of them, with a fixed
// random source.
#pragma once

#include "library/data/LibraryContext.h"

#include "model/layout/RenderContext.h"
#include "platform/MessageSink.h"

#include "common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>

namespace toliva::test {

// The symbol library and measurer of the program's data folder, read once.
inline const RenderContext& LibraryRenderContext() {
    static const RenderContext context = RenderContext::FromDataFolder();
    return context;
}

class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture() {
        for (const char* name : {"program", "user", "temp"}) QDir(m_root.path()).mkpath(QString::fromLatin1(name));
        context.programFolder = m_root.path() + QStringLiteral("/program/");
        context.userFolder = m_root.path() + QStringLiteral("/user/");
        context.tempFolder = m_root.path() + QStringLiteral("/temp/");
        context.uiFontName = QStringLiteral("Segoe UI");
        context.render = &LibraryRenderContext();
        context.messages = &messages;
        context.random = [this] { return randomValue; };
    }

    // A path in the program folder (a relative name with '/').
    QString programFile(const QString& name) const { return context.programFolder + name; }
    QString userFile(const QString& name) const { return context.userFolder + name; }
    QString tempFile(const QString& name) const { return context.tempFolder + name; }

    // Writes bytes to a path, making its folder.
    static void putFile(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(writeFile(path, bytes)) << path.toStdString();
    }

    // The texts shown through the context's sink, in order.
    std::vector<QString> shownTexts() const {
        std::vector<QString> out;
        for (const RecordingMessageSink::Entry& e : messages.shown) out.push_back(e.text);
        return out;
    }

    ScratchFolder m_root;
    RecordingMessageSink messages;
    // What the context's random source answers.
    uint32_t randomValue = 0;
    LibraryContext context;
};

}  // namespace toliva::test
