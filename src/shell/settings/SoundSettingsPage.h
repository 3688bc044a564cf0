#pragma once

#include <QWidget>

namespace tw {

class LocalPlayers;
class Microphone;
class StationSettings;

// Settings page "Параметры звука": the stream encoder's stored settings, the group
// "Настройки записи" (capture and playback devices, capture quality, echo, decoder channels)
// and the music volume while the microphone is on; the local players' choices, the group
// "Качество звука встроенных проигрывателей", then the broadcast's sound: "Громкость треков"
// (normalisation), "Переходы" (crossfades) and "Тишина в эфире" (the dead-air guard).
class SoundSettingsPage : public QWidget {
  Q_OBJECT
 public:
  SoundSettingsPage(StationSettings& settings, Microphone& sound, LocalPlayers& players,
                    QWidget* parent = nullptr);
};

}  // namespace tw
