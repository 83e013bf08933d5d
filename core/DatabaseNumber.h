#pragma once
// The number of a main database among the databases of its institute. Each
// database of an institute gives its users ids of a range of its own, and
// the products they make carry the user's id: two databases of one
// institute that exchange series never give one id to two products.
// Number 0 is the institute's first database, and every database made
// before databases were numbered.
#include <QString>

namespace fb {
class Attachment;
class Statement;
}

namespace kelpo::databasenumber {

// Numbers 0 to 9.
inline constexpr int kLimit = 10;
// A user id is the institute times 100000 plus a running number; the
// running numbers of database n lie in [n * this + 1, n * this + this - 1].
inline constexpr int kUsersPerDatabase = 10000;

inline int firstRunning(int number) { return number * kUsersPerDatabase + 1; }
inline int lastRunning(int number) { return number * kUsersPerDatabase + kUsersPerDatabase - 1; }
// The database number whose range holds a user's running number.
inline int ofRunning(int running) { return running / kUsersPerDatabase; }

// The last two digits of a user id are the user's part of the measurement
// numbers the user makes. The parts are divided between the numbers by
// their tens digit, so that no two databases of an institute hand out one
// part: database 0 has 01 to 09, database n (1 to 9) n0 to n9.
inline int firstUserPart(int number) { return number == 0 ? 1 : number * 10; }
inline int lastUserPart(int number) { return number * 10 + 9; }
inline bool holdsUserPart(int number, int part) { return part >= firstUserPart(number) && part <= lastUserPart(number); }

// The number of the database whose range holds a user id of the institute
// (institute times 100000 plus a running number); -1 for an id outside the
// institute's ids.
int ofUser(qint64 userId, int institute);

// Throws std::runtime_error naming the number unless it is 0 to 9.
void check(int number);

// The stored number; 0 for a database that stores none. `st` runs in the
// caller's transaction. Throws fb::Error.
int read(fb::Statement& st);

// Stores the number (the table is made where it is missing); committed.
void store(fb::Attachment& att, int number);

} // namespace kelpo::databasenumber
