// What the book search tests share: scratch program, user and temporary
// folders with a library context over them, page files written from a few
// texts, and a scripted page in place of the web view.
#pragma once

#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/search/core/SearchSession.h"
#include "library/search/view/SearchWebView.h"
#include "platform/Folders.h"
#include "platform/MessageSink.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace toliva::test {

// A page's texts: its headers and its items' titles and memos.
struct PageTexts {
    QString title;
    QString heading;
    QString closing;
    std::vector<std::pair<QString, QString>> items;  // title, memo
};

// The page as the search page's script would see it: answers the term it
// holds and records what the session asks.
class ScriptedPage : public SearchPageHost {
public:
    void readTerm(std::function<void(const QString&)> done) override {
        ++termReads;
        if (answerAtOnce) {
            done(term);
        } else {
            pendingReads.push_back(std::move(done));
        }
    }
    void runScript(const QString& script) override { scripts.push_back(script); }
    void showPage(const QString& path) override { shownPages.push_back(path); }
    void setTitle(const QString& text) override { titles.push_back(text); }

    // Answers the reads that wait, with the term as it is now.
    void answerReads() {
        auto reads = std::move(pendingReads);
        pendingReads.clear();
        for (auto& done : reads) done(term);
    }

    QString term;
    bool answerAtOnce = true;
    int termReads = 0;
    std::vector<std::function<void(const QString&)>> pendingReads;
    std::vector<QString> scripts;
    std::vector<QString> shownPages;
    std::vector<QString> titles;
};

class SearchFixture : public ::testing::Test {
protected:
    SearchFixture() {
        for (const char* name : {"program", "user", "temp"}) QDir(root.path()).mkpath(QString::fromLatin1(name));
        library.programFolder = root.path() + QStringLiteral("/program/");
        library.userFolder = root.path() + QStringLiteral("/user/");
        library.tempFolder = root.path() + QStringLiteral("/temp/");
        library.render = nullptr;
        library.messages = &messages;
    }

    // Writes the page file of a resolved page node.
    void putPage(const CKwTBT& node, const PageTexts& texts) {
        const QString path = node.GetFullPath(library);
        ASSERT_FALSE(path.isEmpty());
        QDir().mkpath(QFileInfo(path).absolutePath());
        CKwENHList page(library, kBookPageList);
        page.headers[0] = texts.title;
        page.headers[1] = texts.heading;
        page.headers[3] = texts.closing;
        for (const auto& [title, memo] : texts.items) {
            auto item = std::make_unique<CKwENH_EEL>();
            item->title = title;
            item->memo = memo;
            page.items.push_back(std::move(item));
        }
        ASSERT_TRUE(page.Save(library, path)) << path.toStdString();
    }

    // Adds a book page below parent and writes its file.
    CKwTBT* addPage(CKwTBT& parent, const QString& name, int number, const PageTexts& texts) {
        CKwTBT* node = parent.AddChild(name, CKwTBT::BookPage, number);
        putPage(*node, texts);
        return node;
    }

    // The pieces of the search page, copied from the shipped ones beside
    // the test program into the scratch program folder.
    void copyShippedPieces() {
        const QString from = toliva::programFolder() + QStringLiteral("HTML");
        copyFolder(from, library.programFolder + QStringLiteral("HTML"));
    }

    // The web view library, copied as the pieces are: the dialog loads it
    // from the program folder.
    void copyViewLibrary() {
        const QString name = QStringLiteral(TOLIVA_SEARCH_VIEW_LIBRARY);
        QDir().mkpath(library.programFolder);
        ASSERT_TRUE(QFile::copy(toliva::programFolder() + name, library.programFolder + name));
    }

    static void copyFolder(const QString& from, const QString& to) {
        QDir source(from);
        ASSERT_TRUE(source.exists()) << from.toStdString();
        QDir().mkpath(to);
        for (const QFileInfo& info : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                copyFolder(info.absoluteFilePath(), to + u'/' + info.fileName());
            } else {
                ASSERT_TRUE(QFile::copy(info.absoluteFilePath(), to + u'/' + info.fileName()));
            }
        }
    }

    SearchContext searchContext(CKwTBT* books) {
        SearchContext context;
        context.library = library;
        context.bookRoot = [books] { return books; };
        context.openPage = [this](CKwTBT* node) { opened.push_back(node); };
        return context;
    }

    ScratchFolder root;
    RecordingMessageSink messages;
    LibraryContext library;
    std::vector<CKwTBT*> opened;
};

}  // namespace toliva::test
