#pragma once
// CompareController owns the comparison: its dialog, the other game's snapshot,
// the marks and the dock "Unterschiede". It asks the document controller for the
// game, the models to mark, the finder to select, the window for dock and progress.

#include <QObject>
#include <QString>
#include <memory>

#include "foundation/status.h"

class QDockWidget;
class QFileDialog;
class QLabel;
class QListView;
class QMainWindow;

namespace kestrion::ui {

class DocumentController;
class FindController;
class DifferenceModel;
class TProgressForm;
class PropertyModel;
class TreeModel;
struct ComparisonMarks;
struct GameSnapshot;

/// Comparing the open game with another one. Of the other game it keeps its
/// tree's texts and its bytes (GameSnapshot): the game itself is only read,
/// never edited or saved. The marks of the last comparison show in the tree
/// and the property list; the dock "Unterschiede" holds a label and the list
/// of the lines kestrion-cli diff prints. It tells when a comparison starts or
/// ends (comparingChanged), a row to show (rowActivated) and notes for the
/// status bar (note).
class CompareController : public QObject {
  Q_OBJECT

 public:
  CompareController(QMainWindow& window, DocumentController& documents, TreeModel& tree,
                    PropertyModel& rows, FindController& finder);
  ~CompareController() override;

  /// The progress dialog of the reading; set before the first comparison.
  void setProgress(TProgressForm& progress) { progress_ = &progress; }

  /// "Vergleichen mit...": asks for the other game and compares with it.
  void chooseAndCompare();
  /// Reads name as the other game (its content tells whether it is a saved
  /// game or hex text; the messages are those of an open) and compares the
  /// open game with it. A failure leaves any comparison as it was. 0 on
  /// success; nothing happens while no game is open.
  [[nodiscard]] Status compareWithFile(const QString& name);
  /// Compares the open game with the other one again and renews the marks
  /// (after an edit, an undo or a redo); nothing without a comparison.
  void recompare();
  /// "Vergleich beenden", and before the tree the marks point into goes:
  /// removes the marks, the column "Vergleich" and the dock; the document
  /// stays as it is.
  void end();
  bool comparing() const { return other_ != nullptr; }
  /// The marks of the comparison; null while there is none.
  const ComparisonMarks* marks() const { return marks_.get(); }
  DifferenceModel& differenceModel() const { return *differences_; }
  /// Activating a line of "Unterschiede": selects its node (and for a row,
  /// rowActivated); a chunk line selects "Spieldaten" and names the chunk in
  /// a note.
  void activateDifference(int position);
  /// The dock's title and the dialog's filters in the language of the moment.
  void retranslate();

 signals:
  void comparingChanged(bool comparing);
  /// The row of a difference (its position in its node's list), once its
  /// node is the tree's current node.
  void rowActivated(int position);
  /// A text for the status bar.
  void note(const QString& text);

 private:
  void showError(const QString& text);

  QMainWindow& window_;
  DocumentController& documents_;
  TreeModel& tree_;
  PropertyModel& rows_;
  FindController& finder_;
  TProgressForm* progress_ = nullptr;
  QFileDialog* dialog_ = nullptr;  // CompareDialog
  QDockWidget* dock_ = nullptr;    // DockUnterschiede, "Unterschiede"
  QLabel* label_ = nullptr;        // CompareLabel: which file, how many differences
  QListView* list_ = nullptr;      // ListUnterschiede
  DifferenceModel* differences_ = nullptr;
  // The other game, its name, and the marks of the last comparison with it.
  std::unique_ptr<GameSnapshot> other_;
  QString otherName_;
  std::unique_ptr<ComparisonMarks> marks_;
};

}  // namespace kestrion::ui
