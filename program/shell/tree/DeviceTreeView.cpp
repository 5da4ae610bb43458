/*
 * Shows the device tree in a Qt widget and carries out the item operations CDeviceTree needs.
 * Callers know items only by number tokens: each item stores its token, and m_Items leads from
 * token to item, so both must change together. Changes made by code run with the widget's signals
 * blocked, so selection and expansion handlers answer the user and not the code. Context menus are
 * built once per kind of item, refreshed before each showing, and send command numbers to the
 * frame.
 */
#include "program/shell/tree/DeviceTreeView.h"

#include <memory>

#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>

#include "platform/qt/QtText.h"
#include "program/shell/tree/TreeImages.h"

namespace shell {
namespace {

// Data kept on each item beside its visible text and icon. The image number also tells the item's
// kind when sorting.
constexpr int kTokenRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;  // the CP1251 text, as the rules compare it
constexpr const char* kCommandProperty = "command";

std::string Cp1251Text(const QTreeWidgetItem& item) { return item.data(0, kTextRole).toByteArray().toStdString(); }

// The children of the root and of a group in the rules' order.
class CTreeItem : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Called by sortChildren. The kind is derived from the image, so image and text must both be set
  // before a sort.
  bool operator<(const QTreeWidgetItem& other) const override {
    return CompareItems(KindOfImage(data(0, kImageRole).toInt()), Cp1251Text(*this),
                        KindOfImage(other.data(0, kImageRole).toInt()), Cp1251Text(other)) < 0;
  }
};

}  // namespace

CDeviceTreeView::CDeviceTreeView(const TREE_PORTS& ports, QWidget* parent)
    : QTreeWidget(parent), CDeviceTree(ports), m_Frame(ports.frame), m_Questions(this) {
  setObjectName(QStringLiteral("deviceTree"));
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setIconSize(QSize(16, 16));
  // Every right button reaches mousePressEvent; none goes on to the frame's own menu.
  setContextMenuPolicy(Qt::PreventContextMenu);
  // Names are shown whole; a narrow column scrolls, as a tree control does.
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // A stretched last section would override ResizeToContents, and this tree has just one column.
  header()->setStretchLastSection(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Fixes the background and text colours whatever the system theme; the other palette colours
  // stay.
  QPalette colours = palette();
  colours.setColor(QPalette::Base, Qt::white);
  colours.setColor(QPalette::Text, Qt::black);
  setPalette(colours);
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { ShowSelection(); });
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { OnItemExpanded(TokenOf(item), true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnItemExpanded(TokenOf(item), false); });
}

CDeviceTreeView::~CDeviceTreeView() = default;

// Makes each icon on first use and keeps it. The index is not checked here: callers must pass 0 to
// kImageCount - 1, as SetItemImage does.
const QIcon& CDeviceTreeView::Image(int image) {
  QIcon& icon = m_Images[static_cast<std::size_t>(image)];
  if (icon.isNull()) icon = TreeImage(image);
  return icon;
}

// Token 0 stands for no item, so an empty selection, an empty tree and the parent of a top-level
// item all come out as 0.
HTREEITEM CDeviceTreeView::TokenOf(const QTreeWidgetItem* item) const {
  return item ? item->data(0, kTokenRole).toUInt() : 0;
}

QTreeWidgetItem* CDeviceTreeView::ItemOf(HTREEITEM token) const {
  const auto it = m_Items.find(token);
  return it == m_Items.end() ? nullptr : it->second;
}

HTREEITEM CDeviceTreeView::GetSelectedItem() const { return TokenOf(currentItem()); }

HTREEITEM CDeviceTreeView::GetRootItem() const { return TokenOf(topLevelItem(0)); }

HTREEITEM CDeviceTreeView::GetParentItem(HTREEITEM token) const {
  const QTreeWidgetItem* item = ItemOf(token);
  return item ? TokenOf(item->parent()) : 0;
}

std::vector<HTREEITEM> CDeviceTreeView::GetChildItems(HTREEITEM token) const {
  std::vector<HTREEITEM> children;
  if (const QTreeWidgetItem* item = ItemOf(token))
    for (int i = 0; i < item->childCount(); ++i) children.push_back(TokenOf(item->child(i)));
  return children;
}

int CDeviceTreeView::GetItemImage(HTREEITEM token) const {
  const QTreeWidgetItem* item = ItemOf(token);
  return item ? item->data(0, kImageRole).toInt() : -1;
}

std::string CDeviceTreeView::GetItemText(HTREEITEM token) const {
  const QTreeWidgetItem* item = ItemOf(token);
  return item ? Cp1251Text(*item) : std::string();
}

// Parent token 0 adds a top-level item. An unknown parent adds nothing and returns 0.
HTREEITEM CDeviceTreeView::InsertItem(HTREEITEM parentToken, const char* text, int image) {
  QTreeWidgetItem* parent = parentToken ? ItemOf(parentToken) : nullptr;
  if (parentToken && !parent) return 0;
  auto* item = new CTreeItem();
  const HTREEITEM token = m_NextToken++;
  item->setData(0, kTokenRole, token);
  // Blockers nest: the ones in SetItemText and SetItemImage restore the state they found, so
  // signals stay blocked until this method returns.
  const QSignalBlocker quiet(this);
  if (parent)
    parent->addChild(item);
  else
    addTopLevelItem(item);
  // Registered before the next two calls, which look the item up by its token.
  m_Items[token] = item;
  SetItemText(token, text);
  SetItemImage(token, image);
  return token;
}

// Takes the item and all its descendants out of m_Items. It must run while the subtree still
// exists, or the map would keep pointers to freed items.
void CDeviceTreeView::ForgetTokens(QTreeWidgetItem* item) {
  m_Items.erase(TokenOf(item));
  for (int i = 0; i < item->childCount(); ++i) ForgetTokens(item->child(i));
}

void CDeviceTreeView::DeleteItem(HTREEITEM token) {
  QTreeWidgetItem* item = ItemOf(token);
  if (!item) return;
  // Declared before the owning pointer, so the item is freed before signals are let through again.
  const QSignalBlocker quiet(this);
  ForgetTokens(item);
  QTreeWidgetItem* parent = item->parent();
  // Taken out of the tree, the item is ours to free.
  const std::unique_ptr<QTreeWidgetItem> taken(parent ? parent->takeChild(parent->indexOfChild(item))
                                                      : takeTopLevelItem(indexOfTopLevelItem(item)));
}

void CDeviceTreeView::DeleteAllItems() {
  const QSignalBlocker quiet(this);
  clear();
  // clear() has freed the items, so the pointers go too. m_NextToken is not set back: a token from
  // before finds nothing instead of a new item.
  m_Items.clear();
}

// Keeps two copies that must agree: Unicode for display, and the CP1251 bytes that GetItemText and
// sorting read. A null text is stored as empty.
void CDeviceTreeView::SetItemText(HTREEITEM token, const char* text) {
  QTreeWidgetItem* item = ItemOf(token);
  if (!item) return;
  const QSignalBlocker quiet(this);
  item->setText(0, qtui::FromCp1251(text ? text : ""));
  item->setData(0, kTextRole, QByteArray(text ? text : ""));
}

void CDeviceTreeView::SetItemImage(HTREEITEM token, int image) {
  QTreeWidgetItem* item = ItemOf(token);
  // An image out of range changes nothing, which also protects the index into m_Images.
  if (!item || image < 0 || image >= kImageCount) return;
  const QSignalBlocker quiet(this);
  item->setIcon(0, Image(image));
  item->setData(0, kImageRole, image);
}

void CDeviceTreeView::SetSelectedItem(HTREEITEM token) {
  QTreeWidgetItem* item = ItemOf(token);
  if (!item) return;
  // With signals blocked, ShowSelection does not run from here.
  const QSignalBlocker quiet(this);
  setCurrentItem(item);
  scrollToItem(item);
}

void CDeviceTreeView::SetItemExpanded(HTREEITEM token) {
  QTreeWidgetItem* item = ItemOf(token);
  if (!item) return;
  const QSignalBlocker quiet(this);
  item->setExpanded(true);
}

void CDeviceTreeView::SortChildItems(HTREEITEM token) {
  if (QTreeWidgetItem* item = ItemOf(token)) {
    const QSignalBlocker quiet(this);
    // One level only; the items compare by the rules (CTreeItem) and equal ones keep their order.
    item->sortChildren(0, Qt::AscendingOrder);
  }
}

// A command without a menu text is left out. The number is also kept as a property, by which
// UpdateMenu recognises the action.
void CDeviceTreeView::AddCommand(QMenu* menu, UINT id) {
  const std::string text = ContextMenuText(id);
  if (text.empty()) return;
  QAction* action = menu->addAction(qtui::FromCp1251(text));
  action->setObjectName(QStringLiteral("id%1").arg(id));
  action->setProperty(kCommandProperty, id);
  connect(action, &QAction::triggered, this, [this, id] { m_Frame.RunCommand(id); });
}

// Turns the flat entry list into nested menus with a stack whose top is the menu being filled. For
// submenu, command A, end, command B, A lands in the submenu and B in the outer menu.
QMenu* CDeviceTreeView::BuildMenu(WORD kind) {
  auto* top = new QMenu(this);
  std::vector<QMenu*> open{top};
  for (const MENU_ENTRY& entry : ContextMenuLayout(kind)) {
    QMenu* menu = open.back();
    if (entry.bEnd) {
      // The outermost menu is never popped, so back() stays valid even with one end too many.
      if (open.size() > 1) open.pop_back();
    } else if (entry.submenu) {
      QMenu* sub = menu->addMenu(qtui::FromCp1251(entry.submenu));
      // Only this submenu of the counter menu is remembered; SetReportMenu refills it later.
      if (kind == ITEM_COUNTER && std::string(entry.submenu) == ReportSubmenuName()) m_pReportMenu = sub;
      open.push_back(sub);
    } else if (entry.id == 0) {
      menu->addSeparator();
    } else {
      AddCommand(menu, entry.id);
    }
  }
  return top;
}

void CDeviceTreeView::CreateContextMenus() {
  for (WORD kind : {WORD{ITEM_ROOT}, WORD{ITEM_GROUP}, WORD{ITEM_COUNTER}})
    if (!m_Menus.count(kind)) m_Menus[kind] = BuildMenu(kind);
  // The template submenu starts empty: the first menu fills it.
  m_bReportMenuStale = TRUE;
}

QMenu* CDeviceTreeView::ContextMenu(WORD kind) const {
  const auto it = m_Menus.find(kind);
  return it == m_Menus.end() ? nullptr : it->second;
}

// Replaces all the template entries. The command number carries the position in names: the third
// name gets ID_REPORT_FROM_TEMPLATE + 2, so the order must match what the command's handler
// expects.
void CDeviceTreeView::SetReportMenu(BOOL enabled, const std::vector<std::string>& names) {
  if (!m_pReportMenu) return;
  // Deletes the old actions, and their connections with them.
  m_pReportMenu->clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const UINT id = ID_REPORT_FROM_TEMPLATE + static_cast<UINT>(i);
    QAction* action = m_pReportMenu->addAction(qtui::FromCp1251(names[i]));
    action->setObjectName(QStringLiteral("id%1").arg(id));
    connect(action, &QAction::triggered, this, [this, id] { m_Frame.RunCommand(id); });
  }
  m_pReportMenu->menuAction()->setEnabled(enabled);
}

// Asks the frame about each command just before the menu is shown. Template entries carry no
// command property and a submenu's own action is skipped, so the state set by SetReportMenu
// survives.
void CDeviceTreeView::UpdateMenu(QMenu* menu) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      action->setEnabled(false);
    } else if (action->menu()) {
      UpdateMenu(action->menu());
    } else {
      const QVariant id = action->property(kCommandProperty);
      if (id.isValid()) action->setEnabled(!m_Frame.IsCommandDisabled(id.toUInt()));
    }
  }
}

void CDeviceTreeView::ShowContextMenu(const QPoint& globalPos) {
  QMenu* menu = ContextMenu(GetItemKind());
  if (!menu) return;
  // The refill comes before UpdateMenu, so the pass over the menu sees its final entries.
  if (m_bReportMenuStale) UpdateReportTemplateMenu();
  UpdateMenu(menu);
  menu->exec(globalPos);
}

void CDeviceTreeView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  // A right press is not passed to QTreeWidget, so it does not move the selection. The mouse
  // position only places the menu.
  event->accept();
  ShowContextMenu(event->globalPosition().toPoint());
}

}  // namespace shell
