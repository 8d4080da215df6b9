// The side panel that lists the book's pages (its HTML entries) by title in entry order, with
// a filter box above the list; a click or Return on a page shows it, and the page shown is
// marked. The titles are read in the background the first time the panel is shown, from the
// first 64 KiB of each page. F9 and the View menu's entry show and hide it.
#pragma once

#include <QDockWidget>
#include <atomic>
#include <memory>
#include <thread>

class QLineEdit;
class QListWidget;
class QMainWindow;
class QWebEnginePage;

namespace quobel {
class ContainerReader;
}

namespace qbkview {

// The title of entry n from the start of its page (the entry name when it has none or does
// not unpack): never longer than 200 characters.
QString EntryTitle(const quobel::ContainerReader& book, size_t n);

class PageListPanel : public QDockWidget {
    Q_OBJECT
  public:
    // Docks itself at the window's left edge, hidden; unless available (a book without a
    // navigation bar has no list either), it cannot be shown.
    PageListPanel(std::shared_ptr<const quobel::ContainerReader> book, QWebEnginePage* page,
                  QMainWindow* window, bool available);
    ~PageListPanel() override;

    void SetLanguage(int language);
    // Marks the page shown in the list.
    void SetCurrent(size_t entry);
    bool TitlesLoaded() const { return titlesLoaded_; }

  Q_SIGNALS:
    void PageChosen(size_t entry);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyFilter();

    std::shared_ptr<const quobel::ContainerReader> book_;
    QWebEnginePage* page_;
    QLineEdit* edFilter_;
    QListWidget* list_;
    std::thread loader_;
    std::atomic<bool> stop_{false};
    bool titlesLoaded_ = false;
};

}  // namespace qbkview
