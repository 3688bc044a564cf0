#include "shell/settings/SoundSettingsPage.h"

#include <QLabel>
#include <QSlider>
#include <QSpinBox>

#include "broadcast/Microphone.h"
#include "platform/audio/PortAudioCapture.h"
#include "settings/StationSettings.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// A device number and, below it, the name of that device; the number's range follows the list.
void DeviceRow(FormBuilder& form, const char* spinName, const QString& caption,
               const char* labelName, Observable<int>& device, Observable<QStringList>& devices,
               Observable<QString>& deviceName, const QString& withoutCard) {
  QSpinBox* spin = form.Spin(spinName, caption, device, 0, 0);
  Follow<QStringList>(spin, devices, [spin](const QStringList& list) {
    spin->setMaximum(std::max(0, int(list.size()) - 1));
  });
  QLabel* name = form.Note(QString());
  name->setObjectName(QString::fromLatin1(labelName));
  BindText(name, deviceName);
  // The stand-in device alone means the machine has no sound card: say so beside it.
  QLabel* noCard = form.Note(withoutCard);
  noCard->setObjectName(QString::fromLatin1(labelName) + u"NoCard"_s);
  noCard->setWordWrap(true);
  Follow<QStringList>(noCard, devices, [noCard](const QStringList& list) {
    noCard->setVisible(list == QStringList{QString::fromUtf16(PortAudioCapture::kNullDeviceName)});
  });
}

}  // namespace

SoundSettingsPage::SoundSettingsPage(StationSettings& settings, Microphone& sound, QWidget* parent)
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
  form.Slider("sTrackBar2", QString(), sound.LoweredMusicVolume, 0, Microphone::kFullVolume)
      ->setToolTip(u"Громкость"_s);
  form.Finish();
}

}  // namespace tw
