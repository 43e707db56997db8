#pragma once

#include "create/Entries.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <functional>

namespace brassmark {

// Generation failed; nothing of the new system was stored. message() is the text the user sees,
// detail() what the database said.
class GenerationError : public Error {
public:
    explicit GenerationError(QString detail);
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

// Whether the file holds any key system (leaving the create dialog then ends the program).
// Throws DatabaseError.
bool hasKeySystems(const Database& db);

// The label of the angle and control-key rows; it sorts after every key ID.
QString specialRowLabel();

// Stores a new key system from entries that have passed checkCreateEntries: its KeySystem row
// (with its key bitting array when it is made from one),
// every Patterns row and the special row of its type, all in one write transaction. Returns the
// new system number. progress, when given, is called now and then with the rows stored so far and
// the rows in all.
using GenerationProgress = std::function<void(int done, int total)>;
int generateSystem(const Database& db, const CreateEntries& entries,
                   const GenerationProgress& progress = {});

} // namespace brassmark
