// What the tools that draw set up before their application object: the
// offscreen platform when no other is asked for, and a private runtime folder
// when the system gives none (without one Qt warns on every run and falls
// back to a shared one). Keep the returned folder until the run ends.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace toliva::tools {

inline std::unique_ptr<QTemporaryDir> PrepareHeadlessRun(const QString& toolName) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QTemporaryDir> runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        runtime =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + u'/' + toolName + QStringLiteral("-runtime-XXXXXX"));
        if (runtime->isValid()) qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime->path()));
    }
    return runtime;
}

}  // namespace toliva::tools
