/*
 * Keeps one draft of a window's fields for each database, account and window, as a small JSON file
 * in an owner-only folder. fileOf hashes the three into the file name, so keep, find and remove
 * given the same three reach the same file, whatever the case of the account name. keep writes the
 * fields as name and text pairs plus a context list through QSaveFile, so a failed write leaves an
 * earlier draft in place. find reads them back and treats a file it cannot open, or one without
 * fields, as no draft.
 */
#include "platform/Drafts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <stdexcept>

namespace brassmark {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

DraftStore::DraftStore(QString folder, QString database)
    : folder_(std::move(folder)), database_(std::move(database)) {}

QString DraftStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/drafts");
}

// Account names are matched at log-on without regard to case, so their drafts are too. The
// name of the file tells nothing of the account, the window or the database.
QString DraftStore::fileOf(const QString& account, const QString& window) const {
    // The newlines keep the parts apart, so database "a" with account "bc" differs from "ab" with
    // "c"; case folding makes "AB" and "ab" share one file.
    const QString key =
        database_ + QLatin1Char('\n') + account.toCaseFolded() + QLatin1Char('\n') + window;
    return folder_ + QLatin1Char('/') +
           QString::fromLatin1(
               QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".draft");
}

void DraftStore::keep(const QString& account, const QString& window, const Draft& draft) const {
    // The folder is made and limited to its owner before every write; either failure throws, and
    // nothing is written.
    if (!QDir().mkpath(folder_) ||
        !QFile::setPermissions(folder_, kOwnerOnly | QFileDevice::ExeOwner))
        throw std::runtime_error("the drafts folder cannot be made");
    QJsonArray fields;
    for (const auto& [name, text] : draft.fields)
        fields.append(QJsonArray{name, text});
    const QJsonObject content{
        {QStringLiteral("fields"), fields},
        {QStringLiteral("context"), QJsonArray::fromStringList(draft.context)}};
    QSaveFile file(fileOf(account, window));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(QJsonDocument(content).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        throw std::runtime_error("the draft cannot be written");
}

std::optional<Draft> DraftStore::find(const QString& account, const QString& window) const {
    QFile file(fileOf(account, window));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that is not JSON gives an empty object, so it ends as no fields and no draft.
    const QJsonObject content = QJsonDocument::fromJson(file.readAll()).object();
    Draft draft;
    for (const QJsonValue& field : content.value(QStringLiteral("fields")).toArray()) {
        const QJsonArray pair = field.toArray();
        // Entries that are not a pair of two are skipped.
        if (pair.size() == 2)
            draft.fields.append({pair.at(0).toString(), pair.at(1).toString()});
    }
    for (const QJsonValue& part : content.value(QStringLiteral("context")).toArray())
        draft.context << part.toString();
    if (draft.fields.isEmpty())
        return std::nullopt;
    return draft;
}

void DraftStore::remove(const QString& account, const QString& window) const {
    // A missing file is no error: the result of remove is not used.
    QFile::remove(fileOf(account, window));
}

} // namespace brassmark
