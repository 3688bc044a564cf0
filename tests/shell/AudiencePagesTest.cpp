/*
 * Drives the poll, playlist, news and now-playing controls through their widgets, found by object
 * name, and checks the station state behind them; several steps run the other way, from state to
 * widget. Setting a QLineEdit's text from code does not raise textEdited, so the tests emit that
 * signal themselves where a page must take the text as typed. Each test gets its own fixture, so
 * the first values it reads are the defaults and no test relies on another.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "audience/News.h"
#include "audience/Poll.h"
#include "broadcast/NowPlayingAnnouncer.h"
#include "playlist/Playlist.h"
#include "shell/NewsPage.h"
#include "shell/PlaylistPage.h"
#include "shell/PollsPage.h"
#include "shell/ShellFixture.h"

namespace tw {
namespace {

using namespace Qt::StringLiterals;

using AudiencePagesTest = test::ShellTest;

TEST_F(AudiencePagesTest, PollsPageEditsTheOptionsThroughTheTableAndTheEditor) {
  auto* page = Find<PollsPage>("PagePolls");
  auto* view = Find<QTreeView>("ListViewPoll");
  auto* panel = Find<QWidget>("Panel19");
  auto* text = Find<QLineEdit>("Edit27");
  ASSERT_TRUE(page && view && panel && text);
  tw::Poll& poll = station->Poll();
  EXPECT_EQ(Find<QLineEdit>("Edit24")->text(), u"Текст опроса"_s);
  EXPECT_EQ(view->model()->rowCount(), 4);
  EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), u"Вариант"_s);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), u"Голосов"_s);
  EXPECT_EQ(view->columnWidth(0), 450);
  EXPECT_EQ(view->columnWidth(1), 60);
  EXPECT_FALSE(panel->isVisibleTo(page));

  view->selectionModel()->select(view->model()->index(1, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The view's selection is mirrored into the poll's own state. One vote down leaves -1, so a
  // count is not stopped at zero.
  EXPECT_EQ(poll.Selected.Get(), 1);
  Find<QToolButton>("ToolButtonVoteDown")->click();
  EXPECT_EQ(view->model()->index(1, 1).data().toString(), u"-1"_s);

  emit view->doubleClicked(view->model()->index(1, 0));
  EXPECT_TRUE(panel->isVisibleTo(page));
  EXPECT_EQ(text->text(), u"Вариант №2"_s);
  // A QSpinBox starts with a minimum of 0 and would clamp -1 to it, so the editor has to widen the
  // range.
  EXPECT_EQ(Find<QSpinBox>("sSpinEdit1")->value(), -1);
  text->setText(u"Да"_s);
  emit text->textEdited(text->text());
  // No extra signal is needed here, since setValue raises valueChanged by itself.
  Find<QSpinBox>("sSpinEdit1")->setValue(3);
  emit text->returnPressed();  // Enter applies
  EXPECT_FALSE(panel->isVisibleTo(page));
  // Text and votes are compared together: the option that stood at -1 now has its new name and 3
  // votes.
  EXPECT_EQ(poll.Option(1), (PollOption{u"Да"_s, 3}));

  Find<QToolButton>("ToolButton10")->click();  // delete the selected one
  EXPECT_EQ(view->model()->rowCount(), 3);
  // The row that moves up into the gap does not inherit the selection.
  EXPECT_TRUE(view->selectionModel()->selectedRows().isEmpty());
  Find<QToolButton>("ToolButton28")->click();
  EXPECT_EQ(view->model()->rowCount(), 0);
  Find<QToolButton>("ToolButton2")->click();
  EXPECT_EQ(view->model()->rowCount(), 1);
  // The default entry is the edit command, which matches what a double click on a row does.
  EXPECT_EQ(page->ContextMenu()->defaultAction()->text(), u"Редактировать"_s);
}

TEST_F(AudiencePagesTest, PlaylistRowBecomesAPollOption) {
  PlaylistEntry e;
  e.Title = u"Исполнитель - Песня"_s;
  e.Path = u"/music/a.mp3"_s;
  e.Rating = u"0"_s;
  station->Playlist().Table().Append(e);
  auto playlist = std::make_unique<PlaylistPage>(*station);
  QAction* add = playlist->ContextMenu()->findChild<QAction*>(u"N39"_s);
  ASSERT_TRUE(add);
  add->trigger();  // no row selected: nothing
  EXPECT_EQ(station->Poll().Count(), 4);
  // The selection is made in the playlist's table and not in a view, so the action must read it
  // from there.
  station->Playlist().Table().SelectOnly(0);
  add->trigger();
  // Options count from 0, so the fifth one is Option(4); the assertion guards that index. It takes
  // the entry's title, not its path.
  ASSERT_EQ(station->Poll().Count(), 5);
  EXPECT_EQ(station->Poll().Option(4), (PollOption{u"Исполнитель - Песня"_s, 0}));
}

TEST_F(AudiencePagesTest, NewsPageEditsTheTextsAndShowsThePreview) {
  auto* editor = Find<QPlainTextEdit>("EditLastNews");
  auto* preview = Find<QLabel>("HTMLabel2");
  ASSERT_TRUE(editor && preview);
  tw::News& news = station->News();
  EXPECT_EQ(editor->toPlainText(), u"nil"_s);
  EXPECT_EQ(preview->text(), u"<B>nil</B> - Новостей нет"_s);
  EXPECT_EQ(Find<QSpinBox>("SpinEdit7")->value(), 62);

  editor->setPlainText(u"один\nдва"_s);
  // The editor separates lines with \n while the state keeps \r\n, so the text grows by one
  // character for each line break.
  EXPECT_EQ(news.LastNewsText.Get(), u"один\r\nдва"_s);
  EXPECT_EQ(preview->text(), u"один\r\nдва"_s);

  // A wrapping button around the selection, an inserting one in place of it.
  QTextCursor cursor = editor->textCursor();
  // The first call puts both ends of the selection at 0, the second moves only the position, which
  // selects the four letters of the first word.
  cursor.setPosition(0);
  cursor.setPosition(4, QTextCursor::KeepAnchor);
  // textCursor() hands out a copy, so the selection has no effect until it is set back.
  editor->setTextCursor(cursor);
  Find<QToolButton>("ToolButton81")->click();
  EXPECT_EQ(news.LastNewsText.Get(), u"<b>один</b>\r\nдва"_s);
  Find<QToolButton>("ToolButton96")->click();  // no selection: at the cursor
  // The tag lands between the closing tag and the line break, so wrapping leaves the cursor just
  // behind the text it wrote.
  EXPECT_EQ(news.LastNewsText.Get(), u"<b>один</b><br>\r\nдва"_s);
  ASSERT_EQ(NewsPage::Formats().size(), 13u);

  editor->setPlainText(u"nil"_s);
  // The starting value showed a "no news" line in the preview, but the same word arriving from the
  // editor blanks it.
  EXPECT_TRUE(preview->text().isEmpty());
  news.LastNewsText.Set(u"a\r\nb\r\n"_s);  // the core's text reaches the editor
  // On the way back \r\n becomes \n, and the line break at the end is kept.
  EXPECT_EQ(editor->toPlainText(), u"a\nb\n"_s);
  Find<QToolButton>("ToolButton89")->click();
  EXPECT_TRUE(editor->toPlainText().isEmpty());
  EXPECT_TRUE(news.LastNewsText.Get().isEmpty());

  auto* line = Find<QLineEdit>("Edit4");
  line->setText(u"Новость дня"_s);
  emit line->textEdited(line->text());
  EXPECT_EQ(station->Settings().Radio.MSGNews.Get(), u"Новость дня"_s);
  Find<QPushButton>("Button33")->click();
  // The click has already returned while the box is open, so it does not block in its own event
  // loop; it is found by name and closed by hand.
  auto* box = window->findChild<QMessageBox*>(u"NewsLineBox"_s);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->windowTitle(), u"Новости радиостанции"_s);
  EXPECT_EQ(box->text(), u"Новость дня"_s);
  EXPECT_EQ(box->icon(), QMessageBox::Information);
  box->close();
  Find<QPushButton>("Button8")->click();
  EXPECT_EQ(news.StreamComment.Get(), u"Новость дня"_s);
}

TEST_F(AudiencePagesTest, NowPlayingControlsAreTheAnnouncersState) {
  NowPlayingAnnouncer& a = station->Announcer();
  EXPECT_TRUE(Find<QRadioButton>("RadioButton7")->isChecked());
  Find<QRadioButton>("RadioButton8")->click();
  EXPECT_EQ(a.Content.Get(), NowPlayingContent::OwnText);
  EXPECT_FALSE(Find<QRadioButton>("RadioButton7")->isChecked());
  // The opposite direction: setting the state checks the third button, and the one clicked before
  // is cleared.
  a.Content.Set(NowPlayingContent::Mixed);
  EXPECT_TRUE(Find<QRadioButton>("RadioButton13")->isChecked());
  EXPECT_FALSE(Find<QRadioButton>("RadioButton8")->isChecked());

  EXPECT_EQ(Find<QLineEdit>("Edit19")->text(), u"0:00"_s);
  auto* artist = Find<QLineEdit>("Edit14");
  artist->setText(u"Группа"_s);
  emit artist->textEdited(artist->text());
  EXPECT_EQ(a.OwnArtist.Get(), u"Группа"_s);
  auto* rating = Find<QComboBox>("ComboBox1");
  EXPECT_EQ(rating->currentText(), u"0"_s);
  rating->setCurrentIndex(0);
  // The state holds the entry's text and not its index: index 0 gives "5", while the default "0"
  // stands further down the list.
  EXPECT_EQ(a.OwnRating.Get(), u"5"_s);
  Find<QCheckBox>("CheckBox58")->click();
  EXPECT_FALSE(a.UseOwnAlbum.Get());
  EXPECT_EQ(Find<QPushButton>("Button30")->text(), u"Отправить всем"_s);
}

}  // namespace
}  // namespace tw
