#include "ui/qt/disk_watch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace kestrion::ui {

TFileStamp TFileStamp::Of(const QString& path) {
  TFileStamp stamp;
  const QFileInfo info(path);
  stamp.exists = info.exists();
  if (stamp.exists) {
    stamp.size = info.size();
    stamp.modified = info.lastModified();
  }
  return stamp;
}

QByteArray TDiskWatch::HashOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) {
    return {};
  }
  return hash.result();
}

TDiskWatch::TDiskWatch(QObject* parent) : QObject(parent) {
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this] { check(); });
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
}

void TDiskWatch::Watch(const QString& path) {
  const TFileStamp stamp = TFileStamp::Of(path);
  Watch(path, stamp, stamp.exists ? HashOf(path) : QByteArray());
}

void TDiskWatch::Watch(const QString& path, const TFileStamp& stamp, const QByteArray& hash) {
  path_ = path;
  stamp_ = stamp;
  hash_ = hash;
  reported_ = false;
  rewatch();
}

void TDiskWatch::Forget() {
  path_.clear();
  stamp_ = {};
  hash_.clear();
  reported_ = false;
  rewatch();
}

void TDiskWatch::Resume() {
  paused_ = false;
}

bool TDiskWatch::ChangedOnDiskNow() const {
  if (path_.isEmpty()) {
    return false;
  }
  const TFileStamp now = TFileStamp::Of(path_);
  if (now.exists != stamp_.exists) {
    return true;
  }
  if (!now.exists) {
    return false;
  }
  if (now.size != stamp_.size || now.modified != stamp_.modified) {
    return true;
  }
  return HashOf(path_) != hash_;
}

void TDiskWatch::rewatch() {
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

void TDiskWatch::check() {
  if (paused_ || path_.isEmpty()) {
    return;
  }
  if (!watcher_->files().contains(path_) && QFileInfo::exists(path_)) {
    watcher_->addPath(path_);
  }
  if (!reported_ && ChangedOnDiskNow()) {
    reported_ = true;
    emit ChangedOnDisk();
  }
}

}  // namespace kestrion::ui
