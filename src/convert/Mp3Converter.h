#pragma once

#include <QObject>
#include <QString>
#include <array>

#include "convert/ConvertAfterActions.h"
#include "convert/ConvertOptions.h"
#include "convert/Mp3ConversionJob.h"
#include "platform/system/MainThreadWake.h"
#include "platform/system/WorkerThread.h"
#include "station/Observable.h"

namespace tw {

class OperatorPrompt;
class Playlist;

// The conversion of one audio file (MP3, WAV, WMA, Ogg Vorbis, FLAC) to a constant-bitrate
// MP3, with its gauge and status text, cancel, and the after-actions and playlist entry.
//
// Thread contract: every member is called on the main thread. One conversion runs at a time
// on a worker thread of its own (Mp3ConversionJob); its progress and its end reach the main
// thread as posted calls. Cancel blocks until the worker has ended and drops whatever the
// worker posted meanwhile; the destructor cancels a conversion still running.
class Mp3Converter : public QObject {
  Q_OBJECT
 public:
  // The entries of "Битрейт:" in kbit/s (no 48, no 144).
  static constexpr std::array<int, 13> kBitrates = {32,  40,  56,  64,  80,  96, 112,
                                                    128, 160, 192, 224, 256, 320};
  // The entries of the after-action list, in order.
  enum AfterActionKind { kPlayInStation = 0, kOpenInSystem = 1, kOpenFolder = 2 };
  // The file dialog's choices of source.
  static const QString kSourceFilter;

  Mp3Converter(Playlist& playlist, OperatorPrompt& prompt, QObject* parent = nullptr);
  ~Mp3Converter() override;

  ConvertOptions Options;
  ConvertAfterActions AfterActions;

  Observable<int> Gauge{0};                                 // sGauge1, percent
  Observable<QString> Status{QStringLiteral("Не начато")};  // sLabel9
  Observable<bool> Running{false};  // "Конвертировать" is enabled while false, "Отмена" while true

  // "Конвертировать": starts a conversion by the settings; nothing when the output folder or
  // the source is missing, a message when the source's type is none of the five.
  void Start();
  // "Отмена": stops the running conversion and waits for its worker.
  void Cancel();
  // "Конвертировать..." of the playlist, the file browser and the search: the source field
  // takes the path and the page comes forward; nothing starts.
  void Fill(const QString& path);
  // The buttons beside the two fields: a file dialog and a folder dialog.
  void ChooseSource();
  void ChooseFolder();

  // The path of the file the last conversion started writes.
  const QString& OutputPath() const { return output_; }

  // The source's base name with ".mp3", in the folder.
  static QString OutputPathFor(const QString& source, const QString& folder);
  // The path itself when nothing is there, else the first free "<name> (2).mp3", "(3)", ...
  // Empty when none is free.
  static QString FreePath(const QString& path);
  // The output folder's first value: the user's music folder, or the home folder.
  static QString DefaultOutputFolder();

 signals:
  // Fill wants the page shown.
  void PageRequested();
  // A conversion ended by itself (done or failed), after its after-actions.
  void Finished();

 private:
  void Progress(int job, int percent);
  void Completed(int job, const Mp3ConversionJob::Result& result);
  void RunAfterAction();
  void Join();

  Playlist& playlist_;
  OperatorPrompt& prompt_;
  int job_ = 0;  // the running job's number; a posted call of an older one is dropped
  QString output_;
  MainThreadWake back_;
  WorkerThread worker_;
};

}  // namespace tw
