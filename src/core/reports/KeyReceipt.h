#pragma once

#include "reports/ReportWriter.h"
#include "shell/Company.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QString>

namespace brassmark {

// The receipt a key holder signs for an issued unit: who the company is, who holds which unit
// of which key, the company memo as the terms, and lines for the holder's and the issuer's
// signatures. It is dated the day it is printed.

// No receipt can be given: the unit is not issued to the holder. The message is meant for the
// user.
class ReceiptRefused : public Error {
public:
    using Error::Error;
};

struct KeyReceipt {
    CompanyInfo company; // the memo holds the terms; empty texts when no record was saved yet
    QString systemName;
    QString holderName; // last name, a blank, first name
    QString department;
    QString key; // the label as shown
    QString keyDescription;
    QString unitId;
};

// The receipt of the unit of a key held by the holder (the user's entry, as an assignment
// stores it: cut to 49 characters). The holder's name and department come from the key user the
// entry names; a user deleted since is named as the assignment names them. Throws
// ReceiptRefused when the unit is not assigned to the holder, DatabaseError when the file
// cannot be read.
KeyReceipt readKeyReceipt(const Database& db, int system, const QString& key, const QString& unitId,
                          const QString& holder);

// The receipt on one page, 80 columns wide; long texts (the terms above all) are wrapped at the
// blanks between words, never cut.
void writeKeyReceipt(ReportWriter& out, const KeyReceipt& receipt);

} // namespace brassmark
