/*
 * Runs fbstat on one table and reads the index names and node counts out of its text output.
 * Standard error is merged in, so the engine's own message shows up in the test failure.
 */
#include "tests/support/IndexNodes.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testsupport {

QMap<QString, int> indexNodes(const QString& file, const QString& table, const QString& password)
{
    QProcess stat;
    stat.setProcessChannelMode(QProcess::MergedChannels);
    if (!password.isEmpty()) {
        // Kept off the command line, where every user could read it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ISC_PASSWORD"), password);
        stat.setProcessEnvironment(env);
    }
    stat.start(QStringLiteral("fbstat"), {"-i", "-t", table, "-user", "KELPO_ADMIN", file});
    // False after two minutes or when fbstat did not start; the output read so far is still parsed
    // and shown.
    const bool done = stat.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(stat.readAll());
    QMap<QString, int> nodes;
    // "Index A (0)", then on the next line "Root page: 9, depth: 1, leaf buckets: 1, nodes: 3",
    // gives A -> 3; the \s+ spans the line break.
    static const QRegularExpression index(
        QStringLiteral(R"(Index (\S+) \(\d+\)\s+Root page: \d+, depth: \d+, leaf buckets: \d+, nodes: (\d+))"));
    for (auto it = index.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        nodes.insert(m.captured(1), m.captured(2).toInt());
    }
    EXPECT_TRUE(done && !nodes.isEmpty()) << out.toStdString();
    return nodes;
}

} // namespace testsupport
