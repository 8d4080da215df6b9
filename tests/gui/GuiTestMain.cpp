// Runs every window test class in one application: the engine starts once.
#include <QApplication>
#include <QTest>

#include <cstdio>

#include "GuiTests.h"
#include "app/GuiMain.h"

int main(int argc, char** argv) {
    quobel::PrepareGuiEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // "gui_tests PreviewTest [QTest options]" runs one class only.
    QString only;
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    int failed = 0, ran = 0;
    for (auto* make : quobel::test::AllGuiTests()) {
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && !QString(test->metaObject()->className()).endsWith("::" + only))
            continue;
        ++ran;
        failed += QTest::qExec(test.get(), argc, argv);
    }
    // A class name that matches nothing is a mistake, not a pass.
    if (ran == 0) {
        std::fprintf(stderr, "gui_tests: no test class is named %s\n", qPrintable(only));
        return 1;
    }
    return failed == 0 ? 0 : 1;
}
