/*
 * Builds the view switches first and connects them to the window later. The constructor creates
 * the controls and keeps those that act on other widgets; Attach then receives these widgets and
 * links each one present to its control. Apart from the table icons, which go to the playlist
 * options, and the menu icons, which the constructor handles, the kept switches do nothing until
 * Attach has run.
 */
#include "shell/settings/ViewSettingsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include "playlist/PlaylistOptions.h"
#include "shell/FormBuilder.h"
#include "shell/Skins.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// Only a change of the box reaches the region; its present state is not applied here. The region
// must therefore be visible at first, to agree with a box that starts ticked. With the region as
// receiver, Qt drops the connection when the region is destroyed.
void ShowWith(QCheckBox* box, QWidget* region) {
  if (region != nullptr) {
    QObject::connect(box, &QCheckBox::toggled, region, &QWidget::setVisible);
  }
}

}  // namespace

ViewSettingsPage::ViewSettingsPage(PlaylistOptions& playlist, QWidget* parent) : QWidget(parent) {
  FormBuilder form(this);
  form.Group(u"Скин"_s);
  skinned_ = form.Check("CheckBox83", u"Скиновое оформление"_s, true);
  skin_ = form.Combo("sComboBox4", QString(), {u"Office 2010"_s, u"iOS4"_s, u"Web"_s},
                     Skins::kDefaultSkin);
  form.Group(u"Вид"_s);
  tabIcons_ = form.Check("CheckBox3", u"Значки во вкладках"_s, true);
  form.Check("CheckBox5", u"Значки в таблице"_s, playlist.ShowIcons);
  menuIcons_ = form.Check("CheckBox23", u"Значки в меню"_s, true);
  currentDate_ = form.Check("CheckBox70", u"Текущая дата"_s, true);
  form.Check("CheckBox71", u"ID3 информация значка в трее"_s, true);
  previewMeter_ = form.Check("CheckBox69", u"Индикатор звука предпрослушивания"_s, true);
  form.Group(u"Панели"_s);
  monitorPanel_ = form.Check("sCheckBox3", u"Панель прослушивания как радиослушатель"_s, true);
  mainPanel_ = form.Check("CheckBox52", u"Основная панель"_s, true);
  statusBar_ = form.Check("CheckBox50", u"Строка состояния"_s, true);
  statusStrip_ = form.Check("CheckBox51", u"Панель статистики"_s, true);
  progressPanel_ = form.Check("CheckBox55", u"Панель состояния процесса"_s, true);
  form.Finish();

  // The menus read this each time they open.
  connect(menuIcons_, &QCheckBox::toggled, this,
          [](bool on) { QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus, !on); });
}

// Meant for one call, after the constructor: a second call would add a second set of connections.
void ViewSettingsPage::Attach(const Regions& regions) {
  if (Skins* skins = regions.skins) {
    connect(skinned_, &QCheckBox::toggled, skins, &Skins::SetSkinned);
    connect(skin_, &QComboBox::currentIndexChanged, skins, &Skins::SetSkin);
  }
  if (QTabWidget* pages = regions.pages) {
    // The icons are copied now because switching them off overwrites them in the tabs. The tabs
    // must already have their icons at this point.
    QList<QIcon> icons;
    for (int i = 0; i < pages->count(); ++i) {
      icons.append(pages->tabIcon(i));
    }
    connect(tabIcons_, &QCheckBox::toggled, pages, [pages, icons](bool on) {
      // Icons are matched by position. With 5 icons copied and 6 tabs present, the tab at index 5
      // is left alone; tabs moved since Attach would get each other's icons.
      for (int i = 0; i < pages->count() && i < icons.size(); ++i) {
        pages->setTabIcon(i, on ? icons[i] : QIcon());
      }
    });
  }
  ShowWith(currentDate_, regions.dateLabel);
  ShowWith(previewMeter_, regions.previewMeter);
  ShowWith(monitorPanel_, regions.monitorPanel);
  // The link unticks the box instead of hiding the panel itself; the toggled signal then hides it,
  // so box and panel stay in agreement.
  if (QLabel* hide = regions.monitorHide) {
    connect(hide, &QLabel::linkActivated, monitorPanel_,
            [this] { monitorPanel_->setChecked(false); });
  }
  ShowWith(mainPanel_, regions.mainPanel);
  ShowWith(statusBar_, regions.statusBar);
  ShowWith(statusStrip_, regions.statusStrip);
  ShowWith(progressPanel_, regions.progressPanel);
}

}  // namespace tw
