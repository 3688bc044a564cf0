#include "broadcast/Microphone.h"

#include <algorithm>
#include <iterator>

#include "broadcast/Broadcast.h"

using namespace Qt::StringLiterals;

namespace tw {

QStringList Microphone::ChannelItems() {
  return {u"5:1"_s, u"7:1"_s, u"Max"_s, u"Mono/Stereo"_s};
}

std::optional<OutputChannels> Microphone::ChannelsOf(int choice) {
  static constexpr OutputChannels kChoices[] = {OutputChannels::Six, OutputChannels::Eight,
                                                OutputChannels::AsFile, OutputChannels::MonoStereo};
  if (choice < 0 || choice >= int(std::size(kChoices))) {
    return std::nullopt;
  }
  return kChoices[choice];
}

QStringList Microphone::QualityItems() {
  return {u"Высокое"_s, u"Среднее"_s, u"Плохое"_s};
}

Microphone::Microphone(Broadcast& broadcast, QObject* parent)
    : QObject(parent), broadcast_(broadcast) {
  broadcast_.SetMicrophoneVolume(0);  // the microphone starts off: not in the mix
  broadcast_.SetMusicVolume(MusicVolume.Get());
  MusicVolume.Observe([this](int v) { broadcast_.SetMusicVolume(v); });
  MicrophoneVolume.Observe([this](int v) {
    if (On.Get()) {
      broadcast_.SetMicrophoneVolume(v);
    }
  });
  Quality.Observe([this](int i) {
    if (i >= 0 && i < int(std::size(kQualityFrames))) {
      broadcast_.Settings().framesInBuffer = kQualityFrames[i];
    }
  });
  Echo.Observe([this](bool on) { broadcast_.Settings().echo = on; });
  CaptureDevice.Observe([this](int i) {
    CaptureDeviceName.Set(CaptureDevices.Get().value(i));
    broadcast_.Settings().captureDevice = i;
  });
  PlaybackDevice.Observe([this](int i) { PlaybackDeviceName.Set(PlaybackDevices.Get().value(i)); });
  // A new list renames the chosen devices.
  CaptureDevices.Observe([this](const QStringList& names) {
    CaptureDeviceName.Set(names.value(CaptureDevice.Get()));
  });
  PlaybackDevices.Observe([this](const QStringList& names) {
    PlaybackDeviceName.Set(names.value(PlaybackDevice.Get()));
  });
  // Only a change by the operator reaches the decoder: a run starts with the file's channels.
  ChannelChoice.Observe([this](int i) {
    if (const auto channels = ChannelsOf(i)) {
      broadcast_.SetChannels(*channels);
    }
  });
  connect(&broadcast_, &Broadcast::PlaylistLevel, this,
          [this](int level) { MusicLevel.Set(level); });
  // The capture runs all the time; its bar shows it only while the microphone is in the mix.
  connect(&broadcast_, &Broadcast::MicrophoneLevel, this,
          [this](int level) { MicrophoneLevel.Set(On.Get() ? level : 0); });
  // No level comes once the stream has ended: the meters fall rather than keep the last one.
  connect(&broadcast_, &Broadcast::Done, this, [this] {
    MusicLevel.Set(0);
    MicrophoneLevel.Set(0);
  });
}

void Microphone::Toggle() {
  On.Set(!On.Get());
  if (On.Get()) {
    ButtonHint.Set(u"Отключить микрофон"_s);
    broadcast_.SetMicrophoneVolume(kFullVolume);
    if (LowerMusic.Get()) {
      musicBeforeLowering_ = MusicVolume.Get();
      MusicVolume.Set(LoweredMusicVolume.Get());
    }
  } else {
    ButtonHint.Set(u"Включить микрофон"_s);
    broadcast_.SetMicrophoneVolume(0);
    MicrophoneLevel.Set(0);
    if (LowerMusic.Get()) {
      MusicVolume.Set(musicBeforeLowering_);  // back where the operator had it
    }
  }
}

void Microphone::ShowLevels(bool shown) {
  levelViews_ = std::max(0, levelViews_ + (shown ? 1 : -1));
  broadcast_.SetMetering(levelViews_ > 0);
  if (levelViews_ == 0) {
    MusicLevel.Set(0);
    MicrophoneLevel.Set(0);
  }
}

void Microphone::ApplyAtTrackStart() {
  broadcast_.SetMicrophoneVolume(On.Get() ? MicrophoneVolume.Get() : 0);
}

void Microphone::EnumerateDevices() {
  CaptureDevices.Set(Broadcast::CaptureDevices());
  PlaybackDevices.Set(Broadcast::PlaybackDevices());
}

}  // namespace tw
