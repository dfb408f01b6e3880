// The shipped books beside the program ("KwBooks", made at build time by
// genbooks from data/sources/books): the index reads whole, every page file
// reads whole with equations and pictures, the converters are in the tree,
// the tiles keep their hot keys and labels; a few pages are drawn into
// screenshots/ for a look.
#include "library/data/BookTree.h"
#include "library/data/FormulaList.h"
#include "library/data/LibraryContext.h"
#include "library/data/StoredFormula.h"
#include "model/tree/SymbolKey.h"

#include "model/layout/EqLayoutSettings.h"
#include "model/tree/EqModel.h"
#include "platform/Folders.h"

#include "LibraryTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace toliva::test {
namespace {

// The default page of a new user's library ("CTSLastBookPN").
constexpr int kDefaultPage = 25;

class ShippedBooksTest : public ::testing::Test {
protected:
    ShippedBooksTest() {
        context.programFolder = programFolder();
        context.userFolder = m_scratch.path() + QStringLiteral("/user/");
        context.tempFolder = m_scratch.path() + u'/';
        context.render = &LibraryRenderContext();
        context.messages = &messages;
        // A face with Latin and Chinese letters (fonts-wqy-microhei), so the
        // titles' both halves show.
        context.uiFontName = QStringLiteral("Segoe UI");
        SetDefaultLayoutSettings(style);
    }

    // Reads the shipped index into root; every check of a whole read.
    void loadIndex(CKwTBT* root) {
        const QString path = LibraryFilePath(context, QStringLiteral("KwBooks\\index.abb"));
        bool partial = true;
        ASSERT_TRUE(LoadBookIndex(context, *root, path, &partial)) << path.toStdString() << " is missing";
        EXPECT_FALSE(partial);
        EXPECT_TRUE(messages.shown.empty());
    }

    // Every page and extension node of the shipped tree.
    std::vector<CKwTBT*> pagesOf(const CKwTBT& root) {
        std::vector<CKwTBT*> pages;
        root.CollectPages(pages);
        return pages;
    }

    // Loads a list file and checks that it read whole.
    void loadWhole(CKwENHList* list, const QString& path) {
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        ASSERT_TRUE(list->Load(context, path)) << path.toStdString();
        EXPECT_FALSE(list->IsPartialLoad()) << path.toStdString();
        EXPECT_TRUE(messages.shown.empty()) << path.toStdString();
    }

    // Every formula item has a stream that loads into a non-empty equation
    // and a picture with bytes; returns the number of formula items.
    int checkItems(const CKwENHList& list, const QString& where) {
        int formulas = 0;
        for (int i = 0; i < list.count(); ++i) {
            const CKwENH_EEL* item = list.item(i);
            SCOPED_TRACE(where.toStdString() + " item " + std::to_string(i));
            if (item->IsCaption()) {
                EXPECT_FALSE(item->title.isEmpty());
                EXPECT_FALSE(item->picture.hasBytes());
                continue;
            }
            ++formulas;
            EqModel eq(style);
            EXPECT_TRUE(item->LoadEquation(&eq));
            EXPECT_FALSE(IsEquationEmpty(&eq));
            EXPECT_TRUE(item->picture.hasBytes());
            EXPECT_GT(item->picture.width, 16);
            EXPECT_GT(item->picture.height, 16);
        }
        return formulas;
    }

    // Draws a list as the book-page sheet stacks it: the heading, then each
    // item at its height, into an image saved under screenshots/.
    QImage drawList(CKwENHList& list, const QString& heading) {
        QFont font(context.uiFontName);
        font.setPixelSize(18);
        font.setBold(true);
        int width = std::max(480, QFontMetrics(font).horizontalAdvance(heading) + 24);
        for (const auto& item : list.items) width = std::max(width, int(item->GetWidth()) + 24);
        const int headingHeight = 40;
        int height = headingHeight;
        for (const auto& item : list.items) height += int(std::ceil(item->GetHeight(context.uiScale))) + 12;
        QImage image(width, height + 8, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(QRect(8, 6, width - 16, headingHeight - 8), Qt::AlignLeft | Qt::AlignVCenter, heading);
        int y = headingHeight;
        for (const auto& item : list.items) {
            const int h = int(std::ceil(item->GetHeight(context.uiScale))) + 8;
            if (item->IsCaption()) {
                // A caption item shows only its title; the sheet draws it as a heading.
                QFont captionFont(context.uiFontName);
                captionFont.setPixelSize(14);
                captionFont.setItalic(true);
                painter.setFont(captionFont);
                painter.drawText(QRect(8, y, width - 16, h), Qt::AlignLeft | Qt::AlignVCenter, item->title);
            } else {
                item->Draw(context, &painter, QRect(4, y, width - 8, h));
            }
            y += h + 4;
        }
        painter.end();
        return image;
    }

    // Whether the image holds ink (anything darker than a pale tab) in the
    // rows from top to bottom.
    static bool hasInk(const QImage& image, int top, int bottom) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 96) return true;
        return false;
    }

    ScratchFolder m_scratch;
    RecordingMessageSink messages;
    LibraryContext context;
    EqLayoutSettings style;
};

TEST_F(ShippedBooksTest, IndexHoldsTheBooksThePagesAndTheTwoConverters) {
    CKwTBT root;
    loadIndex(&root);
    // The root is a nameless shipped folder; every node below it is shipped.
    EXPECT_TRUE(root.name.isEmpty());
    EXPECT_EQ(root.kind, CKwTBT::Folder);
    EXPECT_EQ(root.number, 0);
    EXPECT_GE(root.children.size(), 5u);
    std::vector<const CKwTBT*> stack{&root};
    int nodes = 0;
    while (!stack.empty()) {
        const CKwTBT* node = stack.back();
        stack.pop_back();
        ++nodes;
        EXPECT_EQ(node->source, CKwTBT::Shipped) << node->name.toStdString();
        if (node != &root) {
            // One name per node: "English（中文）", never the title path's " / ".
            EXPECT_TRUE(node->name.contains(QStringLiteral("（")) && node->name.endsWith(QStringLiteral("）")))
                << node->name.toStdString();
            EXPECT_FALSE(node->name.contains(QStringLiteral(" / "))) << node->name.toStdString();
        }
        for (const auto& child : node->children) stack.push_back(child.get());
    }
    for (const auto& book : root.children) EXPECT_EQ(book->kind, CKwTBT::Folder) << book->name.toStdString();

    std::set<int> pageNumbers;
    std::map<int, const CKwTBT*> extensions;
    for (const CKwTBT* node : pagesOf(root)) {
        if (node->kind == CKwTBT::BookPage) {
            EXPECT_TRUE(pageNumbers.insert(node->number).second) << "page " << node->number << " twice";
            EXPECT_EQ(node->file, QString::asprintf("KwBooks\\BP\\B%04d.abk", node->number));
        } else {
            ASSERT_EQ(node->kind, CKwTBT::ExtensionPage);
            EXPECT_TRUE(extensions.emplace(node->number, node).second);
        }
        EXPECT_TRUE(node->titlePath.endsWith(node->name));
        EXPECT_TRUE(node->titlePath.contains(QStringLiteral(" / ")));
    }
    // Pages numbered from 1 without gaps, the default page among them.
    ASSERT_GE(pageNumbers.size(), 30u);
    EXPECT_EQ(*pageNumbers.begin(), 1);
    EXPECT_EQ(*pageNumbers.rbegin(), int(pageNumbers.size()));
    EXPECT_TRUE(pageNumbers.count(kDefaultPage));
    ASSERT_EQ(extensions.size(), 2u);
    ASSERT_TRUE(extensions.count(1) && extensions.count(2));
    EXPECT_EQ(extensions[1]->file, QStringLiteral("Quend.dll"));
    EXPECT_EQ(extensions[2]->file, QStringLiteral("Lotra.dll"));
}

TEST_F(ShippedBooksTest, EveryPageReadsWholeWithItsEquationsAndPictures) {
    CKwTBT root;
    loadIndex(&root);
    int pages = 0, formulas = 0;
    bool defaultPageSeen = false;
    for (const CKwTBT* node : pagesOf(root)) {
        if (node->kind != CKwTBT::BookPage) continue;
        ++pages;
        const QString path = node->GetFullPath(context);
        defaultPageSeen |= QFileInfo(path).fileName() == QStringLiteral("B0025.abk");
        CKwENHList list(kBookPageList);
        loadWhole(&list, path);
        EXPECT_EQ(list.headers[0], node->name) << path.toStdString();
        EXPECT_GT(list.count(), 0) << path.toStdString();
        EXPECT_FALSE(list.changed) << path.toStdString();
        // A page's list draws pictures only: every item has one, a heading
        // too (its words in the memo, without a title tab).
        for (const auto& item : list.items) {
            EXPECT_FALSE(item->IsCaption()) << path.toStdString();
            EXPECT_TRUE(item->picture.hasBytes()) << path.toStdString();
            EXPECT_TRUE(!item->title.isEmpty() || !item->memo.isEmpty()) << path.toStdString();
        }
        formulas += checkItems(list, path);
    }
    EXPECT_TRUE(defaultPageSeen);
    EXPECT_GE(pages, 30);
    EXPECT_GE(formulas, 250);
}

// The WCAG contrast ratio of two COLORREF colours.
double contrast(uint32_t a, uint32_t b) {
    const auto luminance = [](uint32_t c) {
        const auto channel = [](uint32_t v) {
            const double s = double(v & 0xFF) / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Caption text is drawn in the caption's colour on the sheet's background:
// the shipped white lists, and the interface grey ("UI_ERBKColor").
TEST_F(ShippedBooksTest, EveryShippedCaptionReadsAgainstThePanelBackgrounds) {
    EXPECT_LT(contrast(0xFFFFFF, 0xF0F0F0), 1.2);
    EXPECT_NEAR(contrast(0x000000, 0xFFFFFF), 21.0, 0.01);
    std::vector<std::pair<QString, uint8_t>> lists{
        {LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat")), kTilesList}};
    CKwTBT root;
    loadIndex(&root);
    for (const CKwTBT* node : pagesOf(root))
        if (node->kind == CKwTBT::BookPage) lists.emplace_back(node->GetFullPath(context), kBookPageList);
    int captions = 0;
    for (const auto& [path, kind] : lists) {
        CKwENHList list(kind);
        loadWhole(&list, path);
        for (const auto& item : list.items) {
            if (!item->IsCaption()) continue;
            ++captions;
            for (const uint32_t back : {uint32_t(0xFFFFFF), uint32_t(0xF0F0F0), list.colour})
                EXPECT_GE(contrast(item->colour, back), 4.5) << path.toStdString() << " " << item->title.toStdString()
                                                             << std::hex << " 0x" << item->colour << " on 0x" << back;
        }
    }
    EXPECT_GE(captions, 3);
}

TEST_F(ShippedBooksTest, TilesReadAsATileListWithTheirHotkeysAndLabels) {
    CKwENHList tiles(kTilesList);
    loadWhole(&tiles, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat")));
    EXPECT_GE(tiles.count(), 24);
    const int formulas = checkItems(tiles, QStringLiteral("KwTiles.dat"));
    EXPECT_GE(formulas, 24);
    int captions = 0, hotkeys = 0;
    std::set<QString> labels;
    const CKwENH_EEL* quadratic = nullptr;
    for (const auto& item : tiles.items) {
        if (item->IsCaption()) {
            ++captions;
            continue;
        }
        // Packed on save: the title went into nothing, the memo held the key.
        EXPECT_TRUE(item->title.isEmpty());
        if (item->keyCode > 0) {
            ++hotkeys;
            EXPECT_TRUE(item->ctrl > 0 || item->alt > 0) << item->keyCode;
            // Alt with a digit colours the selection (Alt+0 included, as
            // the hot-key page offers it); a tile bound to one would take
            // the key from a new user before the colour keys see it.
            const bool bareAlt = item->alt > 0 && item->ctrl <= 0 && item->shift <= 0;
            for (int digit = '0'; digit <= '9'; ++digit)
                EXPECT_FALSE(bareAlt && item->keyCode == TileKeyCodeOfVirtualKey(digit))
                    << item->texLabel.toStdString() << " binds Alt+" << char(digit);
        }
        if (!item->texLabel.isEmpty()) {
            EXPECT_TRUE(labels.insert(item->texLabel).second) << "label twice";
        }
        if (item->texLabel == QStringLiteral("quadform")) quadratic = item.get();
    }
    EXPECT_GE(captions, 3);
    EXPECT_GE(hotkeys, 5);
    // "Ctrl+Alt+Q" with the label \quadform in the sources.
    ASSERT_NE(quadratic, nullptr);
    EXPECT_EQ(quadratic->ctrl, 1);
    EXPECT_EQ(quadratic->shift, 0);
    EXPECT_EQ(quadratic->alt, 1);
    EXPECT_EQ(quadratic->keyCode, TileKeyCodeOfVirtualKey('Q'));
    QString labelText, hotkeyText;
    quadratic->FormatHotkeyText(QStringLiteral("en"), &labelText, &hotkeyText, false);
    EXPECT_EQ(hotkeyText, QStringLiteral("Ctrl+Alt+Q"));
    EXPECT_EQ(labelText, QStringLiteral("\\quadform"));
}

TEST_F(ShippedBooksTest, PagesDrawWithTheirTitlesAndFormulas) {
    CKwTBT root;
    loadIndex(&root);
    std::map<int, const CKwTBT*> byNumber;
    for (const CKwTBT* node : pagesOf(root))
        if (node->kind == CKwTBT::BookPage) byNumber[node->number] = node;
    // An algebra page, a page of matrices, the default page (physics), a
    // chemistry page with reactions, one with states and constants, and the
    // tiles.
    for (const int number : {3, 15, kDefaultPage, 27, 31}) {
        ASSERT_TRUE(byNumber.count(number)) << number;
        const CKwTBT* node = byNumber[number];
        CKwENHList list(kBookPageList);
        loadWhole(&list, node->GetFullPath(context));
        const QImage image = drawList(list, node->titlePath);
        EXPECT_TRUE(hasInk(image, 40, image.height())) << "page " << number << " drew nothing";
        EXPECT_TRUE(image.save(QString::asprintf("%sshipped_B%04d.png", qPrintable(screenshotFolder()), number)));
    }
    CKwENHList tiles(kTilesList);
    loadWhole(&tiles, LibraryFilePath(context, QStringLiteral("KwBooks\\KwTiles.dat")));
    const QImage image = drawList(tiles, QStringLiteral("KwTiles.dat"));
    EXPECT_TRUE(hasInk(image, 40, image.height()));
    EXPECT_TRUE(image.save(screenshotFolder() + QStringLiteral("shipped_tiles.png")));
}

// The generator on a copy of the sources, each damaged in one way: it stops
// with exit code 1, names what is wrong (with the source line where there is
// one) and writes no index, so the build cannot ship a book that lost a
// formula or a page.
struct DamagedSource {
    const char* file;
    const char* find;  // replaced by change; empty: change is appended
    const char* change;
    const char* message;  // a part of what the generator prints
};

const DamagedSource kDamagedSources[] = {
    {"book-1-algebra.txt", "", "formula\tUnknown（未知）\t\\foo x\n",
     "book-1-algebra.txt:72: 1:1: unknown command \\foo"},
    {"book-1-algebra.txt", "", "formula\tEnvironment（环境）\t\\begin{zork}a\\end{zork}\n",
     "unknown environment {zork}"},
    {"book-1-algebra.txt", "", "formula\tBrace（括号）\tx^{2\n", "{ without }"},
    {"book-2-calculus.txt", "", "formula\tEmpty（空）\t \n", "book-2-calculus.txt:80: no LaTeX"},
    {"book-2-calculus.txt", "", "formula\tGreen's theorem（格林公式）\tx\n",
     "the page holds this title already: Green's theorem"},
    {"book-4-physics.txt", "page\t25\t", "page\t32\t", "page 25 (the page opened first) is missing"},
    {"book-4-physics.txt", "page\t24\t", "page\t25\t", "pages are not numbered 1 to 31 once each"},
    {"book-1-algebra.txt", "book\tAlgebra（代数）", "book\tAlgebra", "the name is not"},
    {"book-1-algebra.txt", "Basics（基础）", "Basics / Powers（基础）", "the name is not"},
    {"book-6-tools.txt", "extension\t2\t", "extension\t1\t",
     "the extensions 1 (number bases) and 2 (units) once each"},
    {"book-3-linear-algebra.txt", "book\t", "page\t40\tOrphan（孤儿）\nbook\t", "a page outside a book"},
    {"tiles.txt", "Ctrl+Alt+Q", "Shift+Q", "not a hot key with Ctrl or Alt: Shift+Q"},
    {"tiles.txt", "Ctrl+Alt+B", "Ctrl+Alt+Q", "the hot key is given twice"},
    {"tiles.txt", "\tquadform\t", "\talpha\t", "the label is a TeX command: alpha"},
    {"tiles.txt", "\tquadform\t", "\t\\quadform\t", "a label is letters only"},
};

class GenBooksRunTest : public ::testing::Test {
protected:
    // Copies the sources into the scratch folder.
    void copySources() {
        QDir().mkpath(sources());
        for (const QFileInfo& f : QDir(QStringLiteral(TOLIVA_BOOK_SOURCES)).entryInfoList(QDir::Files))
            ASSERT_TRUE(QFile::copy(f.absoluteFilePath(), sources() + f.fileName()));
    }
    QString sources() const { return m_scratch.path() + QStringLiteral("/sources/"); }
    QString output() const { return m_scratch.path() + QStringLiteral("/program/"); }

    // A page file of an earlier run that no source names.
    void putStale() {
        QDir().mkpath(output() + QStringLiteral("KwBooks/BP"));
        QFile stale(output() + QStringLiteral("KwBooks/BP/B0099.abk"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("stale");
    }

    // Runs the generator; its exit code, with what it printed.
    int run(QString* printed) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(GENBOOKS_PATH),
                {QStringLiteral("--sources"), sources(), QStringLiteral("--names"),
                 programFolder() + QStringLiteral("Dat/KwTLData.dat"), QStringLiteral("--symbols"),
                 programFolder() + QStringLiteral("Dat/KwSLData.dat"), QStringLiteral("--output"), output()});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit) return -1;
        *printed = QString::fromUtf8(p.readAllStandardError() + p.readAllStandardOutput());
        return p.exitCode();
    }

    ScratchFolder m_scratch;
};

TEST_F(GenBooksRunTest, TheShippedSourcesGiveTheShippedFiles) {
    ASSERT_NO_FATAL_FAILURE(copySources());
    // A page file that no source names any more is removed.
    ASSERT_NO_FATAL_FAILURE(putStale());
    QString printed;
    ASSERT_EQ(run(&printed), 0) << printed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output() + QStringLiteral("KwBooks/BP/B0099.abk")));
    // The same sources give the same bytes as the build's run.
    for (const QString& name : {QStringLiteral("KwBooks/index.abb"), QStringLiteral("KwBooks/KwTiles.dat"),
                                QStringLiteral("KwBooks/BP/B0025.abk")}) {
        QFile made(output() + name), shipped(programFolder() + name);
        ASSERT_TRUE(made.open(QIODevice::ReadOnly) && shipped.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(made.readAll() == shipped.readAll()) << name.toStdString();
    }
}

class GenBooksDamagedSourceTest : public GenBooksRunTest, public ::testing::WithParamInterface<DamagedSource> {};

TEST_P(GenBooksDamagedSourceTest, StopsTheRunWithoutAnIndex) {
    const DamagedSource& d = GetParam();
    ASSERT_NO_FATAL_FAILURE(copySources());
    QFile file(sources() + QString::fromLatin1(d.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString find = QString::fromUtf8(d.find), change = QString::fromUtf8(d.change);
    if (find.isEmpty()) {
        text += change;
    } else {
        ASSERT_TRUE(text.contains(find)) << d.find;
        text.replace(text.indexOf(find), find.size(), change);
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    QString printed;
    EXPECT_EQ(run(&printed), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QString::fromUtf8(d.message))) << printed.toStdString();
    EXPECT_FALSE(QFileInfo::exists(output() + QStringLiteral("KwBooks/index.abb")));
}

INSTANTIATE_TEST_SUITE_P(Sources, GenBooksDamagedSourceTest, ::testing::ValuesIn(kDamagedSources));

}  // namespace
}  // namespace toliva::test
