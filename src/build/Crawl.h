// The crawl: from the start page, breadth-first over the pages, every reference found in an
// HREF, SRC, BACKGROUND or CONTENT value is resolved, numbered in order of discovery and
// rewritten to "?n". Pages are scanned ahead on worker threads; the numbers are given in
// one ordered step, so the file list is the same whatever the threads do.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "build/CrawlLists.h"
#include "build/PageScanAhead.h"
#include "build/StageServices.h"
#include "platform/FileSystem.h"

namespace quobel {

class OutputFile;

// A packed file from outside the start page's folder tree, or one inside it by name that a
// link leads out of it (linkTarget then says where it really lies).
struct OutsideFile {
    std::string path;        // as the host names it
    std::string linkTarget;  // empty unless a link leads out of the tree
};

class Crawl {
  public:
    // output: the file being written, which no page may name; programFolder: the program's
    // own files, which are not listed as outside files; typeList: the extensions packed.
    // pool: the threads that scan pages ahead (none: each page is scanned in its turn).
    Crawl(StageServices& services, const OutputFile& output, std::string programFolder,
          std::vector<std::string> typeList, bool strict, WorkerPool* pool);
    // Abandons the scans ahead and joins their threads.
    ~Crawl();
    Crawl(const Crawl&) = delete;
    Crawl& operator=(const Crawl&) = delete;

    // Lists entry 1, the brand-mark slot (brand: the image's full path, or "" for an empty
    // member), and the start page (an upper-cased full path). Throws IoError for a name the
    // file table cannot hold.
    void Begin(const std::string& brand, const std::string& startFile);

    bool WorkLeft() const { return lists_.WorkLeft(); }
    struct Page {
        size_t position = 0;
        std::string text;            // with every packed file's reference numbered
        std::exception_ptr failure;  // the page could not be read, or a file it names not listed
    };
    // Scans the next page of the work list, starting scans of the pages after it while
    // there is room; nothing when the build ended while it waited.
    std::optional<Page> ScanNext();
    // Ends the crawl: stops the scans ahead and lets go of what only the crawl needed; the
    // lists and the reports stay.
    void Finish();

    const CrawlLists& Lists() const { return lists_; }
    CrawlLists& Lists() { return lists_; }
    const std::vector<OutsideFile>& Outside() const { return outside_; }
    // Of a strict build: "page: reference" for every reference it could not follow.
    const std::vector<std::string>& Unfollowed() const { return unfollowed_; }

  private:
    class InOrderResolver;
    void StartScansAhead();
    // A page scanned ahead with its entry numbers in place; nothing when the crawl sees a
    // file otherwise than the scan did (it changed meanwhile), and the page is scanned in order.
    std::optional<std::string> NumberEntries(ScannedPage& scanned, const std::string& page);
    // The rare page that cannot be scanned ahead; nothing when the build ended meanwhile.
    std::optional<std::string> ScanInOrder(const std::string& page);
    // The text that replaces a value of a page scanned in order, or nothing to leave it.
    std::optional<std::string> Resolve(const std::string& page, const ScannedValue& v);
    // The entry position of the file at path when it is packed (listed now when it is new).
    std::optional<size_t> PackedPosition(const std::string& path, std::string_view reference);
    // path with its folder named as the crawl first reached that folder: a folder reached
    // again through a link (a loop "a -> .") is not entered again under a new name.
    std::string FirstFolderName(const std::string& path);
    void CheckStorableName(const std::string& key);
    // Lists the packed file path (upper-cased key) in outside_ when it lies outside the start
    // page's folder tree.
    void NoteOutside(const std::string& key, const std::string& path);

    StageServices& s_;
    const OutputFile& output_;
    const std::string programFolderKey_;
    const std::vector<std::string> typeList_;
    const bool strict_;
    CrawlLists lists_;
    std::string startFolder_;
    std::optional<std::string> startFolderReal_;  // where it really lies, links resolved
    std::vector<OutsideFile> outside_;
    std::vector<std::string> unfollowed_;
    // Folders by identity with the first name each was reached under, and the upper-cased
    // folder names asked so far with that first name.
    std::map<FileSystem::FolderId, std::string> folderByIdentity_;
    std::unordered_map<std::string, std::string> folderFirstName_;
    ExistenceCache existence_;
    WorkerPool* const pool_;
    std::unique_ptr<ScanRules> scanRules_;  // made once the start folder is known
    std::unique_ptr<PageScanAhead> scanAhead_;
};

}  // namespace quobel
