/*
 * Adds the announcement controls to a form, row by row, and ties them to the announcer's
 * observables: the choice of content, the listener's own tags with their switches, then duration,
 * rating and the send button. Local tables drive the repeated rows, so another tag needs one more
 * table entry. The handlers refer to the announcer itself, which therefore has to outlive the
 * controls.
 */
#include "shell/NowPlayingTextControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "broadcast/NowPlayingAnnouncer.h"
#include "shell/Binding.h"
#include "shell/FormBuilder.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {

// A row of controls side by side.
QWidget* Beside(std::initializer_list<QWidget*> controls) {
  // The row and its controls start without a parent; the layout makes the controls children of the
  // row, and the caller places the row in the form.
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  for (QWidget* c : controls) {
    h->addWidget(c);
  }
  return row;
}

QLineEdit* Editor(const char* name, Observable<QString>& state) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  Bind(edit, state);
  return edit;
}

}  // namespace

void NowPlayingTextControls::Add(FormBuilder& form, NowPlayingAnnouncer& a) {
  const struct {
    const char* name;
    const char16_t* caption;
    NowPlayingContent content;
  } contents[] = {
      {"RadioButton7", u"Данные песни", NowPlayingContent::TrackData},
      {"RadioButton8", u"Собственный текст", NowPlayingContent::OwnText},
      {"RadioButton13", u"ID3 данные + собственный текст", NowPlayingContent::Mixed},
  };
  QList<QWidget*> radios;
  for (const auto& c : contents) {
    auto* button = new QRadioButton(QString::fromUtf16(c.caption));
    button->setObjectName(QString::fromLatin1(c.name));
    // Copied out of the table, because the handlers run long after the table has gone out of
    // scope.
    const NowPlayingContent content = c.content;
    Follow<NowPlayingContent>(button, a.Content, [button, content](const NowPlayingContent& now) {
      button->setChecked(now == content);
    });
    QObject::connect(button, &QRadioButton::toggled, [&a, content](bool on) {
      // Switching raises toggled twice, once for the button going off and once for the one going
      // on. Only the latter writes: from RadioButton7 to RadioButton8, the first signal is ignored
      // and the second sets OwnText.
      if (on) {
        a.Content.Set(content);
      }
    });
    radios << button;
  }
  // Radio buttons exclude one another among children of the same parent, so the three have to
  // share one row widget.
  form.Row(Beside({radios[0], radios[1], radios[2]}));

  // Each own tag with the switch that uses it in the mixed content.
  const struct {
    const char* edit;
    const char* use;
    const char16_t* label;
    Observable<QString>* text;
    Observable<bool>* useOwn;
  } tags[] = {
      {"Edit14", "CheckBox56", u"Исполнитель:", &a.OwnArtist, &a.UseOwnArtist},
      {"Edit15", "CheckBox57", u"Название:", &a.OwnTitle, &a.UseOwnTitle},
      {"Edit16", "CheckBox58", u"Альбом:", &a.OwnAlbum, &a.UseOwnAlbum},
      {"Edit17", "CheckBox59", u"Год:", &a.OwnYear, &a.UseOwnYear},
      {"Edit18", "CheckBox60", u"Жанр:", &a.OwnGenre, &a.UseOwnGenre},
  };
  for (const auto& t : tags) {
    auto* use = new QCheckBox(u"свой"_s);
    use->setObjectName(QString::fromLatin1(t.use));
    // The table holds pointers to the announcer's own observables, so the binding stays valid
    // after the table is gone.
    Bind(use, *t.useOwn);
    form.Row(QString::fromUtf16(t.label), Beside({Editor(t.edit, *t.text), use}));
  }

  auto* rating = new QComboBox;
  rating->setObjectName(u"ComboBox1"_s);
  // Filled before currentTextChanged is connected: adding items to an empty box selects the first
  // one, and that must not overwrite OwnRating.
  rating->addItems(NowPlayingAnnouncer::RatingChoices());
  // The box is not editable, so setCurrentText has an effect only for a text among the choices;
  // another rating leaves the shown choice as it was.
  Follow<QString>(rating, a.OwnRating,
                  [rating](const QString& text) { rating->setCurrentText(text); });
  QObject::connect(rating, &QComboBox::currentTextChanged,
                   [&a](const QString& text) { a.OwnRating.Set(text); });
  auto* send = new QPushButton(u"Отправить всем"_s);
  send->setObjectName(u"Button30"_s);
  QObject::connect(send, &QPushButton::clicked, [&a] { a.SendToAll(); });
  form.Row(u"Длительность:"_s,
           Beside({Editor("Edit19", a.OwnDuration), new QLabel(u"Рейтинг:"_s), rating, send}));
}

}  // namespace tw
