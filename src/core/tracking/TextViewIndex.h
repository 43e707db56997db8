#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <vector>

namespace brassmark {

// Texts held elsewhere, each found by its view: a table of open places with a hash cheaper than
// QHash's for the short texts of keys (cuts, labels, departments). A text must stay where it is
// while the index holds it.
class TextViewIndex {
public:
    // The value of the text, or -1.
    int value(QStringView text) const;
    // The value of the text, inserted as -1 when it is new.
    int& operator[](QStringView text);
    void reserve(std::size_t count);

private:
    struct Entry {
        QStringView text;
        int value = -1;
        bool used = false;
    };
    static std::size_t hash(QStringView text);
    std::size_t place(QStringView text, std::size_t hash) const;

    std::vector<Entry> entries_; // a power of two of them, at most half used
    std::size_t used_ = 0;
};

// A key label as labels are matched (on their first 12 columns, blank-padded): those columns
// without the blanks at their end. Two labels are the same key's when their views are equal.
QStringView labelKey(QStringView label);

// The labels of many keys, each found by labelKey: for checking the labels a file names.
class LabelSet {
public:
    void reserve(std::size_t count);
    void insert(const QString& label);
    bool contains(QStringView label) const { return index_.value(labelKey(label)) >= 0; }

private:
    std::vector<QString> labels_; // the texts the index views
    TextViewIndex index_;
};

} // namespace brassmark
