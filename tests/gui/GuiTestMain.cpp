// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The windows need an application object; tests run with the offscreen
// platform on a screen of a common desktop's size (its own default is
// 800 x 600), and Qt's runtime folder is one of their own, removed at the end.
int main(int argc, char **argv)
{
    QTemporaryDir runtime;
    QByteArray platform = "offscreen";
    QFile screen(runtime.filePath(QStringLiteral("screen.json")));
    if (runtime.isValid() && screen.open(QIODevice::WriteOnly) &&
        screen.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                         "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
        screen.close();
        platform += ":configfile=" + screen.fileName().toLocal8Bit();
    }
    qputenv("QT_QPA_PLATFORM", platform);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
