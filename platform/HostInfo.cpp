/*
 * Asks the system anew at each call for address, folder and language; only the replacement look-up
 * is kept between calls.
 */
#include "platform/HostInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

namespace kelpo {

namespace {
std::function<QString()>& provider()
{
    static std::function<QString()> p;
    return p;
}
} // namespace

QString localIPv4Address()
{
    if (provider())
        return provider()();
    // A truncated name may come back unterminated; the last byte, kept out of gethostname's reach,
    // stays zero.
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        return QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || !res)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    const auto* sa = reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    const bool ok = inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text) != nullptr;
    // sa points into this list, so the text is made before the list is freed.
    freeaddrinfo(res);
    return ok ? QString::fromLatin1(text) : QString();
}

void setLocalAddressProvider(std::function<QString()> p)
{
    provider() = std::move(p);
}

QString programFolder()
{
    const QString home = qEnvironmentVariable("KELPO_HOME");
    QString dir = home.isEmpty() ? QCoreApplication::applicationDirPath() : home;
    // A relative KELPO_HOME is resolved against the current directory.
    dir = QDir::cleanPath(QDir(dir).absolutePath());
    return dir;
}

QString systemLanguageName()
{
    return QLocale::languageToString(QLocale::system().language());
}

QChar systemDecimalSeparator()
{
    // Built from the language alone, without the territory: a de_CH default gives the comma of
    // German.
    const QString point = QLocale(QLocale().language()).decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

} // namespace kelpo
