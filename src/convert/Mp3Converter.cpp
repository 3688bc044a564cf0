/*
 * Runs one conversion at a time and shows its course. Start checks the fields, picks a free output
 * path, copies the settings into a request and hands it to the worker. The worker posts Progress
 * and Completed to the main thread with the job's number, and a call whose number is no longer
 * job_ is dropped. Completed runs the after-action, adds the playlist entry and emits Finished.
 */
#include "convert/Mp3Converter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "platform/system/LocalPath.h"
#include "playlist/Playlist.h"
#include "station/OperatorPrompt.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Free names are tried up to "(9999)"; a folder fuller than that gets no output.
constexpr int kMaxCopies = 9999;

const QString kRefused =
    u"Этот тип файла не конвертируется. Выберите файл MP3, WAV, WMA, OGG или FLAC."_s;

}  // namespace

// Keep these patterns in step with ContainerFor and with the types kRefused names: Start goes by
// ContainerFor, whatever the dialog offers.
const QString Mp3Converter::kSourceFilter =
    u"Аудио файлы (*.mp3 *.wav *.wma *.ogg *.flac);;MP3 (*.mp3);;WAV (*.wav);;WMA (*.wma);;"
    u"OGG (*.ogg);;FLAC (*.flac)"_s;

Mp3Converter::Mp3Converter(Playlist& playlist, OperatorPrompt& prompt, QObject* parent)
    : QObject(parent), playlist_(playlist), prompt_(prompt) {
  Options.OutputFolder.Set(DefaultOutputFolder());
}

Mp3Converter::~Mp3Converter() {
  // The worker's lambda uses this and back_, so the thread must have ended before either is
  // destroyed.
  worker_.Stop();
}

// Drops the last extension alone: "a.b.flac" gives "a.b.mp3".
QString Mp3Converter::OutputPathFor(const QString& source, const QString& folder) {
  return QDir(folder).filePath(QFileInfo(source).completeBaseName() + u".mp3"_s);
}

QString Mp3Converter::FreePath(const QString& path) {
  // Exists() also sees a link, broken or not: nothing found there is ever replaced.
  const auto taken = [](const QString& p) { return LocalPath::Exists(p); };
  if (!taken(path)) {
    return path;
  }
  const QFileInfo info(path);
  const QDir dir = info.dir();
  const QString base = info.completeBaseName();
  for (int n = 2; n <= kMaxCopies; ++n) {
    // arg() fills in the literal alone, before base is joined to it, so a "%1" in the file's own
    // name stays as it is.
    const QString candidate = dir.filePath(base + u" (%1).mp3"_s.arg(n));
    if (!taken(candidate)) {
      return candidate;
    }
  }
  return {};
}

QString Mp3Converter::DefaultOutputFolder() {
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  if (!music.isEmpty() && LocalPath::IsFolder(music)) {
    return music;
  }
  return QDir::homePath();
}

void Mp3Converter::Fill(const QString& path) {
  if (path.isEmpty()) {
    return;
  }
  Options.SourceFile.Set(path);
  emit PageRequested();
}

void Mp3Converter::ChooseSource() {
  const QString file = prompt_.OpenFileName(QString(), kSourceFilter);
  if (!file.isEmpty()) {
    Options.SourceFile.Set(file);
  }
}

void Mp3Converter::ChooseFolder() {
  const QString folder = prompt_.ExistingFolder(QString());
  if (!folder.isEmpty()) {
    Options.OutputFolder.Set(folder);
  }
}

void Mp3Converter::Start() {
  if (Running.Get()) {
    return;
  }
  // The output folder field is tested even when the source's folder is used.
  if (!LocalPath::IsFolder(Options.OutputFolder.Get())) {
    return;
  }
  const QString source = Options.SourceFile.Get();
  if (!LocalPath::IsFile(source)) {
    return;
  }
  const std::optional<AudioContainer> container = Mp3ConversionJob::ContainerFor(source);
  if (!container) {
    prompt_.Message(kRefused);
    return;
  }
  const QString folder =
      Options.UseSourceFolder.Get() ? QFileInfo(source).absolutePath() : Options.OutputFolder.Get();
  // The output never replaces a file: not the source (an MP3 in its own folder), not another.
  const QString output = FreePath(OutputPathFor(source, folder));
  if (output.isEmpty()) {
    Status.Set(u"Ошибка: "_s + folder + u": no free file name"_s);
    return;
  }
  // Index 12 gives 320; an index out of range takes the nearest end, so -1 gives 32.
  const int index = std::clamp(Options.BitrateIndex.Get(), 0, int(kBitrates.size()) - 1);
  const Mp3ConversionJob::Request request{source, output, kBitrates[size_t(index)], *container};

  Join();
  output_ = output;
  const int job = ++job_;
  Running.Set(true);
  // The request and the job number are copied, so a new source, folder or bitrate on the page does
  // not reach the running job. The worker thread uses the converter only through back_.
  worker_.Start("tw-convert", [this, request, job](std::stop_token stop) {
    const auto progress = [this, job](int percent) {
      back_.Post([this, job, percent] { Progress(job, percent); });
    };
    const Mp3ConversionJob::Result result = Mp3ConversionJob::Run(request, stop, progress);
    back_.Post([this, job, result] { Completed(job, result); });
  });
}

void Mp3Converter::Cancel() {
  if (!Running.Get()) {
    return;
  }
  // The number is raised once the worker has ended and can post no more. With job 5 cancelled,
  // job_ becomes 6 and a queued Completed of 5 returns at once. Finished is not emitted here.
  worker_.Stop();
  ++job_;  // what the worker posted meanwhile is dropped
  Status.Set(u"Остановлено"_s);
  Gauge.Set(0);
  Running.Set(false);
}

void Mp3Converter::Join() {
  worker_.Join();
}

void Mp3Converter::Progress(int job, int percent) {
  if (job != job_) {
    return;
  }
  Gauge.Set(percent);
  Status.Set(u"Конвертирование..."_s);
}

void Mp3Converter::Completed(int job, const Mp3ConversionJob::Result& result) {
  if (job != job_) {
    return;
  }
  Join();  // it has posted its last call and ends now
  // False before Finished is emitted, so a slot connected to it can call Start again.
  Running.Set(false);
  if (result.outcome != Mp3ConversionJob::Outcome::kDone) {
    // A failed conversion has removed its file: nothing to play, open or add.
    Gauge.Set(0);
    Status.Set(u"Ошибка: "_s + result.error);
    emit Finished();
    return;
  }
  Status.Set(u"Готово"_s);
  // This switch, the action's index and AddToPlaylist are read now, at the end, so a change made
  // during the conversion still counts.
  if (Options.AfterActionOn.Get()) {
    RunAfterAction();
  }
  if (Options.AddToPlaylist.Get()) {
    playlist_.AddFile(output_);
  }
  emit Finished();
}

void Mp3Converter::RunAfterAction() {
  // Stays null for an index outside the list. An action not wired is an empty std::function, and
  // calling that would throw.
  const std::function<void(const QString&)>* action = nullptr;
  switch (Options.AfterAction.Get()) {
    case kPlayInStation:
      action = &AfterActions.playPreview;
      break;
    case kOpenInSystem:
      action = &AfterActions.openFile;
      break;
    case kOpenFolder:
      action = &AfterActions.openFolder;
      break;
    default:
      break;
  }
  if (action != nullptr && *action) {
    (*action)(output_);
  }
}

}  // namespace tw
