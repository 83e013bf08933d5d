/*
 * Makes test databases in temporary folders and points the global NDM at one of them. Building the
 * schema is done once per process and seed choice; each TestDatabase then gets its own file copy,
 * so tests cannot see each other's changes.
 */
#include "tests/support/TestDatabase.h"

#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"

#include <QFile>
#include <map>
#include <memory>
#include <stdexcept>

namespace testsupport {

namespace {

struct Template {
    QTemporaryDir dir;
    QString path;
};

const QString& templateFor(bool withSeed)
{
    // One template with the seed and one without, each made on first use; their folders last until
    // the process ends.
    static std::map<bool, std::unique_ptr<Template>> made;
    auto& t = made[withSeed];
    if (!t) {
        t = std::make_unique<Template>();
        t->path = t->dir.path() + QStringLiteral("/template.fdb");
        kelpo::KelpoAdmin::createMainDatabase(t->path, withSeed);
    }
    return t->path;
}

} // namespace

TestDatabase::TestDatabase(bool withSeed)
{
    path_ = dir_.path() + QStringLiteral("/kelpo.fdb");
    if (!QFile::copy(templateFor(withSeed), path_))
        throw std::runtime_error("cannot copy the template database");
    QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
}

EmptyDatabase::EmptyDatabase()
{
    path_ = dir_.path() + QStringLiteral("/empty.fdb");
    fb::Attachment att;
    fb::ConnectParams p{path_, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
    att.create(p);
    att.disconnect();
}

void connectNdm(const QString& path)
{
    if (!NDM)
        NDM = new TNDM;
    // An NDM left connected by an earlier test lets go of its database before the parameters
    // change.
    NDM->disconnect();
    fb::ConnectParams p{path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
    NDM->IBDb1.setParams(p);
    NDM->IBDb1.connect();
}

void disconnectNdm()
{
    if (NDM)
        NDM->disconnect();
}

} // namespace testsupport
