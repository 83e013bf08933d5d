#include "tests/support/IndexNodes.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace testsupport {

QMap<QString, int> indexNodes(const QString& file, const QString& table)
{
    QProcess stat;
    stat.setProcessChannelMode(QProcess::MergedChannels);
    stat.start(QStringLiteral("fbstat"), {"-i", "-t", table, "-user", "KELPO_ADMIN", file});
    const bool done = stat.waitForFinished(120000);
    const QString out = QString::fromLocal8Bit(stat.readAll());
    QMap<QString, int> nodes;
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
