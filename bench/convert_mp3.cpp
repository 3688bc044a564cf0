// The conversion worker's body on one file, for bench/convert_mp3.sh: decode, encode to a
// constant-bitrate MP3 without the bit reservoir, copy the tags; exactly what the page's
// worker thread runs, here on the main thread of a bare process.
//
// Usage: bench_convert_mp3 SOURCE OUTPUT [KBPS]
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <atomic>

#include "convert/Mp3ConversionJob.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  QTextStream err(stderr);
  if (args.size() < 3) {
    err << "usage: bench_convert_mp3 SOURCE OUTPUT [KBPS]\n";
    return 2;
  }
  tw::Mp3ConversionJob::Request request;
  request.source = args[1];
  request.output = args[2];
  request.kbps = args.size() > 3 ? args[3].toInt() : 192;
  const auto container = tw::Mp3ConversionJob::ContainerFor(request.source);
  if (!container) {
    err << "not a type the converter takes: " << request.source << "\n";
    return 2;
  }
  request.container = *container;
  QFile::remove(request.output);
  const auto result = tw::Mp3ConversionJob::Run(request, {}, [](int) {});
  if (result.outcome != tw::Mp3ConversionJob::Outcome::kDone) {
    err << "failed: " << result.error << "\n";
    return 1;
  }
  return 0;
}
