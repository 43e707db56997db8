#pragma once

namespace brassmark {

// The seven permission flags of an account.
struct Permissions {
    bool createSystem = false;
    bool readPrintPinning = false;
    bool issueKeys = false;
    bool addEditProgramUsers = false;
    bool addEditKeyUsers = false;
    bool alterKeyInformation = false;
    bool runReports = false;

    static Permissions all() { return {true, true, true, true, true, true, true}; }
    bool operator==(const Permissions&) const = default;
};

} // namespace brassmark
