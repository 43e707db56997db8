#pragma once

#include "keysystem/OpenSystem.h"
#include "keysystem/PageTypes.h"
#include "store/BulkInsert.h"
#include "store/DataVersion.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVarLengthArray>
#include <memory>
#include <optional>
#include <vector>

namespace brassmark {

// The open system is no longer in the file: another program deleted it (or put another system
// under its number). Nothing was stored; the window that showed it lets it go.
class SystemGone : public Error {
public:
    using Error::Error;
};

// The open key system as the main window works with it: every pattern, label and department of
// the system held in memory (indexed by page and by cuts, so a page fills without reading the
// whole system), the 109 cells of the page shown, and the storing of a key's label, department
// and description. Every change is written to the file at once; what another program wrote to
// the file meanwhile is read again first, so that it is never overwritten unseen.
class OpenKeySystem {
public:
    // Nothing when the system does not exist; DatabaseError when the file cannot be read.
    static std::unique_ptr<OpenKeySystem> load(const Database& db, int system);

    const OpenSystemHeader& header() const { return header_; }
    int pins() const { return header_.pins; }

    // The cells of the page view. clearCells empties them; fillPage fills those the page's
    // patterns (and the level masters above the page, wherever they are stored) provide and
    // leaves the others as they were.
    void clearCells();
    void fillPage(int page, bool readPrintPinning);
    const PageCells& cells() const { return cells_; }
    const CellData& cell(int index) const { return cells_[size_t(index)]; }

    // The icon states of all cells and the level master panel for a selected cell.
    Relations relations(int selected) const;

    // The department names offered for a key, in stored order.
    QStringList departments() const;
    // Reads the department list and every key's department again, after another window has
    // renamed or deleted departments; fillPage then shows them.
    void reloadDepartments();
    // Reads the whole system again when another program has written to the file since it was
    // read, and fills the cells of the page anew. True when it was read again; SystemGone when
    // the system is no longer in the file.
    bool reloadIfChanged(int page, bool readPrintPinning);

    struct KeyEdits {
        QString keyId;
        QString department;
        QString description;
    };
    enum class SaveOutcome { Saved, LabelTaken, ChangedElsewhere };
    // Stores the edits of a cell: its label (unique within the system), department and
    // description go to every pattern with the key's cuts, the label to the register of labels
    // and a new department to the department list, all in one transaction. LabelTaken: another
    // key holds the label and nothing was stored. addedDepartment receives a department that
    // was added. When another program has written to the file since it was read, the system
    // is read again inside the transaction (the cells of the page filled anew) and the rules
    // judge what the file holds now; SystemGone when the system has gone: nothing is stored.
    // ChangedElsewhere: another program changed this key's label, department or description
    // since the cell was read; nothing is stored, and the cell holds the key as it is now, so
    // that the user sees what would be replaced (a second save replaces it).
    // Throws TextRefused, storing nothing, when a text holds a control character.
    SaveOutcome saveKeyInfo(int cell, int page, const KeyEdits& edits, bool readPrintPinning,
                            QString* addedDepartment = nullptr);

    struct Place {
        int page;
        int position;
    };
    // The all-key list: one entry per labelled pattern, label padded to 12, a blank, department,
    // with the place of its pattern, so that choosing an entry goes to that very key.
    struct KeyEntry {
        QString text;
        Place place;
    };
    std::vector<KeyEntry> allKeyEntries() const;
    // The next key of the page shown after a cell (step 1) or before it (step -1), in the order
    // of the cells' numbers; nothing past the page's first or last key.
    std::optional<int> neighbourCell(int cell, int step) const;
    // The first key after `from` (by page, then cell) that has no label and is recommended for
    // use, going round to the system's first page after its last; nothing when every other key
    // has a label or breaks the safety factor.
    std::optional<Place> nextUnlabelledKey(Place from) const;
    // Where the key with these cuts (compared on the system's N pins) is first stored, by page
    // and position; nothing when the system has no such key.
    std::optional<Place> placeOfCuts(const QString& cuts) const;

    // The register of labels in use (AllKeys), in stored order, cuts decoded.
    struct LabelRecord {
        qint64 rowId;
        QString keyId;
        QString cuts;
    };
    const std::vector<LabelRecord>& labelRecords() const { return labels_; }
    const Database& database() const { return db_; }
    friend class KeyLabelBatch;

    // The shown text parts of a label and a description, as tool tips and the panel use them.
    static QString labelPart(const QString& label, int limit);
    static QString descriptionPart(const QString& description);

private:
    struct Pattern {
        qint64 rowId;
        int page;
        int position;
        QString cuts; // clear text
        QString label;
        QString department;
        QString description;
    };
    struct DepartmentRecord {
        qint64 rowId;
        QString name;
    };

    // Whether a label may be stored for the key with these cuts (a label belongs to one key;
    // the same key may store it again), and its record in the register when it has one.
    struct LabelClaim {
        bool taken = false;
        std::optional<std::size_t> record; // in labels_
    };
    LabelClaim claimLabel(const QString& key12, const QString& keyCuts) const;
    // What a save stores for every pattern of the key: blanks for a key without a label.
    struct StoredTexts {
        QString department;
        QString description;
        QString label;
    };
    static StoredTexts storedTexts(const KeyEdits& edits);
    static void requireStorableTexts(const KeyEdits& edits);
    // The cell as it shows the key once its edits are stored.
    void showSaved(CellData& cell, const KeyEdits& edits, bool readPrintPinning) const;

    OpenKeySystem(const Database& db, OpenSystemHeader header, DataVersion seen);
    void loadRows();
    [[noreturn]] void gone() const;
    void readDepartments();
    void index();
    QString toolTipFor(const Pattern& pattern, bool readPrintPinning) const;
    void setCell(int index, const Pattern& pattern, bool readPrintPinning);
    bool sameKey(const QString& a, const QString& b) const;
    void indexLabels();

    const Database& db_;
    DataVersion seen_; // the file as it was when the rows were read
    OpenSystemHeader header_;
    std::vector<Pattern> patterns_;         // ordered by label, as read at load
    QHash<int, std::vector<int>> pageRows_; // page -> rows of cells 0..108
    // first N cuts -> rows (special rows left out); most keys are stored once
    QHash<QString, QVarLengthArray<int, 2>> cutsRows_;
    std::vector<LabelRecord> labels_;           // the register of labels, stored order
    QHash<QString, std::size_t> labelIndex_;    // 12-column label -> its first record in labels_
    std::vector<DepartmentRecord> departments_; // stored order
    PageCells cells_;
};

// The labels, departments and descriptions of many keys of an open system saved in a row, as an
// import saves them: the rules of saveKeyInfo for each, the open system and its cells following
// every save at once, and the rows written together by finish() (one prepared statement per
// table). Open the system inside the WriteTransaction that holds the changes: nothing is read
// again before a save. A dry run applies every rule and writes nothing (a ReadTransaction is
// enough for it).
class KeyLabelBatch {
public:
    KeyLabelBatch(OpenKeySystem& open, BatchWrites writes);

    // As saveKeyInfo, for a key given a label (a batch never clears one): Saved or LabelTaken.
    OpenKeySystem::SaveOutcome save(int cell, int page, const OpenKeySystem::KeyEdits& edits,
                                    bool readPrintPinning);
    // Writes every change saved; the new labels' records in the register then have their row
    // numbers.
    void finish();

private:
    OpenKeySystem& open_;
    bool store_;
    std::vector<bool> changedPatterns_;               // by row of the open system's patterns
    QHash<std::size_t, OpenKeySystem::Place> labels_; // changed records of the register: place
    QSet<QString> settledDepartments_;                // department texts already listed or added
};

} // namespace brassmark
