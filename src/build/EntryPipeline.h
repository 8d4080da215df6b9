// The entry pipeline: every listed file becomes one archive, packed by the packer's workers
// and appended to the container strictly in file-list order. A page's entry is its scanned
// text, handed over once the crawl has numbered it; any other file is read when it is due.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "build/EntryPacker.h"
#include "build/StageServices.h"

namespace quobel {

class CrawlLists;
class ContainerWriter;

class EntryPipeline {
  public:
    // pool: the threads that pack entries (none: each is packed when it is taken).
    EntryPipeline(StageServices& services, const CrawlLists& lists, ContainerWriter& container,
                  WorkerPool* pool, std::optional<int64_t> memberTime);
    // Abandons the packing in progress and joins the workers.
    ~EntryPipeline();
    EntryPipeline(const EntryPipeline&) = delete;
    EntryPipeline& operator=(const EntryPipeline&) = delete;

    // The text to pack for the entry at position (a scanned page, or the empty brand-mark
    // member) instead of reading its file.
    void SetText(size_t position, std::string text);
    // Hands the packer the page at position and what is due before it, appending packed
    // entries meanwhile, so that scanned pages do not pile up while the packer is full.
    // False once the build has ended.
    bool Deliver(size_t position, std::string text);
    // Submits what is due and appends what is packed, without waiting.
    bool AppendReady();
    // Stores every entry up to and including position, waiting for the packer as needed and
    // keeping the user interface alive meanwhile.
    bool StoreThrough(size_t position);

  private:
    // Hands the packer every entry that is known, in order, up to the first page that is not
    // scanned yet, while it has room. A file is read here; a failure to read it is reported
    // in its turn.
    bool SubmitDue();
    // Appends the next entry in order once it is packed; false when it is not ready within
    // wait, or the build has ended.
    bool AppendNext(std::chrono::milliseconds wait);
    void ShowSize();

    StageServices& s_;
    const CrawlLists& lists_;
    ContainerWriter& container_;
    std::unique_ptr<EntryPacker> packer_;
    size_t submitted_ = 0;                           // entries before it are submitted
    std::unordered_map<size_t, std::string> texts_;  // texts not yet submitted
    std::vector<bool> isText_;  // per submitted entry: a text (else a file from disk)
};

}  // namespace quobel
