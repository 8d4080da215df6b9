// The page list: entries listed by name at once, titles filled in as a thread reads them.
#include "reader/PageListPanel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <vector>

#include "build/ContainerReader.h"
#include "reader/Book.h"
#include "reader/EntryScheme.h"
#include "reader/ReaderTexts.h"
#include "reader/SearchIndex.h"

namespace qbkview {

namespace {

// rfind at position 0 is a prefix test, so a content type with parameters after text/html also
// counts as a page.
bool IsPage(const std::string& name) {
    return ContentTypeOfEntry(name).rfind("text/html", 0) == 0;
}

// What a filter compares: case, accents, dotless i and sharp s folded as the search does.
QString FilterKey(const QString& text) {
    // Item keys are stored already folded, so a filter folded the same way matches with a plain
    // contains.
    return WordKey(FoldForSearch(text));
}

// Each item carries its entry number under kEntryRole and its folded filter key under kKeyRole.
constexpr int kEntryRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;

}  // namespace

// Throwing Enough from the callback is the only way to stop StreamMember early, and the catch
// below swallows it. A container error throws away what was read, so the entry name is used
// instead.
QString EntryTitle(const quobel::ContainerReader& book, size_t n) {
    struct Enough {};
    std::string head;
    try {
        book.StreamMember(n, EntrySchemeHandler::kMemberLimit, [&](std::string_view piece) {
            // Each piece is cut to what is left of the 64 KiB. For example, with 60 KiB held, a 16
            // KiB piece adds only 4 KiB.
            head.append(piece.substr(0, (64u << 10) - head.size()));
            if (head.size() >= (64u << 10)) throw Enough{};
        });
    } catch (const Enough&) {
    } catch (const quobel::ContainerError&) {
        head.clear();
    }
    // Runs of whitespace collapse to single spaces. A page without a title falls back to its entry
    // name, which is cut to 200 characters the same way.
    QString title = ExtractPageText(head).title.simplified().left(200);
    return title.isEmpty() ? QString::fromLatin1(book.Entry(n).name).left(200) : title;
}

PageListPanel::PageListPanel(std::shared_ptr<const quobel::ContainerReader> book,
                             QWebEnginePage* page, QMainWindow* window, bool available)
    : QDockWidget(window), book_(std::move(book)), page_(page) {
    setObjectName("dockPages");
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 0, 4, 4);
    edFilter_ = new QLineEdit(body);
    edFilter_->setObjectName("edPageFilter");
    edFilter_->setClearButtonEnabled(true);
    list_ = new QListWidget(body);
    list_->setObjectName("lstPages");
    list_->setUniformItemSizes(true);
    layout->addWidget(edFilter_);
    layout->addWidget(list_);
    setWidget(body);

    const auto& entries = book_->Entries();
    // Entry numbers are 1-based and entries[n - 1] is entry n. Counting starts at 2, so entry 1 is
    // never listed.
    for (size_t n = 2; n <= entries.size(); ++n) {
        if (!IsPage(entries[n - 1].name)) continue;
        auto* item = new QListWidgetItem(QString::fromLatin1(entries[n - 1].name), list_);
        item->setData(kEntryRole, static_cast<qulonglong>(n));
        item->setData(kKeyRole, FilterKey(item->text()));
    }
    window->addDockWidget(Qt::LeftDockWidgetArea, this);
    hide();
    QAction* toggle = toggleViewAction();
    toggle->setObjectName("actPageList");
    toggle->setShortcut(Qt::Key_F9);
    toggle->setVisible(available);
    toggle->setEnabled(available);
    window->addAction(toggle);  // F9 works without the menu bar too

    connect(this, &PageListPanel::PageChosen, this, [this](size_t n) {
        // Choosing the page that is already shown does not load it again.
        if (EntryOf(page_->url(), book_->Entries().size()) != n) page_->load(EntryUrl(n));
    });
    // urlChanged keeps the marked row in step with navigation by links, history and the panel
    // itself.
    connect(page_, &QWebEnginePage::urlChanged, this,
            [this](const QUrl& url) { SetCurrent(EntryOf(url, book_->Entries().size())); });
    connect(edFilter_, &QLineEdit::textChanged, this, &PageListPanel::ApplyFilter);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        Q_EMIT PageChosen(item->data(kEntryRole).toULongLong());
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // A single click also chooses, besides activation. If both fire for one click, the check
        // in the PageChosen handler stops a second load.
        Q_EMIT PageChosen(item->data(kEntryRole).toULongLong());
    });
    // Return in the filter shows the first page left; Down goes into the list.
    connect(edFilter_, &QLineEdit::returnPressed, this, [this] {
        // Only the first visible row in list order is chosen; when every row is hidden, Return
        // does nothing.
        for (int i = 0; i < list_->count(); ++i)
            if (!list_->item(i)->isHidden())
                return Q_EMIT PageChosen(list_->item(i)->data(kEntryRole).toULongLong());
    });
}

PageListPanel::~PageListPanel() {
    // The thread checks stop_ between titles, so the join waits at most for the title being read
    // now.
    stop_ = true;
    if (loader_.joinable()) loader_.join();
}

void PageListPanel::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // Titles are read once: not while a loader exists, and not after one has finished.
    if (loader_.joinable() || titlesLoaded_) return;
    std::vector<size_t> pages;
    for (int i = 0; i < list_->count(); ++i)
        pages.push_back(list_->item(i)->data(kEntryRole).toULongLong());
    QPointer<PageListPanel> self(this);
    // The thread only reads book_; every widget change is queued to the panel's thread, and self
    // turns a call that arrives after destruction into nothing.
    loader_ = std::thread([this, self, pages] {
        // In batches, so that a large book fills the list without flooding the event loop.
        std::vector<QString> titles;
        size_t first = 0;
        auto post = [&](bool last) {
            QMetaObject::invokeMethod(
                this,
                [this, self, first, titles, last] {
                    if (!self) return;
                    for (size_t i = 0; i < titles.size(); ++i) {
                        QListWidgetItem* item = list_->item(static_cast<int>(first + i));
                        item->setText(titles[i]);
                        item->setData(kKeyRole, FilterKey(titles[i]));
                    }
                    if (last) titlesLoaded_ = true;
                    // The filter runs again because the keys just changed from names to titles.
                    ApplyFilter();
                },
                Qt::QueuedConnection);
        };
        for (size_t i = 0; i < pages.size() && !stop_; ++i) {
            titles.push_back(EntryTitle(*book_, pages[i]));
            // Titles go out in batches of 200. For example, 450 pages post rows 0 to 199, then 200
            // to 399, then the last 50 with last set.
            if (titles.size() == 200) {
                post(false);
                first += titles.size();
                titles.clear();
            }
        }
        // A stopped loader posts nothing more, and titlesLoaded_ stays false.
        if (!stop_) post(true);
    });
}

void PageListPanel::ApplyFilter() {
    // The filter is split into words after folding. A row is shown only when its key contains
    // every word, in any order, and an empty filter shows every row.
    const QStringList words = FilterKey(edFilter_->text()).split(' ', Qt::SkipEmptyParts);
    for (int i = 0; i < list_->count(); ++i) {
        QListWidgetItem* item = list_->item(i);
        const QString key = item->data(kKeyRole).toString();
        bool shown = true;
        for (const QString& w : words) shown = shown && key.contains(w);
        item->setHidden(!shown);
    }
}

void PageListPanel::SetCurrent(size_t entry) {
    for (int i = 0; i < list_->count(); ++i) {
        // Entry 0 (not an entry URL) or an entry that is not listed matches no row, and the
        // selection is cleared.
        if (list_->item(i)->data(kEntryRole).toULongLong() != entry) continue;
        list_->setCurrentRow(i);
        list_->scrollToItem(list_->item(i));
        return;
    }
    list_->clearSelection();
}

void PageListPanel::SetLanguage(int language) {
    setWindowTitle(Text(language, T::Pages));
    edFilter_->setPlaceholderText(Text(language, T::PageFilter));
    toggleViewAction()->setText(Text(language, T::PageList));
}

}  // namespace qbkview
