#pragma once
// Failures show texts, not their bytes. Declared where gtest's printer finds
// them by argument lookup (the global namespace, like QString's).
#include <QString>
#include <QStringList>

#include <ostream>

void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QStringList& l, std::ostream* os);
