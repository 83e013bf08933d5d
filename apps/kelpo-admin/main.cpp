// kelpo-admin: creates the main database and the exchange template, and adds
// institutes and users. Passwords come from standard input, never the command line.
#include "core/KelpoAdmin.h"
#include "platform/FbError.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <termios.h>
#include <unistd.h>

namespace {

int usage()
{
    std::cerr << "usage: kelpo-admin create FILE | create-exchange-template FILE | "
                 "add-institute FILE --id N --name TEXT | "
                 "add-user FILE --institute N --name NAME --roles ROLE[,ROLE...]\n";
    return 2;
}

QString option(const QStringList& args, const QString& name, bool& ok)
{
    const int i = int(args.indexOf(name));
    if (i < 0 || i + 1 >= args.size()) {
        ok = false;
        return QString();
    }
    return args[i + 1];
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

} // namespace

int main(int argc, char** argv)
{
    // A create that SIGTERM, SIGINT or SIGHUP stops removes its temporary file first.
    kelpo::TerminationSignals::block();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString cmd = args[0];
    const QString file = args[1];
    try {
        bool ok = true;
        if (cmd == QLatin1String("create")) {
            kelpo::KelpoAdmin::createMainDatabase(file);
        } else if (cmd == QLatin1String("create-exchange-template")) {
            kelpo::KelpoAdmin::createExchangeTemplate(file);
        } else if (cmd == QLatin1String("add-institute")) {
            const QString id = option(args, QStringLiteral("--id"), ok);
            const QString name = option(args, QStringLiteral("--name"), ok);
            bool num = false;
            const int n = id.toInt(&num);
            if (!ok || !num)
                return usage();
            kelpo::KelpoAdmin::addInstitute(file, n, name);
        } else if (cmd == QLatin1String("add-user")) {
            const QString inst = option(args, QStringLiteral("--institute"), ok);
            const QString name = option(args, QStringLiteral("--name"), ok);
            const QString roles = option(args, QStringLiteral("--roles"), ok);
            bool num = false;
            const int n = inst.toInt(&num);
            if (!ok || !num)
                return usage();
            const int id = kelpo::KelpoAdmin::addUser(file, n, name, readPassword(),
                                                      roles.split(QLatin1Char(','), Qt::SkipEmptyParts));
            std::cout << "user " << name.toStdString() << " has id " << id << "\n";
        } else {
            return usage();
        }
    } catch (const fb::Error& e) {
        std::cerr << "kelpo-admin: " << e.message().simplified().toStdString() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "kelpo-admin: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
