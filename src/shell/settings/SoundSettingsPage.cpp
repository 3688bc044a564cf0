#include "shell/settings/SoundSettingsPage.h"

#include "settings/StationSettings.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {

SoundSettingsPage::SoundSettingsPage(StationSettings& settings, QWidget* parent) : QWidget(parent) {
  const QStringList bitrates = {u"32"_s,  u"64"_s,  u"80"_s,  u"96"_s,  u"112"_s, u"128"_s,
                                u"160"_s, u"192"_s, u"224"_s, u"256"_s, u"320"_s};
  FormBuilder form(this);
  form.EditCombo("Edit2", u"Битрейт:"_s, bitrates, settings.Radio.Bitrate);
  form.Check("CheckBox1", u"VBR"_s, settings.General.VBR);
  form.Check("CheckBox22", u"Lossless"_s, settings.Radio.Lossless);
  form.Slider("TrackBar1", u"Share Mode:"_s, settings.Radio.Share, 0, 100);
  form.Check("CheckBox18", u"Подбирать битрейт"_s, settings.General.AutoBitrate);
  form.Finish();
}

}  // namespace tw
