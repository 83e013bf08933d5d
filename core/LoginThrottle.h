#pragma once
// Wrong passwords in a row for one user name slow the next try of that name
// down, as login windows do: each failure in a row starts a longer wait,
// and a success ends the run. Names that differ only in blanks or case are
// one name. The delays can be given, so that tests need not wait.
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <functional>

namespace kelpo {

class LoginThrottle {
public:
    // The wait in milliseconds after the n-th wrong password in a row (n >= 1).
    using Delay = std::function<int(int failuresInARow)>;

    LoginThrottle() = default;
    explicit LoginThrottle(Delay delay) : delay_(std::move(delay)) {}
    void setDelay(Delay delay) { delay_ = std::move(delay); }

    // 1 s after the first wrong password, doubled with each further one, at most 30 s.
    static int standardDelay(int failuresInARow);

    // Milliseconds until a try for this name is taken again; 0: now.
    qint64 waitLeft(const QString& name) const;
    int failuresInARow(const QString& name) const;
    // A wrong password for this name: the wait it starts, in milliseconds.
    int failed(const QString& name);
    // The right password: the run of this name ends.
    void succeeded(const QString& name);

private:
    struct Run {
        int failures = 0;
        QDeadlineTimer until;
    };
    QHash<QString, Run> runs_;
    Delay delay_ = standardDelay;
};

} // namespace kelpo
