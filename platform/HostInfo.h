#pragma once
// This computer's name and IPv4 address, the program folder, the user's
// temporary folder and the system's language.
#include <QChar>
#include <QString>
#include <functional>

namespace kelpo {

// The first IPv4 address the host name resolves to, dotted; empty on failure.
QString localIPv4Address();
// Tests replace the look-up; an empty function restores the real one.
void setLocalAddressProvider(std::function<QString()> provider);

// The folder of the program file, or KELPO_HOME when set; no trailing "/".
QString programFolder();

// The English name of the system's language ("German"); "C" for the plain
// C locale.
QString systemLanguageName();

// The decimal separator of that language ("," for German, "." for English),
// from the default locale, which is the system's unless a test sets another.
QChar systemDecimalSeparator();

} // namespace kelpo
