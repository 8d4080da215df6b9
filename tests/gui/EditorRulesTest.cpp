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
    // The type is the stored text, so that an unknown one shows what an old project gets.
    void outputExtension_data() {
        // path is the output path as typed, type is the stored type text, and result is the
        // expected path after the extension is set.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("result");
        // Across the rows, "0" gives .exe, "1" gives .qbk and "2" gives .html.
        QTest::newRow("exe to qbk") << "C:\\out\\book.exe"
                                    << "1"
                                    << "C:\\out\\book.qbk";
        // Spaces around the path are trimmed before the extension is swapped.
        QTest::newRow("qbk to exe, trimmed") << " C:\\out\\book.qbk "
                                             << "0"
                                             << "C:\\out\\book.exe";
        QTest::newRow("exe to html") << "C:\\out\\book.exe"
                                     << "2"
                                     << "C:\\out\\book.html";
        QTest::newRow("html to qbk") << "C:\\out\\book.html"
                                     << "1"
                                     << "C:\\out\\book.qbk";
        // .htm is replaced as a whole extension, so the result is book.html and not book.htm.html.
        QTest::newRow("htm to html, not .htm.html") << "C:\\out\\book.htm"
                                                    << "2"
                                                    << "C:\\out\\book.html";
        // A type text outside "0", "1" and "2", including a blank one, falls back to .qbk.
        QTest::newRow("unknown type is a container") << "C:\\out\\book.exe"
                                                     << "7"
                                                     << "C:\\out\\book.qbk";
        QTest::newRow("blank type is a container") << "C:\\out\\book.html"
                                                   << " "
                                                   << "C:\\out\\book.qbk";
        // Only the text after the file name's last dot is replaced: book.v1.exe becomes
        // book.v1.html.
        QTest::newRow("last dot only") << "C:\\out\\book.v1.exe"
                                       << "2"
                                       << "C:\\out\\book.v1.html";
        QTest::newRow("no extension") << "C:\\out\\book"
                                      << "0"
                                      << "C:\\out\\book.exe";
        // A dot in a folder name does not count as an extension, so .html is appended to book.
        QTest::newRow("dot in a folder, not the name") << "C:\\my.site\\book"
                                                       << "2"
                                                       << "C:\\my.site\\book.html";
        QTest::newRow("forward slashes") << "/home/a.b/c"
                                         << "0"
                                         << "/home/a.b/c.exe";
        // A path of only spaces gives "" for every known type rather than a bare extension.
        for (const char* type : {"0", "1", "2"})
            QTest::addRow("empty stays empty, type %s", type) << "  " << type << "";
    }
    void outputExtension() {
        QFETCH(QString, path);
        QFETCH(QString, type);
        QFETCH(QString, result);
        // Parsing the type text and swapping the extension are tested together, as the editors use
        // them.
        const OutputKind kind = OutputKindOf(type.toStdString());
        QCOMPARE(QString::fromStdString(WithOutputExtension(path.toStdString(), kind)), result);
    }

    void pageChecks_data() {
        // page is the wizard page number; start, output and brand are path texts; nav and
        // passwordOn are switches; message is the expected text id.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("nav");
        QTest::addColumn<QString>("brand");
        QTest::addColumn<bool>("passwordOn");
        QTest::addColumn<int>("message");  // 0 = passes
        // Only these two paths exist in the memory file system set up below; any other path counts
        // as missing.
        const QString ok = "C:\\s\\i.htm", mark = "C:\\s\\m.gif";
        QTest::newRow("page 1 needs nothing") << 1 << ""
                                              << "" << true << "" << true << 0;
        // A blank start and a start that does not exist fail with different text ids.
        QTest::newRow("page 2 empty start") << 2 << " "
                                            << "" << true << "" << true << 40;
        QTest::newRow("page 2 missing start") << 2 << "C:\\s\\x.htm"
                                              << "" << true << "" << true << 20;
        QTest::newRow("page 3 empty output") << 3 << ok << " " << true << "" << true << 38;
        QTest::newRow("page 4 needs nothing") << 4 << ""
                                              << "" << true << "" << true << 0;
        // The brand mark is checked only when nav is on. With the bar hidden, an empty mark
        // passes.
        QTest::newRow("page 5 empty brand mark") << 5 << ok << "o" << true << "" << false << 39;
        QTest::newRow("page 5 missing brand mark")
            << 5 << ok << "o" << true << "C:\\s\\gone.gif" << false << 19;
        QTest::newRow("page 5 hidden bar") << 5 << ok << "o" << false << "" << false << 0;
        QTest::newRow("page 5 present") << 5 << ok << "o" << true << mark << true << 0;
        // The last input is a single space in every row, so the page 8 rows differ only by
        // passwordOn.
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
        // An in-memory file system stands in for disk, so the existence checks see only the two
        // files added here.
        MemoryFileSystem fs;
        fs.AddFile("C:\\s\\i.htm", "<p>");
        fs.AddFile("C:\\s\\m.gif", "GIF89a");
        const EditorInput in{start.toStdString(), output.toStdString(), nav,
                             brand.toStdString(), passwordOn,           " "};
        // FailedPageCheck gives an empty result when the page passes. Otherwise its textId is
        // compared as an int, with 0 standing for a pass.
        const auto failed = FailedPageCheck(page, in, fs);
        QCOMPARE(failed ? static_cast<int>(failed->textId) : 0, message);
    }
};

// The object has no parent, so whoever calls this must delete it.
QObject* MakeEditorRulesTest() {
    return new EditorRulesTest;
}

}  // namespace quobel::test

#include "EditorRulesTest.moc"
