// Runs every window test class in one application: the engine starts once.
#include <QApplication>
#include <QTest>

#include "GuiTests.h"
#include "app/GuiMain.h"

int main(int argc, char** argv) {
    quobel::PrepareGuiEnvironment();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    int failed = 0;
    for (auto* make : quobel::test::AllGuiTests()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
