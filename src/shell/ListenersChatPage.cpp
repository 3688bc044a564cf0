#include "shell/ListenersChatPage.h"

#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>

#include "shell/ChatPage.h"
#include "shell/ListenerActions.h"
#include "shell/ListenerQualityPanel.h"
#include "shell/ListenersPage.h"
#include "shell/WholeHeightScrollArea.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {
constexpr int kMinimumSideWidth = 200;
constexpr int kListShare = 600;  // of the page's width, against the chat's
constexpr int kChatShare = 400;
}  // namespace

ListenersChatPage::ListenersChatPage(Station& station, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
  setObjectName(u"PageListenersChat"_s);
  // The list over the whole quality panel, which only scrolls sideways: the list takes the
  // height the panel leaves.
  auto* left = new QSplitter(Qt::Vertical, this);
  left->setObjectName(u"ListenersSideSplitter"_s);
  left->setChildrenCollapsible(false);
  listeners_ = new ListenersPage(station, left);
  listeners_->setObjectName(u"PageListeners"_s);
  left->addWidget(listeners_);
  const auto selected = [this] { return listeners_->SelectedRowId(); };
  left->addWidget(new WholeHeightScrollArea(new ListenerQualityPanel(station, selected), left));
  left->setStretchFactor(0, 1);
  left->setStretchFactor(1, 0);
  addWidget(left);

  chat_ = new ChatPage(station, this);
  chat_->setObjectName(u"PageChatView"_s);
  chat_->SetSelection(selected);
  addWidget(chat_);
  setStretchFactor(1, 1);
  // The splitter lets the operator trade one side for the other; neither side may hold the
  // window wider than its own size.
  left->setMinimumWidth(kMinimumSideWidth);
  chat_->setMinimumWidth(kMinimumSideWidth);
  // The list's columns (nick to ping) take more room than the chat needs at first.
  setSizes({kListShare, kChatShare});

  actions_ = new ListenerActions(
      station, selected, [this](quint64 row) { chat_->OpenPrivateMessage(row); }, this);
  listeners_->AddAboveList(actions_->MakeToolBar(listeners_));
  QTreeWidget* list = listeners_->ClientList();
  QMenu* menu = actions_->MakeMenu(list);
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list, &QTreeWidget::customContextMenuRequested, menu,
          [list, menu](const QPoint& at) { menu->popup(list->viewport()->mapToGlobal(at)); });
  connect(list, &QTreeWidget::itemDoubleClicked, this,
          [this] { chat_->OpenPrivateMessage(listeners_->SelectedRowId()); });
}

void ListenersChatPage::AttachToMainMenu(QMenu* mainMenu) {
  actions_->AttachToMainMenu(mainMenu);
}

}  // namespace tw
