/*
 * Builds the form for encoding, recording, local playback and the loudness, crossfade and silence
 * rules of the broadcast. Simple rows tie one widget to one observable value through FormBuilder.
 * Where one value feeds two widgets, or one widget sets two values, the group functions wire it by
 * hand: Follow carries the value to the widgets, a signal handler carries the operator's choice
 * back, and signal blockers keep the first from setting off the second.
 */
#include "shell/settings/SoundSettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>

#include "broadcast/LocalPlayers.h"
#include "broadcast/Microphone.h"
#include "broadcast/Monitor.h"
#include "platform/audio/PortAudioCapture.h"
#include "settings/StationSettings.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A device number and, below it in the field column, the name of that device; the number's
// range follows the list.
void DeviceRow(FormBuilder& form, const char* spinName, const QString& caption,
               const char* labelName, Observable<int>& device, Observable<QStringList>& devices,
               Observable<QString>& deviceName, const QString& withoutCard) {
  // The range starts as 0..0 because the number of devices comes from the list followed below.
  QSpinBox* spin = form.Spin(spinName, caption, device, 0, 0);
  Follow<QStringList>(spin, devices, [spin](const QStringList& list) {
    // Device numbers count from 0, so three devices give 0..2. An empty list would give -1, which
    // is raised to 0. Qt pulls the box's value down when it lies above the new maximum.
    spin->setMaximum(std::max(0, int(list.size()) - 1));
  });
  auto* name = new QLabel;
  name->setObjectName(QString::fromLatin1(labelName));
  form.Row(QString(), name);
  BindText(name, deviceName);
  // The stand-in device alone means the machine has no sound card: say so beside it.
  auto* noCard = new QLabel(withoutCard);
  noCard->setObjectName(QString::fromLatin1(labelName) + u"NoCard"_s);
  form.Row(QString(), noCard);
  Follow<QStringList>(noCard, devices, [noCard](const QStringList& list) {
    noCard->setVisible(list == QStringList{QString::fromUtf16(PortAudioCapture::kNullDeviceName)});
  });
}

// Each button applies its field to the monitor's graph at once.
void QualityGroup(FormBuilder& form, Monitor& monitor) {
  struct Row {
    const char* button;
    const char16_t* caption;
    const char* field;
    Monitor::Quality which;
  };
  // Each row ties a button and its field to one Monitor quality value, so a further value needs
  // just a row here.
  static constexpr Row kRows[] = {
      {"Button13a", u"Frames In Buffer:", "sEdit7", Monitor::kFramesInBuffer},
      {"Button25", u"Latency:", "sEdit8", Monitor::kLatency},
      {"Button26", u"Polling Interval:", "sEdit9", Monitor::kPollingInterval},
      {"Button27", u"Speed Factor:", "sEdit10", Monitor::kSpeedFactor},
      {"Button29", u"Max Wait:", "sEdit12", Monitor::kMaxWait},
      {"Button13b", u"Buffering Time:", "sEdit1", Monitor::kBufferingTime},
  };
  QGroupBox* group = form.Group(u"Качество звука встроенных проигрывателей"_s);
  QList<QPushButton*> buttons;
  for (const Row& row : kRows) {
    auto* button = new QPushButton(QString::fromUtf16(row.caption), group);
    buttons << button;
    button->setObjectName(QString::fromLatin1(row.button));
    auto* field = new QLineEdit(group);
    field->setObjectName(QString::fromLatin1(row.field));
    // Typing changes the bound field; ApplyQuality runs on the button's click, so a half-typed
    // number is not applied to the playing graph.
    Bind(field, monitor.QualityField(row.which));
    // Copied so that the click handler holds the value itself and not the loop's reference. The
    // monitor is held by reference and must outlive the group.
    const Monitor::Quality which = row.which;
    QObject::connect(button, &QPushButton::clicked, group,
                     [&monitor, which] { monitor.ApplyQuality(which); });
    auto* line = new QWidget(group);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addWidget(field, 1);
    form.Row(line);
  }
  // One width for the column of buttons, so their fields start in one line.
  int width = 0;
  for (QPushButton* button : buttons) {
    width = std::max(width, button->sizeHint().width());
  }
  for (QPushButton* button : buttons) {
    button->setMinimumWidth(width);
  }
}

// "Переходы": off, or a crossfade of 1..10 s, 3 s when it is first turned on. The stored value
// is one number (0 off); the box keeps its seconds while the switch is off.
void TransitionGroup(FormBuilder& form, Observable<int>& crossfade) {
  constexpr int kFirstSeconds = 3;
  form.Group(u"Переходы"_s);
  // Created with a plain starting state instead of a bound value, since the switch and the seconds
  // share one stored number and are wired together below.
  QCheckBox* on = form.Check("CrossfadeOn", u"Плавный переход между треками"_s, false);
  QSpinBox* seconds = new QSpinBox;
  seconds->setObjectName(u"CrossfadeSeconds"_s);
  // The minimum is 1 because a stored 0 means off; a 0 from this box would untick the switch.
  seconds->setRange(1, StationSettings::SoundSection::kMaxCrossfadeSeconds);
  seconds->setSuffix(u" с"_s);
  seconds->setValue(kFirstSeconds);
  form.Row(u"Длительность перехода:"_s, seconds);
  Follow<int>(on, crossfade, [on, seconds](const int& value) {
    // Both widgets must be silent while they are updated. If the value went from 0 to 5 with the
    // box still at 3, ticking the switch would run the toggled handler, which would store 3 over
    // the 5 before the box was set.
    const QSignalBlocker quietOn(on);
    const QSignalBlocker quietSeconds(seconds);
    on->setChecked(value > 0);
    seconds->setEnabled(value > 0);
    // At 0 the box is left alone, so its seconds survive for the next time the switch is ticked.
    if (value > 0) {
      seconds->setValue(value);
    }
  });
  QObject::connect(on, &QCheckBox::toggled, on, [&crossfade, seconds](bool checked) {
    // With the box at 5, unticking stores 0 and ticking again stores 5. Set then notifies the
    // follower above, which enables or disables the box.
    crossfade.Set(checked ? seconds->value() : 0);
  });
  QObject::connect(seconds, &QSpinBox::valueChanged, seconds, [&crossfade, on](int value) {
    // Without this check, a change of the seconds while the switch is off would store a number
    // above 0 and so turn the crossfade on.
    if (on->isChecked()) {
      crossfade.Set(value);
    }
  });
}

// "Тишина в эфире": the seconds of silence before the guard skips the track, 0 off.
void DeadAirGroup(FormBuilder& form, Observable<int>& seconds) {
  form.Group(u"Тишина в эфире"_s);
  QSpinBox* spin = form.Spin("DeadAirSeconds", u"Пропускать трек после тишины:"_s, seconds, 0,
                             StationSettings::SoundSection::kMaxDeadAirSeconds);
  spin->setSuffix(u" с"_s);
  // Qt shows this text in place of the number at the box's minimum, so it stands for 0 and depends
  // on the range starting there.
  spin->setSpecialValueText(u"не пропускать"_s);
}

// "Громкость треков": normalisation off, or on at one of the targets; the one choice shows
// and sets the two stored keys. A stored target between two choices shows as the nearer.
void LoudnessGroup(FormBuilder& form, StationSettings::SoundSection& sound) {
  static constexpr int kTargets[] = {-23, -18, -16, -14};
  form.Group(u"Громкость треков"_s);
  QStringList items = {u"Не выравнивать"_s};
  for (int t : kTargets) {
    items << u"%1 LUFS"_s.arg(t);
  }
  QComboBox* combo = form.Combo("ComboBoxLoudness", u"Выравнивать до:"_s, items, 0);
  combo->setToolTip(
      u"Каждый трек звучит в эфире с одной громкостью: измеренной по EBU R128 или взятой из "
      u"тегов ReplayGain"_s);
  // Item 0 is "off" and item n is kTargets[n - 1]. The search starts from the first target and
  // moves on only when another is strictly nearer, so a tie keeps the quieter one: a stored -17 is
  // 1 away from both -18 and -16 and shows as item 2, -18.
  auto show = [combo, &sound] {
    int index = 0;
    if (sound.Normalize.Get()) {
      const int target = sound.TargetLufs.Get();
      index = 1;
      for (int i = 1; i < int(std::size(kTargets)); ++i) {
        if (std::abs(kTargets[i] - target) < std::abs(kTargets[index - 1] - target)) {
          index = i + 1;
        }
      }
    }
    // Showing the nearest choice must not store it: unblocked, a stored -17 would be overwritten
    // with -18 just by being displayed.
    const QSignalBlocker quiet(combo);
    combo->setCurrentIndex(index);
  };
  Follow<bool>(combo, sound.Normalize, [show](bool) { show(); });
  Follow<int>(combo, sound.TargetLufs, [show](int) { show(); });
  // The target is set first, so normalisation comes on with the new level already in place. Going
  // from off to item 3 stores -16, whose follower puts the combo back to 0 as Normalize is still
  // false; turning Normalize on then shows item 3 again. This works because index is the handler's
  // own copy. Choosing item 0 leaves the stored target as it was.
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&sound](int index) {
    if (index > 0) {
      sound.TargetLufs.Set(kTargets[index - 1]);
    }
    sound.Normalize.Set(index > 0);
  });
}

}  // namespace

// Rows appear in the order of these calls, and a row belongs to the group opened before it, so
// moving a line can move its control to another group. The referenced objects must outlive the
// page.
SoundSettingsPage::SoundSettingsPage(StationSettings& settings, Microphone& sound,
                                     LocalPlayers& players, QWidget* parent)
    : QWidget(parent) {
  const QStringList bitrates = {u"32"_s,  u"64"_s,  u"80"_s,  u"96"_s,  u"112"_s, u"128"_s,
                                u"160"_s, u"192"_s, u"224"_s, u"256"_s, u"320"_s};
  FormBuilder form(this);
  form.EditCombo("Edit2", u"Битрейт:"_s, bitrates, settings.Radio.Bitrate);
  form.Check("CheckBox1", u"VBR"_s, settings.General.VBR);
  form.Check("CheckBox22", u"Lossless"_s, settings.Radio.Lossless);
  form.Slider("TrackBar1", u"Share Mode:"_s, settings.Radio.Share, 0, 100);
  form.Check("CheckBox18", u"Подбирать битрейт"_s, settings.General.AutoBitrate);

  form.Group(u"Настройки записи"_s);
  form.IndexCombo("sComboBox6", u"Качество звука:"_s, Microphone::QualityItems(), sound.Quality);
  form.Check("sCheckBox13", u"Запись эха при включении микрофона"_s, sound.Echo);
  DeviceRow(form, "SpinEdit8", u"Устройство записи:"_s, "Label19", sound.CaptureDevice,
            sound.CaptureDevices, sound.CaptureDeviceName,
            u"Звуковая карта не найдена: вместо микрофона записывается тишина."_s);
  DeviceRow(form, "SpinEdit2", u"Устройство воспроизведения:"_s, "Label20", sound.PlaybackDevice,
            sound.PlaybackDevices, sound.PlaybackDeviceName,
            u"Звуковая карта не найдена: прослушивание никуда не выводится."_s);
  form.IndexCombo("ComboBox3", u"Выходной канал:"_s, Microphone::ChannelItems(),
                  sound.ChannelChoice);
  form.Check("sCheckBox4", u"При включении микрофона установить громкость звука:"_s,
             sound.LowerMusic);
  // The slider has no caption of its own because the check box above it reads as one.
  form.Slider("sTrackBar2", QString(), sound.LoweredMusicVolume, 0, Microphone::kFullVolume)
      ->setToolTip(u"Громкость"_s);

  form.IndexCombo("ComboBoxUsePlayer", u"Встроенный плеер по умолчанию:"_s,
                  LocalPlayers::KindItems(), players.UsePlayer);
  form.IndexCombo("ComboBoxUseNetPlayer", u"Радиоплеер по умолчанию:"_s, LocalPlayers::KindItems(),
                  players.UseNetPlayer);
  form.Check("sCheckBox6", u"Использовать встроенный плеер для прослушивания треков трансляции"_s,
             players.TrackPreview);
  QualityGroup(form, players.Monitor());
  LoudnessGroup(form, settings.Sound);
  TransitionGroup(form, settings.Sound.Crossfade);
  DeadAirGroup(form, settings.Sound.DeadAirSeconds);
  form.Finish();
}

}  // namespace tw
