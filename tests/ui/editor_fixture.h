#pragma once
// The main window as the window tests drive it: files in a temporary folder,
// saved games composed with the fixture builder, the window with its dialogs
// over temporary settings and a temporary Wine prefix, its controls and
// actions found by their names (objectName), and look-ups in the shown tree
// and list.

#include <QAction>
#include <QByteArray>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "savegame/document.h"
#include "ui/core/tree_node.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/versionskonflikt.h"

namespace kestrion::test {

/// The whole file; empty when it cannot be read.
inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Replaces the file's contents; false when that failed.
[[nodiscard]] inline bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray toQBytes(const foundation::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

/// The saved game's file image.
inline QByteArray bytesOf(const fixture::SavedGame& game) {
  return toQBytes(fixture::write(game).bytes);
}

/// The window's control, action or menu of type T named name (its
/// objectName). A test that cannot find what it drives has nothing to test:
/// the test program stops with the name.
template <typename T>
T* named(const QObject& window, const char* name) {
  T* found = window.findChild<T*>(QLatin1String(name));
  if (found == nullptr) {
    qFatal("No %s named %s", T::staticMetaObject.className(), name);
  }
  return found;
}

inline QAction* action(const QObject& window, const char* name) {
  return named<QAction>(window, name);
}
inline QMenu* menu(const QObject& window, const char* name) {
  return named<QMenu>(window, name);
}
inline QTreeView* treeView(const QObject& window) {
  return named<QTreeView>(window, "TreeView1");
}
inline QTreeView* listView(const QObject& window) {
  return named<QTreeView>(window, "ListView1");
}
/// Panel 0 ("Geändert"), 1 (the path of the selected node) or 2 ("Datei auf
/// der Festplatte verändert") of the status bar.
inline QLabel* statusPanel(const QObject& window, int panel) {
  return named<QLabel>(window, QByteArray("StatusPanel" + QByteArray::number(panel)).constData());
}
inline ui::FindBar* findBar(const QObject& window) {
  return named<ui::FindBar>(window, "FindBar");
}

/// The first node (depth first) whose caption starts with prefix.
inline const ui::TreeNode* findNode(const ui::TreeNode& node, const std::string& prefix) {
  if (node.caption().rfind(prefix, 0) == 0) {
    return &node;
  }
  for (std::int32_t i = 0; i < node.childCount(); ++i) {
    if (const ui::TreeNode* found = findNode(node.child(i), prefix)) {
      return found;
    }
  }
  return nullptr;
}

/// The position of the row named name in the shown list, or -1.
inline int rowPosition(const ui::PropertyModel& model, const QString& name) {
  for (int i = 0; i < model.rowCount(); ++i) {
    if (model.data(model.index(i, 0), Qt::DisplayRole).toString() == name) {
      return i;
    }
  }
  return -1;
}

/// The four windows of the start-up block, over temporary settings and a
/// temporary Wine prefix in dir; no wineserver runs unless scan says so.
struct Editor {
  explicit Editor(const QTemporaryDir& dir, settings::ProcessScan scan = {}) {
    ui::TForm1::Environment environment;
    environment.settingsFile = std::filesystem::path(dir.filePath("Kestrion.reg").toStdString());
    environment.winePrefix = std::filesystem::path(dir.filePath("wine").toStdString());
    environment.processScan =
        scan ? scan : settings::ProcessScan([] { return std::vector<settings::ProcessInfo>{}; });
    environment.offerOpenAtStart = false;
    // The help page is looked for in dir/programm (missing unless a test
    // writes one there).
    environment.programFolder = std::filesystem::path(dir.filePath("programm").toStdString());
    form = std::make_unique<ui::TForm1>(environment);
    form->SetDialogs(changeInt, progress, versions);
    form->show();
  }
  ~Editor() {
    // A test that ends with changes leaves without the question.
    if (form->isVisible() && form->Modified()) {
      form->Document().SetModified(false);
    }
    form->close();
  }
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  std::unique_ptr<ui::TForm1> form;
  ui::TDLGChangeInt changeInt;
  ui::TProgressForm progress;
  ui::TVersionskonflikt versions;
};

/// Selects a node and waits for the list to show its rows.
inline void selectAndWait(ui::TForm1& form, const ui::TreeNode* node) {
  treeView(form)->setCurrentIndex(form.TreeModel().indexFor(node));
  QTRY_VERIFY_WITH_TIMEOUT(form.PropertyModel().rowCount() > 0, 2000);
}

}  // namespace kestrion::test
