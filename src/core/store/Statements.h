#pragma once

#include "store/RecordSet.h"

namespace brassmark::statements {

// The SELECTs the program reads the open system with. The system number is always a bound value;
// rows that tie under an ORDER BY keep their stored order.
Statement companyInfo();
Statement keySystem(int system);
Statement patternsByPage(int system);  // ORDER BY PageNumber, Position
Statement patternsByLabel(int system); // ORDER BY Label
Statement doors(int system);
Statement departments(int system);
Statement keyUsers(int system);
Statement keyUnits(int system);
Statement allKeys(int system);
Statement userToUnits(int system);
Statement userToUnitsByKeyAndUnit(int system); // ORDER BY KeyID, UnitID
Statement userToUnitsByUser(int system);       // ORDER BY UserID

} // namespace brassmark::statements
