#pragma once
// The texts of the exchange window's messages and its failure box.
#include <QString>

namespace exchange {

// Text n of the window's message group; empty when there is none.
QString text90(int n);
// A failure: the error picture and one button.
void report(const QString& text);

} // namespace exchange
