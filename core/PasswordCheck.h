#pragma once
// The login's salted check value: Base64 of MD5 over the salt bytes followed
// by the password as UTF-16LE (no byte-order mark, no terminator).
#include <QByteArray>
#include <QString>

namespace kelpo {

QString passwordCheckValue(const QByteArray& salt, const QString& password);
// Same, with the salt given as its stored Base64 text.
QString passwordCheckValueB64(const QString& saltBase64, const QString& password);
QByteArray randomSalt(int bytes = 16);

} // namespace kelpo
