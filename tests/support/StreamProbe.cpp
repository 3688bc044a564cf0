/*
 * Runs ffprobe as a child process and parses what it prints into a JSON object.
 */
#include "support/StreamProbe.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include "support/TestSupport.h"

namespace tw::test {

QJsonObject ProbeStream(const QString& url) {
  QProcess p;
  p.start(QStringLiteral("ffprobe"),
          {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
           QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), url});
  // A failed start also ends in NotRunning, so it does not use up the 30 seconds.
  EXPECT_TRUE(WaitUntil([&] { return p.state() == QProcess::NotRunning; }, 30000));
  const QJsonObject probe = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  // EXPECT does not stop the test, so the caller still receives the empty object.
  EXPECT_FALSE(probe.isEmpty()) << p.readAllStandardError().toStdString();
  return probe;
}

}  // namespace tw::test
