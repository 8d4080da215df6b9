// The reader on books built by quobel /c: pages with their images and style sheets, frames,
// refresh, every presentation option, passwords, full-text search, help topics, and the
// program itself on .qbk, .exe and damaged books.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "CraftedBook.h"
#include "support/TempDir.h"

namespace qbkview::test {

class ReaderTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void startPageAndPagesTwoLinksDeepWithImagesAndStyles();
    void frameSetLoadsItsFramesAndRefreshMovesOn();
    void optionsChangeWhatTheyShould_data();
    void optionsChangeWhatTheyShould();
    void extraFilesOpenFromAPrivateFolder();
    void startAndEndPasswords();
    void fullTextSearchFindsDeepAndAccentedWords();
    void searchFindsPrefixesCountsAllAndPagesOnRequest();
    void countsSayOneOrManyInEveryBookLanguage();
    void indexTakesPagesLargerThanItsQueue();
    void helpTopicSelectsItsPage();
    void programOpensQbkAndStandAloneExe();
    void damagedBooksExitWithTheirMessage();
    // Crafted books, written byte by byte, as an attacker would hand them over.
    void onlyThePersonsClickHandsLinksToTheDesktop();
    void aRefusedExternalLinkSaysWhy_data();
    void aRefusedExternalLinkSaysWhy();
    void fetchAndXhrReachTheBooksOwnEntries();
    void extraFilesOfListedTypesWithTheirNamesAsPlainText();
    void pagesCannotStartDownloads();
    void noUdpLeavesTheReader_data();
    void noUdpLeavesTheReader();
    void scriptDialogsCannotKeepTheReaderOpen_data();
    void scriptDialogsCannotKeepTheReaderOpen();
    void windowFitsTheScreen();
    void checkEndsOnEveryCraftedBook();
    void inflatingEntriesStayWithinThePageBudget_data();
    void inflatingEntriesStayWithinThePageBudget();
    void entryNamesShowAsTheirBytesMean();
    void newWindowsOpenInTheOneView();
    void entriesStreamToTheEngine();
    // On an X display (reader_x11_tests): the reader as its own process, clicked by xdotool.
    void extraFilesGoWithTheReaderOnSignals_data();
    void extraFilesGoWithTheReaderOnSignals();
    void noCopyKeepsTextOutOfTheSelection_data();
    void noCopyKeepsTextOutOfTheSelection();
    // Reading aids (ReadingAidsTest.cpp): find bar, zoom, page list, the last place
    // remembered, the Open dialog and recent books, Qt's own texts in the book's language.
    void findBarStepsThroughMatchesAndCountsThem_data();
    void findBarStepsThroughMatchesAndCountsThem();
    void zoomStepsByKeysAndMenuAndIsRememberedPerBook();
    void pageListShowsPagesByTitleAndFilters();
    void reopeningOffersTheLastPlaceOfTheSameContent();
    void startedAloneOffersTheOpenDialogAndRecentBooks();
    void qtAndEngineTextsFollowTheBookLanguage_data();
    void qtAndEngineTextsFollowTheBookLanguage();
    void readingAidKeysWorkWithoutTheMenuBar();

  private:
    // Writes a crafted book into the test folder; returns its path.
    QString Craft(const QString& name, const std::vector<CraftedEntry>& entries,
                  const CraftedSettings& settings = {});
    // Builds site/START into a book with the given --set fields and more switches for
    // quobel /c (such as --linux-exe); returns its path.
    QString Build(const QString& site, const QString& start, const QString& name,
                  const QStringList& fields, const QStringList& switches = {});

    std::unique_ptr<quobel::test::TempDir> dir_;
    QString demo_;  // examples/demo built with the new-project options, full-text search on
    QString site_;  // the small site written by initTestCase
};

}  // namespace qbkview::test
