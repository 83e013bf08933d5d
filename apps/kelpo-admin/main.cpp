// kelpo-admin: creates the main database and the exchange template, and adds
// institutes and users. Passwords come from standard input, never the command line.
#include "core/KelpoAdmin.h"
#include "platform/FbError.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>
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
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << "\n";
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

} // namespace

int main(int argc, char** argv)
{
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
