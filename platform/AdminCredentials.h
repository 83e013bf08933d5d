#pragma once
// The administrator login of the installation. Never compiled in, logged or
// shown: the password comes from KELPO_ADMIN_PASSWORD or from a file that
// only its owner can read (~/.config/kelpo/admin-password).
#include <QString>

namespace kelpo {

QString adminUser();
QString adminPassword();
// Where adminUser() and adminPassword() come from, in words for a message
// that helps to mend a refused login (never the password itself).
QString adminUserSource();
QString adminPasswordSource();

} // namespace kelpo
