#include "core/KelpoAdmin.h"

#include "core/PasswordCheck.h"
#include "core/SqlScript.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace kelpo {

namespace {

QString readResource(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing schema resource " + name.toStdString());
    return QString::fromUtf8(f.readAll());
}

fb::ConnectParams paramsFor(const QString& file)
{
    fb::ConnectParams p;
    p.database = file;
    p.user = adminUser();
    p.password = adminPassword();
    p.charset = QStringLiteral("UTF8");
    return p;
}

// The embedded engine opens a database for one process at a time; another
// holder shows as a failed lock with the engine's "incompatible" text.
bool databaseInUse(const fb::Error& e)
{
    return e.message().contains(QLatin1String("\"lock\" operation")) ||
           e.message().contains(QLatin1String("incompatible with current"));
}

// Attaches with the administrator login; the usual refusals come back in words.
void attachTo(fb::Attachment& att, const QString& file)
{
    try {
        att.attach(paramsFor(file));
    } catch (const fb::Error& e) {
        if (databaseInUse(e))
            throw std::runtime_error("the database " + file.toStdString() +
                                     " is in use by another program (Pkelpo or Kelpo_Exchange); close it and try again");
        if (!file.contains(QLatin1Char(':')) && !QFileInfo::exists(file))
            throw std::runtime_error("there is no database " + file.toStdString());
        throw;
    }
}

// The database's own institute becomes `institute` in place of the demo one.
void setLocalInstitute(fb::Attachment& att, int institute, const QString& name)
{
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("DELETE FROM UM_0500_INSTITUTE WHERE UM_0501_IID IN (SELECT ZRI_INSTITUTE FROM ZRINFO) "
                             "OR UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    st.setSql(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) VALUES (:ID, :NAME)"));
    st.setParam(QStringLiteral("ID"), institute);
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    st.setSql(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    tr.commit();
}

void checkInstitute(int id, const QString& name)
{
    if (id <= 0)
        throw std::runtime_error("the institute id must be a positive number");
    if (name.trimmed().isEmpty())
        throw std::runtime_error("the institute name must not be empty");
}

void createFrom(const QString& file, bool seed, int institute = 0, const QString& instituteName = QString())
{
    if (QFileInfo::exists(file))
        throw std::runtime_error("file exists already: " + file.toStdString());
    QDir().mkpath(QFileInfo(file).absolutePath());
    fb::Attachment att;
    att.create(paramsFor(file));
    try {
        for (const QString& s : KelpoAdmin::schemaScripts())
            KelpoAdmin::applyScript(att, readResource(s));
        if (seed)
            for (const QString& s : KelpoAdmin::demoSeedScripts())
                KelpoAdmin::applyScript(att, readResource(s));
        if (institute > 0)
            setLocalInstitute(att, institute, instituteName);
        att.disconnect();
    } catch (...) {
        // Leave no half-made database behind.
        try {
            att.drop();
        } catch (...) {
        }
        throw;
    }
}

} // namespace

QStringList KelpoAdmin::schemaScripts()
{
    QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        if (!n.startsWith(QLatin1String("9")))
            out << QStringLiteral(":/schema/") + n;
    return out;
}

QStringList KelpoAdmin::demoSeedScripts()
{
    // Seed files start with "9" and apply in name order after the schema.
    QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("9*.sql")}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QString& n : names)
        out << QStringLiteral(":/schema/") + n;
    return out;
}

void KelpoAdmin::applyScript(fb::Attachment& att, const QString& script)
{
    for (const QString& stmt : splitSqlScript(script)) {
        try {
            att.executeImmediate(stmt);
        } catch (const fb::Error& e) {
            throw fb::Error(e.message() + QStringLiteral("\nin: ") + stmt.left(200), e.sqlcode(), e.gdscode());
        }
    }
}

void KelpoAdmin::createMainDatabase(const QString& file, bool withDemoSeed)
{
    createFrom(file, withDemoSeed);
}

void KelpoAdmin::createMainDatabase(const QString& file, int institute, const QString& instituteName)
{
    checkInstitute(institute, instituteName);
    createFrom(file, true, institute, instituteName);
}

void KelpoAdmin::createExchangeTemplate(const QString& file)
{
    createFrom(file, false);
}

void KelpoAdmin::addInstitute(const QString& file, int id, const QString& name)
{
    checkInstitute(id, name);
    fb::Attachment att;
    attachTo(att, file);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT UM_0502_INSTITUTE FROM UM_0500_INSTITUTE WHERE UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
    if (st.fetch())
        throw std::runtime_error("an institute " + std::to_string(id) + " exists already (" +
                                 st.text(0).toStdString() + ")");
    st.setSql(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) VALUES (:ID, :NAME)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    tr.commit();
}

int KelpoAdmin::addUser(const QString& file, int institute, const QString& name, const QString& password,
                        const QStringList& roles)
{
    if (name.trimmed().isEmpty())
        throw std::runtime_error("the user name must not be empty");
    if (password.isEmpty())
        throw std::runtime_error("the password must not be empty");
    fb::Attachment att;
    attachTo(att, file);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);

    st.setSql(QStringLiteral("SELECT COUNT(*) FROM UM_0500_INSTITUTE WHERE UM_0501_IID = :ID"));
    st.setParam(QStringLiteral("ID"), institute);
    st.execute();
    st.fetch();
    if (st.value(0).toInt() == 0)
        throw std::runtime_error("no institute " + std::to_string(institute));

    st.setSql(QStringLiteral("SELECT COUNT(*) FROM UM_0700_USERS WHERE UM_0711_USERNAME = :NAME"));
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    st.fetch();
    if (st.value(0).toInt() > 0)
        throw std::runtime_error("a user " + name.toStdString() + " exists already");

    QStringList validRoles;
    st.setSql(QStringLiteral("SELECT DISTINCT ROLENAME FROM ROLES ORDER BY ROLENAME"));
    st.execute();
    while (st.fetch())
        validRoles << st.text(0);
    for (const QString& role : roles)
        if (!validRoles.contains(role))
            throw std::runtime_error("no role " + role.toStdString() + "; the roles are: " +
                                     validRoles.join(QStringLiteral(", ")).toStdString());

    st.setSql(QStringLiteral("SELECT COALESCE(MAX(UM_0701_USERID), 0) + 1 FROM UM_0700_USERS"));
    st.execute();
    st.fetch();
    const int id = st.value(0).toInt();

    const QByteArray salt = randomSalt();
    st.setSql(QStringLiteral(
        "INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, UM_0712_UPPERUSERNAME, "
        "UM_0720_USERPASSWORD, UM_0721_PASSWORDSALT) VALUES (:ID, :INST, :NAME, :UPPER, :PW, :SALT)"));
    st.setParam(QStringLiteral("ID"), id);
    st.setParam(QStringLiteral("INST"), institute);
    st.setParam(QStringLiteral("NAME"), name);
    st.setParam(QStringLiteral("UPPER"), name.toUpper());
    st.setParam(QStringLiteral("PW"), passwordCheckValue(salt, password));
    st.setParam(QStringLiteral("SALT"), QString::fromLatin1(salt.toBase64()));
    st.execute();

    st.setSql(QStringLiteral("INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES (:U, :R)"));
    for (const QString& role : roles) {
        st.setParam(QStringLiteral("U"), name);
        st.setParam(QStringLiteral("R"), role);
        st.execute();
    }
    tr.commit();
    return id;
}

void KelpoAdmin::setPassword(const QString& file, const QString& name, const QString& password)
{
    if (password.isEmpty())
        throw std::runtime_error("the password must not be empty");
    fb::Attachment att;
    attachTo(att, file);
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    const QByteArray salt = randomSalt();
    st.setSql(QStringLiteral("UPDATE UM_0700_USERS SET UM_0720_USERPASSWORD = :PW, UM_0721_PASSWORDSALT = :SALT "
                             "WHERE UM_0711_USERNAME = :NAME"));
    st.setParam(QStringLiteral("PW"), passwordCheckValue(salt, password));
    st.setParam(QStringLiteral("SALT"), QString::fromLatin1(salt.toBase64()));
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    if (st.rowsAffected() == 0)
        throw std::runtime_error("no user " + name.toStdString());
    tr.commit();
}

} // namespace kelpo
