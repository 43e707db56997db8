#pragma once

#include "keysystem/SystemLayout.h"
#include "store/Database.h"

#include <QString>

namespace brassmark::test {

// A key system to print reports of: generated as the create dialog would (master key 654321
// for 6 pins, 65432 for 5, 6543210 for 7; control key 203152 for an interchangeable core),
// named "Library". Its own keys stay unlabelled; reports are fed keys added with addKey.
int reportSystem(const Database& db, int pins = 6, SystemType type = SystemType::Standard);

// Adds a key as the main window leaves a labelled key: a Patterns row on a page of its own
// (page 900 and up, so that it meets no generated key) with the cuts stored scrambled and the
// label padded to 12, and its AllKeys row. Master follows the position (level masters).
void addKey(const Database& db, int system, int position, const QString& label, const QString& cuts,
            const QString& description = {}, const QString& department = {});

// Adds a door keyed to the key with the label (stored padded to 12; blank for none).
void addDoor(const Database& db, int system, const QString& doorLabel, const QString& key,
             const QString& description = {}, const QString& location = {});

// Adds an issued unit: the key's unit held by the holder text (the user's entry as stored).
void addIssue(const Database& db, int system, const QString& holder, const QString& key,
              const QString& unit);

} // namespace brassmark::test
