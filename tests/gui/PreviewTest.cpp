// The preview as the author uses it: real clicks on links and form buttons, include
// directives, images from the program and from files, history with Alt+Left / Alt+Right,
// the link under the mouse, and the title hint.
#include <QAction>
#include <QCursor>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "GuiTestSupport.h"
#include "GuiTests.h"
#include "app/PreviewHint.h"
#include "html/HtmlView.h"
#include "model/Texts.h"
#include "platform/Paths.h"
#include "platform/Strings.h"

namespace quobel::test {

namespace {

// The page every case starts from: links of each kind, two forms, include directives,
// images and titles.
std::string IndexPage() {
    // Joins the fixture folder given by the QUOBEL_GUI_FIXTURES macro with the file name by
    // string-literal concatenation, and returns the whole file as one byte string.
    QFile file(QUOBEL_GUI_FIXTURES "/preview.htm");
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// Writes the files the index page points to into the world's folder: a second page under sub, a
// doc.pdf holding only a PDF header line, and a GIF copied from the program's own resources. This
// gives the cases a page to follow, a file for the desktop and a real picture.
struct PreviewSite {
    explicit PreviewSite(GuiWorld& world) {
        // Only the index path is kept, converted by HostToWindows because LoadFile is given that
        // form. The other files are reached through links relative to this page.
        index = HostToWindows(world.Write("site/index.htm", IndexPage()));
        world.Write("site/sub/b.htm", "<html><body><p id='x'>second page</p></body></html>");
        world.Write("site/doc.pdf", "%PDF-1.4");
        // The picture under pics is the same resource image that the page also loads as ?LOGO,
        // which is why images() expects the same width, 115, for both.
        QFile logo(":/images/logo.gif");
        logo.open(QIODevice::ReadOnly);
        world.Write("site/pics/p.gif", logo.readAll().toStdString());
    }
    std::string index;
};

}  // namespace

class PreviewTest : public QObject {
    Q_OBJECT
  private:
    // Created in init and deleted in cleanup after window_ and site_ are reset, because the window
    // comes from its MakeWindow and the site writes into it.
    GuiWorld* world_ = nullptr;
    std::unique_ptr<TfrmHaupt> window_;
    std::unique_ptr<PreviewSite> site_;
    // Dereferences window_, so it is usable only between init and cleanup.
    HtmlView& View() { return *window_->Preview(); }

    // Returns the result of WaitForPage, so init can fail the case if the index never appears.
    bool ShowIndex() {
        window_->Preview()->LoadFile(site_->index);
        return WaitForPage(View(), "index.htm");
    }

  private Q_SLOTS:
    // Qt Test calls this before every case. Each case therefore starts with a fresh world, so the
    // shell and message records are empty, and with a shown window already on index.htm.
    void init() {
        world_ = new GuiWorld;
        site_ = std::make_unique<PreviewSite>(*world_);
        window_ = world_->MakeWindow();
        window_->show();
        // Input sent before the window is exposed would not reach the view, so every case waits
        // for this first.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QVERIFY(ShowIndex());
    }
    // Runs after every case and tears down in reverse order of creation: the window and site go
    // before the world they were made from.
    void cleanup() {
        window_.reset();
        site_.reset();
        delete world_;
        world_ = nullptr;
    }

    // An empty shell record shows the link was opened in the view itself and not handed to the
    // desktop.
    void linkToAnExistingPageIsFollowed() {
        QVERIFY(ClickElement(View(), "b"));
        QVERIFY(WaitForPage(View(), "b.htm"));
        QCOMPARE(PageText(View()).trimmed(), QString("second page"));
        QVERIFY(world_->shell.documents.empty());
    }

    // Each row names an element id on the index page and the text that the first document handed
    // to the shell must end with.
    void linksTheViewDoesNotShow_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shell");  // "" for nothing at all
        QTest::newRow("missing page: nothing") << "gone"
                                               << "";
        QTest::newRow("mailto: the shell") << "mail"
                                           << "mailto:hello@example.org";
        QTest::newRow("local PDF: its program") << "pdf"
                                                << "doc.pdf";
    }
    void linksTheViewDoesNotShow() {
        QFETCH(QString, id);
        QFETCH(QString, shell);
        QVERIFY(ClickElement(View(), id));
        // The check is endsWith because the PDF reaches the shell as a full path. QVERIFY2 puts
        // the document actually received into the failure message.
        if (!shell.isEmpty()) {
            QVERIFY(WaitFor([&] { return !world_->shell.documents.empty(); }));
            QVERIFY2(QString::fromStdString(world_->shell.documents[0]).endsWith(shell),
                     world_->shell.documents[0].c_str());
        } else {
            // There is no event to wait for when nothing should happen, so a fixed half second
            // gives a wrongly handled link time to show up before the shell is checked.
            QTest::qWait(500);
            QVERIFY(world_->shell.documents.empty());
        }
        // In every row, including those handed to the shell, the view stays on index.htm.
        QCOMPARE(QString::fromStdString(ExtractFileName(View().CurrentFile())),
                 QString("index.htm"));
    }

    // The refresh has a delay of 0 and a URL relative to the page, so the view must move to
    // sub/b.htm by itself.
    void refreshDirectiveIsHonoured() {
        const std::string page =
            HostToWindows(world_->Write("site/refresh.htm",
                                        "<html><head><meta http-equiv=\"refresh\" content=\"0; "
                                        "url=sub/b.htm\"></head></html>"));
        View().LoadFile(page);
        QVERIFY(WaitForPage(View(), "b.htm"));
    }

    // The link in the menu frame has target main, so following it must replace only the second
    // frame.
    void linksInFramesGoToTheirTarget() {
        world_->Write("site/f/menu.htm", "<a id='go' href='../sub/b.htm' target='main'>second</a>");
        world_->Write("site/f/start.htm", "<p>first</p>");
        const std::string page = HostToWindows(
            world_->Write("site/frames.htm",
                          "<frameset cols='200,*'><frame src='f/menu.htm' name='menu'>"
                          "<frame src='f/start.htm' name='main'></frameset>"));
        View().LoadFile(page);
        QVERIFY(WaitForPage(View(), "frames.htm"));
        // Frames are indexed in document order: 0 is the menu and 1 is main.
        auto frameText = [&](int i) {
            return RunJs(View(), QString("window.frames[%1].document.body.innerText").arg(i))
                .toString();
        };
        // Waiting for start.htm first means the later "second page" text can only come from the
        // click.
        QVERIFY(WaitFor([&] { return frameText(1).contains("first"); }));
        // A real click on the link inside the menu frame.
        const QVariantList r = RunJs(View(),
                                     "(function(){var f=document.getElementsByTagName('frame')[0]"
                                     ".getBoundingClientRect();var e=window.frames[0].document"
                                     ".getElementById('go').getBoundingClientRect();"
                                     "return [f.left+e.left+e.width/2,f.top+e.top+e.height/2];})()")
                                   .toList();
        QCOMPARE(r.size(), 2);
        // The script adds the frame's offset to the link's box inside the frame and returns the
        // link's centre in the top page's coordinates. For example, a frame at left 0 and a link
        // at left 10 with width 40 give x = 0 + 10 + 20 = 30. The values are truncated to int for
        // QPoint.
        const QPoint at(int(r[0].toDouble()), int(r[1].toDouble()));
        // The mouse is moved before the click, so the view sees the hover a user would cause.
        QTest::mouseMove(View().FocusTarget(), at);
        QTest::mouseClick(View().FocusTarget(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(WaitFor([&] { return frameText(1).contains("second page"); }));
        // The menu frame still shows its own link text, and CurrentFile stays frames.htm, so the
        // click did not replace the whole page.
        QVERIFY(frameText(0).contains("second"));  // the menu stays
        QCOMPARE(QString::fromStdString(ExtractFileName(View().CurrentFile())),
                 QString("frames.htm"));
    }

    // The check passes only once the page has scrolled more than 500 pixels, while the current
    // file and the shell record stay unchanged.
    void anchorScrollsWithinThePage() {
        QVERIFY(ClickElement(View(), "anchor"));
        QVERIFY(WaitFor([&] { return RunJs(View(), "window.scrollY").toDouble() > 500; }));
        QCOMPARE(QString::fromStdString(ExtractFileName(View().CurrentFile())),
                 QString("index.htm"));
        QVERIFY(world_->shell.documents.empty());
    }

    // The POST form is clicked first, with a pause, so that a shell call from it would already be
    // recorded before the GET form is tried.
    void getFormOpensTheBrowserPostFormIsIgnored() {
        QVERIFY(ClickElement(View(), "post"));
        QTest::qWait(500);
        QVERIFY(world_->shell.documents.empty());
        QVERIFY(ClickElement(View(), "go"));
        QVERIFY(WaitFor([&] { return !world_->shell.documents.empty(); }));
        QCOMPARE(world_->shell.documents[0], std::string("HTTPS://find.example/q?q=a+b"));
        QCOMPARE(QString::fromStdString(ExtractFileName(View().CurrentFile())),
                 QString("index.htm"));
    }

    // The year element must hold the current year, and the none element must end up with no text
    // at all.
    void includeDirectives() {
        QCOMPARE(RunJs(View(), "document.getElementById('year').textContent").toString(),
                 QString::number(QDate::currentDate().year()));
        QCOMPARE(RunJs(View(), "document.getElementById('none').textContent").toString(),
                 QString());
    }

    // naturalWidth stays 0 until an image has loaded, so the case waits for both loadable images
    // before comparing widths.
    void images() {
        auto width = [&](const char* id) {
            return RunJs(View(), QString("document.getElementById('%1').naturalWidth").arg(id))
                .toInt();
        };
        QVERIFY(WaitFor([&] { return width("logo") > 0 && width("pic") > 0; }));
        QCOMPARE(width("logo"), 115);  // ?LOGO from the program
        QCOMPARE(width("pic"), 115);   // pics/P.gif found as pics/p.gif beside the page
        QCOMPARE(width("other"), 0);   // any other "?" source is a file, and there is none
    }

    // On the fresh index page menZurueck is disabled. After a link it is enabled while
    // menVorwaerts is not. Alt+Left returns and enables menVorwaerts, Alt+Right goes forward
    // again, and triggering menZurueck returns once more.
    void historyWithKeysAndContextMenu() {
        QVERIFY(!window_->menZurueck->isEnabled());
        QVERIFY(ClickElement(View(), "b"));
        QVERIFY(WaitForPage(View(), "b.htm"));
        // The enabled state is polled rather than checked once, since it may change after
        // WaitForPage has already seen the new page.
        QVERIFY(WaitFor([&] { return window_->menZurueck->isEnabled(); }));
        QVERIFY(!window_->menVorwaerts->isEnabled());

        QTest::keyClick(View().FocusTarget(), Qt::Key_Left, Qt::AltModifier);
        QVERIFY(WaitForPage(View(), "index.htm"));
        QVERIFY(WaitFor([&] { return window_->menVorwaerts->isEnabled(); }));

        QTest::keyClick(View().FocusTarget(), Qt::Key_Right, Qt::AltModifier);
        QVERIFY(WaitForPage(View(), "b.htm"));
        window_->menZurueck->trigger();
        QVERIFY(WaitForPage(View(), "index.htm"));
    }

    // Hovering the mail link must show its address in StatusPanel, and moving onto the plain
    // element must clear it again.
    void linkUnderTheMouseInTheStatusBar() {
        const QPoint at = CentreOf(View(), "mail");
        QTest::mouseMove(View().FocusTarget(), at);
        QVERIFY(
            WaitFor([&] { return window_->StatusPanel->text() == "mailto:hello@example.org"; }));
        QTest::mouseMove(View().FocusTarget(), CentreOf(View(), "plain"));
        QVERIFY(WaitFor([&] { return window_->StatusPanel->text().isEmpty(); }));

        // A page of the site is shown as the host names it: "sub/B.HTM#part" is sub/b.htm.
        const QString page = QString::fromStdString(world_->dir.path() + "/site/sub/b.htm#part");
        QTest::mouseMove(View().FocusTarget(), CentreOf(View(), "b"));
        QVERIFY(WaitFor([&] { return window_->StatusPanel->text() == page; }));
        QTest::mouseMove(View().FocusTarget(), CentreOf(View(), "plain"));
        QVERIFY(WaitFor([&] { return window_->StatusPanel->text().isEmpty(); }));

        // A target shown when the page changes goes with the page.
        QTest::mouseMove(View().FocusTarget(), at);
        // Waiting for some text first proves that the later empty panel comes from the page change
        // and not from text that never appeared.
        QVERIFY(WaitFor([&] { return !window_->StatusPanel->text().isEmpty(); }));
        // The page is changed with LoadFile and not by a click, while the mouse still rests where
        // the mail link was.
        View().LoadFile(HostToWindows(world_->dir.path() + "/site/sub/b.htm"));
        QVERIFY(WaitForPage(View(), "b.htm"));
        QVERIFY(WaitFor([&] { return window_->StatusPanel->text().isEmpty(); }));
    }

    // With opens set to false the recording shell refuses the address. The view must then report
    // it once through the message record, with the CannotOpenLink text filled in with the address.
    void linkTheDesktopCannotOpenSaysSo() {
        world_->shell.opens = false;
        QVERIFY(ClickElement(View(), "mail"));
        QVERIFY(WaitFor([&] { return !world_->messages.calls.empty(); }));
        QCOMPARE(world_->messages.calls[0].text,
                 FormatText(Texts().Text(TextId::CannotOpenLink), {"mailto:hello@example.org"}));
        QCOMPARE(world_->messages.calls[0].caption, std::string("Quobel"));
    }

    // The hint's timer is stopped and Tick is called by hand, so the case counts ticks instead of
    // waiting for real time.
    void titleHint() {
        PreviewHint& hint = *window_->Hint();
        auto hover = [&](const char* id) {
            const QPoint at = CentreOf(View(), id);
            // Both the global cursor and a synthetic move are set, so the view sees the element's
            // centre whichever one it reads.
            QCursor::setPos(View().FocusTarget()->mapToGlobal(at));
            QTest::mouseMove(View().FocusTarget(), at);
        };
        hover("titled");
        QVERIFY(WaitFor([&] { return View().TitleUnderMouse() == "A helpful title"; }));
        // Stopping the timer first means isActive afterwards can only come from MouseMoved.
        hint.Timer().stop();
        hint.MouseMoved();
        QVERIFY(hint.Timer().isActive());
        hint.Timer().stop();  // the test ticks by hand
        hint.Tick();
        QVERIFY(!hint.Shown());  // one tick: still waiting
        hint.Tick();
        QVERIFY(hint.Shown());
        QCOMPARE(hint.Window()->text(), QString("A helpful title"));
        // The loop is capped at 19 more ticks and ends as soon as the hint hides; if it is still
        // shown after that, the check below fails.
        for (int i = 0; i < 19 && hint.Shown(); ++i) hint.Tick();
        QVERIFY(!hint.Shown());  // gone after about four seconds
        // Moving again over the same title must not restart the timer.
        hint.MouseMoved();
        QVERIFY(!hint.Timer().isActive());  // not again for the same title

        // Passing over an element without a title in between resets the hint, so returning to the
        // titled element starts the timer again.
        hover("plain");
        QVERIFY(WaitFor([&] { return View().TitleUnderMouse().empty(); }));
        hint.MouseMoved();
        hover("titled");
        QVERIFY(WaitFor([&] { return View().TitleUnderMouse() == "A helpful title"; }));
        hint.MouseMoved();
        QVERIFY(hint.Timer().isActive());  // after another element it comes again
        // The hint is closed so its window does not outlive the case.
        hint.Close();
    }
};

// Returns a new object made with new; the caller owns it.
QObject* MakePreviewTest() {
    return new PreviewTest;
}

}  // namespace quobel::test

#include "PreviewTest.moc"
