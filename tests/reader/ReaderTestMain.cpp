// Runs the reader tests in one application: the scheme is registered before it exists and
// the engine starts once.
#include <QApplication>
#include <QTest>

#include "ReaderTest.h"
#include "reader/EntryScheme.h"
#include "reader/ReaderApp.h"

int main(int argc, char** argv) {
    qbkview::PrepareEngineEnvironment();
    qbkview::RegisterEntryScheme();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    qbkview::test::ReaderTest test;
    return QTest::qExec(&test, argc, argv);
}
