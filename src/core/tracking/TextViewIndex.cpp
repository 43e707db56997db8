/*
 * An open-addressing hash table of string views to ints, with linear probing, kept at most half
 * full so that every probe finds a free slot. Table slots view text owned elsewhere, such as
 * LabelSet's vector of labels.
 */
#include "tracking/TextViewIndex.h"

#include "keysystem/LabelText.h"

namespace brassmark {

std::size_t TextViewIndex::hash(QStringView text) {
    // FNV-1a over the UTF-16 units.
    std::size_t h = 14695981039346656037ull;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    // Folding the high bits down matters because place keeps only the low bits.
    return h ^ (h >> 29);
}

std::size_t TextViewIndex::place(QStringView text, std::size_t h) const {
    const std::size_t mask = entries_.size() - 1;
    // The loop ends because the table is never full.
    for (std::size_t i = h & mask;; i = (i + 1) & mask)
        if (!entries_[i].used || entries_[i].text == text)
            return i;
}

int TextViewIndex::value(QStringView text) const {
    if (entries_.empty())
        return -1;
    const Entry& entry = entries_[place(text, hash(text))];
    return entry.used ? entry.value : -1;
}

void TextViewIndex::reserve(std::size_t count) {
    std::size_t size = 16;
    // For example, a count of 10 gives 32 slots.
    while (size < 2 * count)
        size *= 2;
    if (size <= entries_.size())
        return;
    // Entries keep their values while being placed again in the larger table.
    std::vector<Entry> old(size);
    old.swap(entries_);
    for (const Entry& entry : old)
        if (entry.used)
            entries_[place(entry.text, hash(entry.text))] = entry;
}

int& TextViewIndex::operator[](QStringView text) {
    // Grows before the insert would pass half full: with 8 of 16 slots used, it grows to 64.
    if (2 * (used_ + 1) > entries_.size())
        reserve(2 * (used_ + 1));
    Entry& entry = entries_[place(text, hash(text))];
    if (!entry.used) {
        entry = {text, -1, true};
        ++used_;
    }
    return entry.value;
}

QStringView labelKey(QStringView label) {
    QStringView key = label.left(kLabelWidth);
    // For example, "AB1  " becomes "AB1".
    while (!key.isEmpty() && key.back() == u' ')
        key.chop(1);
    return key;
}

void LabelSet::reserve(std::size_t count) {
    labels_.reserve(count);
    index_.reserve(count);
}

void LabelSet::insert(const QString& label) {
    // A QString keeps its text where it is when the vector moves it.
    const QString& kept = labels_.emplace_back(label);
    // A second label with the same key leaves one entry.
    index_[labelKey(kept)] = 0;
}

} // namespace brassmark
