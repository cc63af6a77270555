#pragma once
// FindBar: the find bar above the tree ("Bearbeiten" > "Suchen...", Ctrl+F):
// the text field FindEdit, the buttons "Weitersuchen" (F3) and "Rückwärts"
// (Shift+F3), the check box "Nur Treffer zeigen" and a close button (Esc).
//
// The bar only collects the user's wishes; the main window searches. The two
// buttons carry the window's actions of the same names, so their shortcuts
// work wherever the keyboard is in the window. Enter in the text field finds
// the next match, Shift+Enter the previous one; Esc anywhere in the bar closes
// it.

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace kestrion::ui {

class FindBar : public QWidget {
  Q_OBJECT

 public:
  FindBar(QAction& findNext, QAction& findPrevious, QWidget* parent = nullptr);

  /// Shows the bar with the keyboard in the text field, its text selected.
  void open();
  QString text() const;

  QLineEdit* FindEdit = nullptr;
  QToolButton* FindNextButton = nullptr;      // "Weitersuchen"
  QToolButton* FindPreviousButton = nullptr;  // "Rückwärts"
  QCheckBox* OnlyMatches = nullptr;           // "Nur Treffer zeigen"
  QToolButton* CloseButton = nullptr;

 signals:
  /// The check box changed, or, while it is checked, the text did (a moment
  /// after the last key).
  void filterChanged();
  /// The bar was closed (its close button or Esc).
  void closed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  /// A change of language (Qt's LanguageChange): the texts anew.
  void changeEvent(QEvent* event) override;

 private:
  /// Sets the bar's texts in the language of the moment.
  void retranslateUi();

  QLabel* label_ = nullptr;
  QTimer* textPause_ = nullptr;
  QAction* findNext_ = nullptr;
  QAction* findPrevious_ = nullptr;
};

}  // namespace kestrion::ui
