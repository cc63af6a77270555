/*
 * Serves a list of difference lines to a Qt view, one row per line, and turns a line into text
 * only when the view asks for it.
 */
#include "ui/qt/difference_model.h"

#include "ui/core/diff_text.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

DifferenceModel::DifferenceModel(QObject* parent) : QAbstractListModel(parent) {}

void DifferenceModel::setLines(std::vector<DiffLine> lines) {
  beginResetModel();
  lines_ = std::move(lines);
  endResetModel();
}

// Also covers the row -1 of an invalid index, so data needs no check of its own; the pointer holds
// only until the next setLines.
const DiffLine* DifferenceModel::lineAt(int position) const {
  if (position < 0 || position >= static_cast<int>(lines_.size())) {
    return nullptr;
  }
  return &lines_[static_cast<std::size_t>(position)];
}

int DifferenceModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant DifferenceModel::data(const QModelIndex& index, int role) const {
  const DiffLine* line = lineAt(index.row());
  if (line == nullptr || index.column() != 0) {
    return {};
  }
  // Made when shown: the list of a large comparison has many lines.
  if (role == Qt::DisplayRole) {
    return fromAnsi(DiffLineText(*line));
  }
  return {};
}

}  // namespace kestrion::ui
