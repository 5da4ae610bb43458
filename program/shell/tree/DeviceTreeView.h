#pragma once
// The left pane of the main window: the configuration as a tree. The rules are CDeviceTree's; this
// holds the items (each named by its token, never reused in a run), their images and the context
// menus, and turns the user's selection, expansion and right button into the rules' calls.
#include <QTreeWidget>
#include <array>
#include <map>
#include <unordered_map>

#include "program/reports/qt/QtReportHost.h"
#include "program/shell/control/DeviceTree.h"

class QMenu;

namespace shell {

class CDeviceTreeView : public QTreeWidget, public CDeviceTree {
public:
  explicit CDeviceTreeView(const TREE_PORTS& ports, QWidget* parent = nullptr);
  ~CDeviceTreeView() override;

  // The menus of the root, a group (with its submenu "Редактировать") and a calculator (with its
  // submenus "Создать отчет" and "Редактировать"), built once.
  void CreateContextMenus();
  // The selected item's menu, its commands enabled or greyed by the frame, opened at the point
  // (global coordinates): what the right button does wherever it is pressed.
  void ShowContextMenu(const QPoint& globalPos);
  QMenu* ContextMenu(WORD kind) const;
  QMenu* ReportMenu() const { return m_pReportMenu; }

  HTREEITEM SelectedToken() const { return GetSelectedItem(); }
  HTREEITEM TokenOf(const QTreeWidgetItem* item) const;
  QTreeWidgetItem* ItemOf(HTREEITEM token) const;

  HTREEITEM GetSelectedItem() const override;
  HTREEITEM GetRootItem() const override;
  HTREEITEM GetParentItem(HTREEITEM item) const override;
  std::vector<HTREEITEM> GetChildItems(HTREEITEM item) const override;
  int GetItemImage(HTREEITEM item) const override;
  std::string GetItemText(HTREEITEM item) const override;

protected:
  HTREEITEM InsertItem(HTREEITEM parent, const char* text, int image) override;
  void DeleteItem(HTREEITEM item) override;
  void DeleteAllItems() override;
  void SetItemText(HTREEITEM item, const char* text) override;
  void SetItemImage(HTREEITEM item, int image) override;
  void SetSelectedItem(HTREEITEM item) override;
  void SetItemExpanded(HTREEITEM item) override;
  void SortChildItems(HTREEITEM item) override;
  void SetReportMenu(BOOL enabled, const std::vector<std::string>& names) override;
  IQuestionBox& Questions() override { return m_Questions; }

  // The right button opens the selected item's menu and leaves the selection where it is.
  void mousePressEvent(QMouseEvent* event) override;

private:
  QMenu* BuildMenu(WORD kind);
  void AddCommand(QMenu* menu, UINT id);
  void UpdateMenu(QMenu* menu);
  void ForgetTokens(QTreeWidgetItem* item);
  const QIcon& Image(int image);

  ITreeFrame& m_Frame;
  CQtQuestionBox m_Questions;
  HTREEITEM m_NextToken = 1;
  std::unordered_map<HTREEITEM, QTreeWidgetItem*> m_Items;
  std::map<WORD, QMenu*> m_Menus;
  QMenu* m_pReportMenu = nullptr;
  std::array<QIcon, kImageCount> m_Images;
};

}  // namespace shell
