#pragma once

#include "keysystem/OpenSystem.h"
#include "store/BulkInsert.h"
#include "store/Database.h"
#include "tracking/TextViewIndex.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <deque>
#include <optional>
#include <vector>

namespace brassmark {

// The labels, departments and descriptions of many keys of one system given in a row, as an
// import of the key schedule gives them: the keys are found as the page view shows them (a page
// at a time, the level masters above the page by their cuts) and saved by the page view's rules
// (a label belongs to one key; every pattern of the key takes the texts; a new department joins
// the list), each save seen by the next. What it reads of the system is only what those rules
// need, read once, unsorted; the changes are written together by finish() (one prepared
// statement per table). Read it inside the WriteTransaction that holds the changes. A dry run
// applies every rule and writes nothing (a ReadTransaction is enough for it).
class KeyLabelImport {
public:
    // Nothing when the system does not exist. Throws DatabaseError.
    static std::optional<KeyLabelImport> read(const Database& db, int system, BatchWrites writes);

    int pins() const { return header_.pins; }

    struct Place {
        int page;
        int position;
    };
    // Where the key with these cuts (compared on the system's N pins) is first stored, by page
    // and position; nothing when the system has no such key.
    std::optional<Place> placeOfCuts(const QString& cuts) const;

    // A key as a cell of the page view shows it: its cuts (N digits and the mark) and its texts
    // as stored (a cell saved before on the same page shows what was saved).
    struct Shown {
        QString cuts;
        QString label;
        QString department;
        QString description;
    };
    // The key a cell of the page shows; nothing for an empty cell or a place off the page.
    std::optional<Shown> cell(int page, int position);

    enum class Outcome { Saved, LabelTaken };
    // Saves a label (never none), department and description for the key the cell shows (see
    // cell()): LabelTaken when another key holds the label, and nothing is saved. Throws
    // TextRefused when a text holds a control character.
    Outcome save(int page, int position, const QString& label, const QString& department,
                 const QString& description);

    // Writes every change saved.
    void finish();

private:
    struct Pattern {
        qint64 rowId;
        int page;
        int position;
        QString cuts;   // clear text
        QString loaded; // the label as read: with the row number, the order the page view keeps
        QString label;
        QString department;
        QString description;
        int nextOnPage = -1;
        int nextOfCuts = -1;
        bool changed = false;
    };
    struct Record {
        qint64 rowId;  // 0 for a record added here
        QString key12; // its label on 12 columns, as it is looked up by
        QString keyId;
        QString cuts;
        std::optional<Place> place; // where it was saved from, when it changed
    };
    struct Texts {
        QString label;
        QString department;
        QString description;
    };

    KeyLabelImport(const Database& db, OpenSystemHeader header, BatchWrites writes);
    void readRows();
    // Of two patterns, the one the page view shows when both could fill a cell.
    bool shownOver(int a, int b) const;
    int lastOfCuts(QStringView cuts) const;
    void showPage(int page);

    const Database* db_;
    OpenSystemHeader header_;
    bool store_;
    std::vector<Pattern> patterns_;
    // The patterns of each page and of each first N cuts, as lists linked through the patterns:
    // each list held as its first pattern's number + 1, by page (up to the largest; any other
    // page apart) and by cuts.
    std::vector<int> firstOnPage_;
    QHash<int, int> otherPages_;
    TextViewIndex firstOfCuts_;
    std::deque<Record> labels_;   // the register of labels, stored order, then the new
    TextViewIndex labelIndex_;    // 12-column label -> its first record
    QStringList departments_;     // listed, stored order
    std::deque<QString> settled_; // department texts already listed or added
    TextViewIndex settledIndex_;
    // The page shown: the pattern of each cell (-1 for none), and what a cell shows instead of
    // its pattern's texts once the pattern changed while the page was shown.
    int page_ = 0;
    std::array<int, kCellCount> cells_{};
    std::array<std::optional<Texts>, kCellCount> shownTexts_;
};

} // namespace brassmark
