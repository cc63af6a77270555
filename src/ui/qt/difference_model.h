#pragma once
// DifferenceModel: the list "Unterschiede" of a comparison, one line per
// difference exactly as kestrion-cli diff prints it (ui/core/diff_text.h).
// The lines point into the open game's tree; the model is emptied before
// that tree goes.

#include <QAbstractListModel>
#include <vector>

#include "ui/core/tree_diff.h"

namespace kestrion::ui {

class DifferenceModel : public QAbstractListModel {
  Q_OBJECT

 public:
  explicit DifferenceModel(QObject* parent = nullptr);

  void setLines(std::vector<DiffLine> lines);
  const std::vector<DiffLine>& lines() const { return lines_; }
  /// The line at a position, or null.
  const DiffLine* lineAt(int position) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<DiffLine> lines_;
};

}  // namespace kestrion::ui
