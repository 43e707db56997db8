// The database opener: any bytes as a database file are opened (when they are one of ours) or
// refused with a message naming the file, never a crash; a refused file is left as it was.
#include "FuzzSupport.h"
#include "store/Database.h"
#include "store/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace brassmark;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KeySystem.mdb"));
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QFile::remove(path);
    for (const char* side : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(side));
    {
        QFile file(path);
        fuzz::require(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(),
                      "the input file is written");
    }
    try {
        OpenOptions options;
        options.busyTimeoutMs = 0;
        const Database db = openTheDatabase(path, options);
    } catch (const DatabaseError& error) {
        fuzz::require(!error.message().isEmpty(), "a refusal says why");
        QFile file(path);
        fuzz::require(file.open(QIODevice::ReadOnly) && file.readAll() == bytes,
                      "a refused file is unchanged");
    }
    return 0;
}
