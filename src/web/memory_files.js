// The page's saves are written into Emscripten's memory file system. Its
// files grow by an eighth at a time past 1 MiB, each time into a new array
// with a copy of what was written: a save of the largest game (43 MB) would
// copy its bytes about eight times over and hold several copies at its peak.
// Growing to twice the size copies them about once.
MEMFS.expandFileStorage = function (node, newCapacity) {
  const previous = node.contents ? node.contents.length : 0;
  if (previous >= newCapacity) {
    return;
  }
  newCapacity = Math.max(newCapacity, previous * 2, 256);
  const contents = new Uint8Array(newCapacity);
  if (node.usedBytes > 0) {
    contents.set(node.contents.subarray(0, node.usedBytes), 0);
  }
  node.contents = contents;
};
