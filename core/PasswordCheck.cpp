/*
 * Turns a salt and a password into a Base64 check value and draws new salts from the system's
 * random generator; both value functions end in the same hash.
 */
#include "core/PasswordCheck.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kelpo {

QString passwordCheckValue(const QByteArray& salt, const QString& password)
{
    QByteArray data = salt;
    data.reserve(salt.size() + password.size() * 2);
    for (QChar c : password) {
        const char16_t u = c.unicode();
        // Low byte first: the euro sign (0x20AC) adds AC, then 20.
        data.append(char(u & 0xFF));
        data.append(char(u >> 8));
    }
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64());
}

QString passwordCheckValueB64(const QString& saltBase64, const QString& password)
{
    return passwordCheckValue(QByteArray::fromBase64(saltBase64.toLatin1()), password);
}

QByteArray randomSalt(int bytes)
{
    QByteArray salt(bytes, Qt::Uninitialized);
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < bytes; ++i)
        salt[i] = char(gen->bounded(256));
    return salt;
}

} // namespace kelpo
