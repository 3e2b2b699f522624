// Toolkit-private: the Qt side of a menu item.
#pragma once

#include <QAction>
#include <QMenu>
#include <memory>
#include <string>
#include <vector>

class TMenuItem;

// Every item is a QAction; an item with items under it also has the QMenu
// that the action opens. The action carries a pointer back to the item.
struct TMenuItemImpl {
  std::unique_ptr<QAction> action;
  std::unique_ptr<QMenu> menu;
  TMenuItem* parent = nullptr;
  TMenuItem* item = nullptr;
  std::vector<TMenuItem*> items;  // owned
  std::string caption;
  bool enabled = true;
  bool checked = false;
  int helpContext = 0;

  // The item behind `object` (its action or its drop-down menu), or null.
  static TMenuItem* ItemOf(const QObject* object);
};
