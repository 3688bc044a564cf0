#pragma once

#include <QString>

#include "station/Observable.h"

namespace tw {

// The broadcast's shown state beside the playlist's own labels (Label14, Label4, PanelNext and
// StaticText2 live in the playlist facet): the status panel, the playback lamp, the track
// clock, the list position and the tray hint.
struct NowPlaying {
  // The status panel's texts.
  static constexpr char16_t kDisconnected[] = u"Отключено";
  static constexpr char16_t kStarting[] = u"Запуск";
  static constexpr char16_t kPlaying[] = u"Воспроизведение";
  static constexpr char16_t kStopping[] = u"Остановка...";
  static constexpr char16_t kStopped[] = u"Остановлено";
  // What the title label shows with nothing on air: the main window's caption.
  static constexpr char16_t kIdleTitle[] = u"Ostrel Tonwell Station 0.7";
  // The path and next-track labels with nothing on air: their captions in the window's design.
  static constexpr char16_t kIdlePath[] = u"Путь воспроизводимого файла";
  static constexpr char16_t kIdleNext[] = u"Следующий трек";
  static constexpr char16_t kTrayName[] = u"Sonvale Station";
  // The tray hint until the first track starts: the program's title.
  static constexpr char16_t kTrayStartHint[] = u"Ostrel Tonwell Station";
  static constexpr char16_t kStoppedClock[] = u"00:00";

  Observable<QString> Status{QString::fromUtf16(kDisconnected)};       // LabelStatus
  Observable<bool> PlayLamp{false};                                    // JvLED1: blinks while on
  Observable<QString> Duration{QStringLiteral("0:00")};                // Label6
  Observable<int> DurationSeconds{0};                                  // ProgressBar4's maximum
  Observable<int> Elapsed{0};                                          // ProgressBar4's position
  Observable<QString> ElapsedText{QString::fromUtf16(kStoppedClock)};  // Panel14
  Observable<int> Position{0};                                         // ProgressBar1's position
  Observable<QString> TrayHint{QString::fromUtf16(kTrayStartHint)};
};

// The broadcast's switches that options.ini does not store, in their start states.
struct RadioOptions {
  // RadioButton10 "Случайный порядок (beta)"; RadioButton9 "Обычный порядок" is its opposite.
  Observable<bool> RandomOrder{false};
  Observable<bool> TrayTrackInfo{true};  // CheckBox71 "ID3 информация значка в трее"
  Observable<bool> FailureNotice{false};  // sCheckBox11, usable only while RunOnCrash is on
};

}  // namespace tw
