// What the tile sheet tests share: a library fixture with an application
// context, the sheet's settings, an editor that records what it is asked to
// do, and small builders of lists.
#pragma once

#include "common/ModelFixtures.h"
#include "library/LibraryTestSupport.h"

#include "editing/HotkeyTable.h"
#include "library/ui/CKwCTSheet.h"
#include "library/ui/TileSheetLinks.h"
#include "model/tree/EqBuilder.h"
#include "model/tree/EqModel.h"
#include "platform/AppContext.h"
#include "platform/DialogService.h"

#include <memory>
#include <vector>

namespace toliva::test {

class RecordingEditor : public LibraryEditorLink {
public:
    std::vector<QByteArray> inserted;
    std::vector<QByteArray> replaced;
    QStringList labels;
    int labelPublications = 0;
    bool marks = false;
    int settingsShown = 0;
    HotkeyTable table;

    bool InsertEquationAtCaret(const QByteArray& stream) override {
        inserted.push_back(stream);
        return true;
    }
    bool ReplaceMarkedWithEquation(const QByteArray& stream) override {
        replaced.push_back(stream);
        return true;
    }
    bool HasMarkedElements() const override { return marks; }
    bool InsertLaTeXAtCaret(const QString&) override { return false; }
    QByteArray CurrentEquationStream() const override { return {}; }
    QString EquationLaTeX(const QByteArray& stream) const override {
        return stream.isEmpty() ? QString() : QStringLiteral("x^{2}");
    }
    void ApplyEditorLayout(EqModel&) const override {}
    HotkeyTable* Hotkeys() override { return &table; }
    void SetTeXLabels(const QStringList& l) override {
        labels = l;
        ++labelPublications;
    }
    void ShowAppSettingsDialog() override { ++settingsShown; }
};

// The file picker's answer: path chosen.
inline ScriptedDialogService::Answer FileAnswer(const QString& path) {
    ScriptedDialogService::Answer a;
    a.kind = ScriptedDialogService::Kind::File;
    a.accept = true;
    a.path = path;
    return a;
}

inline std::unique_ptr<EqModel> SampleEquation(int k = 1) {
    auto eq = std::make_unique<EqModel>(builtInStyle());
    EqBuilder b(eq.get());
    addSampleLine(b, k);
    return eq;
}

class TileSheetFixture : public LibraryFixture {
protected:
    TileSheetFixture() { app.userFolder = context.userFolder; }

    TileSheetContext sheetContext() {
        TileSheetContext c{context, app, settings};
        c.editor = &editor;
        c.messages = &messages;
        return c;
    }

    // A sheet of the kind, sized and ready, owned by the test.
    std::unique_ptr<CKwCTSheet> makeSheet(uint8_t kind, QSize size = QSize(300, 400)) {
        auto sheet = std::make_unique<CKwCTSheet>(sheetContext(), kind, nullptr);
        sheet->resize(size);
        sheet->SetReady(true);
        return sheet;
    }

    // Items titled by the words of names (no equation, no picture).
    static void addTitled(CKwENHList& list, const QString& names) {
        for (const QString& name : names.split(u' ', Qt::SkipEmptyParts)) {
            auto item = std::make_unique<CKwENH_EEL>();
            item->title = name;
            item->stream = name.toUtf8();
            list.items.push_back(std::move(item));
        }
    }
    // n items with real equations and pictures.
    void addEquations(CKwENHList& list, int n) {
        for (int i = 0; i < n; ++i) {
            auto eq = SampleEquation(i);
            ASSERT_TRUE(list.AddEquation(context, -1, eq.get(), false));
        }
    }
    static QString titles(const CKwENHList& list) {
        QStringList out;
        for (const auto& item : list.items) out << item->title;
        return out.join(u' ');
    }

    AppContext app;
    TileSheetSettings settings;
    RecordingEditor editor;
};

}  // namespace toliva::test
