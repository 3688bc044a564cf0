/*
 * Builds the media player page and switches its window in and out of full screen. The buttons only
 * call LocalPlayers, and the video area hands its native window id to the media player where the
 * platform allows it. Full screen is driven by the MediaFullScreen state: a change of it reaches
 * ShowFullScreen, and leaving by Esc or double click just sets the state to false, so the window
 * and the state do not go separate ways.
 */
#include "shell/PlayerPage.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "broadcast/LocalPlayers.h"
#include "platform/audio/EmbeddedPlayer.h"
#include "shell/Binding.h"
#include "station/OperatorPrompt.h"

using namespace Qt::StringLiterals;

namespace tw {
namespace {

// The window systems whose native windows libmpv can draw into.
bool CanEmbedVideo() {
  // xcb is Qt's X11 platform. On others, such as wayland, no window id is handed over and the area
  // stays a plain black widget.
  return QGuiApplication::platformName() == u"xcb"_s;
}

}  // namespace

PlayerPage::PlayerPage(LocalPlayers& players, OperatorPrompt& prompt, QWidget* parent)
    : QWidget(parent), players_(players) {
  setObjectName(u"PagePlayer"_s);
  auto* column = new QVBoxLayout(this);
  video_ = new QWidget(this);
  video_->setObjectName(u"WindowsMediaPlayer1"_s);
  video_->setMinimumSize(320, 240);
  video_->setStyleSheet(u"background: black"_s);
  // The widget has to be able to take the keyboard focus, or the filter would not see Esc.
  video_->setFocusPolicy(Qt::StrongFocus);
  video_->installEventFilter(this);
  column->addWidget(video_, 1);
  if (CanEmbedVideo()) {
    // Makes the widget a native window of its own before winId() is read, so the id names the
    // video area and not the window around it.
    video_->setAttribute(Qt::WA_NativeWindow);
    players.Media().SetVideoWindow(quint64(video_->winId()));
  }

  auto* row = new QHBoxLayout;
  // run is a generic parameter, so lambdas of different types can be passed; the page is the
  // connection's context, which ends the connection with the page.
  const auto button = [this, row](const char* name, const QString& caption, auto run) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    connect(b, &QPushButton::clicked, this, run);
    row->addWidget(b);
  };
  button("sBitBtn15", u"Воспроизвести радио"_s, [&players] { players.PlayRadio(); });
  button("sBitBtn16", u"Остановить"_s, [&players] { players.StopMedia(); });
  button("sBitBtn17", u"Пауза"_s, [&players] { players.PauseMedia(); });
  button("sBitBtn18", u"Открыть файл..."_s, [&players, &prompt] {
    const QString path = prompt.OpenFileName(u"Открыть файл"_s, u"MP3 (*.mp3)"_s);
    // An empty name means that no file was chosen, and the present media stays.
    if (!path.isEmpty()) {
      players.OpenMediaFile(path);
    }
  });
  button("sBitBtn20", u"На весь экран"_s, [&players] { players.FullScreen(); });
  row->addStretch(1);
  auto* volume = new QSlider(Qt::Horizontal, this);
  volume->setObjectName(u"sTrackBar3"_s);
  volume->setRange(0, EmbeddedPlayer::kMaxVolume);
  volume->setToolTip(u"Громкость"_s);
  volume->setFixedWidth(120);
  Bind(volume, players.PageVolume);
  row->addWidget(volume);
  column->addLayout(row);

  Follow<bool>(this, players.MediaFullScreen, [this](bool on) { ShowFullScreen(on); });
}

void PlayerPage::ShowFullScreen(bool on) {
  // The video stays in its native window (libmpv draws there); the window around it takes the
  // whole screen, and everything in it but the video makes way.
  QWidget* window = this->window();
  if (on) {
    // A page that is its own window has nothing around it to hide. A window already in full screen
    // is left alone, so windowWasMaximized_ and madeWay_ keep what they hold.
    if (window == this || window->isFullScreen()) {
      return;
    }
    windowWasMaximized_ = window->isMaximized();
    // Climbs from the video to the window and at each level hides the siblings of the branch that
    // holds the video: first the page's own buttons and slider, then what surrounds the page, and
    // so on up.
    for (QWidget* w = video_; w != window && w->parentWidget() != nullptr; w = w->parentWidget()) {
      for (QWidget* sibling :
           w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only widgets visible now are hidden and remembered, so those hidden before stay hidden
        // afterwards. Separate windows such as dialogs are children too and are passed over.
        if (sibling != w && sibling->isVisible() && !sibling->isWindow()) {
          sibling->hide();
          madeWay_.append(sibling);
        }
      }
    }
    window->showFullScreen();
    // Key presses go to the focused widget, and the filter that handles Esc sits on the video.
    video_->setFocus();
    return;
  }
  for (const QPointer<QWidget>& hidden : std::as_const(madeWay_)) {
    // The pointer turns null when a widget was deleted during full screen.
    if (hidden) {
      hidden->show();
    }
  }
  madeWay_.clear();
  if (window->isFullScreen()) {
    windowWasMaximized_ ? window->showMaximized() : window->showNormal();
  }
}

bool PlayerPage::eventFilter(QObject* watched, QEvent* event) {
  // Outside full screen, keys and double clicks on the video pass through untouched.
  if (watched == video_ && players_.MediaFullScreen.Get()) {
    const bool escape = event->type() == QEvent::KeyPress &&
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    if (escape || event->type() == QEvent::MouseButtonDblClick) {
      players_.MediaFullScreen.Set(false);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tw
