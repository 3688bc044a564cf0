#pragma once

#include <QJsonObject>
#include <QString>

namespace tw::test {

// ffprobe as a listener of an HTTP stream (its format and streams as JSON). The test's event
// loop runs while it listens, so a station in the same process goes on serving; an empty
// answer fails the test with ffprobe's own words.
QJsonObject ProbeStream(const QString& url);

}  // namespace tw::test
