// The CSV reader of schedule imports: any bytes are read or refused with a line number, never a
// crash; a table it reads is written back by the exporter's own writer and read again unchanged.
#include "FuzzSupport.h"
#include "store/Csv.h"

using namespace brassmark;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CsvTable table;
    try {
        table = readCsv(fuzz::bytesOf(data, size));
    } catch (const CsvError& error) {
        fuzz::require(error.line >= 1, "a refusal names a line");
        return 0;
    }
    QString written = csvLine(table.header);
    for (const CsvRow& row : table.rows) {
        fuzz::require(row.fields.size() == table.header.size(), "rows as wide as the header");
        written += csvLine(row.fields);
    }
    try {
        const CsvTable again = readCsv(written.toUtf8());
        fuzz::require(again.header == table.header, "the header reads back unchanged");
        fuzz::require(again.rows.size() == table.rows.size(), "every row reads back");
        for (size_t i = 0; i < table.rows.size(); ++i)
            fuzz::require(again.rows[i].fields == table.rows[i].fields, "fields read back");
    } catch (const CsvError&) {
        fuzz::require(false, "what the writer wrote is read back");
    }
    return 0;
}
