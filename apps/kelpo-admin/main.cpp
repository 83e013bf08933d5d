// kelpo-admin: creates the main database and the exchange template, adds
// institutes and users, sets a user's password and repairs what an
// interrupted write left. Passwords come from
// standard input, never the command line. Every refusal is one line on
// standard error: exit status 2 for a wrong command line, 1 for a failure.
#include "core/DatabaseNumber.h"
#include "core/KelpoAdmin.h"
#include "platform/FbError.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char* const kUsage =
    "usage: kelpo-admin create FILE [--institute N --name TEXT [--database D] [--other-database FILE ...]] | "
    "create-exchange-template FILE | "
    "add-institute FILE --id N --name TEXT | "
    "add-user FILE --institute N --name NAME --roles ROLE[,ROLE...] | set-password FILE --name NAME [--institute N] | "
    "repair FILE";

// A wrong command line: reported with exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string str(const QString& s)
{
    return s.toStdString();
}

// The options after FILE: each one of `allowed`, given once, with a value.
QMap<QString, QString> parseOptions(const QStringList& rest, const QStringList& allowed)
{
    QMap<QString, QString> out;
    for (int i = 0; i < rest.size(); ++i) {
        const QString& a = rest[i];
        if (!allowed.contains(a))
            throw UsageError("unexpected argument '" + str(a) + "'");
        if (out.contains(a))
            throw UsageError(str(a) + " is given twice");
        if (i + 1 >= rest.size())
            throw UsageError(str(a) + " needs a value");
        out.insert(a, rest[++i]);
    }
    return out;
}

// Every value of an option that may be given more than once, taken out of `rest`.
QStringList takeRepeated(QStringList& rest, const QString& name)
{
    QStringList values;
    for (int i = 0; i < rest.size();) {
        if (rest[i] != name) {
            ++i;
            continue;
        }
        if (i + 1 >= rest.size())
            throw UsageError(str(name) + " needs a value");
        values << rest[i + 1];
        rest.remove(i, 2);
    }
    return values;
}

QString required(const QMap<QString, QString>& options, const QString& name, const QString& command)
{
    if (!options.contains(name))
        throw UsageError(str(command) + " needs " + str(name));
    return options.value(name);
}

// A value of the command line that no database could take (a number out of
// its range, an empty name) is a wrong command line too.
template <class Check>
void commandLineValue(Check check)
{
    try {
        check();
    } catch (const UsageError&) {
        throw;
    } catch (const std::runtime_error& e) {
        throw UsageError(e.what());
    }
}

// One database named twice, by one name or by two names of one file.
void refuseTwice(const QStringList& databases, const QString& option)
{
    QSet<QPair<quint64, quint64>> files;
    QSet<QString> names;
    for (const QString& d : databases) {
        struct stat st {};
        const bool exists = ::stat(QFile::encodeName(d).constData(), &st) == 0;
        const QPair<quint64, quint64> file{quint64(st.st_dev), quint64(st.st_ino)};
        if (exists ? files.contains(file) : names.contains(d))
            throw UsageError(str(option) + " names the database " + str(d) + " twice");
        if (exists)
            files.insert(file);
        names.insert(d);
    }
}

int number(const QString& value, const QString& name)
{
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        throw UsageError(str(name) + " needs a number, not '" + str(value) + "'");
    return n;
}

// Role names separated by commas, blanks around each ignored.
QStringList roleList(const QString& value)
{
    QStringList out;
    for (const QString& r : value.split(QLatin1Char(',')))
        if (!r.trimmed().isEmpty())
            out << r.trimmed();
    return out;
}

// The password is one line of standard input (a terminal gives one line; a
// pipe or file is read to its end). A line break inside it, bytes that are
// not UTF-8 or more than fits are refused, never cut.
QString readPassword()
{
    const bool tty = isatty(STDIN_FILENO);
    termios old{};
    if (tty) {
        std::cerr << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &old);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const qsizetype limit = 4 * kelpo::KelpoAdmin::kMaxPasswordBytes;
    QByteArray raw;
    int sig = 0;
    for (;;) {
        sig = kelpo::TerminationSignals::waitReadable(STDIN_FILENO);
        if (sig)
            break;
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        raw.append(buf, n);
        if ((tty && raw.contains('\n')) || raw.size() > limit)
            break;
    }
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (sig)
        throw std::runtime_error(std::string("interrupted by ") + kelpo::TerminationSignals::name(sig));
    if (raw.size() > limit)
        throw std::runtime_error("the password is longer than "
                                 + std::to_string(kelpo::KelpoAdmin::kMaxPasswordBytes) + " bytes");
    // One line end closes the line; any other is part of the input.
    if (raw.endsWith('\n'))
        raw.chop(1);
    if (raw.endsWith('\r'))
        raw.chop(1);
    if (raw.contains('\n') || raw.contains('\r'))
        throw std::runtime_error("the password holds a line break; give it as one line");
    return kelpo::KelpoAdmin::decodeUtf8(raw, "the password");
}

int run(const QStringList& args)
{
    if (args.isEmpty()) {
        std::cerr << kUsage << "\n";
        return 2;
    }
    const QString cmd = args[0];
    static const QStringList commands{QStringLiteral("create"), QStringLiteral("create-exchange-template"),
                                      QStringLiteral("add-institute"), QStringLiteral("add-user"),
                                      QStringLiteral("set-password"), QStringLiteral("repair")};
    if (!commands.contains(cmd))
        throw UsageError("unknown command '" + str(cmd) + "'; run kelpo-admin alone for the usage");
    if (args.size() < 2 || args[1].startsWith(QLatin1String("--")))
        throw UsageError(str(cmd) + " needs the database file first");
    const QString file = args[1];
    QStringList rest = args.mid(2);

    if (cmd == QLatin1String("create")) {
        // The institute's other databases, whose numbers the new one must not take.
        const QStringList others = takeRepeated(rest, QStringLiteral("--other-database"));
        refuseTwice(others, QStringLiteral("--other-database"));
        const auto o = parseOptions(rest, {QStringLiteral("--institute"), QStringLiteral("--name"),
                                           QStringLiteral("--database")});
        const bool institute = o.contains(QStringLiteral("--institute")) || o.contains(QStringLiteral("--name"));
        if (!institute && (o.contains(QStringLiteral("--database")) || !others.isEmpty()))
            throw UsageError("--database and --other-database need --institute and --name");
        if (!institute) {
            kelpo::KelpoAdmin::createMainDatabase(file);
        } else {
            if (!o.contains(QStringLiteral("--institute")) || !o.contains(QStringLiteral("--name")))
                throw UsageError("create needs --institute and --name together");
            const int database = o.contains(QStringLiteral("--database"))
                                     ? number(o.value(QStringLiteral("--database")), QStringLiteral("--database"))
                                     : 0;
            const int institute = number(o.value(QStringLiteral("--institute")), QStringLiteral("--institute"));
            const QString name = o.value(QStringLiteral("--name"));
            commandLineValue([&] {
                kelpo::KelpoAdmin::checkInstitute(institute, name);
                kelpo::databasenumber::check(database);
            });
            kelpo::KelpoAdmin::createMainDatabase(file, institute, name, database, others);
        }
    } else if (cmd == QLatin1String("create-exchange-template")) {
        parseOptions(rest, {});
        kelpo::KelpoAdmin::createExchangeTemplate(file);
    } else if (cmd == QLatin1String("add-institute")) {
        const auto o = parseOptions(rest, {QStringLiteral("--id"), QStringLiteral("--name")});
        const int id = number(required(o, QStringLiteral("--id"), cmd), QStringLiteral("--id"));
        const QString name = required(o, QStringLiteral("--name"), cmd);
        commandLineValue([&] { kelpo::KelpoAdmin::checkInstitute(id, name); });
        kelpo::KelpoAdmin::addInstitute(file, id, name);
    } else if (cmd == QLatin1String("add-user")) {
        const auto o = parseOptions(rest, {QStringLiteral("--institute"), QStringLiteral("--name"),
                                           QStringLiteral("--roles")});
        const int institute = number(required(o, QStringLiteral("--institute"), cmd), QStringLiteral("--institute"));
        const QString name = required(o, QStringLiteral("--name"), cmd);
        const QStringList roles = roleList(required(o, QStringLiteral("--roles"), cmd));
        commandLineValue([&] {
            kelpo::KelpoAdmin::checkInstituteId(institute);
            kelpo::KelpoAdmin::validateUserName(name);
        });
        const int id = kelpo::KelpoAdmin::addUser(file, institute, name, readPassword(), roles);
        std::cout << "user " << str(name.trimmed()) << " has id " << id << "\n";
    } else if (cmd == QLatin1String("repair")) {
        parseOptions(rest, {});
        std::cout << str(kelpo::KelpoAdmin::repair(file)) << "\n";
    } else {
        const auto o = parseOptions(rest, {QStringLiteral("--name"), QStringLiteral("--institute")});
        const QString name = required(o, QStringLiteral("--name"), cmd);
        const int institute = o.contains(QStringLiteral("--institute"))
                                  ? number(o.value(QStringLiteral("--institute")), QStringLiteral("--institute"))
                                  : 0;
        commandLineValue([&] {
            if (o.contains(QStringLiteral("--institute")))
                kelpo::KelpoAdmin::checkInstituteId(institute);
            kelpo::KelpoAdmin::validateUserName(name);
        });
        kelpo::KelpoAdmin::setPassword(file, name, readPassword(), institute);
        std::cout << "new password set for user " << str(name.trimmed()) << "\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A create that SIGTERM, SIGINT or SIGHUP stops removes its temporary file first.
    kelpo::TerminationSignals::block();
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const UsageError& e) {
        std::cerr << "kelpo-admin: " << e.what() << "\n";
        return 2;
    } catch (const fb::Error& e) {
        std::cerr << "kelpo-admin: " << str(e.message().simplified()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kelpo-admin: " << QString::fromStdString(e.what()).simplified().toStdString() << "\n";
        return 1;
    }
}
