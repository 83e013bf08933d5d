#pragma once
// The CAS number of a material as its edit shows it ("13463-67-7"):
// the front group of two to seven digits, two digits and the check digit.
#include <QString>

namespace kelpo {

struct CasNumber {
    enum class State { Empty, Complete, Incomplete };
    State state = State::Empty;
    QString text; // "front-two-check" when complete, else empty
};

// Reads the edit's shown text (blanks '_' or ' ' where nothing is typed, as older
// masked forms wrote).
// Digits typed in one run without the dashes are read from the right: the
// last is the check digit, the two before it the middle group, the rest the
// front group. Any other number with a missing digit is incomplete.
CasNumber readCasNumber(const QString& shown);

} // namespace kelpo
