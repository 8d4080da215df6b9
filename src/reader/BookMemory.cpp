// One value per book, "field=value;..." under its key's name, and "Order": the keys, the
// book used last first, so that the oldest are forgotten.
#include "reader/BookMemory.h"

#include <QCryptographicHash>
#include <QString>
#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "build/ContainerReader.h"
#include "platform/SettingsStore.h"

namespace qbkview {

namespace {

// Unlike quobel::Split, empty pieces are dropped, so doubled separators or a trailing ";" add
// nothing.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

}  // namespace

std::string BookMemory::KeyOf(const quobel::ContainerReader& book) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each piece is followed by a zero byte so that neighbours cannot run together: "ab" then "c"
    // hashes apart from "a" then "bc".
    auto add = [&](const std::string& s) {
        hash.addData(QByteArrayView(s.data(), static_cast<qsizetype>(s.size())));
        hash.addData(QByteArrayView("\0", 1));
    };
    add(book.SettingsBlock());
    for (const auto& e : book.Entries()) {
        add(e.name);
        add(e.checksum);
        add(std::to_string(e.length));
    }
    // The first 32 hexadecimal digits are 128 of the hash's 256 bits.
    return hash.result().toHex().left(32).toStdString();
}

BookMemory::BookMemory(std::shared_ptr<quobel::SettingsStore> store,
                       const quobel::ContainerReader& book)
    : store_(std::move(store)), key_(KeyOf(book)) {
    try {
        // Opened without creating it; a missing key or value leaves fields_ empty and every getter
        // at its fallback.
        auto key = store_->OpenKey(quobel::SettingsRoot::CurrentUser, kReaderBooksKey, false);
        if (!key) return;
        for (const std::string& field : Split(key->ReadString(key_).value_or(""), ';')) {
            const size_t eq = field.find('=');
            // A field without "=" is skipped, the value may itself hold "=" since only the first
            // splits, and a repeated name keeps its later value.
            if (eq != std::string::npos) fields_[field.substr(0, eq)] = field.substr(eq + 1);
        }
    } catch (...) {
    }
}

double BookMemory::Number(const std::string& field, double fallback) const {
    auto it = fields_.find(field);
    if (it == fields_.end()) return fallback;
    const double v = QString::fromStdString(it->second).toDouble();
    return std::isfinite(v) ? v : fallback;
}

double BookMemory::Zoom() const {
    const double z = Number("zoom", 1.0);
    // A zero, negative or unreadable zoom gives 1.
    return z > 0 ? z : 1.0;
}

void BookMemory::SetZoom(double factor) {
    // Four significant digits: 1.23456 is stored as "1.235".
    Set("zoom", QString::number(factor, 'g', 4).toStdString());
}

bool BookMemory::PageList() const {
    return Number("pages", 0) == 1;
}

void BookMemory::SetPageList(bool shown) {
    Set("pages", shown ? "1" : "0");
}

BookPlace BookMemory::Place() const {
    BookPlace p;
    const double entry = Number("entry", 0);
    // The upper bound keeps the cast within size_t; a fraction is cut, so 3.7 gives entry 3.
    if (entry >= 1 && entry < 1e9) p.entry = static_cast<size_t>(entry);
    p.scrollX = std::max(0.0, Number("x", 0));
    p.scrollY = std::max(0.0, Number("y", 0));
    return p;
}

void BookMemory::SetPlace(const BookPlace& place) {
    // x and y are rounded to whole pixels and put into fields_ directly; the Set call for entry
    // writes all three in one store write.
    fields_["x"] = QString::number(std::lround(place.scrollX)).toStdString();
    fields_["y"] = QString::number(std::lround(place.scrollY)).toStdString();
    Set("entry", std::to_string(place.entry));
}

void BookMemory::Set(const std::string& field, const std::string& value) {
    fields_[field] = value;
    std::string text;
    // The whole map is written anew each time, in name order, e.g.
    // "entry=3;pages=1;x=0;y=120;zoom=1.25;".
    for (const auto& [name, v] : fields_) text += name + "=" + v + ";";
    // fields_ is already changed, so a store failure caught below only loses the value for later
    // runs.
    try {
        auto key = store_->OpenKey(quobel::SettingsRoot::CurrentUser, kReaderBooksKey, true);
        std::vector<std::string> order = Split(key->ReadString("Order").value_or(""), ' ');
        // This book's key moves to the front of Order; beyond kRememberedBooks keys, the ones at
        // the end lose both their value and their place.
        order.erase(std::remove(order.begin(), order.end(), key_), order.end());
        order.insert(order.begin(), key_);
        while (order.size() > kRememberedBooks) {
            key->DeleteValue(order.back());
            order.pop_back();
        }
        std::string joined;
        for (const auto& k : order) joined += (joined.empty() ? "" : " ") + k;
        key->WriteString(key_, text);
        key->WriteString("Order", joined);
    } catch (...) {
    }
}

}  // namespace qbkview
