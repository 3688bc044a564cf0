#include "shell/ListenersChatPage.h"

#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "shell/ChatPage.h"
#include "shell/ListenerActions.h"
#include "shell/ListenerQualityPanel.h"
#include "shell/ListenersPage.h"

namespace tw {

using namespace Qt::StringLiterals;

namespace {
constexpr int kMinimumSideWidth = 200;
}  // namespace

ListenersChatPage::ListenersChatPage(Station& station, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent) {
  setObjectName(u"PageListenersChat"_s);
  auto* left = new QWidget(this);
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  listeners_ = new ListenersPage(station, left);
  listeners_->setObjectName(u"PageListeners"_s);
  column->addWidget(listeners_, 1);
  const auto selected = [this] { return listeners_->SelectedRowId(); };
  column->addWidget(new ListenerQualityPanel(station, selected, left));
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
