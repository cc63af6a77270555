#pragma once
// MainMenu owns the menu bar's menus and actions: their captions, shortcuts and
// enabling. It asks nothing of the others: the window connects each item to its
// handler and tells it the state that UpdateCommands follows (update).

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;

namespace kestrion::ui {

/// The main window's menu bar (MainMenu1) with every item as an action: its
/// caption in the language of the moment, its shortcut, and when it is
/// enabled. Each menu and action carries its name as objectName, as the
/// window's controls do.
class MainMenu : public QObject {
  Q_OBJECT

 public:
  /// Builds the menus in window's menu bar; the texts come from retranslate.
  explicit MainMenu(QMainWindow& window);

  /// What the enabled commands depend on.
  struct State {
    bool haveFile = false;  // a file is open
    bool modified = false;
    bool fromHex = false;  // the open file is annotated hex text
    bool canUndo = false;
    bool canRedo = false;
    bool comparing = false;
  };
  /// UpdateCommands: "&Speichern" exactly while a saved game that is no hex
  /// text is open and modified; "Speichern &unter...", the hex "&Speichern
  /// unter..." and "&Vergleichen mit..." while a file is open; undo and redo
  /// while the history has a step; "Vergleich &beenden" while comparing. The
  /// rest stays as it is.
  void update(const State& state);
  /// Every caption in the language of the moment, and the mark of its item in
  /// "Sprache".
  void retranslate();

  QMenu* Datei1 = nullptr;
  QAction* Oeffnen1 = nullptr;
  QAction* Speichern1 = nullptr;
  QAction* Speichernunter1 = nullptr;
  QMenu* Hexadezimal1 = nullptr;
  QAction* HexOeffnen1 = nullptr;
  QAction* HexSpeichernunter1 = nullptr;
  QAction* Vergleichen1 = nullptr;       // "Vergleichen mit..."
  QAction* VergleichBeenden1 = nullptr;  // "Vergleich beenden"
  QAction* Beenden1 = nullptr;
  QMenu* Bearbeiten1 = nullptr;
  QAction* Rueckgaengig1 = nullptr;
  QAction* Wiederholen1 = nullptr;
  QAction* Suchen1 = nullptr;
  QAction* Weitersuchen1 = nullptr;
  QAction* Rueckwaerts1 = nullptr;
  QMenu* Extras1 = nullptr;
  QAction* Bildschirmschrift1 = nullptr;
  QMenu* Sprache1 = nullptr;
  QAction* Deutsch1 = nullptr;
  QAction* English1 = nullptr;
  QAction* SpielalsBalkothmglich1 = nullptr;
  QAction* Sicherungskopie1 = nullptr;  // "Sicherungskopie beim Speichern"
  QMenu* Hilfe1 = nullptr;
  QAction* Hilfethemen1 = nullptr;
  QAction* Ueber1 = nullptr;
};

}  // namespace kestrion::ui
