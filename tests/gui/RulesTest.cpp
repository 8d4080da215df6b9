// The windows' rules that need no window: link and form answers, include texts, path
// shortening, help parameters and messages, dialog filters, preview URLs.
#include <QTest>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/PathShortening.h"
#include "app/PreviewRules.h"
#include "html/IncludeDirectives.h"
#include "html/ViewUrls.h"
#include "model/Texts.h"
#include "platform/MemoryFileSystem.h"
#include "services/FileDialogs.h"
#include "services/ShowHelp.h"

namespace quobel::test {

class RulesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Each row gives a clicked target, whether AnswerLink claims it so the view must not follow
    // it, and the text passed to the shell (empty for none). The current page is
    // C:\site\index.htm.
    void answerLink_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<QString>("shell");
        const QString site = "C:\\site\\";
        // Rows with handled false are left to the view: an anchor, existing pages in any letter
        // case, and a relative path to an existing image.
        QTest::newRow("anchor in the page") << "#top" << false << "";
        QTest::newRow("existing page with anchor") << site + "b.htm#part" << false << "";
        QTest::newRow("existing page, other case") << site + "B.HTM" << false << "";
        QTest::newRow("relative existing image") << "pics/p.gif" << false << "";
        // A missing page is claimed but nothing is passed on, so the click is simply dropped.
        QTest::newRow("missing page does nothing") << site + "gone.htm" << true << "";
        QTest::newRow("mailto goes to the shell") << "mailto:a@b.org" << true << "mailto:a@b.org";
        // The fragment after # is cut before the address goes to the shell.
        QTest::newRow("web address goes to the shell")
            << "http://example.org/x#y" << true << "http://example.org/x";
        QTest::newRow("local PDF to its program") << site + "doc.pdf" << true << site + "doc.pdf";
        // A relative PDF is resolved against the page's folder, so gone.pdf becomes
        // C:\site\gone.pdf, and it is passed on even though no such file exists.
        QTest::newRow("missing PDF to the shell as well")
            << "gone.pdf" << true << site + "gone.pdf";
    }
    void answerLink() {
        QFETCH(QString, target);
        QFETCH(bool, handled);
        QFETCH(QString, shell);
        // A new MemoryFileSystem is built for each row, so rows never share files.
        MemoryFileSystem fs;
        fs.AddFile("C:\\site\\b.htm", "<p>");
        fs.AddFile("C:\\site\\pics\\p.gif", "GIF89a");
        fs.AddFile("C:\\site\\doc.pdf", "%PDF");
        const LinkAnswer answer = AnswerLink(target.toStdString(), "C:\\site\\index.htm", fs);
        QCOMPARE(answer.handled, handled);
        QCOMPARE(QString::fromStdString(answer.openInShell), shell);
    }

    // The address column is "-" where FormAddress gives an empty result, matching the conversion
    // in formAddress.
    void formAddress_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("address");  // "-" for a form left alone
        // The method and action are trimmed and the method is read without regard to case, while
        // the action keeps its capitals. The fields follow a "?" joined by "&".
        QTest::newRow("GET to https in capitals") << " Get "
                                                  << ""
                                                  << " HTTPS://find.example/q "
                                                  << "HTTPS://find.example/q?a=1&b=x+y";
        // An encoding of blanks only counts as none. With an action ending in "/", the "?" follows
        // directly.
        QTest::newRow("http") << "get"
                              << "  "
                              << "http://x.example/"
                              << "http://x.example/?a=1&b=x+y";
        QTest::newRow("POST is ignored") << "post"
                                         << ""
                                         << "http://x.example/"
                                         << "-";
        QTest::newRow("no method is ignored") << ""
                                              << ""
                                              << "http://x.example/"
                                              << "-";
        // A non-blank encoding leaves the form alone even with GET.
        QTest::newRow("an encoding is ignored") << "get"
                                                << "multipart/form-data"
                                                << "http://x.example/"
                                                << "-";
        QTest::newRow("no action") << "get"
                                   << ""
                                   << " "
                                   << "-";
        // A relative action and a mailto action give no address.
        QTest::newRow("local action") << "get"
                                      << ""
                                      << "search.htm"
                                      << "-";
        QTest::newRow("mailto action") << "get"
                                       << ""
                                       << "mailto:a@b.org"
                                       << "-";
    }
    void formAddress() {
        QFETCH(QString, method);
        QFETCH(QString, encoding);
        QFETCH(QString, action);
        QFETCH(QString, address);
        // The fields are passed already encoded and appear unchanged in the query, as "b=x+y"
        // shows.
        auto url = FormAddress(method.toStdString(), encoding.toStdString(), action.toStdString(),
                               {"a=1", "b=x+y"});
        QCOMPARE(url ? QString::fromStdString(*url) : QString("-"), address);
    }

    // The expected values belong to the fixed moment built in includeText. The numbers have no
    // leading zero, so minute 5 gives "5".
    void includeText_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("text");
        QTest::newRow("year") << "year"
                              << "2026";
        // The command is trimmed and matched without regard to case.
        QTest::newRow("YEAR in capitals, blanks") << " YEAR "
                                                  << "2026";
        QTest::newRow("month") << "month"
                               << "3";
        QTest::newRow("day") << "day"
                             << "7";
        QTest::newRow("hour") << "hour"
                              << "9";
        QTest::newRow("minute") << "minute"
                                << "5";
        QTest::newRow("second") << "second"
                                << "3";
        // An unknown command and an empty command both give empty text.
        QTest::newRow("unlisted") << "weekday"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void includeText() {
        QFETCH(QString, command);
        QFETCH(QString, text);
        // A fixed moment keeps the expectations independent of the clock.
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 3));
        QCOMPARE(QString::fromStdString(IncludeText(command.toStdString(), now)), text);
    }
    void includeTextNames() {
        const QDateTime now(QDate(2026, 3, 7), QTime(9, 5, 3));  // a Saturday in March
        // Names depend on the system locale, so the expectations are asked of QLocale, where days
        // are numbered from Monday as 1.
        const QLocale locale = QLocale::system();
        QCOMPARE(QString::fromStdString(IncludeText("monthlong", now)), locale.monthName(3));
        QCOMPARE(QString::fromStdString(IncludeText("daylong", now)), locale.dayName(6));
        // The date and time formats vary by locale, so they are only checked loosely: datelong
        // must contain the year, and time must contain the minute 5.
        QVERIFY(!IncludeText("date", now).empty());
        QVERIFY(QString::fromStdString(IncludeText("datelong", now)).contains("2026"));
        QVERIFY(QString::fromStdString(IncludeText("time", now)).contains("5"));
    }

    void expandIncludes_data() {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("one directive") << "<p><!--#year--></p>"
                                       << "<p>[year]</p>";
        // Parameters are split on blanks, quotes keep "b c" as one parameter, and the blank before
        // the closing marker adds nothing.
        QTest::newRow("parameters and blanks") << "<!--#date a \"b c\" -->!"
                                               << "[date a|b c]!";
        QTest::newRow("two, text between") << "x<!--#a-->y<!--#b-->z"
                                           << "x[a]y[b]z";
        // A comment without # stays untouched, while "<!--#-->" with no command disappears. If it
        // had reached answer, it would have left "[]".
        QTest::newRow("plain comments stay") << "<!-- note --><!--#-->"
                                             << "<!-- note -->";
        // Without a closing marker, the text stays exactly as it was.
        QTest::newRow("unclosed stays") << "a<!--#year"
                                        << "a<!--#year";
    }
    void expandIncludes() {
        QFETCH(QString, page);
        QFETCH(QString, expanded);
        // Gives "[command" followed by the first parameter after a blank and the rest after "|".
        // For example, date with parameters a and "b c" gives "[date a|b c]".
        auto answer = [](const std::string& command, const std::vector<std::string>& params) {
            std::string s = "[" + command;
            for (size_t i = 0; i < params.size(); ++i) s += (i ? "|" : " ") + params[i];
            return s + "]";
        };
        QCOMPARE(QString::fromStdString(ExpandIncludes(page.toStdString(), answer)), expanded);
    }

    void shortenPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("avail");
        QTest::addColumn<QString>("shown");
        // Every character is 5 pixels wide.
        QTest::newRow("fits") << "c:\\a\\b.htm" << 50 << "c:\\a\\b.htm";
        QTest::newRow("exactly fits") << "c:\\ab\\b.htm" << 55 << "c:\\ab\\b.htm";
        // In every row the file name stays whole and "..." stands for the cut part before it.
        QTest::newRow("middle of the folder goes")
            << "c:\\projects\\website\\pages\\index.htm" << 100 << "c:\\proj...\\pages\\index.htm";
        QTest::newRow("wide panel keeps both ends") << "c:\\projects\\website\\pages\\index.htm"
                                                    << 150 << "c:\\projec...te\\pages\\index.htm";
        QTest::newRow("long name, 35 pixels each side")
            << "c:\\folder\\subfolder\\averyveryverylongname.htm" << 100
            << "c:\\fold...folder\\averyveryverylongname.htm";
        QTest::newRow("host path")
            << "/projects/website/pages/index.htm" << 100 << "/projec.../pages/index.htm";
        // With no folder there is nothing to cut between, so "..." goes in front of the whole
        // name.
        QTest::newRow("no folder")
            << "averyveryverylongname.htm" << 50 << "...averyveryverylongname.htm";
    }
    void shortenPath() {
        QFETCH(QString, path);
        QFETCH(int, avail);
        QFETCH(QString, shown);
        // The width counts bytes, so each expectation can be checked by counting characters times
        // 5.
        auto width = [](const std::string& s) { return int(s.size()) * 5; };
        QCOMPARE(QString::fromStdString(ShortenPathToWidth(path.toStdString(), avail, width)),
                 shown);
    }

    // The file is quoted, followed by "!1|2|3|" and the number. A topic is added after "#",
    // whether or not the argument already starts with one.
    void help() {
        QCOMPARE(QString::fromStdString(HelpParameters("C:\\q\\HELP.QBK", 4, "")),
                 "\"C:\\q\\HELP.QBK\" !1|2|3|4");
        QCOMPARE(QString::fromStdString(HelpParameters("H", 12, "opts")), "\"H\" !1|2|3|12#opts");
        QCOMPARE(QString::fromStdString(HelpParameters("H", 12, "#opts")), "\"H\" !1|2|3|12#opts");

        Texts english(kEnglish), german(kGerman);
        {  // no Linux reader (the Windows one cannot show help here): the two-part message
            MemoryFileSystem fs;
            // Only the Windows reader file is there, and the message names 'qbkview' as not found.
            fs.AddFile("C:\\q\\QbkView.exe", "MZ");
            fs.AddFile("C:\\q\\HELP.QBK", "x");
            ScriptedMessages messages;
            RecordingShell shell;
            ShowHelp(4, "", "C:\\q\\", english, fs, messages, shell);
            QCOMPARE(int(messages.calls.size()), 1);
            // The text is a fixed not-found sentence, a blank line, then NeededForHelp, and no
            // program is started.
            QCOMPARE(messages.calls[0].caption, english.Text(TextId::ReaderNotFound));
            QCOMPARE(messages.calls[0].text,
                     std::string("File 'qbkview' could not be found.\r\n\r\n") +
                         english.Text(TextId::NeededForHelp));
            QVERIFY(shell.programs.empty());
        }
        {  // reader but no German help file: text 81, naming HILFE.QBK
            MemoryFileSystem fs;
            fs.AddFile("C:\\q\\qbkview", "ELF");
            fs.AddFile("C:\\q\\HELP.QBK", "x");
            ScriptedMessages messages;
            RecordingShell shell;
            // With German texts the message names HILFE.QBK even though HELP.QBK exists, so the
            // file looked for follows the language.
            ShowHelp(4, "", "C:\\q\\", german, fs, messages, shell);
            QCOMPARE(int(messages.calls.size()), 1);
            QCOMPARE(messages.calls[0].caption, german.Text(TextId::HelpNotAvailable));
            QVERIFY(QString::fromStdString(messages.calls[0].text).contains("HILFE.QBK"));
        }
        {  // both there: the reader starts on the help file
            MemoryFileSystem fs;
            fs.AddFile("C:\\q\\qbkview", "ELF");
            fs.AddFile("C:\\q\\HELP.QBK", "x");
            ScriptedMessages messages;
            RecordingShell shell;
            ShowHelp(4, "", "C:\\q\\", english, fs, messages, shell);
            QVERIFY(messages.calls.empty());
            QCOMPARE(int(shell.programs.size()), 1);
            // The reader is started from the given program folder with exactly the parameters
            // HelpParameters gives for the same file and number.
            QCOMPARE(shell.programs[0].first, std::string("C:\\q\\qbkview"));
            QCOMPARE(shell.programs[0].second, std::string("\"C:\\q\\HELP.QBK\" !1|2|3|4"));
        }
    }

    // Keeps the part before "|" and turns "; " between patterns into a single blank.
    void filters() {
        QCOMPARE(QString::fromStdString(QtFilter("Quobel-Projects (*.qbp)|*.qbp")),
                 "Quobel-Projects (*.qbp)");
        QCOMPARE(QString::fromStdString(QtFilter("HTML-Files (*.htm; *.html)|*.htm;*.html")),
                 "HTML-Files (*.htm *.html)");
    }

    // The paths hold a drive letter, blanks, a percent sign, # and ?, and each must survive the
    // round trip unchanged.
    void viewUrls_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("host root drive") << "Z:\\home\\a\\site\\index.htm";
        QTest::newRow("blank and percent") << "C:\\my site\\100%\\a b.htm";
        QTest::newRow("hash and question mark in names") << "C:\\x#1\\what?.htm";
    }
    void viewUrls() {
        QFETCH(QString, path);
        // The path must come back from PathOfUrl exactly, so # and ? in names are not read as
        // fragment or query.
        const QUrl url = UrlOfPath(path.toStdString());
        QCOMPARE(url.scheme(), QString(kViewScheme));
        QCOMPARE(QString::fromStdString(PathOfUrl(url)), path);
        // A URL with another scheme gives an empty path.
        QCOMPARE(QString::fromStdString(PathOfUrl(QUrl("https://example.org/a"))), QString());
        // A relative reference resolves in the engine as it would in the folder.
        QCOMPARE(QString::fromStdString(
                     PathOfUrl(UrlOfPath("C:\\site\\sub\\a.htm").resolved(QUrl("../b.htm")))),
                 "C:\\site\\b.htm");
    }
};

// Returns a new object made with new; the caller owns it.
QObject* MakeRulesTest() {
    return new RulesTest;
}

}  // namespace quobel::test

#include "RulesTest.moc"
