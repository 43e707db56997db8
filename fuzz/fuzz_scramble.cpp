// The scramble of stored cuts and legacy passwords, both ways: any stored bytes unscramble
// without a crash, and any text that scrambles unscrambles to itself.
#include "FuzzSupport.h"
#include "store/Errors.h"
#include "store/Scramble.h"

using namespace brassmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString stored = unscrambleText(bytes);
    fuzz::require(stored.size() == bytes.size(), "one character per stored code");

    // The same bytes read as text the user typed.
    const QString typed = QString::fromUtf8(bytes);
    try {
        const QByteArray scrambled = scrambleText(typed);
        fuzz::require(unscrambleText(scrambled) == typed, "scrambled text comes back");
    } catch (const ScrambleError&) {
    }
    return 0;
}
