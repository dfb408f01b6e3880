// An empty document for a journey to start the program on (Ctrl+S then saves
// it without asking where).
#pragma once

#include "model/tree/EqModel.h"
#include "shell/core/AfxFile.h"

#include <gtest/gtest.h>

#include <QString>

namespace toliva::test {

// Writes an equation with nothing in it to path; path.
inline QString WriteEmptyDocument(const QString& path) {
    EqModel eq;
    QString reason;
    EXPECT_TRUE(WriteAfxFile(path, AfxArchiveBytes(&eq, 300, 200), &reason)) << reason.toStdString();
    return path;
}

}  // namespace toliva::test
