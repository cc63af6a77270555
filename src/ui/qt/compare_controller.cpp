/*
 * Compares the open game with a second one and shows the result as a list and as marks in the tree
 * and the rows. compareWithFile reads the other game, reduces it to a snapshot and calls
 * recompare, which works from that snapshot and can be repeated without reading the file again. A
 * non-null other_ means that a comparison is running; end drops it. Tree and row models only point
 * to marks_, so they must be given new marks or null before the old ones are freed.
 */
#include "ui/qt/compare_controller.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMainWindow>
#include <QVBoxLayout>

#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_diff.h"
#include "ui/core/tree_node.h"
#include "ui/qt/design_font.h"
#include "ui/qt/difference_model.h"
#include "ui/qt/document_controller.h"
#include "ui/qt/file_dialog.h"
#include "ui/qt/file_name_label.h"
#include "ui/qt/find_controller.h"
#include "ui/qt/full_text_delegate.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/tree_model.h"

namespace kestrion::ui {

namespace {

// The other game of a comparison may be either; its content tells.
QStringList compareFilters() {
  return {CompareController::tr("gesicherter Spielstand (*.sav) (*.sav)"),
          CompareController::tr("Textdateien (*.txt) (*.txt)"),
          CompareController::tr("alle Dateien (*.*) (*)")};
}

}  // namespace

CompareController::CompareController(QMainWindow& window, DocumentController& documents,
                                     TreeModel& tree, PropertyModel& rows, FindController& finder)
    : QObject(&window),
      window_(window),
      documents_(documents),
      tree_(tree),
      rows_(rows),
      finder_(finder) {
  dialog_ = fileDialog(&window, compareFilters(), QFileDialog::AcceptOpen);
  dialog_->setObjectName(QStringLiteral("CompareDialog"));

  // The list "Unterschiede" of a comparison, below the tree; it goes with
  // "Vergleich beenden", not with a close box.
  dock_ = new QDockWidget(&window);
  dock_->setObjectName(QStringLiteral("DockUnterschiede"));
  dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  dock_->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
  // contents, label_ and list_ are made without a parent; the layout and setWidget hand them to
  // the dock, which then owns them.
  auto* contents = new QWidget;
  auto* layout = new QVBoxLayout(contents);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  label_ = new QLabel;
  label_->setObjectName(QStringLiteral("CompareLabel"));
  label_->setTextFormat(Qt::PlainText);
  list_ = new QListView;
  list_->setObjectName(QStringLiteral("ListUnterschiede"));
  // The view may take one row's height for all, which keeps a long list quick.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFont(listFont());
  list_->setItemDelegate(new FullTextDelegate(list_));
  differences_ = new DifferenceModel(this);
  list_->setModel(differences_);
  connect(list_, &QListView::activated, this,
          [this](const QModelIndex& index) { activateDifference(index.row()); });
  layout->addWidget(label_);
  layout->addWidget(list_, 1);
  dock_->setWidget(contents);
  window.addDockWidget(Qt::BottomDockWidgetArea, dock_);
  dock_->hide();
}

CompareController::~CompareController() = default;

void CompareController::retranslate() {
  // The constructor gives the dock no title, so this has to run at the start as well as at a
  // change of language.
  dock_->setWindowTitle(tr("Unterschiede"));
  retranslateFilters(dialog_, compareFilters());
}

void CompareController::showError(const QString& text) {
  ErrorBox(text, 0, &window_);
}

void CompareController::chooseAndCompare() {
  // The dialog starts in the open game's folder; with no file name it stays where it was.
  if (!documents_.fileName().isEmpty()) {
    dialog_->setDirectory(QFileInfo(documents_.fileName()).absolutePath());
  }
  dialog_->setWindowTitle(tr("Vergleichen mit"));
  if (dialog_->exec() != QDialog::Accepted || dialog_->selectedFiles().isEmpty()) {
    return;
  }
  static_cast<void>(
      compareWithFile(dialog_->selectedFiles().constFirst()));  // its failure was shown
}

Status CompareController::compareWithFile(const QString& name) {
  // Without an open game there is nothing to compare with; this case returns without a message.
  if (tree_.top() == nullptr) {
    return StatusError;
  }
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.Filename->SetCaption(name);
  const ProgressFinishGuard finishGuard(progress);
  OpenCaptions captions(progress, &window_, tr("Vergleichen mit"));
  // Filled in the catch block but shown only after progress.Finish(), so that the error box does
  // not compete with the progress window.
  QString failure;
  try {
    // The same open as "Öffnen...": the same checks, messages and questions.
    // Only the other game's texts and bytes are kept; its document and tree
    // go right away, so it can never be edited or saved.
    savegame::OpenedGame opened =
        documents_.read(name, savegame::FileForm::ByContent, &progress, &captions, false);
    // No cancelling from here on: the steps below replace the running comparison and are not meant
    // to stop halfway.
    progress.SetAllowCancel(false);
    progress.NextArea();
    progress.AdditionalText->setText(tr("Vergleichen..."));
    // Lets the new text be painted before the work below holds up the event loop.
    QApplication::processEvents();
    std::unique_ptr<GameSnapshot> snapshot;
    {
      // The inner block destroys the tree before the document it was built from is reset. What is
      // needed later has to be in the snapshot by its end.
      const std::unique_ptr<TreeNode> otherTree = BuildTree(*opened.document, nullptr);
      snapshot = std::make_unique<GameSnapshot>(TakeGameSnapshot(*opened.document, *otherTree));
    }
    opened.document.reset();
    // Comes before the two assignments, since it clears other_ and otherName_ itself. Being this
    // late, it leaves an earlier comparison in place when the new file cannot be read.
    end();
    other_ = std::move(snapshot);
    otherName_ = name;
    recompare();
    progress.Finish();
    // recompare returns nothing; when it fails it has shown the error and called end, which
    // empties other_. The pointer therefore tells whether the comparison stands.
    if (other_ != nullptr) {
      if (!dock_->isVisible()) {
        dock_->show();
        // A quarter of the window's height: the tree keeps most of it.
        window_.resizeDocks({dock_}, {std::max(designPixels(80), window_.height() / 4)},
                            Qt::Vertical);
      }
      emit comparingChanged(true);
      return StatusOk;
    }
    return StatusError;
  } catch (const std::exception& error) {
    failure = DocumentController::openFailureText(error);
  }
  progress.Finish();
  showError(failure);
  return StatusError;
}

void CompareController::recompare() {
  TreeNode* top = tree_.top();
  if (other_ == nullptr || top == nullptr) {
    return;
  }
  std::vector<DiffLine> lines;
  try {
    // Computed before anything shown is changed. If it throws, end takes the outdated marks and
    // list away before the error box appears.
    lines = CompareGame(documents_.document(), *top, *other_);
  } catch (const std::exception& error) {
    const QString failure = DocumentController::openFailureText(error);
    end();
    showError(failure);
    return;
  }
  auto marks = std::make_unique<ComparisonMarks>(MarkDifferences(lines, *top));
  // Keeps the previous marks alive to the end of the function: the models still point to them
  // until the two calls below, and the loops compare against them.
  const std::unique_ptr<ComparisonMarks> old = std::move(marks_);
  marks_ = std::move(marks);
  tree_.setMarks(marks_.get());
  rows_.setComparison(marks_.get());
  // The nodes whose marks came, went or changed are drawn again.
  for (const auto& [node, mark] : marks_->nodes) {
    const ComparisonMarks::NodeMark* before = old != nullptr ? old->nodeMark(node) : nullptr;
    // A node whose mark is the same as before is skipped. This pass finds new and changed marks;
    // the next one finds nodes that had a mark and have none now.
    if (before == nullptr || before->onlyHere != mark.onlyHere) {
      tree_.nodeChanged(node);
    }
  }
  if (old != nullptr) {
    for (const auto& [node, mark] : old->nodes) {
      if (marks_->nodeMark(node) == nullptr) {
        tree_.nodeChanged(node);
      }
    }
  }
  // Taken before the move, after which lines no longer holds the differences.
  const auto count = static_cast<qsizetype>(lines.size());
  differences_->setLines(std::move(lines));
  label_->setText(count == 0 ? tr("Kein Unterschied zu %1").arg(otherName_)
                             : tr("%1 Unterschiede zu %2").arg(count).arg(otherName_));
}

void CompareController::end() {
  // With no comparison running, nothing is emitted, so a second call has no effect.
  if (other_ == nullptr && marks_ == nullptr) {
    return;
  }
  differences_->setLines({});
  // Both models let go of the marks first. The loop then still needs marks_ to know which nodes to
  // redraw, and they are drawn unmarked because the tree has none by then; only after that is
  // marks_ freed.
  tree_.setMarks(nullptr);
  rows_.setComparison(nullptr);
  if (marks_ != nullptr) {
    for (const auto& [node, mark] : marks_->nodes) {
      tree_.nodeChanged(node);
    }
  }
  marks_.reset();
  other_.reset();
  otherName_.clear();
  label_->clear();
  dock_->hide();
  emit comparingChanged(false);
}

void CompareController::activateDifference(int position) {
  const DiffLine* line = differences_->lineAt(position);
  // A position that has no line is ignored.
  if (line == nullptr) {
    return;
  }
  // A difference of this kind is not tied to a node: the top of the tree is selected and the
  // explanation goes out as a note.
  if (line->kind == DiffKind::Chunk) {
    finder_.selectNode(tree_.top());
    emit note(fromAnsi(ChunkNoteText(*line)));
    return;
  }
  finder_.selectNode(line->nodeA);
  // A negative rowA means the difference concerns the node as a whole. The second test makes sure
  // that the selection really reached the node; otherwise the row number would be applied to
  // another node's rows.
  if (line->rowA >= 0 && finder_.currentNode() == line->nodeA) {
    emit rowActivated(line->rowA);
  }
}

}  // namespace kestrion::ui
