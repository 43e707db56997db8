/*
 * Keeps a key system's key users, issued units and the assignments between them in the KeyUsers,
 * KeyUnit and UsertoUnit tables, and writes a key-ledger event with each unit change. The free
 * functions check the EditKeyUsers right, open their own transaction and hand the work to a
 * KeyUserBook or a direct-mode UnitBook. A book opened with BatchWrites writes through BulkInsert,
 * or nothing for a dry run, inside a transaction it does not open, and finish() must run before
 * that transaction commits. An assignment names its user by the user entry "Last First -
 * Department" cut to kAssignedUserLength characters, so most lookups compare that cut text, and
 * keys and units are compared as labels padded to kLabelWidth columns. UnitBook reads units,
 * holders and users at most once, lazily, and updates those caches after each write it makes.
 */
#include "tracking/KeyUsers.h"

#include "keysystem/Departments.h"
#include "keysystem/LabelText.h"
#include "keysystem/PatternReader.h"
#include "keysystem/SystemLayout.h"
#include "platform/ListOrder.h"
#include "platform/Prompt.h"
#include "store/BulkInsert.h"
#include "store/RowReader.h"
#include "store/TextRules.h"
#include "users/Rights.h"

#include <QDateTime>
#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>

namespace brassmark {

namespace {

QStringList sorted(QStringList entries) { return sortedForList(std::move(entries)); }

QString selectUserMessage() {
    return QStringLiteral("Please select a user in the All Users list first.");
}

// A key that is empty or only blanks counts as no key chosen.
void requireKey(const QString& key) {
    if (key.trimmed().isEmpty())
        throw KeyUserRefused(selectKeyFirstMessage());
}

// A typed text fits its field and holds no control character.
void requireFieldText(const QString& text, int most, const char* what) {
    // The size counts UTF-16 code units, as QString does.
    if (text.size() > most)
        throw KeyUserRefused(
            QStringLiteral("A %1 has at most %2 characters.").arg(QLatin1String(what)).arg(most));
    if (const QString refusal = controlCharacterRefusal(QLatin1String(what), text);
        !refusal.isEmpty())
        throw KeyUserRefused(refusal);
}

// 1 + the largest number in a column of the system's rows, 1 for the first.
qint64 nextNumber(const Database& db, const char* table, const char* column, int system) {
    // Table and column are spliced into the SQL because placeholders cannot name them; every
    // caller in this file passes literals.
    QSqlQuery q = db.exec(QStringLiteral("SELECT MAX(%2) FROM %1 WHERE SystemNumber = ?")
                              .arg(QLatin1String(table), QLatin1String(column)),
                          {system});
    // MAX over no rows gives NULL, which reads as 0. Example: stored numbers 3 and 7 give 8; an
    // empty table gives 1.
    return (q.next() ? q.value(0).toLongLong() : 0) + 1;
}

// One UsertoUnit row: the key and unit ID as stored, and the user as the cut entry the row holds.
struct Assignment {
    qint64 rowId;
    QString key;
    QString unitId;
    QString user;
};

// Every assignment of the system, in rowid order, i.e. the order the rows were inserted; nothing
// is trimmed.
std::vector<Assignment> assignments(const Database& db, int system) {
    std::vector<Assignment> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT rowid, KeyID, UnitID, UserID FROM UsertoUnit "
                                         "WHERE SystemNumber = ? ORDER BY rowid"),
                          {system});
    while (q.next())
        rows.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString()});
    return rows;
}

// The text lists show for an assignment, "101-1 - SMITH JO - SALES"; removeAssignment and
// unitHolderOfEntry match rows back against this exact text.
QString assignmentEntry(const Assignment& a) { return a.unitId + QStringLiteral(" - ") + a.user; }

// The one reader of a system's key users, in stored order.
struct StoredUser {
    qint64 rowId;
    KeyUserName name;
    QString entry;
};

std::vector<StoredUser> storedUsers(const Database& db, int system) {
    std::vector<StoredUser> users;
    RowReader q(db,
                QStringLiteral("SELECT rowid, Lastname, Firstname, Department FROM KeyUsers "
                               "WHERE SystemNumber = ? ORDER BY rowid"),
                {system}, QStringLiteral("cannot read the key users"));
    while (q.next()) {
        KeyUserName name{q.text(1), q.text(2), q.text(3)};
        QString entry = userEntry(name.lastname, name.firstname, name.department);
        users.push_back({q.number(0), std::move(name), std::move(entry)});
    }
    return users;
}

// The assignments that name `user` and no other user: an assignment keeps only the first 49
// characters of an entry, so while another user's entry begins the same way, they are that
// user's as much as this one's.
std::vector<Assignment> assignmentsOnlyOf(const Database& db, int system, const QString& user) {
    // If another user with a different full entry has the same cut text, the assignments could
    // name either of them, so none is counted as this user's. Users whose entry equals `user`
    // exactly are not treated as the other user.
    const QString named = user.left(kAssignedUserLength);
    for (const StoredUser& other : storedUsers(db, system))
        if (other.entry != user && other.entry.left(kAssignedUserLength) == named)
            return {};
    std::vector<Assignment> held;
    for (Assignment& a : assignments(db, system))
        if (a.user == named)
            held.push_back(std::move(a));
    return held;
}

// Only trailing blanks go; leading blanks stay as stored.
QString shownLabel(const QString& key) {
    QString label = key;
    while (label.endsWith(u' '))
        label.chop(1);
    return label;
}

} // namespace

// The padded label comes first, so keyOfEntry gets the label back by taking the first kLabelWidth
// columns of the entry.
QString keyEntry(const QString& label, const QString& description) {
    return paddedLabel(label) + QStringLiteral("-  ") + description;
}

QString keyOfEntry(const QString& entry) { return entry.left(kLabelWidth); }

namespace {

// Every labelled key of the system (masters included), in no order: its label as stored, and
// its description when `withDescription`.
template <typename Take>
void forEachLabelledKey(const Database& db, int system, bool withDescription, Take take) {
    // SQL leaves out the keys without a label; hasLabel decides.
    PatternReader(db, system,
                  PatternReader::Label | PatternReader::Position |
                      (withDescription ? PatternReader::Description : 0u))
        .labelledOnly()
        .orderedBy(PatternReader::Order::Any)
        .forEach([&](const PatternRecord& row) {
            // The angle and control-key rows carry a label of their own but are no keys.
            if (hasLabel(row.label) && isCellPosition(row.position))
                take(row.label, row.description);
        });
}

} // namespace

// Descriptions are read here only; keyLabels asks the reader for labels alone.
QStringList keyEntries(const Database& db, int system) {
    QStringList entries;
    forEachLabelledKey(db, system, true, [&](const QString& label, const QString& description) {
        entries << keyEntry(label, description);
    });
    return sorted(entries);
}

// Padded, so members compare equal to keyOfEntry's result and to the padded KeyID values this file
// stores.
QSet<QString> keyLabels(const Database& db, int system) {
    QSet<QString> labels;
    forEachLabelledKey(db, system, false, [&](const QString& label, const QString&) {
        labels.insert(paddedLabel(label));
    });
    return labels;
}

// Example: ("SMITH", "JO", "SALES") gives "SMITH JO - SALES"; an empty first name leaves two
// blanks after the last name.
QString userEntry(const QString& lastname, const QString& firstname, const QString& department) {
    return lastname + u' ' + firstname + QStringLiteral(" - ") + department;
}

// Sorted for a list; storedUserEntries keeps rowid order.
QStringList userEntries(const Database& db, int system) {
    return sorted(storedUserEntries(db, system));
}

QStringList storedUserEntries(const Database& db, int system) {
    QStringList entries;
    for (StoredUser& user : storedUsers(db, system))
        entries << std::move(user.entry);
    return entries;
}

namespace {

// The text an assignment names a user by, as userNamedBy finds them by it: the entry cut as
// assignments cut it. A last name that leaves no room within the text for the blank after it
// is not looked among: such a user is found by no text (empty).
QString assignmentName(const KeyUserName& user) {
    // When the last name fills the cut text, the blank after it falls outside the text, so the SQL
    // filter in userNamedBy could never select this user; the empty result keeps the two rules in
    // step.
    if (user.lastname.size() >= kAssignedUserLength)
        return {};
    return userEntry(user.lastname, user.firstname, user.department).left(kAssignedUserLength);
}

} // namespace

// Finds the first user, in rowid order, whose cut entry equals the holder's cut text; empty holder
// text finds nobody.
std::optional<KeyUserName> userNamedBy(const Database& db, int system, const QString& holder) {
    const QString named = holder.left(kAssignedUserLength);
    if (named.isEmpty())
        return std::nullopt;
    // Only users whose last name and a blank begin the holder's text can be named by it;
    // SQLite sets the others aside, so that deleting a system of thousands of units does not
    // read every user once per unit.
    QSqlQuery q = db.exec(QStringLiteral("SELECT Lastname, Firstname, Department FROM KeyUsers "
                                         "WHERE SystemNumber = ? AND substr(?, 1, "
                                         "length(coalesce(Lastname, '')) + 1) = "
                                         "coalesce(Lastname, '') || ' ' ORDER BY rowid"),
                          {system, named});
    // The SQL only checks that the last name and a blank begin the text; the full cut entry
    // decides.
    while (q.next()) {
        KeyUserName user{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        if (assignmentName(user) == named)
            return user;
    }
    return std::nullopt;
}

// A known user is shown as "Last First", trimmed so an empty first name leaves no trailing blank.
// Otherwise the text before its last " - " is used: "LEE AL - ADMIN" with no matching user gives
// "LEE AL"; text without " - " comes back whole.
QString holderName(const Database& db, int system, const QString& holder) {
    if (const std::optional<KeyUserName> user = userNamedBy(db, system, holder))
        return (user->lastname + u' ' + user->firstname).trimmed();
    const qsizetype department = holder.lastIndexOf(QStringLiteral(" - "));
    return department < 0 ? holder : holder.left(department);
}

// holders keeps the stored holder texts that assign compares its returnedBy list against; names
// keeps the readable names the message joins with " and ".
UnitHeld::UnitHeld(const QString& unitId, const QStringList& holders, const QStringList& names)
    : KeyUserRefused(QStringLiteral("Unit %1 is held by %2.")
                         .arg(unitId, names.join(QStringLiteral(" and ")))),
      unitId_(unitId), holders_(holders), names_(names) {}

// The new user is passed as an entry and shown by holderName, as the current holders are.
QString reassignQuestion(const Database& db, int system, const UnitHeld& held,
                         const QString& user) {
    return QStringLiteral("Unit %1 is held by %2. Record its return and issue it to %3?")
        .arg(held.unitId(), held.names().join(QStringLiteral(" and ")),
             holderName(db, system, user));
}

// The question only describes the two answers; which AssignmentEnd each answer becomes is chosen
// by whoever asks it.
QString assignmentEndQuestion(const Database& db, int system, const UnitHolder& held) {
    return QStringLiteral("Remove %1 from unit %2.\n\nDid the copy come back? Yes records its "
                          "return; No records the assignment as a mistake (a correction).")
        .arg(holderName(db, system, held.holder), held.unitId);
}

// finish() must run before commit: the book's BulkInsert holds the row until it is flushed, and a
// flush after the commit would fall outside this transaction.
int addKeyUser(const Database& db, int system, const NewKeyUser& user) {
    require(db, Action::EditKeyUsers);
    WriteTransaction transaction(db);
    KeyUserBook book(db, system, BatchWrites::Stored);
    const int userId = book.add(user);
    book.finish();
    transaction.commit();
    return userId;
}

// The next user number is read once; add() then counts up from it, in a dry run as well, so a dry
// run hands out the same numbers a stored run started at the same point would.
KeyUserBook::KeyUserBook(const Database& db, int system, BatchWrites writes)
    : db_(db), system_(system), store_(writes == BatchWrites::Stored),
      next_(nextNumber(db, "KeyUsers", "UserID", system)) {
    if (store_)
        users_ = std::make_unique<BulkInsert>(
            db, QStringLiteral("KeyUsers"),
            QStringList{QStringLiteral("UserID"), QStringLiteral("Firstname"),
                        QStringLiteral("Lastname"), QStringLiteral("Department"),
                        QStringLiteral("SystemNumber")},
            BulkInsert::Connection::Shared);
}

KeyUserBook::~KeyUserBook() = default;

// Checks every field before taking a number, so a refused user uses no number.
int KeyUserBook::add(const NewKeyUser& user) {
    requireFieldText(user.lastname, kKeyUserNameLength, "last name");
    requireFieldText(user.firstname, kKeyUserNameLength, "first name");
    // The limit is the department's own length, so only the control-character check can refuse a
    // department.
    requireFieldText(user.department, int(user.department.size()), "department");
    const int userId = int(next_++);
    // A dry run adds no department either: nothing it shows depends on them.
    if (!store_)
        return userId;
    users_->addInteger(userId);
    users_->addString(user.firstname);
    users_->addString(user.lastname);
    // The stored department text is worked out once per distinct typed text and reused for later
    // users of the book.
    Typed& department = typed(user.department);
    users_->addString(department.stored);
    users_->addInteger(system_);
    users_->endRow();
    // Only the first user with a given typed department lists it; settled makes repeats skip
    // addDepartmentOf.
    if (!department.settled) {
        addDepartmentOf(user.department);
        // Departments are only added while the book is open: what covers the text now always
        // will.
        department.settled = true;
    }
    return userId;
}

// A negative index from the lookup is taken as a text not yet seen; departmentName runs once per
// distinct text.
KeyUserBook::Typed& KeyUserBook::typed(const QString& text) {
    if (const int at = typedIndex_.value(text); at >= 0)
        return typed_[size_t(at)];
    Typed& added = typed_.emplace_back(Typed{text, departmentName(text), false});
    typedIndex_[added.text] = int(typed_.size() - 1); // the deque keeps it where it is
    return added;
}

const QString& KeyUserBook::storedDepartment(const QString& text) { return typed(text).stored; }

// The Department table is read on the first call only; names are grouped under their upper-cased
// text without trailing blanks, and several stored spellings can share one group.
void KeyUserBook::addDepartmentOf(const QString& typed) {
    if (!departmentsRead_) {
        QSqlQuery listed = db_.exec(
            QStringLiteral("SELECT Department FROM Department WHERE SystemNumber = ?"), {system_});
        while (listed.next()) {
            const QString name = listed.value(0).toString();
            departments_[withoutTrailingBlanks(name).toUpper()] << name;
        }
        departmentsRead_ = true;
    }
    // A listed department covers the typed text when its name begins the text: only the names
    // that are a beginning of it are looked at.
    const QString upper = typed.toUpper();
    bool covered = false;
    // Tries every beginning of the typed text as a group name. Example: typed "Sales East" finds a
    // listed "SALES" at length 5 and is covered, so nothing is added. Each length costs one hash
    // lookup.
    for (qsizetype length = 1; length <= upper.size() && !covered; ++length)
        for (const QString& listed : departments_.value(upper.left(length)))
            covered = covered || departmentCovers(listed, typed, DepartmentCover::StartOfTyped);
    // An added department goes into the groups too, so later users of the same book see it without
    // reading the table again.
    if (!covered)
        if (const QString added = addDepartment(db_, system_, typed, DepartmentCover::StartOfTyped);
            !added.isEmpty())
            departments_[withoutTrailingBlanks(added).toUpper()] << added;
}

// In a dry run there is no inserter and nothing to flush.
void KeyUserBook::finish() {
    if (users_)
        users_->finish();
}

// Every unit row of the system is read and matched with sameLabel in C++, so stored labels with
// other padding still match.
QStringList unitIds(const Database& db, int system, const QString& key) {
    QStringList ids;
    QSqlQuery q = db.exec(
        QStringLiteral("SELECT UnitID, KeyID FROM KeyUnit WHERE SystemNumber = ? ORDER BY rowid"),
        {system});
    while (q.next())
        if (sameLabel(q.value(1).toString(), key))
            ids << q.value(0).toString();
    return sorted(ids);
}

QStringList assignmentEntries(const Database& db, int system, const QString& key) {
    QStringList entries;
    for (const Assignment& a : assignments(db, system))
        if (sameLabel(a.key, key))
            entries << assignmentEntry(a);
    return sorted(entries);
}

// Each line keeps the raw entry for sorting and a display text. A missing unit shows as "101-1
// LOST 2026-12-14 (holder)", and a unit with two distinct holders gets " (2 holders)" on both of
// its lines.
std::vector<AssignmentLine> assignmentLines(const Database& db, int system, const QString& key) {
    std::vector<AssignmentLine> lines;
    QHash<QString, QSet<QString>> holders; // unit ID on 12 columns -> its holders
    for (Assignment& a : assignments(db, system))
        if (sameLabel(a.key, key)) {
            // Holders are grouped under the padded unit ID, so "101-1" and "101-1  " count as one
            // unit.
            holders[paddedLabel(a.unitId)].insert(a.user);
            lines.push_back({{a.unitId, a.user}, assignmentEntry(a), QString()});
        }
    // One ledger read for this key serves every line.
    const MissingUnits missing = MissingUnits::read(db, system, key);
    for (AssignmentLine& line : lines) {
        const UnitHolder& held = line.held;
        const std::optional<MissingUnit> gone = missing.find(key, held.unitId);
        line.text =
            gone
                ? QStringLiteral("%1 %2 (%3)").arg(held.unitId, missingUnitText(*gone), held.holder)
                : line.entry;
        if (const qsizetype count = holders.value(paddedLabel(held.unitId)).size(); count > 1)
            line.text += QStringLiteral(" (%1 holders)").arg(count);
    }
    // Stable, so lines with equal entries keep their rowid order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const AssignmentLine& a, const AssignmentLine& b) {
                         return listsBefore(a.entry, b.entry);
                     });
    return lines;
}

QString selectKeyFirstMessage() { return QStringLiteral("You Must Select a Key ID First!"); }

// What a batch writes with, and what its ledger events copy, read once.
struct UnitBook::Batch {
    // The three inserters are made together and only for a stored batch; all three stay null in a
    // dry run.
    std::unique_ptr<BulkInsert> units;
    std::unique_ptr<BulkInsert> holders;
    std::unique_ptr<BulkInsert> ledger;
    // Unset until the first ledger row of the batch; a system without a record is stored with an
    // empty name.
    std::optional<QString> systemName;
    // Null until the first event of the batch sets it.
    QString whenText; // the time of the batch's events, as stored
};

// Direct mode: with no batch, each issue or assign opens, writes and commits its own transaction.
UnitBook::UnitBook(const Database& db, int system) : db_(db), system_(system) {}

// Batch mode: the caller's transaction covers the work, and finish() must be called before it
// commits.
UnitBook::UnitBook(const Database& db, int system, BatchWrites writes)
    : db_(db), system_(system), batch_(writes), rows_(std::make_unique<Batch>()) {
    if (writes == BatchWrites::DryRun)
        return;
    const auto inserter = [&](const char* table, QStringList columns) {
        return std::make_unique<BulkInsert>(db, QLatin1String(table), columns,
                                            BulkInsert::Connection::Shared);
    };
    rows_->units = inserter("KeyUnit", {QStringLiteral("UnitIDNumber"), QStringLiteral("UnitID"),
                                        QStringLiteral("KeyID"), QStringLiteral("SystemNumber")});
    rows_->holders = inserter("UsertoUnit", {QStringLiteral("UTUID"), QStringLiteral("KeyID"),
                                             QStringLiteral("UnitID"), QStringLiteral("UserID"),
                                             QStringLiteral("SystemNumber")});
    rows_->ledger =
        inserter("KeyLedger",
                 {QStringLiteral("EventTime"), QStringLiteral("Account"),
                  QStringLiteral("SystemNumber"), QStringLiteral("SystemName"),
                  QStringLiteral("KeyLabel"), QStringLiteral("UnitID"), QStringLiteral("Holder"),
                  QStringLiteral("Department"), QStringLiteral("Event"), QStringLiteral("Note")});
}

UnitBook::~UnitBook() = default;

// False only for a dry run.
bool UnitBook::stores() const { return !batch_ || *batch_ == BatchWrites::Stored; }

// Checking the units inserter is enough, since the holders and ledger inserters exist exactly when
// it does.
void UnitBook::flush() {
    if (rows_ && rows_->units) {
        rows_->units->flush();
        rows_->holders->flush();
        rows_->ledger->flush();
    }
}

void UnitBook::finish() { flush(); }

// Direct mode hands the row to appendLedgerEvent, a dry run writes nothing, and a stored batch
// builds the same row from values read once per batch.
void UnitBook::record(const QString& key, const QString& unitId, const QString& holder,
                      UnitEvent event, const LedgerStamp& by, const QString& detail) {
    if (!batch_) {
        appendLedgerEvent(db_, system_, key, unitId, holder, event, by, detail);
        return;
    }
    if (*batch_ == BatchWrites::DryRun)
        return;
    // The same row appendLedgerEvent writes, with what it copies read once for the batch.
    Batch& batch = *rows_;
    if (!batch.systemName) {
        QSqlQuery q = db_.exec(
            QStringLiteral("SELECT SystemName FROM KeySystem WHERE SystemId = ?"), {system_});
        batch.systemName = q.next() ? q.value(0).toString() : QString();
    }
    QString department;
    // The department comes from the first user whose cut entry is the holder's cut text; an
    // unknown holder or an empty holder is stored with an empty department.
    if (const QStringView named = QStringView(holder).left(kAssignedUserLength); !named.isEmpty()) {
        readUsers();
        if (const int at = users_->index.value(named); at >= 0)
            department = users_->named[size_t(at)].department.value_or(QString());
    }
    // The events of a batch are stored together, at one commit: they carry the time of the
    // first (asking the clock for every event costs more than writing it).
    if (batch.whenText.isNull())
        batch.whenText = ledgerTime(by.clock.now());
    BulkInsert& ledger = *batch.ledger;
    ledger.addString(batch.whenText);
    ledger.addString(by.account);
    ledger.addInteger(system_);
    ledger.addString(*batch.systemName);
    ledger.addString(withoutTrailingBlanks(key));
    ledger.addString(withoutTrailingBlanks(unitId));
    ledger.addString(holder);
    ledger.addString(department);
    ledger.addString(unitEventName(event));
    ledger.addString(ledgerNote(detail, by.note));
    ledger.endRow();
}

// True when some stored user's cut entry equals the holder's cut text, including a user with a
// long last name whom userNamedBy passes over; record gives such a holder no department.
bool UnitBook::namesUser(const QString& holder) {
    readUsers();
    return users_->index.value(QStringView(holder).left(kAssignedUserLength)) >= 0;
}

// Read once per book; later added users are not seen by it.
void UnitBook::readUsers() {
    if (users_)
        return;
    users_.emplace();
    const std::vector<StoredUser> users = storedUsers(db_, system_);
    users_->index.reserve(users.size());
    for (const StoredUser& user : users) {
        // The entry as assignments cut it, which is assignmentName's text too when the last name
        // leaves room for the blank after it.
        const QString named = user.entry.left(kAssignedUserLength);
        int at = users_->index.value(named);
        if (at < 0) {
            at = int(users_->named.size());
            // The deque keeps the text where it is.
            users_->index[users_->named.emplace_back(NamedUser{named, std::nullopt}).named] = at;
        }
        // Every user as userNamedBy finds them: the first whose entry, as assignments cut it, is
        // the text.
        NamedUser& found = users_->named[size_t(at)];
        // Skips users userNamedBy could not find (last name as long as the cut text) and keeps the
        // first qualifying user in rowid order, as userNamedBy returns the first such row.
        if (user.name.lastname.size() < kAssignedUserLength && !named.isEmpty() &&
            !found.department)
            found.department = withoutTrailingBlanks(user.name.department);
    }
}

// The cache key of a unit: both texts cut or padded to kLabelWidth and joined, 2 * kLabelWidth
// characters in all, so spellings that differ only past the width or in trailing blanks share a
// key.
QString UnitBook::unitKey(const QString& key, const QString& unitId) {
    return paddedLabel(key) + paddedLabel(unitId);
}

// The text is written into the reused unitKey_ buffer, so the returned view is valid only until
// the next call; it saves making a string for every lookup.
QStringView UnitBook::unitKeyView(const QString& key, const QString& unitId) {
    // paddedLabel of each, without making them.
    unitKey_.resize(2 * kLabelWidth);
    QChar* to = unitKey_.data();
    for (const QString* text : {&key, &unitId}) {
        const qsizetype taken = std::min(text->size(), qsizetype(kLabelWidth));
        std::copy_n(text->constData(), taken, to);
        std::fill_n(to + taken, kLabelWidth - taken, QChar(u' '));
        to += kLabelWidth;
    }
    return unitKey_;
}

// Null for a unit the caches have not seen.
UnitBook::Unit* UnitBook::findUnit(QStringView key) {
    const int at = unitIndex_.value(key);
    return at < 0 ? nullptr : &units_[size_t(at)];
}

// A unit not yet cached is added as not issued and without holders.
UnitBook::Unit& UnitBook::unit(const QString& key) {
    if (Unit* found = findUnit(key))
        return *found;
    Unit& added = units_.emplace_back(Unit{key, false, {}});
    unitIndex_[added.key] = int(units_.size() - 1); // the deque keeps it where it is
    return added;
}

// Marks every stored unit of the system issued and keeps the largest stored unit number, 0 when
// there is none.
void UnitBook::readUnits() {
    if (unitsRead_)
        return;
    QSqlQuery units = db_.exec(
        QStringLiteral("SELECT KeyID, UnitID FROM KeyUnit WHERE SystemNumber = ?"), {system_});
    while (units.next())
        unit(unitKey(units.value(0).toString(), units.value(1).toString())).issued = true;
    largestUnit_ = nextNumber(db_, "KeyUnit", "UnitIDNumber", system_) - 1;
    unitsRead_ = true;
}

// Holders are kept once each per unit, in the order their rows were inserted.
void UnitBook::readAssignments() {
    if (assignmentsRead_)
        return;
    for (const Assignment& a : assignments(db_, system_)) {
        QStringList& holders = unit(unitKey(a.key, a.unitId)).holders;
        if (!holders.contains(a.user))
            holders << a.user;
    }
    largestAssignment_ = nextNumber(db_, "UsertoUnit", "UTUID", system_) - 1;
    assignmentsRead_ = true;
}

// Writes the unit row and its "issued" ledger event, or returns AlreadyIssued without writing when
// the key already has that unit ID.
IssueOutcome UnitBook::issue(const QString& key, const QString& unitId, const LedgerStamp& by) {
    requireKey(key);
    if (unitId.trimmed().isEmpty())
        throw KeyUserRefused(QStringLiteral("Please type the Unit ID of the unit to issue."));
    requireFieldText(unitId, kUnitIdLength, "Unit ID");

    std::optional<WriteTransaction> transaction;
    // In batch mode the caller's transaction covers the change.
    if (!batch_)
        transaction.emplace(db_);
    readUnits();
    const Unit* known = findUnit(unitKeyView(key, unitId));
    // An early return drops the direct-mode transaction uncommitted; nothing had been written.
    if (known && known->issued)
        return IssueOutcome::AlreadyIssued;

    // Units are numbered within the system's own range; numbers stored below it (from a
    // system numbered before ranges were kept) are moved up into it.
    const qint64 base = qint64(system_) * kUnitsPerSystem;
    // Unit numbers of system s run from s * kUnitsPerSystem + 1 to s * kUnitsPerSystem +
    // kUnitsPerSystem - 1. Example: a largest stored number of 5 below that base counts as base +
    // 5, so the new unit gets base + 6; with no units the first gets base + 1.
    qint64 largest = largestUnit_;
    if (largest < base)
        largest += base;
    const qint64 number = largest + 1;
    // base + kUnitsPerSystem itself belongs to the next system, which leaves kUnitsPerSystem - 1
    // numbers per system, the count the message names.
    if (number >= base + kUnitsPerSystem)
        throw KeyUserRefused(QStringLiteral("No more units can be issued in this key system: "
                                            "all %1 unit numbers are in use.")
                                 .arg(kUnitsPerSystem - 1));
    // The key is stored padded and the unit ID as typed; a dry run writes no row.
    if (!batch_) {
        db_.exec(QStringLiteral("INSERT INTO KeyUnit (UnitIDNumber, UnitID, KeyID, "
                                "SystemNumber) VALUES (?, ?, ?, ?)"),
                 {number, unitId, paddedLabel(key), system_});
    } else if (rows_->units) {
        BulkInsert& units = *rows_->units;
        units.addInteger(number);
        units.addString(unitId);
        units.addString(paddedLabel(key));
        units.addInteger(system_);
        units.endRow();
    }
    record(key, unitId, QString(), UnitEvent::Issued, by, QStringLiteral("new unit"));
    // The commit comes after the ledger event, so the unit and its event are stored together or
    // not at all.
    if (transaction)
        transaction->commit();
    // The caches are updated in a dry run too, so later calls of the same run see the unit as
    // issued and number the next one after it.
    unit(unitKey(key, unitId)).issued = true;
    largestUnit_ = std::max(largestUnit_, number);
    return IssueOutcome::Issued;
}

// Returns false, writing nothing, when the user already holds the unit; throws UnitHeld when a
// current holder is missing from returnedBy. Otherwise every current holder's assignment ends with
// a "returned" event before the new one is written.
bool UnitBook::assign(const QString& key, const QString& unitId, const QString& user,
                      const LedgerStamp& by, const QStringList& returnedBy) {
    requireKey(key);
    if (user.isEmpty())
        throw KeyUserRefused(selectUserMessage());
    if (unitId.isEmpty())
        throw KeyUserRefused(QStringLiteral("Please select a unit of the key first."));
    const QString named = user.left(kAssignedUserLength);

    std::optional<WriteTransaction> transaction;
    if (!batch_)
        transaction.emplace(db_);
    readAssignments();
    // This view points into unitKey_ and must not outlive another unitKeyView call; it is still
    // read in the loop below.
    const QStringView unit = unitKeyView(key, unitId);
    const Unit* known = findUnit(unit);
    const QStringList holders = known ? known->holders : QStringList();
    if (holders.contains(named))
        return false;
    // One holder at a time: the copy comes back from whoever has it before it goes out again.
    if (std::any_of(holders.cbegin(), holders.cend(),
                    [&](const QString& holder) { return !returnedBy.contains(holder); })) {
        QStringList names;
        for (const QString& holder : holders)
            names << holderName(db_, system_, holder);
        throw UnitHeld(unitId, holders, names);
    }
    // The rows of the batch so far are stored before the ended assignments are looked for.
    if (!holders.isEmpty() && stores())
        flush();
    for (const QString& holder : holders) {
        // In a dry run there are no rows to delete and record writes nothing.
        if (!stores()) {
            record(key, unitId, holder, UnitEvent::Returned, by);
            continue;
        }
        // The rows are found by holder text and then matched on the padded key and unit, so stored
        // rows with other padding of either label end too.
        QSqlQuery rows = db_.exec(QStringLiteral("SELECT rowid, KeyID, UnitID FROM UsertoUnit "
                                                 "WHERE SystemNumber = ? AND UserID = ?"),
                                  {system_, holder});
        std::vector<qint64> ended;
        while (rows.next())
            if (unitKey(rows.value(1).toString(), rows.value(2).toString()) == unit)
                ended.push_back(rows.value(0).toLongLong());
        for (qint64 rowId : ended)
            db_.exec(QStringLiteral("DELETE FROM UsertoUnit WHERE rowid = ?"), {rowId});
        record(key, unitId, holder, UnitEvent::Returned, by);
    }
    // Assignment numbers are not kept within a per-system range: one above the largest stored
    // UTUID of the system.
    const qint64 number = largestAssignment_ + 1;
    if (!batch_) {
        db_.exec(QStringLiteral("INSERT INTO UsertoUnit (UTUID, KeyID, UnitID, UserID, "
                                "SystemNumber) VALUES (?, ?, ?, ?, ?)"),
                 {number, paddedLabel(key), unitId, named, system_});
    } else if (rows_->holders) {
        BulkInsert& assigned = *rows_->holders;
        assigned.addInteger(number);
        assigned.addString(paddedLabel(key));
        assigned.addString(unitId);
        assigned.addString(named);
        assigned.addInteger(system_);
        assigned.endRow();
    }
    // The new holder is recorded by the cut text the assignment stores.
    record(key, unitId, named, UnitEvent::Issued, by);
    if (transaction)
        transaction->commit();
    // this-> is needed because the local view named unit hides the member function.
    this->unit(unitKey(key, unitId)).holders = {named};
    largestAssignment_ = number;
    return true;
}

// A direct-mode book: the unit cache is read for this single call.
IssueOutcome issueUnit(const Database& db, int system, const QString& key, const QString& unitId,
                       const LedgerStamp& by) {
    require(db, Action::EditKeyUsers);
    return UnitBook(db, system).issue(key, unitId, by);
}

bool assignUser(const Database& db, int system, const QString& key, const QString& unitId,
                const QString& user, const LedgerStamp& by, const QStringList& returnedBy) {
    require(db, Action::EditKeyUsers);
    return UnitBook(db, system).assign(key, unitId, user, by, returnedBy);
}

// Returns how many assignment rows were removed; an empty entry removes nothing and opens no
// transaction, though the right is still checked first.
int removeAssignment(const Database& db, int system, const QString& key, const QString& assignment,
                     AssignmentEnd end, const LedgerStamp& by) {
    require(db, Action::EditKeyUsers);
    if (assignment.isEmpty())
        return 0;
    WriteTransaction transaction(db);
    // The rows the entry shows; only when none shows it exactly, the rows whose text begins
    // it. Taking every row that begins the entry would also remove the assignment of a user
    // whose entry begins this one's ("LEE AL - ADMIN" within "LEE AL - ADMINISTRATION").
    std::vector<Assignment> exact, beginning;
    for (Assignment& a : assignments(db, system)) {
        if (!sameLabel(a.key, key))
            continue;
        const QString shown = assignmentEntry(a);
        if (shown == assignment)
            exact.push_back(std::move(a));
        else if (assignment.startsWith(shown))
            beginning.push_back(std::move(a));
    }
    const std::vector<Assignment>& removed = exact.empty() ? beginning : exact;
    // Each removed row gets its own event: "returned" when the copy came back, otherwise
    // "corrected" with the detail "assigned by mistake".
    for (const Assignment& a : removed) {
        db.exec(QStringLiteral("DELETE FROM UsertoUnit WHERE rowid = ?"), {a.rowId});
        if (end == AssignmentEnd::Returned)
            appendLedgerEvent(db, system, a.key, a.unitId, a.user, UnitEvent::Returned, by);
        else
            appendLedgerEvent(db, system, a.key, a.unitId, a.user, UnitEvent::Corrected, by,
                              QStringLiteral("assigned by mistake"));
    }
    transaction.commit();
    return int(removed.size());
}

// Removes the unit's assignments and its unit rows; each holder gets a "deleted" event, and one
// event without a holder is written only when nobody held it and a unit row existed. A unit found
// in neither table records nothing.
void deleteUnit(const Database& db, int system, const QString& key, const QString& unitId,
                const LedgerStamp& by) {
    require(db, Action::EditKeyUsers);
    requireKey(key);
    if (unitId.isEmpty())
        throw KeyUserRefused(QStringLiteral("Please select the unit to delete first."));
    const QString deleted = QStringLiteral("unit deleted");
    WriteTransaction transaction(db);
    bool held = false;
    for (const Assignment& a : assignments(db, system))
        if (sameLabel(a.key, key) && sameLabel(a.unitId, unitId)) {
            db.exec(QStringLiteral("DELETE FROM UsertoUnit WHERE rowid = ?"), {a.rowId});
            appendLedgerEvent(db, system, key, unitId, a.user, UnitEvent::Deleted, by, deleted);
            held = true;
        }
    std::vector<qint64> units;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT rowid, KeyID, UnitID FROM KeyUnit WHERE SystemNumber = ?"),
                {system});
    while (q.next())
        if (sameLabel(q.value(1).toString(), key) && sameLabel(q.value(2).toString(), unitId))
            units.push_back(q.value(0).toLongLong());
    for (qint64 rowId : units)
        db.exec(QStringLiteral("DELETE FROM KeyUnit WHERE rowid = ?"), {rowId});
    if (!held && !units.empty())
        appendLedgerEvent(db, system, key, unitId, QString(), UnitEvent::Deleted, by, deleted);
    transaction.commit();
}

QString deleteUnitQuestion(const QString& unitId) {
    return deletionQuestion(QStringLiteral("Unit # ") + unitId);
}

// Only assignments that can name no other user are listed, sorted by padded key and then unit ID.
std::vector<HeldUnit> unitsHeldBy(const Database& db, int system, const QString& user) {
    std::vector<HeldUnit> held;
    for (const Assignment& a : assignmentsOnlyOf(db, system, user))
        held.push_back({paddedLabel(a.key), a.unitId});
    std::sort(held.begin(), held.end(), [](const HeldUnit& a, const HeldUnit& b) {
        return std::tie(a.key, a.unitId) < std::tie(b.key, b.unitId);
    });
    return held;
}

// Example: 13 held units name the first 10, then "3 more", and the text says "13 units".
QString deleteUserQuestion(const QString& user, const std::vector<HeldUnit>& held) {
    QString question = deletionQuestion(user);
    if (held.empty())
        return question;
    constexpr size_t kNamed = 10; // a longer list would not fit a message box
    QStringList units;
    for (size_t i = 0; i < held.size() && i < kNamed; ++i)
        units << QStringLiteral("Unit # %1 of key %2").arg(held[i].unitId, shownLabel(held[i].key));
    if (held.size() > kNamed)
        units << QStringLiteral("%1 more").arg(held.size() - kNamed);
    question += QStringLiteral("\n\nThis user still holds %1: %2. Deleting the user removes "
                               "these assignments too.")
                    .arg(held.size() == 1 ? QStringLiteral("one unit")
                                          : QStringLiteral("%1 units").arg(held.size()),
                         units.join(QStringLiteral(", ")));
    return question;
}

// Assignments whose cut text another user shares are left in place and get no event. Every
// KeyUsers row whose entry equals `user` is deleted, so duplicate entries go together.
void deleteKeyUser(const Database& db, int system, const QString& user, const LedgerStamp& by) {
    require(db, Action::EditKeyUsers);
    if (user.isEmpty())
        throw KeyUserRefused(selectUserMessage());
    WriteTransaction transaction(db);
    for (const Assignment& a : assignmentsOnlyOf(db, system, user)) {
        db.exec(QStringLiteral("DELETE FROM UsertoUnit WHERE rowid = ?"), {a.rowId});
        appendLedgerEvent(db, system, a.key, a.unitId, a.user, UnitEvent::Deleted, by,
                          QStringLiteral("key user deleted"));
    }
    for (const StoredUser& stored : storedUsers(db, system))
        if (stored.entry == user)
            db.exec(QStringLiteral("DELETE FROM KeyUsers WHERE rowid = ?"), {stored.rowId});
    transaction.commit();
}

// Opens no transaction and records no ledger event; it only rewrites UserID texts. The department
// names are compared exactly, including case.
void carryDepartmentToAssignments(const Database& db, int system, const QStringList& departments,
                                  const QString& replacement) {
    // Every user's entry now and after the change; an assignment text moves only when each
    // user it could name moves to the same new text.
    QHash<QString, QSet<QString>> renamed; // assignment text -> the texts its users will have
    for (const StoredUser& user : storedUsers(db, system)) {
        const KeyUserName& name = user.name;
        const QString now = user.entry.left(kAssignedUserLength);
        renamed[now].insert(
            departments.contains(name.department)
                ? userEntry(name.lastname, name.firstname, replacement).left(kAssignedUserLength)
                : now);
    }
    // A text moves only when every user sharing it goes to one same new text. Example: two users
    // share a cut text and only one of them changes department; the set holds two texts and the
    // assignments stay as they are.
    for (auto it = renamed.cbegin(); it != renamed.cend(); ++it)
        if (it->size() == 1 && *it->cbegin() != it.key())
            db.exec(QStringLiteral("UPDATE UsertoUnit SET UserID = ? WHERE SystemNumber = ? AND "
                                   "UserID = ?"),
                    {*it->cbegin(), system, it.key()});
}

// Sorted by unit ID and then holder text, as stored.
std::vector<UnitHolder> unitHolders(const Database& db, int system, const QString& key) {
    std::vector<UnitHolder> held;
    for (Assignment& a : assignments(db, system))
        if (sameLabel(a.key, key))
            held.push_back({std::move(a.unitId), std::move(a.user)});
    std::sort(held.begin(), held.end(), [](const UnitHolder& a, const UnitHolder& b) {
        return std::tie(a.unitId, a.holder) < std::tie(b.unitId, b.holder);
    });
    return held;
}

// The first assignment in rowid order whose shown entry equals `entry` exactly; no beginning
// match, unlike removeAssignment.
std::optional<UnitHolder> unitHolderOfEntry(const Database& db, int system, const QString& key,
                                            const QString& entry) {
    for (Assignment& a : assignments(db, system))
        if (sameLabel(a.key, key) && assignmentEntry(a) == entry)
            return UnitHolder{std::move(a.unitId), std::move(a.user)};
    return std::nullopt;
}

} // namespace brassmark
