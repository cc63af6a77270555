#pragma once
// DiskWatch: keeps an eye on the file the editor has open, so that a save
// never silently overwrites what another program (the game) wrote meanwhile.
//
// It remembers a stamp of the file as it was opened or last saved (size,
// modification time and a hash of the content, foundation/file_stamp.h) and
// tells whether the file on disk still matches it. A file system watcher on the file and on its
// folder (an atomic save by this editor or another program replaces the file, and a watch on the
// old file would end with it) reports a change at once through changedOnDisk, emitted once until
// the next watch; changes that leave the file as stamped (this editor's own save, once restamped)
// are ignored.

#include <QObject>
#include <QString>

#include "foundation/file_stamp.h"

class QFileSystemWatcher;

namespace kestrion::ui {

class DiskWatch : public QObject {
  Q_OBJECT

 public:
  explicit DiskWatch(QObject* parent = nullptr);

  /// Remembers the file at path as it is now and watches it; clears the
  /// reported change.
  void watch(const QString& path);
  /// As watch, with the stamp of the file as it was read (the open's: size
  /// and time before the read, the hash of the bytes read), so that a change
  /// while reading counts as a change.
  void watch(const QString& path, const foundation::FileStamp& stamp);
  /// Watches nothing.
  void forget();

  const QString& path() const { return path_; }
  /// True when the file at Path differs from the stamp: size, time or content
  /// changed, or it was removed or created. False when nothing is watched.
  bool changedOnDiskNow() const;
  /// True once a change was reported, until the next watch or forget.
  bool changeReported() const { return reported_; }

  /// While the editor itself writes the file, watcher reports are ignored;
  /// resume follows the restamping watch.
  void pause() { paused_ = true; }
  void resume();

 signals:
  void changedOnDisk();

 private:
  void check();
  void rewatch();

  QFileSystemWatcher* watcher_ = nullptr;
  QString path_;
  foundation::FileStamp stamp_;
  bool reported_ = false;
  bool paused_ = false;
};

}  // namespace kestrion::ui
