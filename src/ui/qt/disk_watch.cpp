#include "ui/qt/disk_watch.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include "ui/qt/qt_text.h"

namespace kestrion::ui {

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { check(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
}

void DiskWatch::watch(const QString& path) {
  foundation::FileStamp stamp = foundation::FileStamp::of(toFilePath(path));
  if (stamp.exists) {
    stamp.hash = foundation::hashFile(toFilePath(path));
  }
  watch(path, stamp);
}

void DiskWatch::watch(const QString& path, const foundation::FileStamp& stamp) {
  path_ = path;
  stamp_ = stamp;
  reported_ = false;
  rewatch();
}

void DiskWatch::forget() {
  path_.clear();
  stamp_ = {};
  reported_ = false;
  rewatch();
}

void DiskWatch::resume() {
  paused_ = false;
}

bool DiskWatch::changedOnDiskNow() const {
  if (path_.isEmpty()) {
    return false;
  }
  const foundation::FileStamp now = foundation::FileStamp::of(toFilePath(path_));
  // Not the change time: a chmod or the hard link of a backup changes it
  // alone, and the content's hash tells whether the bytes changed.
  if (!now.sameSizeAndTime(stamp_)) {
    return true;
  }
  if (!now.exists) {
    return false;
  }
  return foundation::hashFile(toFilePath(path_)) != stamp_.hash;
}

void DiskWatch::rewatch() {
  // A file replaced by a rename is a new file: the old watch ended with the
  // old one, so the watch is set up afresh.
  if (!watcher_->files().isEmpty()) {
    watcher_->removePaths(watcher_->files());
  }
  if (!watcher_->directories().isEmpty()) {
    watcher_->removePaths(watcher_->directories());
  }
  if (path_.isEmpty()) {
    return;
  }
  const QFileInfo info(path_);
  if (info.exists()) {
    watcher_->addPath(path_);
  }
  const QString folder = info.absolutePath();
  if (QFileInfo::exists(folder)) {
    watcher_->addPath(folder);
  }
}

void DiskWatch::check() {
  if (paused_ || path_.isEmpty()) {
    return;
  }
  if (!watcher_->files().contains(path_) && QFileInfo::exists(path_)) {
    watcher_->addPath(path_);
  }
  if (!reported_ && changedOnDiskNow()) {
    reported_ = true;
    emit changedOnDisk();
  }
}

}  // namespace kestrion::ui
