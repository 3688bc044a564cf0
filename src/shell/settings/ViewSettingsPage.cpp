#include "shell/settings/ViewSettingsPage.h"

#include <QCheckBox>

#include "playlist/PlaylistOptions.h"
#include "shell/FormBuilder.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// "iOS4" in the skin list.
constexpr int kDefaultSkin = 1;

void ShowWith(QCheckBox* box, QWidget* region) {
  QObject::connect(box, &QCheckBox::toggled, region, &QWidget::setVisible);
}

}  // namespace

ViewSettingsPage::ViewSettingsPage(PlaylistOptions& playlist, QWidget* parent) : QWidget(parent) {
  FormBuilder form(this);
  form.Group(u"Скин"_s);
  form.Check("CheckBox83", u"Скиновое оформление"_s, true);
  form.Combo("sComboBox4", QString(), {u"Office 2010"_s, u"iOS4"_s, u"Web"_s}, kDefaultSkin);
  form.Group(u"Вид"_s);
  form.Check("CheckBox3", u"Значки во вкладках"_s, true);
  form.Check("CheckBox5", u"Значки в таблице"_s, playlist.ShowIcons);
  form.Check("CheckBox23", u"Значки в меню"_s, true);
  currentDate_ = form.Check("CheckBox70", u"Текущая дата"_s, true);
  form.Check("CheckBox71", u"ID3 информация значка в трее"_s, true);
  form.Check("CheckBox69", u"Индикатор звука предпрослушивания"_s, true);
  form.Group(u"Панели"_s);
  form.Check("sCheckBox3", u"Панель прослушивания как радиослушатель"_s, true);
  mainPanel_ = form.Check("CheckBox52", u"Основная панель"_s, true);
  statusBar_ = form.Check("CheckBox50", u"Строка состояния"_s, true);
  statusStrip_ = form.Check("CheckBox51", u"Панель статистики"_s, true);
  progressPanel_ = form.Check("CheckBox55", u"Панель состояния процесса"_s, true);
  form.Finish();
}

void ViewSettingsPage::Attach(QWidget* dateLabel, QWidget* mainPanel, QWidget* statusBar,
                              QWidget* statusStrip, QWidget* progressPanel) {
  ShowWith(currentDate_, dateLabel);
  ShowWith(mainPanel_, mainPanel);
  ShowWith(statusBar_, statusBar);
  ShowWith(statusStrip_, statusStrip);
  ShowWith(progressPanel_, progressPanel);
}

}  // namespace tw
