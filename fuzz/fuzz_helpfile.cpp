// The help file parser: any text gives a document (perhaps empty), never a crash, and every
// keyword of its index points at topics in order.
#include "FuzzSupport.h"
#include "platform/Help.h"

using namespace brassmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HelpDocument document = parseHelpText(QString::fromUtf8(fuzz::bytesOf(data, size)));
    for (const HelpTopic& topic : document.topics)
        fuzz::require(document.topic(topic.context) != nullptr, "each topic is found by number");
    for (qsizetype i = 1; i < document.index.size(); ++i)
        fuzz::require(document.index[i - 1].keyword.compare(document.index[i].keyword,
                                                            Qt::CaseInsensitive) <= 0,
                      "the index is sorted");
    return 0;
}
