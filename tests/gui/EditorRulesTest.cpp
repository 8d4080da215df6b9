// The editors' rules that need no window: the output-type extension rule and the checks of
// each wizard page (the options dialog runs the same checks, see OptionsDialogTest).
#include <QTest>

#include "GuiTests.h"
#include "editors/EditorRules.h"
#include "platform/MemoryFileSystem.h"

namespace quobel::test {

class EditorRulesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void outputExtension_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("exe");
        QTest::addColumn<QString>("result");
        QTest::newRow("exe to qbk") << "C:\\out\\book.exe" << false << "C:\\out\\book.qbk";
        QTest::newRow("qbk to exe, trimmed")
            << " C:\\out\\book.qbk " << true << "C:\\out\\book.exe";
        QTest::newRow("last dot only") << "C:\\out\\book.v1.exe" << false << "C:\\out\\book.v1.qbk";
        QTest::newRow("no extension") << "C:\\out\\book" << true << "C:\\out\\book.exe";
        QTest::newRow("dot in a folder, not the name")
            << "C:\\my.site\\book" << false << "C:\\my.site\\book.qbk";
        QTest::newRow("forward slashes") << "/home/a.b/c" << true << "/home/a.b/c.exe";
        QTest::newRow("empty stays empty") << "  " << true << "";
    }
    void outputExtension() {
        QFETCH(QString, path);
        QFETCH(bool, exe);
        QFETCH(QString, result);
        QCOMPARE(QString::fromStdString(WithOutputExtension(path.toStdString(), exe)), result);
    }

    void pageChecks_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("nav");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("passwordOn");
        QTest::addColumn<int>("message");  // 0 = passes
        const QString ok = "C:\\s\\i.htm", mark = "C:\\s\\m.gif";
        QTest::newRow("page 1 needs nothing") << 1 << ""
                                              << "" << true << "" << true << 0;
        QTest::newRow("page 2 empty start") << 2 << " "
                                            << "" << true << "" << true << 40;
        QTest::newRow("page 2 missing start") << 2 << "C:\\s\\x.htm"
                                              << "" << true << "" << true << 20;
        QTest::newRow("page 3 empty output") << 3 << ok << " " << true << "" << true << 38;
        QTest::newRow("page 4 needs nothing") << 4 << ""
                                              << "" << true << "" << true << 0;
        QTest::newRow("page 5 empty brand mark") << 5 << ok << "o" << true << "" << false << 39;
        QTest::newRow("page 5 missing brand mark")
            << 5 << ok << "o" << true << "C:\\s\\gone.gif" << false << 19;
        QTest::newRow("page 5 hidden bar") << 5 << ok << "o" << false << "" << false << 0;
        QTest::newRow("page 5 present") << 5 << ok << "o" << true << mark << true << 0;
        QTest::newRow("page 8 empty password") << 8 << ok << "o" << true << mark << true << 35;
        QTest::newRow("page 8 no password") << 8 << ok << "o" << true << mark << false << 0;
    }
    void pageChecks() {
        QFETCH(int, page);
        QFETCH(QString, start);
        QFETCH(QString, output);
        QFETCH(bool, nav);
        QFETCH(QString, brand);
        QFETCH(bool, passwordOn);
        QFETCH(int, message);
        MemoryFileSystem fs;
        fs.AddFile("C:\\s\\i.htm", "<p>");
        fs.AddFile("C:\\s\\m.gif", "GIF89a");
        const EditorInput in{start.toStdString(), output.toStdString(), nav,
                             brand.toStdString(), passwordOn,           " "};
        const auto failed = FailedPageCheck(page, in, fs);
        QCOMPARE(failed ? static_cast<int>(failed->textId) : 0, message);
    }
};

QObject* MakeEditorRulesTest() {
    return new EditorRulesTest;
}

}  // namespace quobel::test

#include "EditorRulesTest.moc"
