/*
 * Builds and prints the receipt for one issued key unit. readKeyReceipt, inside one read
 * transaction, finds the assignment matching the unit ID and holder, and throws ReceiptRefused
 * when there is none. It then reads the company details, the system name, the key description and
 * the holder's name and department. writeKeyReceipt prints the company heading beside the logo,
 * the receipt fields, the terms when there is a memo, and two signature blocks, then ends the
 * document.
 */
#include "reports/KeyReceipt.h"

#include "keysystem/LabelText.h"
#include "keysystem/OpenSystem.h"
#include "keysystem/PatternReader.h"
#include "reports/ReportFields.h"
#include "store/ReadTransaction.h"
#include "tracking/KeyUsers.h"

#include <QSqlQuery>
#include <algorithm>

namespace brassmark {

namespace {

constexpr int kIndent = 4;
constexpr int kWidth = 76; // columns 4 to 79
constexpr int kCaptionWidth = 14;
const QString kSeparator = QStringLiteral(" - ");

QString indent(int columns = kIndent) { return QString(columns, u' '); }

// Prints the text wrapped to the width, each line indented by the given number of columns.
void wrapped(ReportWriter& out, const QString& text, int column, int width) {
    for (const QString& part : wrappedLines(text, width))
        out.printLine(indent(column) + part);
}

// A caption and its value, the value wrapped under itself.
void field(ReportWriter& out, const QString& caption, const QString& value) {
    // The value gets the 62 columns left after the caption; its further lines start at column 18,
    // under the value.
    const QStringList parts = wrappedLines(value, kWidth - kCaptionWidth);
    out.printLine(indent() + paddedField(caption, kCaptionWidth) + parts.constFirst());
    for (qsizetype i = 1; i < parts.size(); ++i)
        out.printLine(indent(kIndent + kCaptionWidth) + parts[i]);
}

void signature(ReportWriter& out, const QString& caption) {
    out.endLine();
    out.endLine();
    // Rules of 44 and 20 underscores with three spaces between; the caption is padded to 47
    // columns, so "Date" starts under the second rule.
    out.printLine(indent() + run(u'_', 44) + QStringLiteral("   ") + run(u'_', 20));
    out.printLine(indent() + paddedField(caption, 47) + QStringLiteral("Date"));
}

} // namespace

KeyReceipt readKeyReceipt(const Database& db, int system, const QString& key, const QString& unitId,
                          const QString& holder) {
    ReadTransaction transaction(db);
    // Cut to the length an assigned holder is stored with, so a longer name still matches the
    // stored entry.
    const QString named = holder.left(kAssignedUserLength);
    const std::vector<UnitHolder> held = unitHolders(db, system, key);
    const auto assignment = std::find_if(held.begin(), held.end(), [&](const UnitHolder& h) {
        return h.holder == named && sameLabel(h.unitId, unitId);
    });
    // A unit not issued to this holder is refused before anything else is read.
    if (assignment == held.end())
        throw ReceiptRefused(QStringLiteral("Unit # %1 of key %2 is not issued to %3.")
                                 .arg(unitId, withoutTrailingBlanks(key), holder));

    KeyReceipt receipt;
    receipt.company = readCompanyInfo(db).value_or(CompanyInfo{});
    if (const std::optional<OpenSystemHeader> header = loadOpenSystemHeader(db, system))
        receipt.systemName = header->name;
    // The key as paddedLabel forms it, with trailing blanks removed; the pattern below is looked
    // up by this form.
    receipt.key = withoutTrailingBlanks(paddedLabel(key));
    // The unit ID as stored with the assignment, not as passed in.
    receipt.unitId = assignment->unitId;

    if (const std::optional<PatternRecord> pattern =
            PatternReader(db, system, PatternReader::Description)
                .withKeyLabel(receipt.key)
                .orderedBy(PatternReader::Order::ByLabel)
                .first())
        receipt.keyDescription = withoutTrailingBlanks(pattern->description);

    // The key user the entry names; without one, the entry's own name and department.
    QSqlQuery users = db.exec(QStringLiteral("SELECT Lastname, Firstname, Department FROM "
                                             "KeyUsers WHERE SystemNumber = ? ORDER BY rowid"),
                              {system});
    bool found = false;
    // The first key user in rowid order whose entry, cut to the same length, equals the holder is
    // taken.
    while (!found && users.next()) {
        const QString last = users.value(0).toString();
        const QString first = users.value(1).toString();
        const QString department = users.value(2).toString();
        if (userEntry(last, first, department).left(kAssignedUserLength) != named)
            continue;
        receipt.holderName = last + u' ' + first;
        receipt.department = department;
        found = true;
    }
    if (!found) {
        // No matching key user: the holder entry is split at the first " - ", so "Holder A -
        // Facilities" gives the name "Holder A" and the department "Facilities". Without a
        // separator, all of it is the name.
        const qsizetype separator = named.indexOf(kSeparator);
        receipt.holderName = separator < 0 ? named : named.left(separator);
        receipt.department = separator < 0 ? QString() : named.mid(separator + kSeparator.size());
    }
    receipt.holderName = receipt.holderName.trimmed();
    receipt.department = receipt.department.trimmed();
    return receipt;
}

namespace {

// The company's name, address and slogan beside the logo, then empty lines down to below it:
// the logo sits at the page's corner and covers whatever is printed there. Each part wraps
// within the page at its own font size.
void companyHeading(ReportWriter& out, const CompanyInfo& company) {
    out.drawLogo();
    double height = 0; // of the lines written so far, in points
    auto part = [&](const QString& text, int points, bool bold, bool italic) {
        // Empty parts are skipped, set no font and add no height.
        if (text.trimmed().isEmpty())
            return;
        out.setFont(points, bold, italic);
        // The line is as wide on paper at every size: 80 cells at 10 points.
        const int column = ReportWriter::columnPastLogo(points);
        // 80 cells at 10 points, scaled to the font size: at 15 points, 800 / 15 gives 53 cells,
        // less the column past the logo.
        const int cells = (kIndent + kWidth) * 10 / points;
        const QStringList parts = wrappedLines(text, cells - column);
        for (const QString& piece : parts)
            out.printLine(indent(column) + piece);
        // Height in points, used to tell how many 10-point empty lines must still follow beside
        // the logo.
        height += double(parts.size()) * ReportWriter::lineHeightPoints(points);
    };
    part(company.name, 15, true, false);
    part(company.address, 10, false, false);
    part(company.slogan, 10, false, true);
    out.setFont(10);
    const double logoHeight = ReportWriter::kLogoInches * 72;
    // Adds empty lines until the written lines reach the logo's height in points, so the rule
    // below starts under the logo.
    while (height < logoHeight) {
        out.endLine();
        height += ReportWriter::lineHeightPoints(10);
    }
}

} // namespace

void writeKeyReceipt(ReportWriter& out, const KeyReceipt& receipt) {
    const CompanyInfo& company = receipt.company;
    companyHeading(out, company);
    out.printLine(indent() + run(u'_', kWidth));
    out.endLine();

    out.setFont(12, true);
    out.printLine(indent() + QStringLiteral("Key Receipt"));
    out.setFont(10);
    out.endLine();
    out.printText(indent() + paddedField(QStringLiteral("Date:"), kCaptionWidth));
    out.printDate();
    out.endLine();
    field(out, QStringLiteral("Key system:"), receipt.systemName);
    field(out, QStringLiteral("Holder:"), receipt.holderName);
    field(out, QStringLiteral("Department:"), receipt.department);
    field(out, QStringLiteral("Key:"),
          receipt.keyDescription.isEmpty() ? receipt.key
                                           : receipt.key + kSeparator + receipt.keyDescription);
    field(out, QStringLiteral("Unit ID:"), receipt.unitId);
    out.endLine();

    // Terms print only when the memo has text, and the acceptance line below mentions them only
    // then.
    if (!company.memo.trimmed().isEmpty()) {
        out.setFont(10, true);
        out.printLine(indent() + QStringLiteral("Terms"));
        out.setFont(10);
        wrapped(out, company.memo, kIndent, kWidth);
        out.endLine();
    }
    out.printLine(indent() +
                  (company.memo.trimmed().isEmpty()
                       ? QStringLiteral("I have received the key unit above.")
                       : QStringLiteral("I have received the key unit above on these terms.")));
    signature(out, QStringLiteral("Holder's signature"));
    signature(out, QStringLiteral("Issued by (name and signature)"));
    out.endDocument();
}

} // namespace brassmark
