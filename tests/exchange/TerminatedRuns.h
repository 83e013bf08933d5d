#pragma once
// A logout's SIGTERM sent to the exchange program in a process of its own
// while it copies or deletes a series of many readings.
#include "tests/exchange/ClientFormFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace xtest {

inline constexpr int kMid = 4711;
inline constexpr int kReadings = 300000;

inline QStringList entries(const QString& folder)
{
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

inline void addReadings(const QString& db)
{
    ddl(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO ST_11100 VALUES (%2, 1, 1000 + :I, 1, NULL, DATE '2024-03-01', "
                           "DATEADD(:I * 100 MILLISECOND TO TIMESTAMP '2024-03-01 22:10:00'), 3, 'More', "
                           "7, 0.1, 20, 1, 20, 1); I = I + 1; END END")
                .arg(kReadings)
                .arg(kMid));
}

// The program at `site` runs the command on series kMid and is sent SIGTERM
// once it has copied a thousand of the series' readings, or deleted its first
// block of them. It ends within 2 s on a quiet machine, as at any other
// moment; the time it took is printed, and the deadline asserted is one that
// load cannot reach.
inline void terminatedWhileCopying(const Site& site, const char* command)
{
    QProcess p;
    startExchangeWindow(p, site, command, kMid, {QStringLiteral("hold")});
    QByteArray out;
    while (!out.contains("copying") && p.waitForReadyRead(120000))
        out += p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("copying")) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    QElapsedTimer t;
    t.start();
    if (!p.waitForFinished(300000))
        p.kill();
    const qint64 took = t.elapsed();
    out += p.readAllStandardOutput();
    EXPECT_FALSE(out.contains("deleted after the request")) << "no block of readings after the request";
    std::printf("%s ended %lld ms after SIGTERM\n", command, qlonglong(took));
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_LT(took, 10000) << "ended after " << took << " ms";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << said.toStdString();
    // Told to end, the program reports no failure.
    EXPECT_FALSE(said.contains(QStringLiteral("failed"))) << said.toStdString();
}

} // namespace xtest
